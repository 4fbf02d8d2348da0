/*
 * Holds the registration rules apart from the dialog. One function checks a complete form and
 * stops at the first broken rule, and FieldLimit shortens a single text while it is being edited.
 * Both answer nothing when all is well and a message otherwise.
 */
#include "account/Registration.h"

#include "platform/TextCut.h"

#include <QList>
#include <algorithm>

namespace {

// Six characters or three Chinese ones: every character beyond ASCII counts twice.
qsizetype writtenWidth(const QString& text)
{
    qsizetype width = 0;
    // Going through UCS-4 makes a surrogate pair one character of width 2, not 4. "ab中文" gives
    // 1+1+2+2 = 6 and is long enough; "中文a" gives 5 and is not.
    for (const char32_t c : text.toUcs4())
        width += c < 0x80 ? 1 : 2;
    return width;
}

bool allAsciiDigits(const QString& text)
{
    // Compares with 0 to 9 because QChar::isDigit() also accepts digits of other scripts. An empty
    // text passes, so the length rule has to come first.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

std::optional<QString> firstRegistrationProblem(const RegistrationForm& form)
{
    if (form.account.size() < 6)
        return QStringLiteral("账号不能小于6为");
    if (form.password.size() < 6)
        return QStringLiteral("密码不能小于6");
    if (form.repeatedPassword.size() < 6)
        return QStringLiteral("确认密码不能小于6位");
    if (form.repeatedPassword != form.password)
        return QStringLiteral("2次输入密码不同,请重新输入");
    if (form.name.size() < 2)
        return QStringLiteral("姓名不能小于2位");
    if (form.phone.size() < 11)
        return QStringLiteral("手机号不能小于11位");
    if (!allAsciiDigits(form.phone))
        return QStringLiteral("手机号必须全部为数字");
    if (form.securityCode.size() < 6)
        return QStringLiteral("安全码不能小于6个字符");
    if (writtenWidth(form.question) < 6)
        return QStringLiteral("问题不能小于6个字符或3个字");
    if (writtenWidth(form.answer) < 6)
        return QStringLiteral("答案不能小于6个字符或3个字");
    return std::nullopt;
}

std::optional<QString> FieldLimit::enforce(QString& text) const
{
    if (text.size() <= longest)
        return std::nullopt;
    text = cutToLength(text, longest);
    return warning.arg(longest);
}

FieldLimit FieldLimit::account()
{
    return {50, QStringLiteral("账号不能超过%1个字节")};
}
FieldLimit FieldLimit::password()
{
    return {20, QStringLiteral("密码不能超过%1个字节")};
}
FieldLimit FieldLimit::repeatedPassword()
{
    // The same limit as the password, since a shorter one would make a long password impossible to
    // repeat.
    return {20, QStringLiteral("确认密码不能超过%1个字节")};
}
FieldLimit FieldLimit::phone()
{
    // Together with the minimum of 11 in firstRegistrationProblem(), this leaves exactly 11
    // digits.
    return {11, QStringLiteral("手机不能超过%1个字节")};
}
FieldLimit FieldLimit::securityCode()
{
    return {30, QStringLiteral("安全码不能超过%1个字节")};
}
FieldLimit FieldLimit::question()
{
    return {50, QStringLiteral("问题不能超过%1个字节")};
}
FieldLimit FieldLimit::answer()
{
    return {50, QStringLiteral("答案不能超过%1个字节")};
}
