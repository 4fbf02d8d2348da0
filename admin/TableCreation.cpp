#include "admin/TableCreation.h"

#include "admin/ExitCode.h"
#include "admin/TerminalText.h"
#include "platform/Prompter.h"
#include "store/ChangeLog.h"
#include "store/DatabaseConnection.h"
#include "store/Schema.h"
#include "store/SchemaCheck.h"
#include "store/SchemaVersion.h"
#include "store/Statement.h"

#include <QSet>
#include <QTextStream>

namespace {

// Lower case on both sides of the comparison, because PostgreSQL folds unquoted names: GengXin is
// listed there as gengxin.
QSet<QString> tableNames(DatabaseConnection& connection)
{
    QSet<QString> names;
    for (const QString& name : connection.database().tables())
        names.insert(name.toLower());
    return names;
}

} // namespace

int createTables(DatabaseConnection& connection, const QString& programVersion, QTextStream& out)
{
    const QSet<QString> before = tableNames(connection);
    // The same check every start of the program runs: on SQLite it also switches the file
    // to the write-ahead log, so that clients read while another one writes.
    if (!SchemaCheck::run(connection, programVersion, true))
        return kFailed;

    QStringList created;
    for (const Schema::Table& table : Schema::tables()) {
        if (!before.contains(table.name.toLower()))
            created << table.name;
    }
    if (!before.contains(ChangeLog::kTable.toLower()))
        created << ChangeLog::kTable;
    if (created.isEmpty())
        out << "All tables were in place; missing indexes, if any, were created.\n";
    else
        out << "Created tables: " << created.join(QStringLiteral(", ")) << '\n';
    // The check brought an older database up to the program's version, or refused.
    if (const QString upgraded = SchemaCheck::takeUpgradeNotice(); !upgraded.isEmpty())
        out << printable(upgraded) << '\n';
    out << "The tables are at schema version " << SchemaVersion::latest(SchemaVersion::steps()) << ".\n";

    Statement version(connection, QStringLiteral("SELECT BanBen FROM GengXin"), {});
    if (!version.exec()) {
        prompt(version.description());
        return kFailed;
    }
    if (version.query().next()) {
        out << "Clients of version " << printable(version.query().value(0).toString())
            << " start; publish-version names another one.\n";
    }
    return kDone;
}
