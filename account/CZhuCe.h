#pragma once

#include <QDialog>

class QLineEdit;
struct FieldLimit;

// Registration dialog ("新用户注册"): checks every field, then stores the new account. It ends
// with Accepted once the account is stored; a refused or failed registration leaves it open.
class CZhuCe : public QDialog {
    Q_OBJECT

public:
    // The controls, by the ids they carry as object names.
    enum ControlId : int {
        kAccountEdit = 1028,
        kPasswordEdit = 1031,
        kRepeatedPasswordEdit = 1034,
        kNameEdit = 1036,
        kPhoneEdit = 1035,
        kSecurityCodeEdit = 1029,
        kQuestionEdit = 1047,
        kAnswerEdit = 1030,
        kRegisterButton = 1
    };

    explicit CZhuCe(QWidget* parent = nullptr);

    // The account typed, once registered the new account's name.
    QString account() const;

private:
    QLineEdit* addField(int id, const QString& label, bool secret);
    void limit(QLineEdit* field, const FieldLimit& limit);
    void registerAccount();

    QLineEdit* m_account;
    QLineEdit* m_password;
    QLineEdit* m_repeatedPassword;
    QLineEdit* m_name;
    QLineEdit* m_phone;
    QLineEdit* m_securityCode;
    QLineEdit* m_question;
    QLineEdit* m_answer;
};
