#include "store/PeerChange.h"

#include "store/Statement.h"

#include "store/CShuJuKu.h"
#include "store/RecordTables.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QUuid>
#include <cmath>
#include <limits>

namespace PeerChange {

namespace {

QMutex clientGuard;
QString& clientId()
{
    static QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return id;
}

const QString kClient = QStringLiteral("client");
const QString kAccount = QStringLiteral("account");
const QString kMessage = QStringLiteral("message");
const QString kId = QStringLiteral("id");
const QString kXid = QStringLiteral("xid");
const QString kBatch = QStringLiteral("batch");
const QString kFirst = QStringLiteral("first");
const QString kLast = QStringLiteral("last");

std::optional<qint32> integerOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (d != std::trunc(d) || d < std::numeric_limits<qint32>::min() || d > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(d);
}

// The numbers a change of one row is sent under: every addition, update and deletion but
// the reserved updates of groups and phrases, which are never sent.
bool isRowChange(int message)
{
    return message >= WM_YUTANG_ADD && message <= WM_DUANYU_DELETE && message != WM_FENZU_UPDATE &&
           message != WM_DUANYU_UPDATE;
}

QByteArray notice(int message, const QString& key = {}, const QJsonValue& value = {})
{
    QJsonObject object{{kClient, thisClient()}, {kAccount, g_nSortId}, {kMessage, message}};
    if (!key.isEmpty())
        object.insert(key, value);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Received> refuse(QString* why, const char* reason)
{
    if (why)
        *why = QString::fromLatin1(reason);
    return std::nullopt;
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

std::optional<QString> channelOf(DatabaseConnection& connection, qint32 account)
{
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

QByteArray encode(const ChangeMessage& change)
{
    if (const BuyersAdded* batch = std::get_if<BuyersAdded>(&change)) {
        // The account's writes take turns, so no other buyer of the account can have an id
        // between the batch's first and last.
        qint32 first = 0;
        qint32 last = -1;
        if (!batch->buyers.isEmpty()) {
            first = batch->buyers.first().YuTangId;
            last = batch->buyers.last().YuTangId;
        }
        const QJsonObject range{{kFirst, first}, {kLast, last}};
        return notice(WM_YUTANG_ADD_BATCH, kBatch, range);
    }
    const qint32 id = std::visit(
        [](const auto& c) -> qint32 {
            if constexpr (std::is_same_v<std::decay_t<decltype(c)>, BuyersAdded>)
                return 0;
            else
                return recordTable<typename std::decay_t<decltype(c)>::RecordType>().id(c.record);
        },
        change);
    return notice(messageOf(change), kId, id);
}

QByteArray encodeWithoutId(const ChangeMessage& change)
{
    return notice(messageOf(change));
}

std::optional<Received> decode(const QByteArray& payload, qint32 account, const QString& ownClient, QString* why)
{
    if (payload.size() > kPayloadLimit)
        return refuse(why, "longer than any notice");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return refuse(why, "not a JSON object");
    const QJsonObject object = document.object();
    const QJsonValue client = object.value(kClient);
    if (!client.isString() || client.toString().isEmpty())
        return refuse(why, "no sending client");
    if (integerOf(object.value(kAccount)) != account)
        return refuse(why, "not of this account");
    Received received;
    if (client.toString() == ownClient) {
        received.kind = Received::OwnChange;
        return received;
    }
    const std::optional<qint32> message = integerOf(object.value(kMessage));
    if (!message)
        return refuse(why, "no message number");
    received.message = *message;
    if (*message == WM_YUTANG_ADD_BATCH) {
        const QJsonObject range = object.value(kBatch).toObject();
        const std::optional<qint32> first = integerOf(range.value(kFirst));
        const std::optional<qint32> last = integerOf(range.value(kLast));
        if (!first || !last)
            return refuse(why, "a batch without its range");
        received.id = *first;
        received.buyers = Received::BuyerRange{*first, *last};
    } else if (isRowChange(*message)) {
        const std::optional<qint32> id = integerOf(object.value(kId));
        if (!id)
            return refuse(why, "a change without the id of its row");
        received.id = *id;
    } else {
        return refuse(why, "not a change message");
    }
    if (object.contains(kXid)) {
        bool ok = false;
        received.xid = object.value(kXid).toString().toULongLong(&ok);
        if (!ok)
            return refuse(why, "a transaction id that is no number");
    }
    return received;
}

} // namespace PeerChange
