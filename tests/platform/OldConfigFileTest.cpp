/*
 * Tests when OldConfigFile::moveIfOwn() may move a configuration file from a shared folder into
 * the user's private one. Each case builds its own pair of temporary folders, prepares the old
 * file in one particular state, calls the move, and then compares its answer with what is on disk
 * at both paths.
 */
#include "platform/OldConfigFile.h"
#include "tests/support/FileModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const QByteArray kRemembered = "[设置]\n记住=1\n[数据]\n账号=张三\n";

// The mode is set after the file is written and closed, so the process's umask has no influence on
// it.
void write(const QString& path, const QByteArray& bytes, unsigned mode)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ASSERT_TRUE(setFileMode(path, mode));
}

// A file that is missing or cannot be opened reads as empty, which lets the refused cases compare
// a target that was not there before.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(OldConfigFileTest, OnlyThisUsersOwnFileMovesIntoThePrivateConfigFolder)
{
    enum class Kind { Own, GroupWritable, OthersWritable, Link, AnotherUsers, NewExists };
    const struct {
        Kind kind;
        bool moved;
    } cases[] = {
        {Kind::Own, true},           {Kind::GroupWritable, false}, {Kind::OthersWritable, false},
        {Kind::Link, false},         {Kind::AnotherUsers, false},  {Kind::NewExists, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        if (c.kind == Kind::AnotherUsers && geteuid() != 0)
            continue; // only root can give a file away
        QTemporaryDir shared;
        QTemporaryDir home;
        const QString old = shared.filePath(QStringLiteral("Config.ini"));
        const QString target = home.filePath(QStringLiteral("config/Quorvane/Config.ini"));
        const QString real = shared.filePath(QStringLiteral("real.ini"));
        switch (c.kind) {
        case Kind::Own:
            write(old, kRemembered, 0644);
            break;
        case Kind::GroupWritable:
            write(old, kRemembered, 0664);
            break;
        case Kind::OthersWritable:
            write(old, kRemembered, 0646);
            break;
        case Kind::Link:
            // The linked file is the user's own and has mode 0600, so the link itself is the only
            // reason left to refuse it.
            write(real, kRemembered, 0600);
            ASSERT_TRUE(QFile::link(real, old));
            break;
        case Kind::AnotherUsers:
            write(old, kRemembered, 0644);
            ASSERT_EQ(::chown(QFile::encodeName(old).constData(), 65534, 65534), 0);
            break;
        case Kind::NewExists:
            write(old, kRemembered, 0600);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
            // This text differs from kRemembered, so overwriting the existing target would show in
            // the comparison below.
            write(target, "[设置]\n记住=0\n", 0600);
            break;
        }
        const QByteArray before = contents(target);
        EXPECT_EQ(OldConfigFile::moveIfOwn(old, target), c.moved);
        if (c.moved) {
            EXPECT_EQ(contents(target), kRemembered);
            // The old file had mode 0644, so the move has to narrow the rights and not just carry
            // them over.
            EXPECT_EQ(fileMode(target), 0600u);
            EXPECT_FALSE(QFile::exists(old));
        } else {
            EXPECT_EQ(contents(target), before);
            // QFile::exists() follows links, so isSymLink() is asked as well to count the link
            // itself as still present.
            EXPECT_TRUE(QFileInfo(old).isSymLink() || QFile::exists(old));
        }
    }
}

} // namespace
