/*
 * Opens the file once and does everything on that descriptor: type and mode checks, a bounded
 * read, then cutting out the first line. A failure returns a problem text and no password; an
 * empty first line is no failure and gives an empty password.
 */
#include "platform/PasswordFile.h"

#include "platform/OpenFile.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PasswordFile {

namespace {

// A password never needs more; anything longer is no password file.
constexpr qsizetype kLongest = 4096;

Reading refused(const QString& text)
{
    return {QString(), text};
}

} // namespace

Reading read(const QString& path)
{
    const OpenFile file(path);
    if (file.fd() < 0)
        return refused(QStringLiteral("无法打开密码文件 %1:%2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat status {};
    if (fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode))
        return refused(QStringLiteral("密码文件 %1 不是普通文件").arg(path));
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return refused(QStringLiteral("密码文件 %1 的权限为 %2,其他用户也能读写它;请先执行 chmod 600 %1")
                           .arg(path, QString::number(status.st_mode & 0777, 8)));
    }
    // One byte more than allowed: 4097 bytes read mean the file is too long, while exactly 4096
    // pass. The limit is on the whole file, not on its first line.
    QByteArray bytes(kLongest + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.fd(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refused(QStringLiteral("无法读取密码文件 %1").arg(path));
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > kLongest)
        return refused(QStringLiteral("密码文件 %1 过长").arg(path));
    bytes.truncate(filled);
    const qsizetype end = bytes.indexOf('\n');
    QByteArray line = end < 0 ? bytes : bytes.left(end);
    // Only the line end goes, LF or CRLF; spaces remain part of the password.
    if (line.endsWith('\r'))
        line.chop(1);
    return {QString::fromUtf8(line), QString()};
}

} // namespace PasswordFile
