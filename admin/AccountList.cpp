/*
 * Builds the account report by joining queries in memory. listAccounts() reads the accounts in id
 * order, then rowCounts() runs one grouped count for each table the schema marks as owned by
 * accounts. Nothing is written to out until every query has succeeded, so a database failure gives
 * a message and kFailed, with no half-printed table.
 */
#include "admin/AccountList.h"

#include "admin/ExitCode.h"
#include "admin/TerminalText.h"
#include "platform/Prompter.h"
#include "store/DatabaseConnection.h"
#include "store/Schema.h"
#include "store/Statement.h"

#include <QHash>
#include <QTextStream>

namespace {

struct Account {
    qint32 sortId;
    QString name;
    QString role;
};

// The rows each account owns in one table, by account id; nothing when the query failed
// (and has been reported).
std::optional<QHash<qint32, qint64>> rowCounts(DatabaseConnection& connection, const QString& table)
{
    // The table name comes from the schema, never from input.
    Statement counts(connection, QStringLiteral("SELECT SortId, count(*) FROM %1 GROUP BY SortId").arg(table), {});
    if (!counts.exec()) {
        prompt(counts.description());
        return std::nullopt;
    }
    QHash<qint32, qint64> byAccount;
    while (counts.query().next())
        byAccount.insert(counts.query().value(0).toInt(), counts.query().value(1).toLongLong());
    return byAccount;
}

} // namespace

int listAccounts(DatabaseConnection& connection, QTextStream& out)
{
    // On a shared server each account logs in as its role; the embedded database has none.
    const bool roles = connection.backend() == Backend::Postgres;
    // Both queries begin with the id and the name, so columns 0 and 1 are read alike, and column 2
    // is there only with roles. The LEFT JOIN keeps an account that has no role row; its NULL
    // becomes an empty string and is printed as "-".
    Statement accounts(connection,
                       roles ? QStringLiteral("SELECT y.SortId, y.ZhangHao, a.RoleName FROM YongHu y "
                                              "LEFT JOIN AccountRole a ON a.SortId = y.SortId ORDER BY y.SortId")
                             : QStringLiteral("SELECT SortId, ZhangHao FROM YongHu ORDER BY SortId"),
                       {});
    if (!accounts.exec()) {
        prompt(accounts.description());
        return kFailed;
    }
    std::vector<Account> all;
    while (accounts.query().next()) {
        const QSqlQuery& row = accounts.query();
        all.push_back({row.value(0).toInt(), row.value(1).toString(), roles ? row.value(2).toString() : QString()});
    }

    QStringList header{QStringLiteral("SortId"), QStringLiteral("ZhangHao")};
    if (roles)
        header << QStringLiteral("Role");
    std::vector<QHash<qint32, qint64>> counts;
    for (const Schema::Table& table : Schema::tables()) {
        if (!table.ownedByAccount)
            continue;
        std::optional<QHash<qint32, qint64>> c = rowCounts(connection, table.name);
        if (!c)
            return kFailed;
        // The heading and the counts are added in the same pass, which keeps each number under its
        // own table's name.
        header << table.name;
        counts.push_back(std::move(*c));
    }

    out << header.join(u'\t') << '\n';
    for (const Account& account : all) {
        QStringList line{QString::number(account.sortId), printable(account.name)};
        if (roles)
            line << (account.role.isEmpty() ? QStringLiteral("-") : account.role);
        // GROUP BY gives no row for an account that owns nothing, and value() then answers 0. An
        // account with 3 rows in the first table and none in the second prints 3 and 0.
        for (const QHash<qint32, qint64>& c : counts)
            line << QString::number(c.value(account.sortId));
        out << line.join(u'\t') << '\n';
    }
    return kDone;
}
