#pragma once

#include "account/RememberedLogin.h"
#include "platform/ProfileFile.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

// Login dialog ("Quorvane登录界面"): opens before anything else. It ends with
// Accepted only after a successful login, with g_nSortId set; Escape and the close
// box end it with Rejected. It remembers the account and password in the settings
// file at configPath when asked.
class CDengLu : public QDialog {
    Q_OBJECT

public:
    // The controls, by the ids they carry as object names.
    enum ControlId : int {
        kAccountEdit = 1028,
        kPasswordEdit = 1031,
        kAutoLoginCheck = 1041,
        kRememberCheck = 1042,
        kRecoverButton = 1002,
        kLoginButton = 1,
        kRegisterButton = 1003
    };

    explicit CDengLu(QString configPath = ProfileFile::defaultPath(), QWidget* parent = nullptr);

private:
    void showRemembered();
    void login();
    void recoverPassword();
    void registerAccount();
    void autoLoginClicked(bool on);
    void rememberClicked(bool on);
    // Tells the operator when the settings file refused a change.
    static void reportWrite(bool written);

    RememberedLogin m_settings;
    QLineEdit* m_account;
    QLineEdit* m_password;
    QCheckBox* m_autoLogin;
    QCheckBox* m_remember;
};
