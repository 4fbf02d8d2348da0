#include "store/ChangeLogTail.h"

#include "store/ChangeMessages.h"
#include "store/RecordTables.h"
#include "store/Statement.h"

#include <QSqlError>

namespace {

// The message of a change of that kind to a row of that table; 0 for none.
template <typename... Records>
int messageOf(const QString& kind, const QString& table)
{
    int message = 0;
    (
        [&] {
            if (message == 0 && recordTable<Records>().table == table) {
                const ChangeNumbers numbers = kChangeNumbers<Records>;
                message = kind == u"add" ? numbers.added : kind == u"delete" ? numbers.deleted : numbers.updated;
            }
        }(),
        ...);
    return message;
}

} // namespace

namespace ChangeLogTail {

std::optional<qint64> newestPosition(DatabaseConnection& connection, qint32 account)
{
    Statement newest(connection, QStringLiteral("SELECT coalesce(max(Position), 0) FROM ChangeLog WHERE SortId = ?"),
                     {account});
    if (!newest.exec() || !newest.query().next())
        return std::nullopt;
    return newest.query().value(0).toLongLong();
}

std::optional<std::vector<Missed>> after(DatabaseConnection& connection, qint32 account, qint64 position, int limit)
{
    // The entry at position itself tells that the log still reaches back that far.
    Statement tail(connection,
                   QStringLiteral("SELECT Position, Kind, TableName, FirstId, LastId FROM ChangeLog "
                                  "WHERE SortId = ? AND Position >= ? ORDER BY Position LIMIT ?"),
                   {account, position, limit + 2});
    if (!tail.exec())
        return std::nullopt;
    std::vector<Missed> missed;
    bool reachesBack = position == 0;
    while (tail.query().next()) {
        const QSqlQuery& row = tail.query();
        const qint64 at = row.value(0).toLongLong();
        if (at == position) {
            reachesBack = true;
            continue;
        }
        PeerChange::Received notice;
        const QString kind = row.value(1).toString();
        if (kind == u"import") {
            notice.message = WM_YUTANG_ADD_BATCH;
            notice.id = row.value(3).toInt();
            notice.buyers = PeerChange::Received::BuyerRange{notice.id, row.value(4).toInt()};
        } else {
            notice.message = messageOf<CYuTang, CGuiShuWeiXin, CDianPu, CHuoHao, CGuanJianZi, CRenWu, CFenZu, CDuanYu>(
                kind, row.value(2).toString());
            notice.id = row.value(3).toInt();
        }
        if (notice.message == 0)
            return std::nullopt;
        missed.push_back({at, notice});
    }
    if (tail.query().lastError().isValid() || !reachesBack || qsizetype(missed.size()) > limit)
        return std::nullopt;
    return missed;
}

} // namespace ChangeLogTail
