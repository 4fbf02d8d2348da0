#include "account/CDengLu.h"

#include "account/CZhuCe.h"
#include "platform/Prompter.h"
#include "store/CShuJuKu.h"
#include "widgets/ControlId.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CDengLu::CDengLu(QString configPath, QWidget* parent)
    : QDialog(parent)
    , m_settings(configPath)
    , m_account(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_autoLogin(new QCheckBox(QStringLiteral("自动登录"), this))
    , m_remember(new QCheckBox(QStringLiteral("记住密码"), this))
{
    setWindowTitle(QStringLiteral("Quorvane登录界面"));
    withId(m_account, kAccountEdit);
    m_account->setMinimumWidth(220);
    withId(m_password, kPasswordEdit);
    m_password->setEchoMode(QLineEdit::Password);
    withId(m_autoLogin, kAutoLoginCheck);
    withId(m_remember, kRememberCheck);

    auto* recover = new QPushButton(QStringLiteral("找回密码"), this);
    withId(recover, kRecoverButton);
    auto* ok = new QPushButton(QStringLiteral("安全登录"), this);
    withId(ok, kLoginButton);
    // Pressing Enter in either text field therefore starts the login.
    ok->setDefault(true);
    auto* registration = new QPushButton(QStringLiteral("新用户注册"), this);
    withId(registration, kRegisterButton);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("账号:"), this), 0, 0);
    layout->addWidget(m_account, 0, 1, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("密码:"), this), 1, 0);
    layout->addWidget(m_password, 1, 1, 1, 3);
    layout->addWidget(m_autoLogin, 2, 1);
    layout->addWidget(m_remember, 2, 2);
    layout->addWidget(recover, 2, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(registration);
    layout->addLayout(buttons, 3, 0, 1, 4);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &CDengLu::login);
    connect(recover, &QPushButton::clicked, this, &CDengLu::recoverPassword);
    connect(registration, &QPushButton::clicked, this, &CDengLu::registerAccount);
    // clicked is emitted for the operator's clicks but not for setChecked(), so filling the boxes
    // in showRemembered() does not write the settings back.
    connect(m_autoLogin, &QCheckBox::clicked, this, &CDengLu::autoLoginClicked);
    connect(m_remember, &QCheckBox::clicked, this, &CDengLu::rememberClicked);

    showRemembered();
}

// Automatic login is only ever a stored choice: the box starts unticked and nothing
// happens before "安全登录" is pressed.
void CDengLu::showRemembered()
{
    const RememberedFields fields = m_settings.read();
    // After a problem the fields stay empty and the boxes unticked, but the operator can still
    // type and log in.
    if (!fields.problem.isEmpty()) {
        prompt(fields.problem);
        return;
    }
    m_account->setText(fields.account);
    m_password->setText(fields.password);
    m_remember->setChecked(fields.remember);
}

void CDengLu::login()
{
    const QString account = m_account->text();
    const QString password = m_password->text();
    if (account.isEmpty() || password.isEmpty()) {
        prompt(QStringLiteral("账号密码不能为空"));
        return;
    }
    const int result = CShuJuKu::LoginAsOwnRole(account, password);
    switch (result) {
    case CShuJuKu::kLoggedIn:
        if (m_remember->isChecked())
            reportWrite(m_settings.rememberAccount(account, password));
        accept();
        break;
    case CShuJuKu::kWrongPassword:
        prompt(QStringLiteral("账号密码错误"));
        break;
    case CShuJuKu::kQueryFailed: // the database's description has been shown
        break;
    default:
        prompt(QStringLiteral("账号错误"));
        break;
    }
}

void CDengLu::recoverPassword()
{
    prompt(QStringLiteral("待完善,需要找回密码暂时先联系管理员"));
}

// The new account is the one to log in with next: its name is filled in, and a password
// left from another account goes.
void CDengLu::registerAccount()
{
    CZhuCe registration(this);
    if (registration.exec() != QDialog::Accepted)
        return;
    m_account->setText(registration.account());
    m_password->clear();
    m_password->setFocus();
}

void CDengLu::autoLoginClicked(bool on)
{
    reportWrite(m_settings.setAutoLogin(on));
}

void CDengLu::rememberClicked(bool on)
{
    reportWrite(m_settings.setRemember(on));
}

void CDengLu::reportWrite(bool written)
{
    if (!written)
        prompt(QStringLiteral("保存登录设置失败,请检查Config.ini是否可写"));
}
