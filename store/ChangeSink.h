#pragma once

#include "store/ChangeMessages.h"

// Where the store announces every change it made. The main window installs itself at
// start and hands each change on to its windows; tests install a recorder. With no sink
// installed a change is stored but no window hears of it.
class ChangeSink {
public:
    virtual ~ChangeSink() = default;
    virtual void take(const ChangeMessage& change) = 0;

    // The installed sink, or nullptr.
    static ChangeSink* installed();
    // Installs a sink (nullptr removes it); returns the previous one.
    static ChangeSink* install(ChangeSink* sink);
};

// Installs a sink for as long as it lives, then puts back the one it found, unless another
// has been installed meanwhile.
class ScopedChangeSink {
public:
    explicit ScopedChangeSink(ChangeSink& sink)
        : m_sink(sink)
        , m_previous(ChangeSink::install(&sink))
    {
    }
    ~ScopedChangeSink()
    {
        if (ChangeSink::installed() == &m_sink)
            ChangeSink::install(m_previous);
    }
    ScopedChangeSink(const ScopedChangeSink&) = delete;
    ScopedChangeSink& operator=(const ScopedChangeSink&) = delete;

private:
    ChangeSink& m_sink;
    ChangeSink* m_previous;
};
