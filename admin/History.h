#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

class DatabaseConnection;
class QTextStream;

// The account's change log on the administrator's terminal, and its pruning.
namespace History {

// The start of the day a --since value names (YYYY-MM-DD, this machine's time zone);
// nothing for any other text.
std::optional<QDateTime> sinceDay(const QString& text);

// Prints the entries of ACCOUNT (a name or an id) made at since or later, oldest first,
// one tab-separated line each under a header; the texts as the terminal may show them.
int print(DatabaseConnection& connection, const QString& account, const QDateTime& since, QTextStream& out);

// Removes every account's entries that are kept no longer, and says how many.
int prune(DatabaseConnection& connection, QTextStream& out);

} // namespace History
