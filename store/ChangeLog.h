#pragma once

#include "store/ConnectionSettings.h"
#include "store/LogEntry.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class DatabaseConnection;

// The account's change log: every change the program makes appends an entry in the
// change's own transaction, numbered by a position that grows by one per entry of the
// account in commit order, so a reader that has seen position p has seen every entry up
// to p. Each entry also names the client that made it (program and version, the machine's
// user and host) and the time.
//
// On a shared server the server numbers and dates the entries itself (a trigger that
// takes the next position from the account's row of AccountLock, which the write holds
// until it commits), and the operators' roles may only read their own account's entries
// and add entries to it: no role chooses a position or a time, changes or removes an
// entry, or locks the table. What an entry says is the writing client's word.
namespace ChangeLog {

inline const QString kTable = QStringLiteral("ChangeLog");

// The table, keyed by account and position: the key serves reading an account's entries
// after a position and paging through them newest first. Idempotent.
QString createStatement(Backend backend);

// A shared server's policy, rights and numbering trigger, once the account function and
// AccountLock are in place (nothing before). Idempotent.
QStringList accessStatements();

// Appends entry for the logged-in account inside the open transaction; the database's
// description in failure when it could not.
bool append(DatabaseConnection& connection, const LogEntry& entry, QString* failure);

// The statement of a data-modifying WITH query on a shared server that appends entry for
// the row the query named "written" wrote, with that row's id, or nothing when it wrote
// none. Its values are appended to values.
QString appendForWritten(const LogEntry& entry, const QString& idColumn, QVariantList* values);

} // namespace ChangeLog
