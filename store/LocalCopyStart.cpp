/*
 * Decides whether the copy read from disk may start the client, or which line the operator reads
 * instead. confirm first passes on the file's own refusal, then asks the server about the copy's
 * mark and position, and only then lets followLog bring the copy up to date. That order matters
 * because following changes the copy in place, so its account and position must be confirmed
 * before.
 */
#include "store/LocalCopyStart.h"

#include "store/ChangeLogTail.h"
#include "store/CopyKeeper.h"
#include "store/DatabaseConnection.h"
#include "store/LocalCopyServer.h"
#include "store/PeerReconcile.h"
#include "store/PostgresRows.h"

namespace LocalCopyStart {

namespace {

QString fromServer(const QString& why)
{
    return why + QStringLiteral(",已从服务器读取账号数据");
}

// Missing gives an empty text, so a first start without a copy reports nothing. Foreign leaves the
// switch for the last return, which confirm also uses when it is the server that finds the copy
// foreign.
QString refusalOf(LocalCopyFile::Refusal refusal)
{
    switch (refusal) {
    case LocalCopyFile::Refusal::Missing:
        return {};
    case LocalCopyFile::Refusal::Damaged:
        return fromServer(QStringLiteral("本机的账号副本已损坏"));
    case LocalCopyFile::Refusal::OtherVersion:
        return fromServer(QStringLiteral("本机的账号副本由其他版本的程序保存"));
    case LocalCopyFile::Refusal::Foreign:
        break;
    }
    return fromServer(QStringLiteral("本机的账号副本不属于这个数据库的这个账号"));
}

QString unconfirmed()
{
    return fromServer(QStringLiteral("没能向服务器核对本机的账号副本"));
}

// Follows the log's entries after the copy's position into the copy, as a client that
// follows them while it runs does; the copy's position becomes the newest followed.
ChangeLogTail::Followed followLog(LocalCopy& copy, PGconn* server, const QString& ownClient)
{
    const KeptCopies kept = keptCopiesOf(copy.account);
    CopyKeeper keeper(kept);
    // follow gets the address of the copy's own position, so records and position advance
    // together. A row for which changeFor gives no message is passed over.
    return ChangeLogTail::follow(server, copy.origin.account, &copy.position, ownClient, [&](PeerRow&& change) {
        if (const std::optional<ChangeMessage> message = PeerReconcile::changeFor(change.state, kept))
            deliver(*message, keeper);
    });
}

} // namespace

Outcome confirm(LocalCopyFile::Read file, DatabaseConnection& connection, const QString& ownClient)
{
    if (const auto* refusal = std::get_if<LocalCopyFile::Refusal>(&file))
        return {std::nullopt, refusalOf(*refusal)};
    LocalCopy& copy = std::get<LocalCopy>(file);
    switch (LocalCopyServer::check(connection, copy.origin.account, copy.mark, copy.position)) {
    case LocalCopyServer::Verdict::Usable:
        break;
    case LocalCopyServer::Verdict::Foreign:
        return {std::nullopt, refusalOf(LocalCopyFile::Refusal::Foreign)};
    case LocalCopyServer::Verdict::Unknown:
        return {std::nullopt, unconfirmed()};
    }
    switch (followLog(copy, postgresHandle(connection.database()), ownClient)) {
    case ChangeLogTail::Followed::Done:
        // copy refers into the by-value parameter, so it must be moved explicitly to reach the
        // Outcome without being copied.
        return {std::move(copy), {}};
    case ChangeLogTail::Followed::Unfollowable:
        break;
    // Some changes may already be in the copy by now; it is dropped rather than shown half
    // followed.
    case ChangeLogTail::Followed::Lost:
        return {std::nullopt, unconfirmed()};
    }
    // Pruned past the copy's position, or so far ahead that a load is faster.
    return {std::nullopt, fromServer(QStringLiteral("服务器的修改记录已接不上本机的账号副本"))};
}

QString startedFromCopy()
{
    return QStringLiteral("已从本机的账号副本读取账号数据");
}

} // namespace LocalCopyStart
