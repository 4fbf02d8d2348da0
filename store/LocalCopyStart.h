#pragma once

#include "store/LocalCopy.h"

#include <QString>
#include <optional>

class DatabaseConnection;

// A team client's start from its local copy: the file is read and checked, and the server
// asked whether the copy is of the account it holds and whether its change log goes on from
// the copy's position. Only a copy that passes both is used; anything else is loaded from
// the server, and the operator is told why in one line.
namespace LocalCopyStart {

struct Outcome {
    std::optional<LocalCopy> copy;
    // Why the copy was not used, in the operator's words; empty when there was none yet.
    QString refusal;
};
Outcome read(const QString& path, const LocalCopyOrigin& origin, DatabaseConnection& connection);

// The status bar's line after a start from the copy.
QString startedFromCopy();

} // namespace LocalCopyStart
