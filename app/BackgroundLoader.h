#pragma once

#include "store/LoadMoment.h"

#include <QThread>
#include <atomic>
#include <functional>
#include <optional>

class LoadHandOver;

// Where loading stands: the loader publishes Loaded once every window's copies are handed
// over; the first page or dialog command after that creates every registered window. A
// load that could not read a table is Failed: no window is made over part of an account.
enum class LoadState { Loading, Loaded, WindowsCreated, Failed };

// Loads the logged-in account once on a connection of its own, hands every registered
// window its copies, then publishes Loaded. The store of the state releases the copies to
// the GUI thread, which creates the windows only after reading Loaded.
class BackgroundLoader final : public QThread {
    Q_OBJECT
public:
    // beforeReading runs on the loader's thread before the account is read, and may wait.
    BackgroundLoader(const LoadHandOver& handOver, std::atomic<LoadState>& loadState,
                     std::function<void()> beforeReading = {});

    // Asks the loader to hand nothing over and publish nothing: the windows it would fill
    // are about to go. Call on the GUI thread.
    void cancel() { m_cancelled.store(true); }

    // The moment the account was read as of; read it once the state is Loaded.
    const std::optional<LoadMoment>& loadedAsOf() const { return m_loadedAsOf; }

signals:
    // Emitted on the loader thread while it reads: the table being read and the whole
    // percentage of the account's rows read so far.
    void progress(const QString& table, int percent);
    // Emitted on the loader thread once the state is Loaded.
    void loaded();
    // Emitted on the loader thread, with the state Failed, when a table could not be read;
    // nothing is handed over.
    void failed(const QString& table);

protected:
    void run() override;

private:
    const LoadHandOver& m_handOver;
    std::atomic<LoadState>& m_loadState;
    const std::function<void()> m_beforeReading;
    std::atomic<bool> m_cancelled{false};
    std::optional<LoadMoment> m_loadedAsOf;
};
