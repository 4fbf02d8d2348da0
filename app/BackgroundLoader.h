#pragma once

#include "store/LoadMoment.h"

#include <QThread>
#include <atomic>
#include <optional>

class LoadHandOver;

// Where loading stands: the loader publishes Loaded once every window's copies are handed
// over; the first page or dialog command after that creates every registered window.
enum class LoadState { Loading, Loaded, WindowsCreated };

// Loads the logged-in account once on a connection of its own, hands every registered
// window its copies, then publishes Loaded. The store of the state releases the copies to
// the GUI thread, which creates the windows only after reading Loaded.
class BackgroundLoader final : public QThread {
    Q_OBJECT
public:
    BackgroundLoader(const LoadHandOver& handOver, std::atomic<LoadState>& loadState);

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

protected:
    void run() override;

private:
    const LoadHandOver& m_handOver;
    std::atomic<LoadState>& m_loadState;
    std::atomic<bool> m_cancelled{false};
    std::optional<LoadMoment> m_loadedAsOf;
};
