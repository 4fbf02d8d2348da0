#pragma once

#include "platform/Prompter.h"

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
    void inform(const QString& title, const QString& text) override;
    bool confirm(const QString& title, const QString& text) override;

    void scriptAnswer(bool yes);
    QStringList shown() const;
    // The title of each text shown, in order; empty for the standard title.
    QStringList titles() const;
    void clear();

private:
    mutable QMutex m_mutex;
    QStringList m_shown;
    QStringList m_titles;
    QList<bool> m_answers;
    Prompter* m_previous;
};
