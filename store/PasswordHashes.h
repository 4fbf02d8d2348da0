#pragma once

#include <QString>
#include <optional>

// The account secrets a database keeps: Argon2 hashes made with libsodium, never the
// clear text.
namespace PasswordHashes {

// A new hash of secret with a fresh salt; nothing when hashing failed.
std::optional<QString> hash(const QString& secret);

bool isHash(const QString& stored);

// Whether typed is the secret of stored: a hash is verified, never compared as text, so
// typing the hash itself does not match. Rows written by older clients hold clear text,
// which must equal typed exactly.
bool matches(const QString& stored, const QString& typed);

// The hash of typed made with the parameters and salt of a stored hash, given as the
// stored hash without its last part ("$argon2id$v=19$m=…,t=…,p=…$SALT"); equal to the
// stored hash exactly when typed is its secret. Nothing for a text of another form.
std::optional<QString> withSaltOf(const QString& parametersAndSalt, const QString& typed);

// A stored hash without its last part: what withSaltOf needs, and nothing secret.
QString parametersAndSalt(const QString& stored);

} // namespace PasswordHashes
