#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// Takes group's and others' rights from path when it is a folder (or a file) and has any;
// the owner's rights stay. The umask plays no part in chmod.
bool restrict(const QString& path, bool folder)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode) != folder || (st.st_mode & 077) == 0)
        return true;
    return ::chmod(name.constData(), st.st_mode & 0700) == 0;
}

} // namespace

bool makeFolder(const QString& path)
{
    // The missing folders from the innermost outwards, then made from the outermost in.
    QStringList missing;
    for (QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath()); !QFileInfo::exists(folder);
         folder = QFileInfo(folder).absolutePath()) {
        missing.prepend(folder);
        if (QFileInfo(folder).isRoot())
            break;
    }
    for (const QString& folder : missing) {
        const QByteArray name = QFile::encodeName(folder);
        if (::mkdir(name.constData(), kFolderMode) == 0)
            ::chmod(name.constData(), kFolderMode); // the umask may have taken the owner's rights
        else if (errno != EEXIST)
            return false;
    }
    return QFileInfo(path).isDir();
}

bool makeFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    if (fd < 0)
        return errno == EEXIST;
    ::fchmod(fd, kFileMode);
    ::close(fd);
    return true;
}

bool restrictFile(const QString& path)
{
    return restrict(path, false);
}

bool restrictFolder(const QString& path)
{
    return restrict(path, true);
}

} // namespace PrivateFiles
