#pragma once

#include <QFile>
#include <QString>
#include <fcntl.h>
#include <unistd.h>

// A file opened read-only by descriptor, closed with the object: what it says of itself
// (fstat) is then the file's that is read, not a name's that another process may swap.
class OpenFile {
public:
    // extraFlags: O_NOFOLLOW, say, to refuse a symbolic link.
    explicit OpenFile(const QString& path, int extraFlags = 0)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | extraFlags))
    {
    }
    ~OpenFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};
