/*
 * Reads and writes the remembered login through a profile file, passing the password through
 * UserSecret in both directions. Reading yields either usable fields or a problem text, and an
 * empty value is what marks a failed read. The writing methods chain their steps and stop at the
 * first failure.
 */
#include "account/RememberedLogin.h"

namespace {

// These names are the sections and keys in the file; changing one loses sight of settings already
// stored.
const QString kSettings = QStringLiteral("设置");
const QString kData = QStringLiteral("数据");
const QString kRemember = QStringLiteral("记住");
const QString kAutoLogin = QStringLiteral("登录");
const QString kAccount = QStringLiteral("账号");
const QString kPassword = QStringLiteral("密码");

// What a missing check-box key reads as: neither "1" nor "0", and not empty either, so a
// first start shows nothing and leaves the boxes unticked.
const QString kMissing = QStringLiteral("en");

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

RememberedFields unusable(const QString& problem)
{
    // Starts from fresh fields, so an account read before the failure is not passed on.
    RememberedFields fields;
    fields.problem = problem;
    return fields;
}

} // namespace

RememberedLogin::RememberedLogin(const QString& path, UserSecret secret)
    : m_file(path)
    , m_secret(std::move(secret))
{
}

RememberedFields RememberedLogin::read() const
{
    RememberedFields fields;
    const QString remember = m_file.read(kSettings, kRemember, kMissing);
    if (remember.isEmpty())
        return unusable(QStringLiteral("读取设置1失败"));
    if (remember == flag(true)) {
        fields.remember = true;
        fields.account = m_file.read(kData, kAccount, QString());
        if (fields.account.isEmpty())
            return unusable(QStringLiteral("读取账号失败"));
        fields.password = m_secret.unprotect(m_file.read(kData, kPassword, QString()));
        if (fields.password.isEmpty())
            return unusable(QStringLiteral("读取密码失败"));
    }
    // The value itself is not returned, only tested for being empty; a failure here also discards
    // the account and password already read.
    if (m_file.read(kSettings, kAutoLogin, kMissing).isEmpty())
        return unusable(QStringLiteral("读取设置2失败"));
    return fields;
}

bool RememberedLogin::rememberAccount(const QString& account, const QString& password)
{
    // Protecting comes first, so when it fails the file is left as it was.
    const std::optional<QString> protectedPassword = m_secret.protect(password);
    return protectedPassword && m_file.write(kData, kAccount, account) &&
           m_file.write(kData, kPassword, *protectedPassword);
}

bool RememberedLogin::setAutoLogin(bool on)
{
    if (on)
        return m_file.write(kSettings, kAutoLogin, flag(true));
    // The flag is written first; if that fails, the stored account and password are not cleared.
    return m_file.write(kSettings, kAutoLogin, flag(false)) && m_file.write(kData, kAccount, QString()) &&
           m_file.write(kData, kPassword, QString());
}

bool RememberedLogin::setRemember(bool on)
{
    return m_file.write(kSettings, kRemember, flag(on));
}
