#include "account/CZhuCe.h"

#include "account/Registration.h"
#include "platform/Prompter.h"
#include "store/CShuJuKu.h"
#include "widgets/ControlId.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

CZhuCe::CZhuCe(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("新用户注册"));
    // The form must be installed before the first addField() call, which fetches it through
    // layout() and casts it without a check. The calls below also fix the order of the rows.
    auto* form = new QFormLayout(this);
    form->setSizeConstraint(QLayout::SetFixedSize);
    m_account = addField(kAccountEdit, QStringLiteral("账号:"), false);
    m_password = addField(kPasswordEdit, QStringLiteral("密码:"), true);
    m_repeatedPassword = addField(kRepeatedPasswordEdit, QStringLiteral("确认密码:"), true);
    m_name = addField(kNameEdit, QStringLiteral("姓名:"), false);
    m_phone = addField(kPhoneEdit, QStringLiteral("手机号:"), false);
    m_securityCode = addField(kSecurityCodeEdit, QStringLiteral("安全码:"), false);
    m_question = addField(kQuestionEdit, QStringLiteral("安全问题:"), false);
    m_answer = addField(kAnswerEdit, QStringLiteral("答案："), false);

    limit(m_account, FieldLimit::account());
    limit(m_password, FieldLimit::password());
    limit(m_repeatedPassword, FieldLimit::repeatedPassword());
    limit(m_phone, FieldLimit::phone());
    limit(m_securityCode, FieldLimit::securityCode());
    limit(m_question, FieldLimit::question());
    limit(m_answer, FieldLimit::answer());

    auto* ok = new QPushButton(QStringLiteral("确定注册"), this);
    withId(ok, kRegisterButton);
    ok->setDefault(true);
    form->addRow(ok);
    connect(ok, &QPushButton::clicked, this, &CZhuCe::registerAccount);
}

QString CZhuCe::account() const
{
    return m_account->text();
}

QLineEdit* CZhuCe::addField(int id, const QString& label, bool secret)
{
    auto* field = new QLineEdit(this);
    withId(field, id);
    field->setMinimumWidth(220);
    if (secret)
        field->setEchoMode(QLineEdit::Password);
    static_cast<QFormLayout*>(layout())->addRow(label, field);
    return field;
}

// Over-long text is cut back on every change, typed or pasted, with the field's warning.
void CZhuCe::limit(QLineEdit* field, const FieldLimit& limit)
{
    // The limit is captured by value because the caller passes a temporary that is gone long
    // before the first edit.
    connect(field, &QLineEdit::textChanged, this, [field, limit] {
        QString text = field->text();
        if (const std::optional<QString> warning = limit.enforce(text)) {
            prompt(*warning);
            // setText() emits textChanged again, and that nested run ends the chain because the
            // text now fits. Thirteen digits pasted into the phone field are cut to 11; the second
            // run finds 11 within the limit and does nothing.
            field->setText(text);
        }
    });
}

void CZhuCe::registerAccount()
{
    const RegistrationForm form{m_account->text(),  m_password->text(), m_repeatedPassword->text(),
                                m_name->text(),     m_phone->text(),    m_securityCode->text(),
                                m_question->text(), m_answer->text()};
    if (const std::optional<QString> problem = firstRegistrationProblem(form)) {
        prompt(*problem);
        return;
    }
    int result = 0;
    {
        CShuJuKu db;
        result = db.Register(form.account, form.password, form.name, form.phone, form.securityCode, form.question,
                             form.answer);
    }
    if (result == CShuJuKu::kAccountTaken) {
        prompt(QStringLiteral("账号已经存在"));
    } else if (result == CShuJuKu::kRegistrationClosed) {
        prompt(QStringLiteral("管理员已关闭注册,请联系管理员为您开通账号"));
    } else if (result == CShuJuKu::kRegistrationsTooMany) {
        prompt(QStringLiteral("现在注册的人太多,请稍后再试"));
    } else if (result == CShuJuKu::kRegistered) {
        prompt(QStringLiteral("注册成功,两个月不登录会被注销"));
        accept();
    }
}
