#include "store/LocalCopyServer.h"

#include "store/DatabaseConnection.h"
#include "store/LibpqStatements.h"
#include "store/LocalCopy.h"
#include "store/PostgresRows.h"

#include <QCryptographicHash>

namespace LocalCopyServer {

namespace {

QByteArray digestOf(const char* channel)
{
    // An account without a channel yet has no mark; it gets one with its channel.
    if (!channel)
        return QByteArray(LocalCopy::kMarkSize, '\0');
    return QCryptographicHash::hash(QByteArray(channel), QCryptographicHash::Sha256);
}

// The one row of a statement's answer; nothing when it failed.
LibpqResult answer(DatabaseConnection& connection, const QString& sql, const QVariantList& values)
{
    PGconn* server = connection.isOpen() ? postgresHandle(connection.database()) : nullptr;
    if (!server)
        return nullptr;
    std::optional<std::vector<LibpqResult>> results = runPipeline(server, {{sql, values}});
    if (!results || !(*results)[0] || PQresultStatus((*results)[0].get()) != PGRES_TUPLES_OK ||
        PQntuples((*results)[0].get()) != 1)
        return nullptr;
    return std::move((*results)[0]);
}

const char* valueOf(const LibpqResult& row, int column)
{
    return PQgetisnull(row.get(), 0, column) ? nullptr : PQgetvalue(row.get(), 0, column);
}

} // namespace

std::optional<QByteArray> markOf(DatabaseConnection& connection, qint32 account)
{
    const LibpqResult row =
        answer(connection, QStringLiteral("SELECT (SELECT Channel FROM AccountLock WHERE SortId = ?)"), {account});
    if (!row)
        return std::nullopt;
    return digestOf(valueOf(row, 0));
}

Verdict check(DatabaseConnection& connection, qint32 account, const QByteArray& mark, qint64 position)
{
    const LibpqResult row =
        answer(connection,
               QStringLiteral("SELECT (SELECT Channel FROM AccountLock WHERE SortId = ?), "
                              "(SELECT coalesce(max(Position), 0) FROM ChangeLog WHERE SortId = ?)"),
               {account, account});
    if (!row)
        return Verdict::Unknown;
    // A position past the log's newest is of a log this database never wrote (another
    // database of the name, or one restored from a backup).
    if (digestOf(valueOf(row, 0)) != mark || position > QByteArray(valueOf(row, 1)).toLongLong())
        return Verdict::Foreign;
    return Verdict::Usable;
}

} // namespace LocalCopyServer
