/*
 * Each case fills in a CZhuCe registration dialog, presses its button and checks three things: the
 * messages shown, whether the dialog is still open, and what the YongHu table holds. The first
 * fixture owns one dialog per test and shows it once the account setup is done. The second builds
 * its dialog inside the test, after the current connection has been switched to a lobby login and
 * registration has been closed by the owner.
 */
#include "account/CZhuCe.h"
#include "tests/support/AccountFixture.h"
#include "tests/support/AccountRolesFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class RegistrationDialogTest : public AccountTest {
protected:
    void SetUp() override
    {
        // The dialog is a member and so is constructed before this runs; the base setup has to
        // finish before the dialog is shown and used.
        AccountTest::SetUp();
        dialog.show();
    }

    void fill(const QString& account) { fillRegistration(dialog, account); }

    void press() { control<QPushButton>(dialog, CZhuCe::kRegisterButton)->click(); }

    CZhuCe dialog;
};

TEST_P(RegistrationDialogTest, ShowsItsFieldsWithTheirLabels)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("新用户注册"));
    EXPECT_EQ(control<QPushButton>(dialog, CZhuCe::kRegisterButton)->text(), QStringLiteral("确定注册"));
    // The default button of a dialog is the one the Enter key presses.
    EXPECT_TRUE(control<QPushButton>(dialog, CZhuCe::kRegisterButton)->isDefault());
    for (int id : {CZhuCe::kPasswordEdit, CZhuCe::kRepeatedPasswordEdit})
        EXPECT_EQ(control<QLineEdit>(dialog, id)->echoMode(), QLineEdit::Password);
}

TEST_P(RegistrationDialogTest, APastedOverlongTextIsCutWithItsWarning)
{
    // Each entry pairs a field with the longest text it keeps and the warning for anything longer.
    // The warnings speak of bytes; the test text is made of digits, where bytes and characters
    // come to the same number.
    const struct {
        int id;
        int longest;
        QString warning;
    } fields[] = {
        {CZhuCe::kAccountEdit, 50, QStringLiteral("账号不能超过50个字节")},
        {CZhuCe::kPasswordEdit, 20, QStringLiteral("密码不能超过20个字节")},
        {CZhuCe::kRepeatedPasswordEdit, 20, QStringLiteral("确认密码不能超过20个字节")},
        {CZhuCe::kPhoneEdit, 11, QStringLiteral("手机不能超过11个字节")},
        {CZhuCe::kSecurityCodeEdit, 30, QStringLiteral("安全码不能超过30个字节")},
        {CZhuCe::kQuestionEdit, 50, QStringLiteral("问题不能超过50个字节")},
        {CZhuCe::kAnswerEdit, 50, QStringLiteral("答案不能超过50个字节")},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.id);
        // Cleared for each field, so the list compared below holds that field's warning alone.
        prompter.clear();
        QLineEdit* edit = control<QLineEdit>(dialog, f.id);
        // One character over the limit: for the phone field twelve digits are pasted, eleven stay,
        // and one warning appears.
        QGuiApplication::clipboard()->setText(QString(f.longest + 1, u'1'));
        edit->setFocus();
        QTest::keySequence(edit, QKeySequence::Paste);
        EXPECT_EQ(edit->text(), QString(f.longest, u'1'));
        EXPECT_EQ(prompter.shown(), QStringList{f.warning});
    }
    prompter.clear();
    QLineEdit* name = control<QLineEdit>(dialog, CZhuCe::kNameEdit);
    // Eighty characters exceed the largest limit in the table above, which is 50.
    typeInto(name, QString(80, u'名'));
    EXPECT_EQ(name->text().size(), 80) << "the name has no limit";
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(RegistrationDialogTest, ATwelfthDigitCannotBeTyped)
{
    QLineEdit* phone = control<QLineEdit>(dialog, CZhuCe::kPhoneEdit);
    // Twelve digits typed one by one: the first eleven stay, the last is dropped, and that single
    // key causes the single warning.
    typeInto(phone, QStringLiteral("138001380001"));
    EXPECT_EQ(phone->text(), QStringLiteral("13800138000"));
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("手机不能超过11个字节")});
}

TEST_P(RegistrationDialogTest, ARefusedFormStoresNothingAndStaysOpen)
{
    fill(QStringLiteral("lisi002"));
    QLineEdit* phone = control<QLineEdit>(dialog, CZhuCe::kPhoneEdit);
    // The form already holds a phone number, which would use up the eleven places. The replacement
    // is ten digits and a letter, exactly eleven characters, so the digit check refuses it and not
    // the length limit.
    phone->clear();
    typeInto(phone, QStringLiteral("1390013900a"));
    press();
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("手机号必须全部为数字")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(accounts(), 0);
}

TEST_P(RegistrationDialogTest, RegisteringStoresTheAccountAndCloses)
{
    fill(QStringLiteral("lisi002"));
    press();
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("注册成功,两个月不登录会被注销")});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    // The name is read back from the table, which shows that the form's fields were stored and not
    // merely that a row appeared.
    EXPECT_EQ(sql(QStringLiteral("SELECT XingMing FROM YongHu WHERE ZhangHao = ?"), {QStringLiteral("lisi002")}),
              QStringList{QStringLiteral("李四")});
}

TEST_P(RegistrationDialogTest, ATakenNameIsRefusedAndTheDialogStays)
{
    ASSERT_EQ(registerAccount(kAccount), 0);
    fill(kAccount);
    press();
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("账号已经存在")});
    EXPECT_TRUE(dialog.isVisible());
    // Still the one account registered beforehand, so the refused attempt added no second row.
    EXPECT_EQ(accounts(), 1);
}

TEST_P(RegistrationDialogTest, AFailedInsertIsReportedWithoutSuccess)
{
    // Without its table the registration fails in the database rather than on the form's own
    // checks.
    sql(QStringLiteral("DROP TABLE YongHu"));
    fill(QStringLiteral("lisi002"));
    press();
    ASSERT_EQ(prompter.shown().size(), 1);
    // The wording of a database failure is left open; it just must not pass for success or for a
    // taken name.
    EXPECT_NE(prompter.shown()[0], QStringLiteral("注册成功,两个月不登录会被注销"));
    EXPECT_NE(prompter.shown()[0], QStringLiteral("账号已经存在"));
    EXPECT_TRUE(dialog.isVisible());
}

QUORVANE_ON_SQLITE(RegistrationDialogTest);

// A shared server whose administrator makes the accounts itself.
class ClosedRegistrationDialogTest : public AccountRolesTest {};

TEST_P(ClosedRegistrationDialogTest, SaysThatTheAdministratorMakesTheAccountsAndStays)
{
    ConnectionSettings::setCurrent(createLobby());
    {
        // Opened with the fixture's own settings, since the current ones now belong to the lobby.
        // The scope ends this connection before the dialog is used.
        CShuJuKu owner(database.settings());
        ASSERT_EQ(AccessControl::setRegistrationOpen(owner.connection(), false), std::nullopt);
    }
    CZhuCe dialog;
    dialog.show();
    fillRegistration(dialog, QStringLiteral("lisi002"));
    control<QPushButton>(dialog, CZhuCe::kRegisterButton)->click();
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("管理员已关闭注册,请联系管理员为您开通账号")});
    EXPECT_TRUE(dialog.isVisible());
    // The lobby's settings were current until here; the fixture's own are put back before the
    // table is counted.
    database.makeCurrent();
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM YongHu")), QStringList{QStringLiteral("0")});
}

QUORVANE_ON_EVERY_BACKEND(ClosedRegistrationDialogTest);

} // namespace
