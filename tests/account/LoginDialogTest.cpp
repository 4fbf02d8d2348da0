/*
 * Tests the login dialog through its controls: what it fills in from the settings file, what it
 * answers to a login and when it ends. Three results are checked throughout: the messages
 * collected by prompter, the dialog's result, and g_nSortId, which is 0 until a login succeeds and
 * then holds the account's id. The settings file is reached from both sides, written through
 * RememberedLogin or by hand before a dialog opens and read back as text after its check boxes are
 * used. Registration runs as a nested modal dialog, so its driver has to be set up before the
 * button is clicked.
 */
#include "account/CDengLu.h"
#include "account/CZhuCe.h"
#include "account/RememberedLogin.h"
#include "tests/support/AccountFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each test starts with one registered account, nobody logged in and a temporary folder that holds
// no settings file yet.
class LoginDialogTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        ASSERT_EQ(registerAccount(kAccount), 0);
    }

    // The settings file as raw text, so tests can check what is really on disk. A file that cannot
    // be opened gives an empty text, and a contains check on it then fails.
    QString configText() const
    {
        QFile file(configPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Must stay declared before configPath, whose initializer uses it: members are initialized in
    // order of declaration. The folder is removed with the fixture.
    QTemporaryDir configDir;
    QString configPath = configDir.filePath(QStringLiteral("Config.ini"));
};

TEST_P(LoginDialogTest, OpensEmptyWithoutSettingsAndFilledWithARememberedAccount)
{
    {
        // No settings file exists yet, which must count as nothing remembered and not as an error.
        CDengLu dialog(configPath);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Quorvane登录界面"));
        EXPECT_TRUE(control<QLineEdit>(dialog, CDengLu::kAccountEdit)->text().isEmpty());
        EXPECT_TRUE(control<QLineEdit>(dialog, CDengLu::kPasswordEdit)->text().isEmpty());
        EXPECT_FALSE(control<QCheckBox>(dialog, CDengLu::kRememberCheck)->isChecked());
        EXPECT_TRUE(prompter.shown().isEmpty());
    }
    RememberedLogin settings(configPath);
    // Both switches and the account are stored, so the dialog below has all it would need to log
    // in unasked; g_nSortId must stay 0 all the same.
    ASSERT_TRUE(settings.setRemember(true) && settings.setAutoLogin(true) &&
                settings.rememberAccount(kAccount, kPassword));
    CDengLu dialog(configPath);
    EXPECT_EQ(control<QLineEdit>(dialog, CDengLu::kAccountEdit)->text(), kAccount);
    EXPECT_EQ(control<QLineEdit>(dialog, CDengLu::kPasswordEdit)->text(), kPassword);
    EXPECT_EQ(control<QLineEdit>(dialog, CDengLu::kPasswordEdit)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(control<QCheckBox>(dialog, CDengLu::kRememberCheck)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(dialog, CDengLu::kAutoLoginCheck)->isChecked())
        << "a stored 登录=1 never logs in by itself";
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(g_nSortId, 0);
}

TEST_P(LoginDialogTest, UnusableSettingsAreReportedAndTheFieldsStayEmpty)
{
    QFile file(configPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The password entry is plain text, not a form that rememberAccount writes. One unusable entry
    // discards the whole set: the account stays empty and the box unticked although the file says
    // 记住=1.
    file.write(QStringLiteral("[设置]\n记住=1\n[数据]\n账号=zhang01\n密码=not-protected\n").toUtf8());
    // Closing flushes the text to disk before the dialog reads it.
    file.close();
    CDengLu dialog(configPath);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("读取密码失败")});
    EXPECT_TRUE(control<QLineEdit>(dialog, CDengLu::kAccountEdit)->text().isEmpty());
    EXPECT_FALSE(control<QCheckBox>(dialog, CDengLu::kRememberCheck)->isChecked());
}

// One dialog goes through all cases, so the successful one has to come last: it ends the dialog
// and sets g_nSortId. Letter case counts in both fields: secret1 is a wrong password and ZHANG01
// an unknown account, while a blank after the account brings the message of a wrong password.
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
        type(&dialog, CDengLu::kAccountEdit, c.account);
        type(&dialog, CDengLu::kPasswordEdit, c.password);
        control<QPushButton>(dialog, CDengLu::kLoginButton)->click();
        EXPECT_EQ(prompter.shown(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // Rejected is also the result of a QDialog that has not ended yet, so a refused login
        // leaves it unchanged.
        EXPECT_EQ(dialog.result(), c.message.isEmpty() ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(g_nSortId, c.message.isEmpty() ? idOf(kAccount) : 0);
    }
    EXPECT_FALSE(QFile::exists(configPath)) << "nothing is remembered unless 记住密码 is ticked";
}

TEST_P(LoginDialogTest, EnterLogsInAndATickedRememberBoxStoresTheAccount)
{
    CDengLu dialog(configPath);
    dialog.show();
    QTest::mouseClick(control<QCheckBox>(dialog, CDengLu::kRememberCheck), Qt::LeftButton);
    type(&dialog, CDengLu::kAccountEdit, kAccount);
    type(&dialog, CDengLu::kPasswordEdit, kPassword);
    QTest::keyClick(control<QLineEdit>(dialog, CDengLu::kPasswordEdit), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_TRUE(configText().contains(QStringLiteral("记住=1")));
    EXPECT_TRUE(configText().contains(QStringLiteral("账号=zhang01")));
    // The password must not be readable in the file, yet the next dialog has to get it back from
    // there.
    EXPECT_FALSE(configText().contains(kPassword));

    CDengLu next(configPath);
    EXPECT_EQ(control<QLineEdit>(next, CDengLu::kPasswordEdit)->text(), kPassword);
}

// No login takes place here, so whatever reaches the file was written by the clicks themselves.
// The account is stored beforehand to show which click clears it.
TEST_P(LoginDialogTest, TheCheckBoxesWriteTheirChoiceAtOnce)
{
    RememberedLogin settings(configPath);
    ASSERT_TRUE(settings.rememberAccount(kAccount, kPassword));
    CDengLu dialog(configPath);
    dialog.show();
    auto* remember = control<QCheckBox>(dialog, CDengLu::kRememberCheck);
    auto* autoLogin = control<QCheckBox>(dialog, CDengLu::kAutoLoginCheck);

    QTest::mouseClick(remember, Qt::LeftButton);
    EXPECT_TRUE(configText().contains(QStringLiteral("记住=1")));
    QTest::mouseClick(autoLogin, Qt::LeftButton);
    EXPECT_TRUE(configText().contains(QStringLiteral("登录=1")));
    EXPECT_TRUE(configText().contains(QStringLiteral("账号=zhang01")));
    // Unticking automatic login also empties the stored account and password, but leaves 记住 at 1.
    QTest::mouseClick(autoLogin, Qt::LeftButton);
    EXPECT_TRUE(configText().contains(QStringLiteral("登录=0")));
    // The line break belongs to the text sought: without it, 账号=zhang01 would match too.
    EXPECT_TRUE(configText().contains(QStringLiteral("账号=\n")));
    EXPECT_TRUE(configText().contains(QStringLiteral("密码=\n")));
    EXPECT_TRUE(configText().contains(QStringLiteral("记住=1")));
    QTest::mouseClick(remember, Qt::LeftButton);
    EXPECT_TRUE(configText().contains(QStringLiteral("记住=0")));
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(LoginDialogTest, ASettingsFileThatCannotBeWrittenIsReported)
{
    // Passes the folder itself as the settings path; a folder cannot be opened for writing as a
    // file, so saving fails.
    CDengLu dialog(configDir.path());
    dialog.show();
    QTest::mouseClick(control<QCheckBox>(dialog, CDengLu::kRememberCheck), Qt::LeftButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("保存登录设置失败,请检查Config.ini是否可写")});
}

TEST_P(LoginDialogTest, PasswordRecoveryOnlyTellsWhomToAsk)
{
    CDengLu dialog(configPath);
    control<QPushButton>(dialog, CDengLu::kRecoverButton)->click();
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("待完善,需要找回密码暂时先联系管理员")});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_P(LoginDialogTest, ANewAccountRegisteredFromTheDialogIsFilledInAndLogsInAtOnce)
{
    CDengLu dialog(configPath);
    dialog.show();
    // Both fields are filled beforehand, so the test can tell that the account is replaced and the
    // password emptied.
    type(&dialog, CDengLu::kAccountEdit, kAccount);
    type(&dialog, CDengLu::kPasswordEdit, QStringLiteral("another-password"));
    // Has to come before the click on the register button: that click returns only once the modal
    // dialog has closed, and the timer set here runs inside its event loop.
    driveNextModal<CZhuCe>([](CZhuCe& registration) {
        fillRegistration(registration, QStringLiteral("lisi002"));
        // The button that submits the registration is found under the same id as the login button.
        control<QPushButton>(registration, CDengLu::kLoginButton)->click();
    });
    control<QPushButton>(dialog, CDengLu::kRegisterButton)->click();
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("注册成功,两个月不登录会被注销")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(control<QLineEdit>(dialog, CDengLu::kAccountEdit)->text(), QStringLiteral("lisi002"));
    EXPECT_EQ(control<QLineEdit>(dialog, CDengLu::kPasswordEdit)->text(), QString());

    type(&dialog, CDengLu::kPasswordEdit, kFormPassword);
    control<QPushButton>(dialog, CDengLu::kLoginButton)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The id is that of the new account, not of the one SetUp registered.
    EXPECT_EQ(g_nSortId, idOf(QStringLiteral("lisi002")));
}

TEST_P(LoginDialogTest, ARegistrationLeftWithoutAnAccountLeavesTheFieldsAsTheyWere)
{
    CDengLu dialog(configPath);
    dialog.show();
    type(&dialog, CDengLu::kAccountEdit, kAccount);
    type(&dialog, CDengLu::kPasswordEdit, kFormPassword);
    driveNextModal<CZhuCe>([](CZhuCe& registration) {
        // The form is complete and valid, so leaving it is the only reason why no account comes
        // back.
        fillRegistration(registration, QStringLiteral("lisi003"));
        registration.reject();
    });
    control<QPushButton>(dialog, CDengLu::kRegisterButton)->click();
    EXPECT_EQ(control<QLineEdit>(dialog, CDengLu::kAccountEdit)->text(), kAccount);
    EXPECT_EQ(control<QLineEdit>(dialog, CDengLu::kPasswordEdit)->text(), kFormPassword);
}

// Valid credentials are typed in first, so a key or close event that logged in by mistake would
// show in g_nSortId.
TEST_P(LoginDialogTest, EscapeAndTheCloseBoxReject)
{
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close box");
        CDengLu dialog(configPath);
        dialog.show();
        type(&dialog, CDengLu::kAccountEdit, kAccount);
        type(&dialog, CDengLu::kPasswordEdit, kPassword);
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        // The result alone would prove little, since it starts as Rejected; that the dialog is
        // hidden shows it has closed.
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(g_nSortId, 0);
    }
}

// Covers two ways to fail, a database file that cannot be opened and a server that does not
// answer. The dialog must survive the failure with its fields intact, as the second Return is sent
// without typing anything again.
TEST_P(LoginDialogTest, AnUnreachableDatabaseIsOneMessageAndTheNextReturnLogsInOnceItIsBack)
{
    ConnectionSettings unopenableFile = database.settings();
    // Folders cannot be created under /proc, so this path fails whatever rights the test runs
    // with.
    unopenableFile.catalog = QStringLiteral("/proc/no/such/folder/quorvane.db");
    ConnectionSettings stoppedServer; // nothing listens on port 1
    stoppedServer.driver = QStringLiteral("QPSQL");
    stoppedServer.server = QStringLiteral("127.0.0.1:1");
    stoppedServer.catalog = QStringLiteral("quorvane");
    const QString failure = QStringLiteral("连接数据库失败!\r\n错误信息:");
    for (const ConnectionSettings& unreachable : {unopenableFile, stoppedServer}) {
        SCOPED_TRACE(unreachable.driver.toStdString());
        prompter.clear();
        // The first round ends logged in, so the id is reset before the second.
        g_nSortId = 0;
        ConnectionSettings::setCurrent(unreachable);
        CDengLu dialog(configPath);
        dialog.show();
        type(&dialog, CDengLu::kAccountEdit, kAccount);
        type(&dialog, CDengLu::kPasswordEdit, kPassword);
        QTest::keyClick(control<QLineEdit>(dialog, CDengLu::kPasswordEdit), Qt::Key_Return);
        const QStringList shown = prompter.shown();
        // Asserted rather than expected, because shown[0] is read next.
        ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown[0].startsWith(failure)) << shown[0].toStdString();
        // Some error text has to follow the fixed opening; its wording depends on the driver and
        // is not compared.
        EXPECT_GT(shown[0].size(), failure.size());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(g_nSortId, 0);

        // Back to the database in which SetUp registered the account.
        database.makeCurrent();
        QTest::keyClick(control<QLineEdit>(dialog, CDengLu::kPasswordEdit), Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(g_nSortId, idOf(kAccount));
        // Still the one message from the failed attempt: the successful login adds none.
        EXPECT_EQ(prompter.shown().size(), 1);
    }
}

QUORVANE_ON_SQLITE(LoginDialogTest);

} // namespace
