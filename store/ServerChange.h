#pragma once

#include "store/LogEntry.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

typedef struct pg_conn PGconn;

// One change of the logged-in account on a shared server, made in one round trip: the
// account's lock, the account's rules, the write, the read-back of what it wrote and its
// entry in the account's change log run in one transaction on the server, under the
// caller's own role, so row-level security applies as to any statement; the wake-up of the
// account's other clients follows the commit in the same pipeline. Only when something
// fails does a second trip roll the transaction back.
class ServerChange {
public:
    // Refuses the change with answer when breach, a query on the account's rows, finds a row.
    struct Rule {
        QString breach;
        QVariantList values;
        int answer;
    };
    struct Outcome {
        // Why the change could not be made; nothing when the server made it or refused it.
        std::optional<QString> failure;
        bool busy = false; // the account's lock was not to be had in time
        int answer = 0;    // the first broken rule's answer, or 1
        // What the write's RETURNING gave, each column as the server's text; nothing when no
        // row was written.
        std::optional<QList<QByteArray>> written;
        // The connection was lost after the change went out and before the server said
        // whether it committed (failure says how); the log entry with this operation id,
        // which the change carried, tells whether it was stored.
        bool unknown = false;
        QString operation;
    };

    // write is an INSERT ... SELECT (its values selected FROM verdict WHERE answer = 1) or
    // an UPDATE or DELETE whose condition includes "(SELECT answer FROM verdict) = 1",
    // with a RETURNING list that includes idColumn; its placeholders are question marks. The
    // log entry is made only when a row was written, and names it by its id; a change with
    // an entry wakes the account's other clients.
    static Outcome run(PGconn* connection, const std::vector<Rule>& rules, const QString& write,
                       const QVariantList& values, const QString& idColumn, const std::optional<LogEntry>& entry);
};
