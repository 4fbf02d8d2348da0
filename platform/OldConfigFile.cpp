#include "platform/OldConfigFile.h"

#include "platform/OpenFile.h"
#include "platform/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OldConfigFile {

namespace {

// A remembered login is a few lines; anything larger is no file of ours.
constexpr qint64 kLargest = 64 * 1024;

bool isOwn(int fd)
{
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0 && status.st_size <= kLargest;
}

} // namespace

bool moveIfOwn(const QString& oldPath, const QString& newPath)
{
    if (QFileInfo::exists(newPath) || QFileInfo(oldPath).absoluteFilePath() == QFileInfo(newPath).absoluteFilePath())
        return false;
    const OpenFile old(oldPath, O_NOFOLLOW);
    // Judged on the file as opened, so that one swapped in after the check is never read.
    if (old.fd() < 0 || !isOwn(old.fd()))
        return false;
    QFile source;
    if (!source.open(old.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return false;
    const QByteArray content = source.read(kLargest + 1);
    if (content.size() > kLargest || !PrivateFiles::makeFolder(QFileInfo(newPath).absolutePath()))
        return false;
    QSaveFile target(newPath);
    if (!target.open(QIODevice::WriteOnly) ||
        !target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        target.write(content) != content.size() || !target.commit())
        return false;
    return QFile::remove(oldPath);
}

} // namespace OldConfigFile
