#pragma once

#include "store/ChangeMessages.h"

#include <QString>
#include <optional>

// What the account's change log says of one change: what happened to which table's rows,
// and a line an operator reads ("新增鱼苗 tb_1", "店铺 A 改名为 B").
struct LogEntry {
    QString kind; // "add", "update", "delete", or "import" for a batch of buyers
    QString table;
    qint32 firstId = 0;
    qint32 lastId = 0; // firstId, but for a batch
    QString summary;
    // The id the client chose for the change (PeerChange::newOperation), by which it finds
    // out whether a change whose answer a lost connection took was stored, and its listener
    // knows the change for its own; empty: the log makes one.
    QString operation;

    // Nothing for an update that leaves every value as it was: the log holds changes only.
    // An insert's entry carries the record's id as given, which the server's own write
    // replaces with the id it assigned.
    static std::optional<LogEntry> of(const ChangeMessage& change);
};
