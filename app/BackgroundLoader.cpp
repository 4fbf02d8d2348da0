/*
 * Reads the account on the loader's thread, hands the copies over and then announces the outcome,
 * first as the state and then as a signal. Cancellation is looked at only between these steps.
 */
#include "app/BackgroundLoader.h"

#include "store/CShuJuKu.h"
#include "store/LoadHandOver.h"

BackgroundLoader::BackgroundLoader(const LoadHandOver& handOver, std::atomic<LoadState>& loadState,
                                   std::function<void()> beforeReading)
    : m_handOver(handOver)
    , m_loadState(loadState)
    , m_beforeReading(std::move(beforeReading))
{
}

void BackgroundLoader::run()
{
    if (m_beforeReading)
        m_beforeReading();
    {
        // The block destroys db before Loaded is published.
        CShuJuKu db;
        db.LoadAll([this](const LoadProgress& p) {
            if (!m_cancelled.load())
                emit progress(p.table, p.percent());
        });
        if (m_cancelled.load())
            return;
        if (const std::optional<QString>& table = db.failedTable()) {
            m_loadState.store(LoadState::Failed, std::memory_order_release);
            emit failed(*table);
            return;
        }
        // Written before the release store below, so whoever acquires Loaded also sees this value.
        m_loadedAsOf = db.account.asOf;
        m_handOver.handOver(db.account);
    }
    if (m_cancelled.load())
        return;
    m_loadState.store(LoadState::Loaded, std::memory_order_release);
    emit loaded();
}
