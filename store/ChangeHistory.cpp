#include "store/ChangeHistory.h"

#include "store/DatabaseConnection.h"
#include "store/Statement.h"

#include <QSqlQuery>
#include <vector>

namespace ChangeHistory {

namespace {

const QString kTimeText = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The time some days ago, by the database's clock.
QString cutOff(Backend backend)
{
    return backend == Backend::Postgres ? QStringLiteral("now() - make_interval(days => ?)")
                                        : QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', 'now', ?)");
}

QVariant daysAgo(Backend backend, int days)
{
    return backend == Backend::Postgres ? QVariant(days) : QVariant(QStringLiteral("-%1 days").arg(days));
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
    const bool server = connection.backend() == Backend::Postgres;
    Statement entries(
        connection,
        QStringLiteral("SELECT Position, %1, Kind, TableName, FirstId, LastId, Client, Machine, Summary "
                       "FROM ChangeLog WHERE SortId = ? AND ChangedAt >= %2 ORDER BY Position")
            .arg(server ? QStringLiteral("to_char(ChangedAt AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS')")
                        : QStringLiteral("ChangedAt"),
                 server ? QStringLiteral("CAST(? AS timestamp) AT TIME ZONE 'UTC'") : QStringLiteral("?")),
        {account, since.toUTC().toString(kTimeText)});
    if (!entries.exec())
        return entries.description();
    QSqlQuery& row = entries.query();
    while (row.next()) {
        QDateTime at = QDateTime::fromString(row.value(1).toString(), kTimeText);
        at.setTimeSpec(Qt::UTC);
        take({row.value(0).toLongLong(), at, row.value(2).toString(), row.value(3).toString(), row.value(4).toInt(),
              row.value(5).toInt(), row.value(6).toString(), row.value(7).toString(), row.value(8).toString()});
    }
    return std::nullopt;
}

} // namespace ChangeHistory
