#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <limits>
#include <optional>

class DatabaseConnection;

// What the change log keeps and how its entries are read back, by the tables' owner (the
// administrator's tool; on the embedded database the program itself). No operator's role
// may remove an entry.
namespace ChangeHistory {

// What an account's log keeps: the entries of its last days, and its newest entries
// however old they are, whichever reaches further back.
struct Keeping {
    int days;
    qint64 entries;
};
constexpr Keeping kKept{90, 1'000'000};

// Removes what is kept no longer, account by account; how many entries went, or nothing
// with the database's description in error.
std::optional<qint64> prune(DatabaseConnection& connection, const Keeping& keeping, QString* error);

struct Entry {
    qint64 position = 0;
    QDateTime changedAt; // UTC
    QString kind;
    QString table;
    qint32 firstId = 0;
    qint32 lastId = 0;
    QString client;
    QString machine;
    QString summary;
};

// Hands each entry of the account made at since (UTC) or later to take, oldest first; the
// database's description when the log could not be read.
std::optional<QString> read(DatabaseConnection& connection, qint32 account, const QDateTime& since,
                            const std::function<void(const Entry&)>& take);

// Which of an account's entries an operator asks to see.
struct Filter {
    QString kind; // empty: every kind
    QDate from;   // the first day (local time) to show; null: from the oldest
    QDate to;     // the last day (local time) to show; null: up to the newest
    QString text; // a text the summary must hold; empty: any
};

// One page of the entries that pass a filter, newest first.
struct Page {
    QList<Entry> entries;
    bool more = false; // older entries pass the filter too
};

// Before any position: a page that starts at the newest entry.
constexpr qint64 kNewest = std::numeric_limits<qint64>::max();

// Up to size entries of the account that pass filter, from the newest one older than
// position before on; the database's description in error when the log could not be read.
// Reads one page along the key, however long the log is.
std::optional<Page> readPage(DatabaseConnection& connection, qint32 account, const Filter& filter, qint64 before,
                             int size, QString* error);

} // namespace ChangeHistory
