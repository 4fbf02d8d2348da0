#include "store/PeerChange.h"

#include "store/CShuJuKu.h"
#include "store/RecordTables.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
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
const QString kFirst = QStringLiteral("first");
const QString kSecond = QStringLiteral("second");
const QString kUnfollowable = QStringLiteral("unfollowable");
const QString kXid = QStringLiteral("xid");
const QString kBatch = QStringLiteral("batch");
const QString kLast = QStringLiteral("last");
const QString kCount = QStringLiteral("count");


template <typename Record>
bool isInteger(const FieldMap<Record>& field)
{
    return field.bind(Record{}).typeId() == QMetaType::Int;
}

std::optional<qint32> integerOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (d != std::trunc(d) || d < std::numeric_limits<qint32>::min() || d > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(d);
}

template <typename Record>
QJsonObject toJson(const Record& record)
{
    QJsonObject object;
    for (const FieldMap<Record>& f : recordTable<Record>().fields) {
        const QVariant value = f.bind(record);
        object.insert(f.column, isInteger(f) ? QJsonValue(value.toInt()) : QJsonValue(value.toString()));
    }
    return object;
}

// A record with every field present and of its type; texts are cut by their fields.
template <typename Record>
std::optional<Record> fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Record record;
    for (const FieldMap<Record>& f : recordTable<Record>().fields) {
        const QJsonValue field = object.value(f.column);
        if (isInteger(f)) {
            const std::optional<qint32> number = integerOf(field);
            if (!number)
                return std::nullopt;
            f.read(record, *number);
        } else {
            if (!field.isString())
                return std::nullopt;
            f.read(record, field.toString());
        }
    }
    return record;
}

QByteArray envelope(int message, const QJsonObject& first, const QJsonValue& second)
{
    QJsonObject change{{kClient, thisClient()}, {kAccount, g_nSortId}, {kMessage, message}, {kFirst, first}};
    if (!second.isUndefined())
        change.insert(kSecond, second);
    QByteArray text = QJsonDocument(change).toJson(QJsonDocument::Compact);
    if (text.size() <= kPayloadLimit - kTransactionRoom)
        return text;
    const QJsonObject unfollowable{{kClient, thisClient()}, {kAccount, g_nSortId}, {kUnfollowable, true}};
    return QJsonDocument(unfollowable).toJson(QJsonDocument::Compact);
}

// What an update carries beside the old record: the new record, or for a shop or a keyword
// only the new name.
template <typename Record>
QJsonValue newValues(const Record& now)
{
    return toJson(now);
}
QJsonValue newValues(const CDianPu& now)
{
    return now.DianPu.str();
}
QJsonValue newValues(const CGuanJianZi& now)
{
    return now.GuanJianZi.str();
}

// The new values an update carries, put into the old record; texts are cut by their fields.
template <typename Record>
std::optional<Record> withNewValues(const Record&, const QJsonValue& second)
{
    return fromJson<Record>(second);
}
std::optional<CDianPu> withNewValues(const CDianPu& old, const QJsonValue& second)
{
    if (!second.isString())
        return std::nullopt;
    CDianPu now = old;
    now.DianPu = second.toString();
    return now;
}
std::optional<CGuanJianZi> withNewValues(const CGuanJianZi& old, const QJsonValue& second)
{
    if (!second.isString())
        return std::nullopt;
    CGuanJianZi now = old;
    now.GuanJianZi = second.toString();
    return now;
}

using Decoded = std::optional<Received>;

template <typename Record>
Decoded decodeRecords(ChangeKind kind, const QJsonObject& change)
{
    const std::optional<Record> first = fromJson<Record>(change.value(kFirst));
    if (!first)
        return std::nullopt;
    if (kind != ChangeKind::Updated)
        return Received{Received::Change, Change<Record>{kind, *first, *first}, std::nullopt};
    const std::optional<Record> now = withNewValues(*first, change.value(kSecond));
    if (!now)
        return std::nullopt;
    return Received{Received::Change, Change<Record>::updated(*first, *now), std::nullopt};
}

// The change of the kind at index I or later whose three message numbers hold message.
template <size_t I = 0>
Decoded decodeChange(int message, const QJsonObject& change)
{
    if constexpr (I + 1 >= std::variant_size_v<ChangeMessage>) { // the batch, last, has no records here
        return std::nullopt;
    } else {
        using Record = typename std::variant_alternative_t<I, ChangeMessage>::RecordType;
        const int kind = message - (WM_YUTANG_ADD + 3 * int(I));
        if (kind < 0 || kind > 2)
            return decodeChange<I + 1>(message, change);
        // The reserved updates of groups and phrases are never sent.
        if constexpr (std::is_same_v<Record, CFenZu> || std::is_same_v<Record, CDuanYu>) {
            if (ChangeKind(kind) == ChangeKind::Updated)
                return std::nullopt;
        }
        return decodeRecords<Record>(ChangeKind(kind), change);
    }
}

// A batch of buyers: the range of its ids and its size.
Decoded decodeBatch(const QJsonObject& change)
{
    const QJsonObject range = change.value(kBatch).toObject();
    const std::optional<qint32> first = integerOf(range.value(kFirst));
    const std::optional<qint32> last = integerOf(range.value(kLast));
    const std::optional<qint32> count = integerOf(range.value(kCount));
    if (!first || !last || !count || *count < 0)
        return std::nullopt;
    Received received{Received::Change, BuyersAdded{}, std::nullopt};
    received.buyers = Received::BuyerRange{*first, *last, *count};
    return received;
}

Decoded refuse(QString* why, const char* reason)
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

QString channelOf(qint32 account)
{
    return QStringLiteral("quorvane_changes_%1").arg(account);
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
        const QJsonObject range{{kFirst, first}, {kLast, last}, {kCount, int(batch->buyers.size())}};
        const QJsonObject object{{kClient, thisClient()}, {kAccount, g_nSortId}, {kMessage, WM_YUTANG_ADD_BATCH},
                                 {kBatch, range}};
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    return std::visit(
        [&](const auto& c) -> QByteArray {
            if constexpr (std::is_same_v<std::decay_t<decltype(c)>, BuyersAdded>) {
                return {};
            } else {
            const QJsonValue second =
                c.kind == ChangeKind::Updated ? newValues(c.now) : QJsonValue(QJsonValue::Undefined);
            return envelope(messageOf(change), toJson(c.record), second);
            }
        },
        change);
}

std::optional<Received> decode(const QByteArray& payload, qint32 account, const QString& ownClient, QString* why)
{
    if (payload.size() > kPayloadLimit)
        return refuse(why, "longer than any change");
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
    if (client.toString() == ownClient)
        return Received{Received::OwnChange, {}, std::nullopt};
    if (object.value(kUnfollowable) == QJsonValue(true))
        return Received{Received::Unfollowable, {}, std::nullopt};
    const std::optional<qint32> message = integerOf(object.value(kMessage));
    if (!message)
        return refuse(why, "no message number");
    Decoded decoded = *message == WM_YUTANG_ADD_BATCH ? decodeBatch(object) : decodeChange(*message, object);
    if (!decoded)
        return refuse(why, "not a change message with its records");
    if (object.contains(kXid)) {
        bool ok = false;
        decoded->xid = object.value(kXid).toString().toULongLong(&ok);
        if (!ok)
            return refuse(why, "a transaction id that is no number");
    }
    return decoded;
}

} // namespace PeerChange
