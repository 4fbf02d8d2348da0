#pragma once

#include "store/AccountSnapshot.h"
#include "store/ChangeMessages.h"

#include <QByteArray>
#include <QStringList>

// What the soak compares: every record of an account's copies as one line of its table and
// fields, sorted, so that two clients' copies and the database's rows read the same way
// compare line by line whatever order they were kept in.
namespace SoakDump {

// The sorted lines of the copies. A task kept at a shop position that is not its shop's
// reads "RenWu-misplaced", so a copy that filed it wrongly never compares equal.
QStringList linesOf(const AccountSnapshot& copies);

// What names one change on every client: its message number and the row's id (a batch's
// first and last). The sender's commit and the receivers'
// taking it in meet under this key; the changes of one row share it, and a receiver that
// found its copy behind the database takes the row in under another key (an update of a
// row it lacks arrives as an addition), which meets no commit.
QByteArray keyOf(const ChangeMessage& change);

} // namespace SoakDump
