#pragma once

#include "Prompter.h"

#include <QList>
#include <QMutex>
#include <QStringList>

// Installed for the life of a test: keeps every text shown instead of showing it and
// answers questions from a script. A question nobody scripted, or a scripted answer
// left unused, fails the test.
class RecordingPrompter final : public Prompter {
public:
    RecordingPrompter();
    ~RecordingPrompter() override;

    void inform(const QString& text) override;
    bool confirm(const QString& title, const QString& text) override;

    void scriptAnswer(bool yes);
    QStringList shown() const;
    void clear();

private:
    mutable QMutex m_mutex;
    QStringList m_shown;
    QList<bool> m_answers;
    Prompter* m_previous;
};
