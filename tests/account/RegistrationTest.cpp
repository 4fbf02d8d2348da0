/*
 * Checks the registration rules without a dialog, on plain forms and strings.
 * firstRegistrationProblem is given a valid form with one change and must name the first rule that
 * is broken, or nothing. FieldLimit::enforce cuts a text in place and returns the warning to show,
 * or nothing if the text fits. The tables fix both the wording of the messages and the boundaries
 * on either side of a limit.
 */
#include "account/Registration.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Breaks no rule, so a problem found later comes from the change a case makes. The values are
// matched to the members of RegistrationForm by position, so they depend on the order in which it
// declares them.
RegistrationForm validForm()
{
    return {QStringLiteral("zhang01"),        QStringLiteral("Secret1"),     QStringLiteral("Secret1"),
            QStringLiteral("张三"),           QStringLiteral("13800138000"), QStringLiteral("code123"),
            QStringLiteral("我的小学叫什么"), QStringLiteral("第一小学")};
}

// Questions and answers are weighed with a Chinese character as two: 小学a weighs 2 + 2 + 1 = 5 and
// is refused, while 叫什么 weighs 6 and passes. The name is counted in plain characters instead, as 张
// alone is too short for a minimum of 2. Where several rules are broken, the cases fix which one
// is reported.
TEST(RegistrationTest, TheFirstBrokenRuleIsReported)
{
    const struct {
        const char* what;
        std::function<void(RegistrationForm&)> change;
        std::optional<QString> problem;
    } cases[] = {
        {"valid", [](RegistrationForm&) {}, std::nullopt},
        {"account of 5", [](RegistrationForm& f) { f.account = QStringLiteral("abcde"); },
         QStringLiteral("账号不能小于6为")},
        {"account of 6 Chinese characters", [](RegistrationForm& f) { f.account = QStringLiteral("六个汉字账号"); },
         std::nullopt},
        {"everything empty: the account is checked first", [](RegistrationForm& f) { f = {}; },
         QStringLiteral("账号不能小于6为")},
        {"password of 5", [](RegistrationForm& f) { f.password = f.repeatedPassword = QStringLiteral("12345"); },
         QStringLiteral("密码不能小于6")},
        {"repetition of 5", [](RegistrationForm& f) { f.repeatedPassword = QStringLiteral("Secre"); },
         QStringLiteral("确认密码不能小于6位")},
        {"repetition in other case", [](RegistrationForm& f) { f.repeatedPassword = QStringLiteral("secret1"); },
         QStringLiteral("2次输入密码不同,请重新输入")},
        {"name of 1", [](RegistrationForm& f) { f.name = QStringLiteral("张"); }, QStringLiteral("姓名不能小于2位")},
        {"phone of 10", [](RegistrationForm& f) { f.phone = QStringLiteral("1380013800"); },
         QStringLiteral("手机号不能小于11位")},
        {"phone with a letter", [](RegistrationForm& f) { f.phone = QStringLiteral("1380013800a"); },
         QStringLiteral("手机号必须全部为数字")},
        {"phone with full-width digits",
         [](RegistrationForm& f) { f.phone = QStringLiteral("１３８００１３８０００"); },
         QStringLiteral("手机号必须全部为数字")},
        {"short phone with a letter: length first", [](RegistrationForm& f) { f.phone = QStringLiteral("138a"); },
         QStringLiteral("手机号不能小于11位")},
        {"security code of 5", [](RegistrationForm& f) { f.securityCode = QStringLiteral("code1"); },
         QStringLiteral("安全码不能小于6个字符")},
        {"question of 5", [](RegistrationForm& f) { f.question = QStringLiteral("what?"); },
         QStringLiteral("问题不能小于6个字符或3个字")},
        {"question of 2 Chinese characters", [](RegistrationForm& f) { f.question = QStringLiteral("名字"); },
         QStringLiteral("问题不能小于6个字符或3个字")},
        {"question of 3 Chinese characters", [](RegistrationForm& f) { f.question = QStringLiteral("叫什么"); },
         std::nullopt},
        {"question of 6 letters", [](RegistrationForm& f) { f.question = QStringLiteral("whose?"); }, std::nullopt},
        {"answer of 2 Chinese characters and 1 letter", [](RegistrationForm& f) { f.answer = QStringLiteral("小学a"); },
         QStringLiteral("答案不能小于6个字符或3个字")},
        {"answer of 3 Chinese characters", [](RegistrationForm& f) { f.answer = QStringLiteral("第一小"); },
         std::nullopt},
        {"answer and question short: the question first",
         [](RegistrationForm& f) { f.question = f.answer = QStringLiteral("ab"); },
         QStringLiteral("问题不能小于6个字符或3个字")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh form for each case keeps one case's change from reaching the next.
        RegistrationForm form = validForm();
        c.change(form);
        EXPECT_EQ(firstRegistrationProblem(form), c.problem);
    }
}

// The limits count UTF-16 units although the warnings speak of bytes: 50 times 字 fits the account,
// though it would take 150 bytes in UTF-8.
TEST(RegistrationTest, OverlongFieldsAreCutWithTheirWarning)
{
    const struct {
        FieldLimit limit;
        int longest;
        QString warning;
    } limits[] = {
        {FieldLimit::account(), 50, QStringLiteral("账号不能超过50个字节")},
        {FieldLimit::password(), 20, QStringLiteral("密码不能超过20个字节")},
        {FieldLimit::repeatedPassword(), 20, QStringLiteral("确认密码不能超过20个字节")},
        {FieldLimit::phone(), 11, QStringLiteral("手机不能超过11个字节")},
        {FieldLimit::securityCode(), 30, QStringLiteral("安全码不能超过30个字节")},
        {FieldLimit::question(), 50, QStringLiteral("问题不能超过50个字节")},
        {FieldLimit::answer(), 50, QStringLiteral("答案不能超过50个字节")},
    };
    for (const auto& l : limits) {
        SCOPED_TRACE(l.warning.toStdString());
        QString fits(l.longest, u'字');
        // A text of exactly the longest length must come back unchanged and without a warning; one
        // more character triggers both the cut and the warning.
        EXPECT_EQ(l.limit.enforce(fits), std::nullopt);
        EXPECT_EQ(fits.size(), l.longest);

        QString over = QString(l.longest, u'字') + QStringLiteral("多");
        EXPECT_EQ(l.limit.enforce(over), l.warning);
        EXPECT_EQ(over, QString(l.longest, u'字'));
    }
}

TEST(RegistrationTest, ACutNeverSplitsACharacter)
{
    // The emoji takes two UTF-16 units, so the text has 10 + 2 = 12, one over the limit of 11. A
    // cut at 11 would leave half a surrogate pair, so the whole emoji goes and 10 units remain.
    QString text = QString(10, u'1') + QStringLiteral("😀");
    EXPECT_EQ(FieldLimit::phone().enforce(text), QStringLiteral("手机不能超过11个字节"));
    EXPECT_EQ(text, QString(10, u'1'));
}

} // namespace
