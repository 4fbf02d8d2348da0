#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// Keeps a second copy of the program from running for the same user. The guard is a lock
// file named after the guard; a lock left behind by a crashed process is taken over.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name, const QString& directory = defaultDirectory());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process holds the guard; false when another running copy holds it.
    bool acquired() const { return m_acquired; }
    QString lockPath() const { return m_path; }
    // Where the copy that holds the guard answers a refused start (platform/ShowRequests.h).
    QString socketPath() const { return m_socketPath; }

    static QString defaultDirectory();

private:
    QString m_path;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    bool m_acquired = false;
};
