/*
 * Keeps the process's one sink pointer in an atomic, without owning it.
 */
#include "store/ChangeSink.h"

#include <atomic>

namespace {
std::atomic<ChangeSink*> current{nullptr};
}

ChangeSink* ChangeSink::installed()
{
    return current.load();
}

ChangeSink* ChangeSink::install(ChangeSink* sink)
{
    return current.exchange(sink);
}
