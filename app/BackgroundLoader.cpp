/*
 * Reads one account on its own thread, either from the local copy once the server confirms it or
 * in full from the database. Both ways fill m_loadedAsOf and m_loadedMark and hand the account
 * over before Loaded is stored, so a thread that sees Loaded through an acquiring read also sees
 * those results.
 */
#include "app/BackgroundLoader.h"

#include "store/CShuJuKu.h"
#include "store/LoadHandOver.h"
#include "store/LocalCopyServer.h"
#include "store/LocalCopyStart.h"
#include "store/PeerChange.h"

#include <future>

// handOver and loadState are kept by reference and must outlive the running thread.
BackgroundLoader::BackgroundLoader(const LoadHandOver& handOver, std::atomic<LoadState>& loadState,
                                   std::function<void()> beforeReading, std::optional<LocalCopyPlace> copy)
    : m_handOver(handOver)
    , m_loadState(loadState)
    , m_beforeReading(std::move(beforeReading))
    , m_copy(std::move(copy))
{
}

void BackgroundLoader::run()
{
    if (m_beforeReading)
        m_beforeReading();
    {
        // The copy is read from the disk while the connection to the server opens.
        std::future<LocalCopyFile::Read> file;
        // file is valid only when m_copy is set, the same condition that guards file.get() below.
        if (m_copy)
            file = std::async(std::launch::async,
                              [copy = *m_copy] { return LocalCopyFile::read(copy.path, copy.origin); });
        CShuJuKu db;
        if (m_copy) {
            LocalCopyStart::Outcome start =
                LocalCopyStart::confirm(file.get(), db.connection(), PeerChange::thisClient());
            if (m_cancelled.load())
                return;
            if (!start.copy) {
                emit copyRefused(start.refusal);
                return;
            }
            m_copyPosition = start.copy->position;
            m_loadedAsOf = LoadMoment(start.copy->position);
            m_loadedMark = start.copy->mark;
            m_handOver.handOver(start.copy->account);
        } else {
            db.LoadAll([this](const LoadProgress& p) {
                if (!m_cancelled.load())
                    emit progress(p.table, p.percent());
            });
            // Tested before failedTable, so a cancelled load neither sets Failed nor emits failed.
            if (m_cancelled.load())
                return;
            if (const std::optional<QString>& table = db.failedTable()) {
                m_loadState.store(LoadState::Failed, std::memory_order_release);
                emit failed(*table);
                return;
            }
            m_loadedAsOf = db.account.asOf;
            m_loadedMark = LocalCopyServer::markOf(db.connection(), g_nSortId);
            m_handOver.handOver(db.account);
        }
    }
    // A cancel can arrive after the hand-over; the state then stays Loading and loaded is not
    // emitted.
    if (m_cancelled.load())
        return;
    m_loadState.store(LoadState::Loaded, std::memory_order_release);
    emit loaded();
}
