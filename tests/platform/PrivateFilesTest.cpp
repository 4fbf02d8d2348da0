/*
 * Checks that folders and files are created for their owner alone, and that existing ones lose the
 * rights of group and others only when restricting is asked for. Making and restricting are
 * separate: makeFolder() and makeFile() succeed on something that exists but leave its mode and
 * content as they are. The tests compare the permission bits on disk after each call.
 */
#include "platform/PrivateFiles.h"

#include "tests/support/FileModes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PrivateFilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // With a umask of 0 nothing is masked off, so a mode of 0700 or 0600 can only come from the
    // code under test and not from the user's environment.
    ScopedUmask permissive{0};
};

TEST_F(PrivateFilesTest, MakesMissingFoldersOwnerOnlyAndLeavesExistingOnesAlone)
{
    // None of the three levels exists yet, so one call has to create the parents too, each with
    // mode 0700.
    const QString outer = dir.filePath(QStringLiteral("share"));
    const QString inner = dir.filePath(QStringLiteral("share/Quorvane/data"));
    ASSERT_TRUE(PrivateFiles::makeFolder(inner));
    EXPECT_EQ(fileMode(outer), 0700u);
    EXPECT_EQ(fileMode(dir.filePath(QStringLiteral("share/Quorvane"))), 0700u);
    EXPECT_EQ(fileMode(inner), 0700u);

    // Widened by hand to show that a second call does not tighten a folder it did not make.
    ASSERT_TRUE(setFileMode(outer, 0755));
    EXPECT_TRUE(PrivateFiles::makeFolder(inner));
    EXPECT_TRUE(PrivateFiles::makeFolder(outer));
    EXPECT_EQ(fileMode(outer), 0755u);
}

TEST_F(PrivateFilesTest, MakesAMissingFileEmptyAndOwnerOnlyAndLeavesAnExistingOne)
{
    const QString path = dir.filePath(QStringLiteral("quorvane.db"));
    ASSERT_TRUE(PrivateFiles::makeFile(path));
    EXPECT_EQ(fileMode(path), 0600u);
    EXPECT_EQ(QFileInfo(path).size(), 0);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Four bytes serve as a marker: a size of 4 after the next makeFile() shows the file was not
    // truncated.
    file.write("data");
    file.close();
    ASSERT_TRUE(setFileMode(path, 0640));
    EXPECT_TRUE(PrivateFiles::makeFile(path));
    EXPECT_EQ(QFileInfo(path).size(), 4);
    EXPECT_EQ(fileMode(path), 0640u);

    // Unlike makeFolder(), makeFile() does not create missing parents and reports failure.
    EXPECT_FALSE(PrivateFiles::makeFile(dir.filePath(QStringLiteral("missing/quorvane.db"))));
}

TEST_F(PrivateFilesTest, RestrictingTakesGroupsAndOthersRightsAndKeepsTheOwners)
{
    const QString file = dir.filePath(QStringLiteral("quorvane.db"));
    const QString folder = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkdir(folder));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A 0 in fileAfter marks a folder case. The expected mode is the old one with only the owner's
    // bits kept: 0644 becomes 0600, 0755 becomes 0700, and 0400 stays 0400 because no right is
    // added.
    const struct {
        unsigned before;
        unsigned fileAfter;
        unsigned folderAfter;
    } cases[] = {
        {0644, 0600, 0}, {0666, 0600, 0}, {0600, 0600, 0}, {0400, 0400, 0},
        {0755, 0, 0700}, {0777, 0, 0700}, {0700, 0, 0700},
    };
    for (const auto& c : cases) {
        // The trace prints the mode in decimal, so 0644 appears as 420.
        SCOPED_TRACE(c.before);
        if (c.fileAfter) {
            ASSERT_TRUE(setFileMode(file, c.before));
            EXPECT_TRUE(PrivateFiles::restrictFile(file));
            EXPECT_EQ(fileMode(file), c.fileAfter);
        } else {
            ASSERT_TRUE(setFileMode(folder, c.before));
            EXPECT_TRUE(PrivateFiles::restrictFolder(folder));
            EXPECT_EQ(fileMode(folder), c.folderAfter);
        }
    }
    // What is missing has nothing to restrict; a folder is not a file and the other way round.
    EXPECT_TRUE(PrivateFiles::restrictFile(dir.filePath(QStringLiteral("none.db"))));
    EXPECT_TRUE(PrivateFiles::restrictFolder(dir.filePath(QStringLiteral("none"))));
    ASSERT_TRUE(setFileMode(folder, 0755));
    ASSERT_TRUE(setFileMode(file, 0644));
    // The wrong kind of path counts as success but changes nothing, as the modes below show.
    EXPECT_TRUE(PrivateFiles::restrictFile(folder));
    EXPECT_TRUE(PrivateFiles::restrictFolder(file));
    EXPECT_EQ(fileMode(folder), 0755u);
    EXPECT_EQ(fileMode(file), 0644u);
}

} // namespace
