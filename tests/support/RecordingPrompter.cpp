/*
 * Keeps the texts shown and answers questions from a first-in, first-out queue, both under one
 * mutex. The constructor swaps the recorder in and the destructor puts the earlier prompter back,
 * so recorders have to nest.
 */
#include "tests/support/RecordingPrompter.h"

#include <gtest/gtest.h>

RecordingPrompter::RecordingPrompter()
    : m_previous(Prompter::install(this))
{
}

RecordingPrompter::~RecordingPrompter()
{
    Prompter::install(m_previous);
    // Checked after the earlier prompter is back, so a failure here leaves no dangling recorder
    // installed.
    EXPECT_TRUE(m_answers.isEmpty()) << m_answers.size() << " scripted answer(s) were never asked for";
}

void RecordingPrompter::inform(const QString& text)
{
    inform(QString(), text);
}

void RecordingPrompter::inform(const QString& title, const QString& text)
{
    QMutexLocker lock(&m_mutex);
    m_shown << text;
    m_titles << title;
}

bool RecordingPrompter::confirm(const QString& title, const QString& text)
{
    QMutexLocker lock(&m_mutex);
    m_shown << text;
    m_titles << title;
    if (m_answers.isEmpty()) {
        ADD_FAILURE() << "unexpected question: " << title.toStdString() << " / " << text.toStdString();
        // An unscripted question is answered with no, so the code that asked can carry on.
        return false;
    }
    return m_answers.takeFirst();
}

void RecordingPrompter::scriptAnswer(bool yes)
{
    QMutexLocker lock(&m_mutex);
    m_answers << yes;
}

QStringList RecordingPrompter::shown() const
{
    QMutexLocker lock(&m_mutex);
    return m_shown;
}

QStringList RecordingPrompter::titles() const
{
    QMutexLocker lock(&m_mutex);
    return m_titles;
}

void RecordingPrompter::clear()
{
    // Scripted answers stay queued; only the recorded texts and titles go.
    QMutexLocker lock(&m_mutex);
    m_shown.clear();
    m_titles.clear();
}
