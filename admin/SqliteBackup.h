#pragma once

#include "store/ConnectionSettings.h"

#include <QString>

class QTextStream;

// Copies an embedded database while clients may be using it, with SQLite's online backup:
// the copy is one consistent state of the database (what was committed when the copy
// began), written to a temporary file beside the target and renamed over it only when
// complete, so that a failed backup leaves no half file and an older backup of the same
// name in place. The copy is readable by its owner only. Prints what it wrote; answers an
// ExitCode.
int backUpSqlite(const QString& source, const QString& target, QTextStream& out);

// How to back up a PostgreSQL database with its own tools, for these settings.
QString postgresBackupAdvice(const ConnectionSettings& settings, const QString& target);
