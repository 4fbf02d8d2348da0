#pragma once

#include <QObject>
#include <QString>
#include <optional>

class QComboBox;

// A drop-down list of records in collection order whose entries carry their records' ids,
// so that the choice stays on the same record while entries are renamed, added or removed,
// and two entries that read the same are still told apart.
class IdChoice : public QObject {
    Q_OBJECT

public:
    // Where the choice goes when the chosen entry is removed and no entry takes its index.
    enum class WhenLastRemoved { ChooseFirst, ChoosePrevious };

    struct Entry {
        qint32 id;
        QString text;
    };

    IdChoice(QComboBox* combo, WhenLastRemoved policy);

    // Replaces every entry and chooses the first.
    void fill(const QList<Entry>& entries);
    // What an entry added to a list without a choice does: a shop, item or keyword list
    // takes its first entry, while an owner list stays without a choice, so that no record
    // is given an owner nobody chose.
    enum class WhenNoneChosen { ChooseFirst, StayUnchosen };

    // Adds an entry at the end.
    void append(const Entry& entry, WhenNoneChosen policy);
    // Gives an entry a new text in its place.
    void rename(qint32 id, const QString& text);
    // Removes an entry. The choice stays where it was; when the chosen entry goes, the
    // entry that takes its index is chosen, or the one WhenLastRemoved says.
    void remove(qint32 id);

    // Chooses the entry of the record with this id; none when no entry has it.
    void choose(qint32 id);

    std::optional<qint32> chosenId() const;
    QString chosenText() const;
    bool contains(qint32 id) const { return indexOf(id) >= 0; }

signals:
    // The chosen record changed, by the user or by one of the changes above.
    void chosenChanged();

private:
    int indexOf(qint32 id) const;
    void noticeChoice();

    QComboBox* m_combo;
    WhenLastRemoved m_policy;
    std::optional<qint32> m_noticed;
};
