#pragma once

#include <QString>

class DatabaseConnection;
class QTextStream;

// Creates the tables and indexes an empty (or older) database lacks, as the program's
// first start would, and gives an empty version table the given version. Run with the
// login that is to own the tables. Prints what it created; answers an ExitCode.
int createTables(DatabaseConnection& connection, const QString& programVersion, QTextStream& out);
