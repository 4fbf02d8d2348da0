#include "store/LocalCopyStart.h"

#include "store/LocalCopyFile.h"
#include "store/LocalCopyServer.h"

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

} // namespace

Outcome read(const QString& path, const LocalCopyOrigin& origin, DatabaseConnection& connection)
{
    LocalCopyFile::Read file = LocalCopyFile::read(path, origin);
    if (const auto* refusal = std::get_if<LocalCopyFile::Refusal>(&file))
        return {std::nullopt, refusalOf(*refusal)};
    LocalCopy& copy = std::get<LocalCopy>(file);
    switch (LocalCopyServer::check(connection, origin.account, copy.mark, copy.position)) {
    case LocalCopyServer::Verdict::Usable:
        return {std::move(copy), {}};
    case LocalCopyServer::Verdict::Foreign:
        return {std::nullopt, refusalOf(LocalCopyFile::Refusal::Foreign)};
    case LocalCopyServer::Verdict::TooOld:
        return {std::nullopt, fromServer(QStringLiteral("服务器的修改记录已接不上本机的账号副本"))};
    case LocalCopyServer::Verdict::Unknown:
        break;
    }
    return {std::nullopt, fromServer(QStringLiteral("没能向服务器核对本机的账号副本"))};
}

QString startedFromCopy()
{
    return QStringLiteral("已从本机的账号副本读取账号数据,其他客户端的修改随后同步");
}

} // namespace LocalCopyStart
