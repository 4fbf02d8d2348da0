/*
 * Makes and checks Argon2id hashes through libsodium. hash() and matches() leave the text form to
 * the library, while withSaltOf() takes it apart itself, hashes again with the same salt and
 * costs, and puts the text together again. Its result can equal a stored hash only if algorithm,
 * output length and Base64 variant are the ones libsodium uses for its own strings.
 */
#include "store/PasswordHashes.h"

#include <QByteArray>
#include <QList>
#include <sodium.h>

namespace PasswordHashes {

namespace {

// libsodium writes its hashes in the PHC form with unpadded standard Base64.
constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;

// Decoded bytes are fewer than their Base64 characters, so a buffer of the text's size suffices.
// With no end pointer passed, libsodium refuses text with stray characters after the Base64.
std::optional<QByteArray> fromBase64(const QByteArray& text)
{
    QByteArray bytes(text.size(), '\0');
    size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), size_t(bytes.size()), text.constData(),
                          size_t(text.size()), nullptr, &length, nullptr, kBase64) != 0)
        return std::nullopt;
    bytes.truncate(qsizetype(length));
    return bytes;
}

QByteArray toBase64(const QByteArray& bytes)
{
    QByteArray text(qsizetype(sodium_base64_ENCODED_LEN(size_t(bytes.size()), kBase64)), '\0');
    sodium_bin2base64(text.data(), size_t(text.size()), reinterpret_cast<const unsigned char*>(bytes.constData()),
                      size_t(bytes.size()), kBase64);
    // The encoded length counts a terminating zero: 32 bytes give 43 characters in a buffer of 44,
    // and the cut drops the last.
    text.truncate(qsizetype(qstrlen(text.constData())));
    return text;
}

// The numbers of "m=65536,t=2,p=1".
std::optional<std::pair<unsigned long long, size_t>> costs(const QByteArray& text)
{
    unsigned long long opsLimit = 0;
    size_t memoryKiB = 0;
    // crypto_pwhash takes no parallelism and works with one lane, so a hash made with another p
    // cannot be reproduced.
    bool parallelismOne = false;
    for (const QByteArray& part : text.split(',')) {
        bool ok = false;
        const unsigned long long value = part.mid(2).toULongLong(&ok);
        if (!ok)
            return std::nullopt;
        if (part.startsWith("m="))
            memoryKiB = size_t(value);
        else if (part.startsWith("t="))
            opsLimit = value;
        else if (part.startsWith("p="))
            parallelismOne = value == 1;
    }
    if (opsLimit == 0 || memoryKiB == 0 || !parallelismOne)
        return std::nullopt;
    // The text counts memory in KiB, libsodium in bytes: m=65536,t=2,p=1 gives the pair 2 and
    // 67108864.
    return std::pair{opsLimit, memoryKiB * 1024};
}

} // namespace

std::optional<QString> hash(const QString& secret)
{
    // sodium_init answers 1 when the library is already initialised, so only a negative result is
    // a failure.
    if (sodium_init() < 0)
        return std::nullopt;
    const QByteArray bytes = secret.toUtf8();
    char hashed[crypto_pwhash_STRBYTES];
    // Interactive limits: about a tenth of a second and 64 MiB per hash, so a login stays
    // quick while every guess against a stolen table costs as much.
    if (crypto_pwhash_str(hashed, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return QString::fromLatin1(hashed);
}

// Looks at the prefix alone; a damaged text that begins like a hash is still treated as one, and
// matches() then fails to verify it.
bool isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

bool matches(const QString& stored, const QString& typed)
{
    if (!isHash(stored))
        return stored == typed;
    if (sodium_init() < 0)
        return false;
    const QByteArray hashed = stored.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    return crypto_pwhash_str_verify(hashed.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

QString parametersAndSalt(const QString& stored)
{
    // The last dollar sign goes too, and withSaltOf() puts it back. Clear text gives an empty
    // string, so none of it is passed on.
    return isHash(stored) ? stored.left(stored.lastIndexOf(u'$')) : QString();
}

std::optional<QString> withSaltOf(const QString& parametersAndSalt, const QString& typed)
{
    // "", "argon2id", "v=19", "m=…,t=…,p=…", salt
    const QList<QByteArray> parts = parametersAndSalt.toLatin1().split('$');
    if (parts.size() != 5 || parts[1] != "argon2id" || parts[2] != "v=19" || sodium_init() < 0)
        return std::nullopt;
    const auto limits = costs(parts[3]);
    const std::optional<QByteArray> salt = fromBase64(parts[4]);
    // crypto_pwhash reads exactly crypto_pwhash_SALTBYTES bytes from the salt pointer, so another
    // length must not reach it.
    if (!limits || !salt || salt->size() != crypto_pwhash_SALTBYTES)
        return std::nullopt;
    const QByteArray bytes = typed.toUtf8();
    // libsodium's own hash strings carry 32 bytes of output; another length would never equal a
    // stored hash.
    QByteArray out(32, '\0');
    if (crypto_pwhash(reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()), bytes.constData(),
                      static_cast<unsigned long long>(bytes.size()),
                      reinterpret_cast<const unsigned char*>(salt->constData()), limits->first, limits->second,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return parametersAndSalt + u'$' + QString::fromLatin1(toBase64(out));
}

} // namespace PasswordHashes
