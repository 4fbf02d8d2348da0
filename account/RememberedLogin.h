#pragma once

#include "platform/ProfileFile.h"
#include "platform/UserSecret.h"

#include <QString>

// What the login dialog shows when it opens.
struct RememberedFields {
    QString account;
    QString password;
    bool remember = false;
    // Why the settings could not be used, to be shown; the fields are then empty.
    QString problem;
};

// The remembered login in Config.ini. Section 设置 holds the two check boxes as "1" or
// "0" (记住 for 记住密码, 登录 for 自动登录); section 数据 holds the account (账号) and its
// password (密码), the password only ever protected for the current user.
class RememberedLogin {
public:
    explicit RememberedLogin(const QString& path, UserSecret secret = UserSecret());

    RememberedFields read() const;

    // Each answers false when the file could not be written.
    bool rememberAccount(const QString& account, const QString& password);
    // Turning automatic login off also forgets the stored account and password.
    bool setAutoLogin(bool on);
    bool setRemember(bool on);

private:
    ProfileFile m_file;
    UserSecret m_secret;
};
