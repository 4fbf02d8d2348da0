#pragma once

#include "platform/Prompter.h"

#include <QStringList>

// Keeps what the windows would say, installed while it lives: a benchmark must not stop
// at a message box.
class SilentPrompter final : public Prompter {
public:
    SilentPrompter()
        : m_previous(Prompter::install(this))
    {
    }
    ~SilentPrompter() override { Prompter::install(m_previous); }
    SilentPrompter(const SilentPrompter&) = delete;
    SilentPrompter& operator=(const SilentPrompter&) = delete;

    void inform(const QString& text) override { shown << text; }
    void inform(const QString&, const QString& text) override { shown << text; }
    bool confirm(const QString&, const QString&) override { return false; }

    QStringList shown;

private:
    Prompter* m_previous;
};
