/*
 * Encrypts short texts with libsodium's secretbox and a key kept in a file, and stores the result
 * as Base64. protect lays out nonce, authentication tag and ciphertext in one buffer, and
 * unprotect takes the same layout apart. Both read the key file on each call, but only protect may
 * create it.
 */
#include "platform/UserSecret.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool sodiumReady()
{
    // A repeated sodium_init answers 1, which counts as ready; a failure is remembered for the
    // life of the process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<QByteArray> readKeyFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asking for one byte more than a key makes a longer file show up as 33 bytes and be refused,
    // instead of being cut to its first 32.
    QByteArray bytes = file.read(crypto_secretbox_KEYBYTES + 1);
    if (bytes.size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    ::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR);
    return bytes;
}

// Writes a fresh key; the file is created readable by its owner only, and never replaces
// an existing one (two programs starting together agree on whichever key was written first).
bool createKeyFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    unsigned char key[crypto_secretbox_KEYBYTES];
    crypto_secretbox_keygen(key);
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    bool written = false;
    if (fd >= 0) {
        // A partly written file is removed, because key never replaces an existing one and would
        // find no usable key there from then on.
        written = ::write(fd, key, sizeof key) == static_cast<ssize_t>(sizeof key) && ::fsync(fd) == 0;
        ::close(fd);
        if (!written)
            ::unlink(QFile::encodeName(path).constData());
    }
    sodium_memzero(key, sizeof key);
    return written;
}

} // namespace

UserSecret::UserSecret(QString keyPath)
    : m_keyPath(std::move(keyPath))
{
}

QString UserSecret::defaultKeyPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Quorvane/user-secret.key"));
}

std::optional<QByteArray> UserSecret::key(bool create) const
{
    if (!sodiumReady())
        return std::nullopt;
    if (std::optional<QByteArray> existing = readKeyFile(m_keyPath))
        return existing;
    // An existing file that does not read as a key stays untouched: a new key could not open
    // values protected under the old one.
    if (!create || QFileInfo::exists(m_keyPath))
        return std::nullopt;
    // The result is ignored because another program may have created the file first; the read that
    // follows decides.
    createKeyFile(m_keyPath);
    return readKeyFile(m_keyPath);
}

std::optional<QString> UserSecret::protect(const QString& secret) const
{
    const std::optional<QByteArray> k = key(true);
    if (!k)
        return std::nullopt;
    const QByteArray plain = secret.toUtf8();
    // A secret of 5 bytes takes 24 + 16 + 5 = 45 bytes, which become 60 Base64 characters.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()), plain.size(), nonce,
                          reinterpret_cast<const unsigned char*>(k->constData()));
    return QString::fromLatin1(box.toBase64());
}

QString UserSecret::unprotect(const QString& protectedValue) const
{
    const auto result =
        QByteArray::fromBase64Encoding(protectedValue.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray* decoded = &result.decoded;
    // Exactly 40 bytes is an empty secret; anything shorter would make the plain text's size below
    // negative.
    if (!result || decoded->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return {};
    const std::optional<QByteArray> k = key(false);
    if (!k)
        return {};
    const auto* nonce = reinterpret_cast<const unsigned char*>(decoded->constData());
    const auto* cipher = nonce + crypto_secretbox_NONCEBYTES;
    const qsizetype cipherSize = decoded->size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), cipher, cipherSize, nonce,
                                   reinterpret_cast<const unsigned char*>(k->constData())) != 0)
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(plain);
    return decoder.hasError() ? QString() : text;
}
