/*
 * Writes the reference copies to the local file from a timer and once more at the end. A write
 * needs a mark, a known position and a noted change; loaded, outOfStep and changed steer the first
 * and last of these. The snapshot is taken in the caller's thread, and only encoding and writing
 * run in the background.
 */
#include "app/LocalCopyKeeper.h"

#include "app/ThreadJoin.h"
#include "store/LocalCopyFile.h"

#include <QThread>

LocalCopyKeeper::LocalCopyKeeper(LocalCopyPlace place, const KeptCopies& reference, Position position,
                                 std::chrono::milliseconds interval)
    : m_place(std::move(place))
    , m_reference(reference)
    , m_position(std::move(position))
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &LocalCopyKeeper::write);
    m_timer.start();
}

// Destroying a QThread that still runs aborts the program, so a busy writer is released instead of
// deleted.
LocalCopyKeeper::~LocalCopyKeeper()
{
    // What the writer touches it holds itself: a write still running may end on its own.
    if (m_writer && !joinServingEvents(*m_writer, std::chrono::milliseconds(0)))
        m_writer.release();
}

// An empty mark keeps writing switched off, just as outOfStep does.
void LocalCopyKeeper::loaded(const std::optional<QByteArray>& mark)
{
    m_mark = mark;
}

void LocalCopyKeeper::changed()
{
    m_changed = true;
}

void LocalCopyKeeper::outOfStep()
{
    m_mark.reset();
}

bool LocalCopyKeeper::writing() const
{
    return m_writer && !m_writer->isFinished();
}

bool LocalCopyKeeper::write()
{
    const std::optional<qint64> position = m_position ? m_position() : std::nullopt;
    if (!m_mark || !position || !m_changed || writing())
        return false;
    // Cleared before the write starts, so a change arriving meanwhile sets it again and is written
    // next time.
    m_changed = false;
    LocalCopy copy;
    copy.origin = m_place.origin;
    copy.mark = *m_mark;
    copy.position = *position;
    // Taking the lists costs nothing here: a window that changes one afterwards changes a
    // copy of its own.
    copy.account = snapshotOf(m_reference);
    // Replacing the old thread is sound because writing() has just ruled out that it still runs.
    m_writer.reset(QThread::create([path = m_place.path, copy = std::move(copy)] {
        if (!LocalCopyFile::write(path, LocalCopyFile::encode(copy)))
            qWarning("Quorvane: could not write the account's local copy");
    }));
    m_writer->start();
    return true;
}

bool LocalCopyKeeper::finish(std::chrono::milliseconds grace)
{
    // The joins below serve events, so a running timer could start another write in between.
    m_timer.stop();
    if (m_writer)
        joinServingEvents(*m_writer, grace);
    // Starts nothing while the earlier write is still running; the next join then goes on waiting
    // for that one.
    write();
    if (!m_writer || joinServingEvents(*m_writer, grace))
        return true;
    m_writer.release();
    return false;
}
