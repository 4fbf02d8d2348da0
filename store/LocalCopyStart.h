#pragma once

#include "store/LocalCopyFile.h"

#include <QString>
#include <optional>

class DatabaseConnection;

// A team client's start from its local copy: the file, read and checked, is used only when
// the server says it is of the account it holds, and the account's change log goes on from
// the copy's position. The changes logged since are followed into the copy before it is
// shown, rows read as the database holds them now, so the windows open on the account as it
// is. Anything else is loaded from the server, and the operator is told why in one line.
namespace LocalCopyStart {

struct Outcome {
    std::optional<LocalCopy> copy; // its position the newest followed
    // Why the copy was not used, in the operator's words; empty when there was none yet.
    QString refusal;
};
// file is what LocalCopyFile::read made of the copy, read while the connection opened.
Outcome confirm(LocalCopyFile::Read file, DatabaseConnection& connection, const QString& ownClient);

// The status bar's line after a start from the copy.
QString startedFromCopy();

} // namespace LocalCopyStart
