#pragma once

#include "app/BackgroundLoader.h"
#include "store/KeptCopies.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QThread;

// Keeps a team account's local copy: the windows' reference copies, with the change log's
// position up to which they hold every change, written on a thread of its own every few
// minutes and once more at the end. Nothing is written while the copies are not the whole
// account as of that position: before a load has handed them over, while one runs, and
// after changes were missed. Used on the GUI thread.
class LocalCopyKeeper final : public QObject {
public:
    // The position the reference copies hold every change up to; nothing when not known.
    using Position = std::function<std::optional<qint64>()>;

    LocalCopyKeeper(LocalCopyPlace place, const KeptCopies& reference, Position position,
                    std::chrono::milliseconds interval);
    ~LocalCopyKeeper() override;

    // The copies are the account's from now, and the database marks the account so.
    void loaded(const std::optional<QByteArray>& mark);
    // The copies differ from the copy last written: the next write writes them.
    void changed();
    // The copies are no longer known to hold every change: a load is due.
    void outOfStep();

    // Starts a write in the background unless one is running, nothing changed, or the
    // copies are not the account's; true when one was started.
    bool write();
    // Writes once more and waits for it up to grace; false when it is still running then,
    // and is left to end on its own.
    bool finish(std::chrono::milliseconds grace);
    bool writing() const;

private:
    const LocalCopyPlace m_place;
    const KeptCopies m_reference;
    const Position m_position;
    std::optional<QByteArray> m_mark; // set while the copies are the account's
    bool m_changed = false;
    QTimer m_timer;
    std::unique_ptr<QThread> m_writer;
};
