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
    Statement accounts(connection, QStringLiteral("SELECT SortId, ZhangHao FROM YongHu ORDER BY SortId"), {});
    if (!accounts.exec()) {
        prompt(accounts.description());
        return kFailed;
    }
    std::vector<Account> all;
    while (accounts.query().next())
        all.push_back({accounts.query().value(0).toInt(), accounts.query().value(1).toString()});

    QStringList header{QStringLiteral("SortId"), QStringLiteral("ZhangHao")};
    std::vector<QHash<qint32, qint64>> counts;
    for (const Schema::Table& table : Schema::tables()) {
        if (!table.ownedByAccount)
            continue;
        std::optional<QHash<qint32, qint64>> c = rowCounts(connection, table.name);
        if (!c)
            return kFailed;
        header << table.name;
        counts.push_back(std::move(*c));
    }

    out << header.join(u'\t') << '\n';
    for (const Account& account : all) {
        QStringList line{QString::number(account.sortId), printable(account.name)};
        for (const QHash<qint32, qint64>& c : counts)
            line << QString::number(c.value(account.sortId));
        out << line.join(u'\t') << '\n';
    }
    return kDone;
}
