/*
 * Gives the process its client id, builds operation ids as client, slash and random part,
 * recognises them again by that prefix, and fetches an account's notice channel.
 */
#include "store/PeerChange.h"

#include "store/Statement.h"

#include <QMutex>
#include <QRegularExpression>
#include <QUuid>

namespace PeerChange {

namespace {

QMutex clientGuard;
// Hands out a reference to the shared id, so it is called only with clientGuard held.
QString& clientId()
{
    static QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return id;
}

} // namespace

QString thisClient()
{
    QMutexLocker lock(&clientGuard);
    return clientId();
}

void setThisClient(const QString& id)
{
    QMutexLocker lock(&clientGuard);
    clientId() = id;
}

QString newOperation()
{
    return thisClient() + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool madeBy(const QString& operation, const QString& client)
{
    // For client "ab", "ab/1" matches but "abc/1" does not, as the slash must follow directly. The
    // size test keeps that index in range.
    return !client.isEmpty() && operation.size() > client.size() && operation.startsWith(client) &&
           operation[client.size()] == u'/';
}

std::optional<QString> channelOf(DatabaseConnection& connection, qint32 account)
{
    // An existing row keeps its channel, so repeated calls read the same name.
    Statement made(connection, QStringLiteral("INSERT INTO AccountLock (SortId) VALUES (?) ON CONFLICT DO NOTHING"),
                   {account});
    Statement channel(connection, QStringLiteral("SELECT Channel FROM AccountLock WHERE SortId = ?"), {account});
    if (!made.exec() || !channel.exec() || !channel.query().next())
        return std::nullopt;
    static const QRegularExpression ours(QStringLiteral("^quorvane_[0-9a-f]{32}$"));
    const QString name = channel.query().value(0).toString();
    if (!ours.match(name).hasMatch())
        return std::nullopt;
    return name;
}

} // namespace PeerChange
