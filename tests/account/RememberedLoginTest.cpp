/*
 * Checks how the remembered account, password and login choices are written to an ini file and
 * read back. Each test works in its own temporary folder, with a key file for the secret that
 * protects the password. Reading is tested on files written by hand, and writing through the
 * setters followed by a look at the raw text and by read. A failed read leaves the fields blank
 * and puts a message in problem.
 */
#include "account/RememberedLogin.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RememberedLoginTest : public ::testing::Test {
protected:
    // Returns void because ASSERT_TRUE needs that; a failed assertion leaves this helper, not the
    // test that called it.
    void writeFile(const QString& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    QString fileText() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir dir;
    // Members are initialised in the order of declaration: path and secret need dir, and settings
    // needs both, so this order must stay.
    QString path = dir.filePath(QStringLiteral("Config.ini"));
    UserSecret secret{dir.filePath(QStringLiteral("user-secret.key"))};
    RememberedLogin settings{path, secret};
};

TEST_F(RememberedLoginTest, ReadsWhatTheDialogShowsOnOpening)
{
    // Protected with the same secret that settings uses, so read can recover it. It takes the
    // place of %1 in the files below.
    const QString stored = *secret.protect(QStringLiteral("密码Pass1"));
    // A missing key and an empty one differ: without 登录 the account is still read, but an empty 登录
    // is an error that blanks even the good account and password before it.
    const struct {
        const char* what;
        QString file; // nothing: no file at all
        RememberedFields expected;
    } cases[] = {
        {"no file", {}, {}},
        {"remembered",
         QStringLiteral("[设置]\n记住=1\n登录=1\n[数据]\n账号=张三01\n密码=%1\n"),
         {QStringLiteral("张三01"), QStringLiteral("密码Pass1"), true, {}}},
        {"remembered, no 登录 key",
         QStringLiteral("[设置]\n记住=1\n[数据]\n账号=张三01\n密码=%1\n"),
         {QStringLiteral("张三01"), QStringLiteral("密码Pass1"), true, {}}},
        {"not remembered", QStringLiteral("[设置]\n记住=0\n登录=0\n[数据]\n账号=张三01\n密码=%1\n"), {}},
        {"unknown 记住 value", QStringLiteral("[设置]\n记住=yes\n[数据]\n账号=张三01\n密码=%1\n"), {}},
        {"empty 记住",
         QStringLiteral("[设置]\n记住=\n[数据]\n账号=张三01\n密码=%1\n"),
         {{}, {}, false, QStringLiteral("读取设置1失败")}},
        {"empty 账号",
         QStringLiteral("[设置]\n记住=1\n[数据]\n账号=\n密码=%1\n"),
         {{}, {}, false, QStringLiteral("读取账号失败")}},
        {"tampered 密码",
         QStringLiteral("[设置]\n记住=1\n[数据]\n账号=张三01\n密码=A%1\n"),
         {{}, {}, false, QStringLiteral("读取密码失败")}},
        {"clear-text 密码",
         QStringLiteral("[设置]\n记住=1\n[数据]\n账号=张三01\n密码=密码Pass1\n"),
         {{}, {}, false, QStringLiteral("读取密码失败")}},
        {"empty 登录 after a good account",
         QStringLiteral("[设置]\n记住=1\n登录=\n[数据]\n账号=张三01\n密码=%1\n"),
         {{}, {}, false, QStringLiteral("读取设置2失败")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        // A null text means no file. In the clear-text case there is no %1, and replace then
        // leaves the text as it is.
        if (!c.file.isNull())
            writeFile(QString(c.file).replace(QStringLiteral("%1"), stored));
        const RememberedFields read = settings.read();
        EXPECT_EQ(read.account, c.expected.account);
        EXPECT_EQ(read.password, c.expected.password);
        EXPECT_EQ(read.remember, c.expected.remember);
        EXPECT_EQ(read.problem, c.expected.problem);
    }
}

TEST_F(RememberedLoginTest, RemembersTheAccountWithItsPasswordProtected)
{
    // Without 记住=1 read returns blank fields, so the choice is stored before the account.
    ASSERT_TRUE(settings.setRemember(true));
    ASSERT_TRUE(settings.rememberAccount(QStringLiteral("张三01"), QStringLiteral("Pass密码1")));
    EXPECT_FALSE(fileText().contains(QStringLiteral("Pass密码1")));
    EXPECT_TRUE(fileText().contains(QStringLiteral("账号=张三01")));
    const RememberedFields read = settings.read();
    EXPECT_EQ(read.account, QStringLiteral("张三01"));
    EXPECT_EQ(read.password, QStringLiteral("Pass密码1"));
    EXPECT_TRUE(read.remember);
}

TEST_F(RememberedLoginTest, TurningAutomaticLoginOffForgetsTheAccountButKeepsTheRememberChoice)
{
    ASSERT_TRUE(settings.setRemember(true));
    ASSERT_TRUE(settings.rememberAccount(QStringLiteral("zhang01"), QStringLiteral("Secret1")));
    ASSERT_TRUE(settings.setAutoLogin(true));
    EXPECT_TRUE(fileText().contains(QStringLiteral("登录=1")));

    ASSERT_TRUE(settings.setAutoLogin(false));
    // Comparing the whole file fixes the order of sections and keys as well as the values. 记住
    // stays 1 while 账号 is emptied, which is why the next read reports the account as a problem.
    EXPECT_EQ(fileText(), QStringLiteral("[设置]\n记住=1\n登录=0\n[数据]\n账号=\n密码=\n"));
    EXPECT_EQ(settings.read().problem, QStringLiteral("读取账号失败"));
}

TEST_F(RememberedLoginTest, AnUnwritableFileIsReported)
{
    RememberedLogin unwritable(dir.path(), secret); // a folder, not a file
    EXPECT_FALSE(unwritable.setRemember(true));
    EXPECT_FALSE(unwritable.setAutoLogin(false));
    EXPECT_FALSE(unwritable.rememberAccount(QStringLiteral("zhang01"), QStringLiteral("Secret1")));
}

} // namespace
