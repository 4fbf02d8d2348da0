#pragma once

#include "platform/Prompter.h"

#include <QStringList>

// Keeps what a background thread's database work would tell the operator, for the thread
// to decide whether to tell it; installed for the calling thread while it lives.
class HeldBackTexts final : public Prompter {
public:
    HeldBackTexts()
        : m_previous(Prompter::installForThisThread(this))
    {
    }
    ~HeldBackTexts() override { Prompter::installForThisThread(m_previous); }
    HeldBackTexts(const HeldBackTexts&) = delete;
    HeldBackTexts& operator=(const HeldBackTexts&) = delete;

    void inform(const QString& text) override { texts << text; }
    void inform(const QString&, const QString& text) override { texts << text; }
    bool confirm(const QString&, const QString& text) override
    {
        texts << text;
        return false;
    }

    QStringList texts;

private:
    Prompter* m_previous;
};
