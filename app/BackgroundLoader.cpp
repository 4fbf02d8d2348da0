#include "app/BackgroundLoader.h"

#include "store/CShuJuKu.h"
#include "store/LoadHandOver.h"

BackgroundLoader::BackgroundLoader(const LoadHandOver& handOver, std::atomic<LoadState>& loadState)
    : m_handOver(handOver)
    , m_loadState(loadState)
{
}

void BackgroundLoader::run()
{
    {
        CShuJuKu db;
        db.LoadAll([this](const LoadProgress& p) {
            if (!m_cancelled.load())
                emit progress(p.table, p.percent());
        });
        if (m_cancelled.load())
            return;
        m_loadedAsOf = db.account.asOf;
        m_handOver.handOver(db.account);
    }
    if (m_cancelled.load())
        return;
    m_loadState.store(LoadState::Loaded, std::memory_order_release);
    emit loaded();
}
