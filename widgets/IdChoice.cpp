/*
 * Wraps a combo box so that listeners hear of a change of record, not of position. Filling,
 * appending and removing block the combo's signals, set the index they want and then call
 * noticeChoice, which emits only when the chosen id differs from the last one noticed. A choice by
 * the user reaches the same method through currentIndexChanged.
 */
#include "widgets/IdChoice.h"

#include <QComboBox>
#include <QSignalBlocker>

IdChoice::IdChoice(QComboBox* combo, WhenLastRemoved policy)
    : QObject(combo)
    , m_combo(combo)
    , m_policy(policy)
{
    connect(combo, &QComboBox::currentIndexChanged, this, &IdChoice::noticeChoice);
}

void IdChoice::fill(const QList<Entry>& entries)
{
    {
        // Hides the moment when the list is empty; a refill that ends on the same id emits
        // nothing.
        const QSignalBlocker block(m_combo);
        m_combo->clear();
        for (const Entry& e : entries)
            m_combo->addItem(e.text, e.id);
        m_combo->setCurrentIndex(entries.isEmpty() ? -1 : 0);
    }
    noticeChoice();
}

void IdChoice::append(const Entry& entry, WhenNoneChosen policy)
{
    {
        const QSignalBlocker block(m_combo);
        const int chosen = m_combo->currentIndex();
        m_combo->addItem(entry.text, entry.id);
        // A combo box chooses the first entry added to an empty list by itself.
        m_combo->setCurrentIndex(chosen < 0 && policy == WhenNoneChosen::ChooseFirst ? 0 : chosen);
    }
    noticeChoice();
}

void IdChoice::rename(qint32 id, const QString& text)
{
    const int at = indexOf(id);
    if (at >= 0)
        m_combo->setItemText(at, text);
}

void IdChoice::remove(qint32 id)
{
    const int at = indexOf(id);
    if (at < 0)
        return;
    {
        const QSignalBlocker block(m_combo);
        const bool wasChosen = at == m_combo->currentIndex();
        const int chosenBefore = m_combo->currentIndex();
        m_combo->removeItem(at);
        const int count = m_combo->count();
        int chosen = -1;
        // With index 3 chosen, removing index 1 moves the choice to 2. If the chosen index 3 was
        // the last of four, three entries remain and the policy picks index 0 or 2.
        if (!wasChosen)
            chosen = chosenBefore > at ? chosenBefore - 1 : chosenBefore;
        else if (count > 0)
            chosen = at < count ? at : (m_policy == WhenLastRemoved::ChooseFirst ? 0 : count - 1);
        m_combo->setCurrentIndex(chosen);
    }
    noticeChoice();
}

std::optional<qint32> IdChoice::chosenId() const
{
    const int at = m_combo->currentIndex();
    if (at < 0)
        return std::nullopt;
    return m_combo->itemData(at).toInt();
}

QString IdChoice::chosenText() const
{
    return m_combo->currentIndex() < 0 ? QString() : m_combo->currentText();
}

int IdChoice::indexOf(qint32 id) const
{
    return m_combo->findData(id);
}

void IdChoice::noticeChoice()
{
    const std::optional<qint32> now = chosenId();
    if (now == m_noticed)
        return;
    // Stored before the signal, so a slot that changes the choice again is compared with the new
    // id.
    m_noticed = now;
    emit chosenChanged();
}

void IdChoice::choose(qint32 id)
{
    m_combo->setCurrentIndex(indexOf(id));
}
