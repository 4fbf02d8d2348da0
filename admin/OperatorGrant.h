#pragma once

#include <QString>
#include <optional>

class DatabaseConnection;
class QTextStream;

// Gives an existing PostgreSQL role what an operator's login needs and no more: reading
// and writing the rows of the account and data tables, reading the version and the
// announcement, and the sequences that number new rows. Run with the owner's login after
// the tables exist, and again after a newer version added tables.
namespace OperatorGrant {

// Nothing when role is a name this command takes; otherwise why not. Role names are put
// into the GRANT statements, which take no parameters, so only plain lower-case names
// are taken.
std::optional<QString> roleNameProblem(const QString& role);

// Prints what it granted; answers an ExitCode.
int grant(DatabaseConnection& connection, const QString& role, QTextStream& out);

} // namespace OperatorGrant
