#include "BackgroundLoader.h"

#include "CShuJuKu.h"
#include "LoadHandOver.h"

BackgroundLoader::BackgroundLoader(const LoadHandOver& handOver, std::atomic<int>& loadState)
    : m_handOver(handOver)
    , m_loadState(loadState)
{
}

void BackgroundLoader::run()
{
    {
        CShuJuKu db;
        db.LoadAll();
        m_handOver.handOver(db);
    }
    m_loadState.store(1, std::memory_order_release);
    emit loaded();
}
