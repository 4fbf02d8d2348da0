#include "AccountFixture.h"
#include "CDengLu.h"
#include "CZhuCe.h"
#include "RememberedLogin.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

class LoginDialogTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        ASSERT_EQ(registerAccount(kAccount), 0);
    }

    static void type(const QWidget& dialog, const char* id, const QString& text)
    {
        QLineEdit* edit = control<QLineEdit>(dialog, id);
        edit->clear();
        typeText(edit, text);
    }

    QString configText() const
    {
        QFile file(configPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir configDir;
    QString configPath = configDir.filePath(QStringLiteral("Config.ini"));
};

TEST_P(LoginDialogTest, OpensEmptyWithoutSettingsAndFilledWithARememberedAccount)
{
    {
        CDengLu dialog(configPath);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Quorvane登录界面"));
        EXPECT_TRUE(control<QLineEdit>(dialog, "1028")->text().isEmpty());
        EXPECT_TRUE(control<QLineEdit>(dialog, "1031")->text().isEmpty());
        EXPECT_FALSE(control<QCheckBox>(dialog, "1042")->isChecked());
        EXPECT_TRUE(prompter.shown().isEmpty());
    }
    RememberedLogin settings(configPath);
    ASSERT_TRUE(settings.setRemember(true) && settings.setAutoLogin(true)
                && settings.rememberAccount(kAccount, kPassword));
    CDengLu dialog(configPath);
    EXPECT_EQ(control<QLineEdit>(dialog, "1028")->text(), kAccount);
    EXPECT_EQ(control<QLineEdit>(dialog, "1031")->text(), kPassword);
    EXPECT_EQ(control<QLineEdit>(dialog, "1031")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(control<QCheckBox>(dialog, "1042")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(dialog, "1041")->isChecked()) << "a stored 登录=1 never logs in by itself";
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(g_nSortId, 0);
}

TEST_P(LoginDialogTest, UnusableSettingsAreReportedAndTheFieldsStayEmpty)
{
    QFile file(configPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[设置]\n记住=1\n[数据]\n账号=zhang01\n密码=not-protected\n").toUtf8());
    file.close();
    CDengLu dialog(configPath);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("读取密码失败")});
    EXPECT_TRUE(control<QLineEdit>(dialog, "1028")->text().isEmpty());
    EXPECT_FALSE(control<QCheckBox>(dialog, "1042")->isChecked());
}

TEST_P(LoginDialogTest, LoginAnswersWithItsMessageAndEndsOnlyOnSuccess)
{
    const struct {
        QString account;
        QString password;
        QString message; // empty: logged in
    } cases[] = {
        {{}, kPassword, QStringLiteral("账号密码不能为空")},
        {kAccount, {}, QStringLiteral("账号密码不能为空")},
        {kAccount, QStringLiteral("secret1"), QStringLiteral("账号密码错误")},
        {QStringLiteral("nobody1"), kPassword, QStringLiteral("账号错误")},
        {QStringLiteral("ZHANG01"), kPassword, QStringLiteral("账号错误")},
        {kAccount + u' ', kPassword, QStringLiteral("账号密码错误")},
        {kAccount, kPassword, {}},
    };
    CDengLu dialog(configPath);
    dialog.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account.toStdString() + " / " + c.password.toStdString());
        prompter.clear();
        type(dialog, "1028", c.account);
        type(dialog, "1031", c.password);
        control<QPushButton>(dialog, "1")->click();
        EXPECT_EQ(prompter.shown(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(dialog.result(), c.message.isEmpty() ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(g_nSortId, c.message.isEmpty() ? idOf(kAccount) : 0);
    }
    EXPECT_FALSE(QFile::exists(configPath)) << "nothing is remembered unless 记住密码 is ticked";
}

TEST_P(LoginDialogTest, EnterLogsInAndATickedRememberBoxStoresTheAccount)
{
    CDengLu dialog(configPath);
    dialog.show();
    QTest::mouseClick(control<QCheckBox>(dialog, "1042"), Qt::LeftButton);
    type(dialog, "1028", kAccount);
    type(dialog, "1031", kPassword);
    QTest::keyClick(control<QLineEdit>(dialog, "1031"), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_TRUE(configText().contains(QStringLiteral("记住=1")));
    EXPECT_TRUE(configText().contains(QStringLiteral("账号=zhang01")));
    EXPECT_FALSE(configText().contains(kPassword));

    CDengLu next(configPath);
    EXPECT_EQ(control<QLineEdit>(next, "1031")->text(), kPassword);
}

TEST_P(LoginDialogTest, TheCheckBoxesWriteTheirChoiceAtOnce)
{
    RememberedLogin settings(configPath);
    ASSERT_TRUE(settings.rememberAccount(kAccount, kPassword));
    CDengLu dialog(configPath);
    dialog.show();
    auto* remember = control<QCheckBox>(dialog, "1042");
    auto* autoLogin = control<QCheckBox>(dialog, "1041");

    QTest::mouseClick(remember, Qt::LeftButton);
    EXPECT_TRUE(configText().contains(QStringLiteral("记住=1")));
    QTest::mouseClick(autoLogin, Qt::LeftButton);
    EXPECT_TRUE(configText().contains(QStringLiteral("登录=1")));
    EXPECT_TRUE(configText().contains(QStringLiteral("账号=zhang01")));
    QTest::mouseClick(autoLogin, Qt::LeftButton);
    EXPECT_TRUE(configText().contains(QStringLiteral("登录=0")));
    EXPECT_TRUE(configText().contains(QStringLiteral("账号=\n")));
    EXPECT_TRUE(configText().contains(QStringLiteral("密码=\n")));
    EXPECT_TRUE(configText().contains(QStringLiteral("记住=1")));
    QTest::mouseClick(remember, Qt::LeftButton);
    EXPECT_TRUE(configText().contains(QStringLiteral("记住=0")));
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(LoginDialogTest, ASettingsFileThatCannotBeWrittenIsReported)
{
    CDengLu dialog(configDir.path());
    dialog.show();
    QTest::mouseClick(control<QCheckBox>(dialog, "1042"), Qt::LeftButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("保存登录设置失败,请检查Config.ini是否可写")});
}

TEST_P(LoginDialogTest, PasswordRecoveryOnlyTellsWhomToAsk)
{
    CDengLu dialog(configPath);
    control<QPushButton>(dialog, "1002")->click();
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("待完善,需要找回密码暂时先联系管理员")});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_P(LoginDialogTest, ANewAccountRegisteredFromTheDialogLogsInAtOnce)
{
    CDengLu dialog(configPath);
    dialog.show();
    driveNextModal<CZhuCe>([](CZhuCe& registration) {
        fillRegistration(registration, QStringLiteral("lisi002"));
        control<QPushButton>(registration, "1")->click();
    });
    control<QPushButton>(dialog, "1003")->click();
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("注册成功,两个月不登录会被注销")});
    EXPECT_TRUE(dialog.isVisible());

    type(dialog, "1028", QStringLiteral("lisi002"));
    type(dialog, "1031", kFormPassword);
    control<QPushButton>(dialog, "1")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(g_nSortId, idOf(QStringLiteral("lisi002")));
}

TEST_P(LoginDialogTest, EscapeAndTheCloseBoxReject)
{
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close box");
        CDengLu dialog(configPath);
        dialog.show();
        type(dialog, "1028", kAccount);
        type(dialog, "1031", kPassword);
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(g_nSortId, 0);
    }
}

TEST_P(LoginDialogTest, AnUnreachableDatabaseIsReportedWithoutBlamingTheAccount)
{
    ConnectionSettings unreachable = database.settings();
    unreachable.catalog = QStringLiteral("/proc/no/such/folder/quorvane.db");
    ConnectionSettings::setCurrent(unreachable);
    CDengLu dialog(configPath);
    type(dialog, "1028", kAccount);
    type(dialog, "1031", kPassword);
    control<QPushButton>(dialog, "1")->click();
    const QStringList shown = prompter.shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("连接数据库失败!\r\n错误信息:")));
    EXPECT_FALSE(shown.contains(QStringLiteral("账号错误")));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

QUORVANE_ON_SQLITE(LoginDialogTest);

} // namespace
