#pragma once

#include "store/LoadMoment.h"
#include "store/LocalCopy.h"

#include <QThread>
#include <atomic>
#include <functional>
#include <optional>

class LoadHandOver;

// Where loading stands: the loader publishes Loaded once every window's copies are handed
// over; the first page or dialog command after that creates every registered window. A
// load that could not read a table is Failed: no window is made over part of an account.
enum class LoadState { Loading, Loaded, WindowsCreated, Failed };

// Where a team client's local copy is kept, and whose it is.
struct LocalCopyPlace {
    QString path;
    LocalCopyOrigin origin;
};

// Loads the logged-in account once on a connection of its own, hands every registered
// window its copies, then publishes Loaded. The store of the state releases the copies to
// the GUI thread, which creates the windows only after reading Loaded. Given a local copy,
// the loader reads that instead, and hands it over only when the server confirms it.
class BackgroundLoader final : public QThread {
    Q_OBJECT
public:
    // beforeReading runs on the loader's thread before the account is read, and may wait.
    BackgroundLoader(const LoadHandOver& handOver, std::atomic<LoadState>& loadState,
                     std::function<void()> beforeReading = {}, std::optional<LocalCopyPlace> copy = {});

    // Asks the loader to hand nothing over and publish nothing: the windows it would fill
    // are about to go. Call on the GUI thread.
    void cancel() { m_cancelled.store(true); }

    // The moment the account was read as of; read it once the state is Loaded.
    const std::optional<LoadMoment>& loadedAsOf() const { return m_loadedAsOf; }
    // The change log's position of the local copy handed over; nothing after a load from
    // the server. Read it once the state is Loaded.
    const std::optional<qint64>& copyPosition() const { return m_copyPosition; }
    // The account's mark in the database (LocalCopy::mark), when the server told it.
    const std::optional<QByteArray>& loadedMark() const { return m_loadedMark; }

signals:
    // Emitted on the loader thread while it reads: the table being read and the whole
    // percentage of the account's rows read so far.
    void progress(const QString& table, int percent);
    // Emitted on the loader thread once the state is Loaded.
    void loaded();
    // Emitted on the loader thread, with the state Failed, when a table could not be read;
    // nothing is handed over.
    void failed(const QString& table);
    // Emitted on the loader thread, with the state still Loading, when the local copy could
    // not be used: nothing is handed over, and the account is to be loaded from the server.
    // why is the operator's line, empty when there was no copy yet.
    void copyRefused(const QString& why);

protected:
    void run() override;

private:
    const LoadHandOver& m_handOver;
    std::atomic<LoadState>& m_loadState;
    const std::function<void()> m_beforeReading;
    std::atomic<bool> m_cancelled{false};
    const std::optional<LocalCopyPlace> m_copy;
    std::optional<LoadMoment> m_loadedAsOf;
    std::optional<qint64> m_copyPosition;
    std::optional<QByteArray> m_loadedMark;
};
