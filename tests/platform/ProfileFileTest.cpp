/*
 * Tests ProfileFile, which reads and writes keys in the sections of an INI-style text file. Most
 * tests set the file's bytes or write through the class, then check both what read() answers and
 * the exact bytes or permissions on disk. A refused write must also leave the disk as it was.
 */
#include "platform/ProfileFile.h"
#include "tests/support/FileModes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void setContents(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class ProfileFileTest : public ::testing::Test {
protected:
    // Members are initialised in the order of declaration: path needs dir, and file needs path.
    // Reordering them would use a member before it exists.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Config.ini"));
    ProfileFile file{path};
};

TEST_F(ProfileFileTest, MissingFileReadsFallback)
{
    EXPECT_EQ(file.read(QStringLiteral("设置"), QStringLiteral("记住"), QStringLiteral("en")), QStringLiteral("en"));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ProfileFileTest, WritesPlainUtf8SectionsThatReadBack)
{
    ASSERT_TRUE(file.write(QStringLiteral("设置"), QStringLiteral("记住"), QStringLiteral("1")));
    ASSERT_TRUE(file.write(QStringLiteral("数据"), QStringLiteral("账号"), QStringLiteral("张三")));
    ASSERT_TRUE(file.write(QStringLiteral("设置"), QStringLiteral("登录"), QStringLiteral("0")));

    // The third write lands under the existing first section, ahead of [数据], and not at the end of
    // the file or in a second section of the same name.
    EXPECT_EQ(QString::fromUtf8(contents(path)), QStringLiteral("[设置]\n记住=1\n登录=0\n[数据]\n账号=张三\n"));
    EXPECT_EQ(file.read(QStringLiteral("数据"), QStringLiteral("账号"), QString()), QStringLiteral("张三"));
    EXPECT_EQ(file.read(QStringLiteral("设置"), QStringLiteral("登录"), QString()), QStringLiteral("0"));
}

TEST_F(ProfileFileTest, ReplacesOnlyTheKeyAndKeepsEveryOtherLine)
{
    setContents(path, "; kept comment\r\n[Other]\r\nkey=x\r\n\r\n[设置]\r\n记住 = 1\r\n");
    ASSERT_TRUE(file.write(QStringLiteral("设置"), QStringLiteral("记住"), QStringLiteral("0")));
    // The key is found despite the spaces around its equals sign and is written back without them.
    // CRLF becomes LF on the untouched lines too, while the comment, the blank line and the other
    // section stay in place.
    EXPECT_EQ(QString::fromUtf8(contents(path)), QStringLiteral("; kept comment\n[Other]\nkey=x\n\n[设置]\n记住=0\n"));
}

TEST_F(ProfileFileTest, NamesMatchWithoutRegardToCaseAndValuesAreTrimmed)
{
    // The leading bytes are a UTF-8 byte order mark. The first section must still be found behind
    // it.
    setContents(path, "\xEF\xBB\xBF[Section]\nKey =  value  \n");
    EXPECT_EQ(file.read(QStringLiteral("section"), QStringLiteral("KEY"), QString()), QStringLiteral("value"));
    EXPECT_EQ(file.read(QStringLiteral("section"), QStringLiteral("other"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(ProfileFileTest, EmptyValueIsNotTheFallback)
{
    // The null QString is stored as an empty value, so the key exists and the fallback "en" must
    // not be returned.
    ASSERT_TRUE(file.write(QStringLiteral("设置"), QStringLiteral("登录"), QString()));
    EXPECT_EQ(file.read(QStringLiteral("设置"), QStringLiteral("登录"), QStringLiteral("en")), QString());
}

TEST_F(ProfileFileTest, UndecodableFileReadsFallbackAndIsNeverOverwritten)
{
    // These bytes are not valid UTF-8: C9 opens a two-byte sequence, but E8 cannot continue one.
    const QByteArray gbk("[\xC9\xE8\xD6\xC3]\n\xBC\xC7\xD7\xA1=1\n"); // [设置] 记住=1 in a legacy code page
    setContents(path, gbk);
    EXPECT_EQ(file.read(QStringLiteral("设置"), QStringLiteral("记住"), QStringLiteral("en")), QStringLiteral("en"));
    EXPECT_FALSE(file.write(QStringLiteral("设置"), QStringLiteral("记住"), QStringLiteral("0")));
    EXPECT_EQ(contents(path), gbk);
}

TEST_F(ProfileFileTest, TheFileIsItsOwnersOnlyInAFolderMadePrivate)
{
    // With a umask of 0 nothing is masked away, so the modes 0600 and 0700 can only come from
    // ProfileFile itself.
    const ScopedUmask everyRight(0);
    ProfileFile inNewFolder(dir.filePath(QStringLiteral("config/Quorvane/Config.ini")));
    ASSERT_TRUE(inNewFolder.write(QStringLiteral("数据"), QStringLiteral("账号"), QStringLiteral("张三")));
    EXPECT_EQ(fileMode(inNewFolder.path()), 0600u);
    EXPECT_EQ(fileMode(dir.filePath(QStringLiteral("config/Quorvane"))), 0700u);
    // A file an older version left readable by everyone is private after the next write.
    setContents(path, "[设置]\n记住=1\n");
    ASSERT_TRUE(setFileMode(path, 0644));
    ASSERT_TRUE(file.write(QStringLiteral("设置"), QStringLiteral("记住"), QStringLiteral("0")));
    EXPECT_EQ(fileMode(path), 0600u);
    EXPECT_TRUE(ProfileFile::defaultPath().endsWith(QStringLiteral("/Quorvane/Config.ini")));
    EXPECT_FALSE(ProfileFile::defaultPath().startsWith(QDir::currentPath() + u'/'));
}

TEST_F(ProfileFileTest, RefusesWhatWouldBreakTheFormatOrCannotBeWritten)
{
    // A line break inside a value would start a new line in the file. The refusal comes before the
    // file is created.
    EXPECT_FALSE(file.write(QStringLiteral("数据"), QStringLiteral("账号"), QStringLiteral("a\nb")));
    EXPECT_FALSE(QFile::exists(path));
    // A missing config folder is made; one that cannot be made refuses the write.
    QFile blocker(dir.filePath(QStringLiteral("a-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent a-file is a regular file, so no folder can be made below it, whatever rights the
    // user running the test has.
    ProfileFile nowhere(dir.filePath(QStringLiteral("a-file/folder/Config.ini")));
    EXPECT_FALSE(nowhere.write(QStringLiteral("设置"), QStringLiteral("记住"), QStringLiteral("1")));
}

} // namespace
