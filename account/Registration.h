#pragma once

#include <QString>
#include <optional>

// The registration form as typed.
struct RegistrationForm {
    QString account;
    QString password;
    QString repeatedPassword;
    QString name;
    QString phone;
    QString securityCode;
    QString question;
    QString answer;
};

// The message of the first rule the form breaks, in the order the rules are checked, or
// nothing when the form may be registered. Lengths count UTF-16 code units, except that
// the question and the answer need six characters or three Chinese ones.
std::optional<QString> firstRegistrationProblem(const RegistrationForm& form);

// The longest text a registration field keeps, and the warning shown when more is typed.
struct FieldLimit {
    int longest;
    QString warning; // %1 stands for the longest length

    // Cuts text to the limit, never inside a character; answers the warning to show when
    // it had to cut.
    std::optional<QString> enforce(QString& text) const;

    static FieldLimit account();
    static FieldLimit password();
    static FieldLimit repeatedPassword();
    static FieldLimit phone();
    static FieldLimit securityCode();
    static FieldLimit question();
    static FieldLimit answer();
};
