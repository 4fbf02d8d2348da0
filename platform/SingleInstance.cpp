#include "platform/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString& name, const QString& directory)
    : m_path(QDir(directory).filePath(name + QStringLiteral(".lock")))
    , m_socketPath(QDir(directory).filePath(name + QStringLiteral(".socket")))
{
    QDir().mkpath(directory);
    m_lock = std::make_unique<QLockFile>(m_path);
    // A lock counts as stale only when its process is gone, never because it is old:
    // the program may run for weeks.
    m_lock->setStaleLockTime(0);
    m_acquired = m_lock->tryLock(0);
}

SingleInstance::~SingleInstance()
{
    if (m_acquired)
        m_lock->unlock();
}

QString SingleInstance::defaultDirectory()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dir.isEmpty() ? QDir::tempPath() : dir;
}
