#include "store/SqliteJournal.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace SqliteJournal {

std::optional<QString> useWriteAheadLog(QSqlDatabase& db)
{
    QSqlQuery query(db);
    QString reason;
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
        reason = query.lastError().text();
    } else {
        // SQLite answers the mode it is in, which stays the old one when WAL cannot be had.
        const QString mode = query.next() ? query.value(0).toString() : QString();
        if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
            return std::nullopt;
        reason = QStringLiteral("日志模式仍为 %1").arg(mode);
    }
    return QStringLiteral("数据库文件无法启用WAL日志模式,多个客户端同时读写时需要互相等待。\r\n原因:%1").arg(reason);
}

} // namespace SqliteJournal
