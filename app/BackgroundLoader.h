#pragma once

#include <QThread>
#include <atomic>

class LoadHandOver;

// Loads the logged-in account once on a connection of its own, hands every registered
// window its copies, then publishes the load state 1. The store of the state releases the
// copies to the GUI thread, which creates the windows only after reading 1.
class BackgroundLoader final : public QThread {
    Q_OBJECT
public:
    BackgroundLoader(const LoadHandOver& handOver, std::atomic<int>& loadState);

signals:
    // Emitted on the loader thread once the state is 1.
    void loaded();

protected:
    void run() override;

private:
    const LoadHandOver& m_handOver;
    std::atomic<int>& m_loadState;
};
