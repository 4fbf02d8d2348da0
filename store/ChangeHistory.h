#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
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

} // namespace ChangeHistory
