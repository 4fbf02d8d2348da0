#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Protects short secrets (a remembered password, a database password) for the current
// user: authenticated encryption under a random key kept in the user's configuration
// folder, readable by that user only. A protected value is printable text.
class UserSecret {
public:
    explicit UserSecret(QString keyPath = defaultKeyPath());

    // The protected form of secret, or nothing when no key can be read or made.
    std::optional<QString> protect(const QString& secret) const;
    // The secret, or an empty text when the value was not protected with this user's key,
    // was changed, or is not a protected value at all.
    QString unprotect(const QString& protectedValue) const;

    const QString& keyPath() const { return m_keyPath; }
    static QString defaultKeyPath();

private:
    std::optional<QByteArray> key(bool create) const;

    QString m_keyPath;
};
