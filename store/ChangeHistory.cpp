/*
 * Prunes and reads the change log through one set of statements for both backends, with small
 * helpers supplying the SQL that differs between them. A helper's fragment may hold a placeholder,
 * so values are bound in the order in which the fragments enter the statement. Both ways of
 * reading select the same columns and turn each row into an Entry whose time is UTC. A statement
 * that cannot run ends the call with the database's description.
 */
#include "store/ChangeHistory.h"

#include "store/DatabaseConnection.h"
#include "store/Statement.h"

#include <QSqlQuery>
#include <vector>

namespace ChangeHistory {

namespace {

// Must agree with the patterns in the SQL. The widths are fixed and the year comes first, so
// comparing two such texts on the embedded database compares their times.
const QString kTimeText = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The time some days ago, by the database's clock.
QString cutOff(Backend backend)
{
    return backend == Backend::Postgres ? QStringLiteral("now() - make_interval(days => ?)")
                                        : QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', 'now', ?)");
}

// Fills the placeholder of cutOff: 90 days is the number 90 for make_interval, but the modifier
// "-90 days" for strftime.
QVariant daysAgo(Backend backend, int days)
{
    return backend == Backend::Postgres ? QVariant(days) : QVariant(QStringLiteral("-%1 days").arg(days));
}

// The columns of an entry, its time as UTC text on either backend.
QString entryColumns(Backend backend)
{
    return QStringLiteral("Position, %1, Kind, TableName, FirstId, LastId, Client, Machine, Summary")
        .arg(backend == Backend::Postgres
                 ? QStringLiteral("to_char(ChangedAt AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS')")
                 : QStringLiteral("ChangedAt"));
}

// Reads by index, so the order here must follow entryColumns.
Entry entryOf(const QSqlQuery& row)
{
    QDateTime at = QDateTime::fromString(row.value(1).toString(), kTimeText);
    // The text names no zone and was parsed as local time. This relabels it without moving the
    // clock; toUTC() would shift it by the local offset.
    at.setTimeSpec(Qt::UTC);
    return {row.value(0).toLongLong(), at,
            row.value(2).toString(),   row.value(3).toString(),
            row.value(4).toInt(),      row.value(5).toInt(),
            row.value(6).toString(),   row.value(7).toString(),
            row.value(8).toString()};
}

// A moment bound as UTC text, as the embedded database keeps the time.
QString utcTime(Backend backend)
{
    // The explicit zone keeps the session's own time zone out of the comparison.
    return backend == Backend::Postgres ? QStringLiteral("CAST(? AS timestamp) AT TIME ZONE 'UTC'")
                                        : QStringLiteral("?");
}

// Drops the milliseconds, so a bound of 10:00:00.700 also takes in entries from the start of that
// second.
QString utcText(const QDateTime& moment)
{
    return moment.toUTC().toString(kTimeText);
}

} // namespace

std::optional<qint64> prune(DatabaseConnection& connection, const Keeping& keeping, QString* error)
{
    // Account by account, each the range below its newest entries kept: an account with
    // fewer entries costs one look at its key.
    Statement accounts(connection, QStringLiteral("SELECT SortId FROM YongHu ORDER BY SortId"), {});
    if (!accounts.exec()) {
        *error = accounts.description();
        return std::nullopt;
    }
    std::vector<qint32> ids;
    while (accounts.query().next())
        ids.push_back(accounts.query().value(0).toInt());
    qint64 removed = 0;
    for (const qint32 account : ids) {
        // Both limits must be passed. With the newest position at 1,500,000 and 1,000,000 entries
        // to keep, positions up to 500,000 go if they are also old enough. An empty log gives a
        // null maximum, which matches nothing.
        Statement old(connection,
                      QStringLiteral("DELETE FROM ChangeLog WHERE SortId = ? AND Position <= "
                                     "(SELECT max(Position) FROM ChangeLog WHERE SortId = ?) - ? AND ChangedAt < %1")
                          .arg(cutOff(connection.backend())),
                      {account, account, keeping.entries, daysAgo(connection.backend(), keeping.days)});
        if (!old.exec()) {
            *error = old.description();
            return std::nullopt;
        }
        removed += old.query().numRowsAffected();
    }
    return removed;
}

std::optional<QString> read(DatabaseConnection& connection, qint32 account, const QDateTime& since,
                            const std::function<void(const Entry&)>& take)
{
    Statement entries(connection,
                      QStringLiteral("SELECT %1 FROM ChangeLog WHERE SortId = ? AND ChangedAt >= %2 ORDER BY Position")
                          .arg(entryColumns(connection.backend()), utcTime(connection.backend())),
                      {account, utcText(since)});
    if (!entries.exec())
        return entries.description();
    while (entries.query().next())
        take(entryOf(entries.query()));
    return std::nullopt;
}

std::optional<Page> readPage(DatabaseConnection& connection, qint32 account, const Filter& filter, qint64 before,
                             int size, QString* error)
{
    const Backend backend = connection.backend();
    // Conditions and values grow in step, since placeholders are matched by order. The position
    // bound is exclusive: passing the last entry's position continues without repeating it.
    QString conditions = QStringLiteral("SortId = ? AND Position < ?");
    QVariantList values{account, before};
    if (!filter.kind.isEmpty()) {
        conditions += QStringLiteral(" AND Kind = ?");
        values << filter.kind;
    }
    if (!filter.from.isNull()) {
        conditions += QStringLiteral(" AND ChangedAt >= %1").arg(utcTime(backend));
        // The operator's day starts at local midnight: at UTC+8, 5 March begins at 16:00 on 4
        // March in UTC.
        values << utcText(filter.from.startOfDay());
    }
    if (!filter.to.isNull()) {
        conditions += QStringLiteral(" AND ChangedAt < %1").arg(utcTime(backend));
        // The start of the following day, excluded, takes in the whole last day, even one that a
        // clock change makes shorter or longer.
        values << utcText(filter.to.addDays(1).startOfDay());
    }
    // Found as it is written: a % or _ the operator types is no pattern.
    if (!filter.text.isEmpty()) {
        conditions += backend == Backend::Postgres ? QStringLiteral(" AND strpos(Summary, ?) > 0")
                                                   : QStringLiteral(" AND instr(Summary, ?) > 0");
        values << filter.text;
    }
    // One more than the page holds tells whether another page follows.
    values << size + 1;
    Statement entries(connection,
                      QStringLiteral("SELECT %1 FROM ChangeLog WHERE %2 ORDER BY Position DESC LIMIT ?")
                          .arg(entryColumns(backend), conditions),
                      values);
    if (!entries.exec()) {
        *error = entries.description();
        return std::nullopt;
    }
    Page page;
    while (entries.query().next()) {
        // For a size of 50, up to 51 rows are asked for; the 51st only sets more and is not handed
        // over.
        if (page.entries.size() == size) {
            page.more = true;
            break;
        }
        page.entries.append(entryOf(entries.query()));
    }
    return page;
}

} // namespace ChangeHistory
