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

enum class Followed { Done, TooFar, Unknown };

// Follows the log's entries after the copy's position into the copy, as a client that
// follows them while it runs does; the copy's position becomes the newest followed.
Followed followLog(LocalCopy& copy, PGconn* server, const QString& ownClient)
{
    // Reads of a thousand changes, each one round trip; past twenty a load is faster.
    constexpr int kPerRead = 1000;
    constexpr int kMostReads = 20;
    const KeptCopies kept = keptCopiesOf(copy.account);
    CopyKeeper keeper(kept);
    for (int reads = 0; reads < kMostReads; ++reads) {
        const std::optional<ChangeLogTail::Tail> tail =
            ChangeLogTail::read(server, copy.origin.account, copy.position, kPerRead, ownClient);
        if (!tail)
            return PQstatus(server) == CONNECTION_OK ? Followed::TooFar : Followed::Unknown;
        for (const PeerRow& change : tail->changes) {
            if (const std::optional<ChangeMessage> message = PeerReconcile::changeFor(change.state, kept))
                deliver(*message, keeper);
        }
        copy.position = tail->upTo;
        if (!tail->more)
            return Followed::Done;
    }
    return Followed::TooFar;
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
    case Followed::Done:
        return {std::move(copy), {}};
    case Followed::TooFar:
        break;
    case Followed::Unknown:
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
