#include "store/PeerChange.h"

#include "store/CShuJuKu.h"
#include "store/ChangeMessages.h"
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

template <typename Record>
QByteArray encodeRecords(int message, const Record& first, const Record* now)
{
    return envelope(message, toJson(first), now ? QJsonValue(toJson(*now)) : QJsonValue(QJsonValue::Undefined));
}

template <typename Record>
QByteArray encodeWithText(int message, const Record& first, const QString& text)
{
    return envelope(message, toJson(first), text.isNull() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(text));
}

using Decoded = std::optional<Received>;

template <typename Record>
Decoded single(int message, const QJsonObject& change)
{
    const std::optional<Record> first = fromJson<Record>(change.value(kFirst));
    if (!first)
        return std::nullopt;
    return Received{
        Received::Change,
        [message, record = *first](MessageTarget& target) { target.handleMessage(message, messageParam(record), 0); },
        std::nullopt};
}

template <typename Record>
Decoded withRecord(int message, const QJsonObject& change)
{
    const std::optional<Record> first = fromJson<Record>(change.value(kFirst));
    const std::optional<Record> second = fromJson<Record>(change.value(kSecond));
    if (!first || !second)
        return std::nullopt;
    return Received{Received::Change,
                    [message, old = *first, now = *second](MessageTarget& target) {
                        target.handleMessage(message, messageParam(old), messageParam(now));
                    },
                    std::nullopt};
}

// The new text is cut as the field it goes into cuts it.
template <typename Record, typename Text>
Decoded withText(int message, const QJsonObject& change)
{
    const std::optional<Record> first = fromJson<Record>(change.value(kFirst));
    const QJsonValue second = change.value(kSecond);
    if (!first || !second.isString())
        return std::nullopt;
    return Received{Received::Change,
                    [message, old = *first, text = Text::cut(second.toString())](MessageTarget& target) {
                        target.handleMessage(message, messageParam(old), messageParam(text));
                    },
                    std::nullopt};
}

Decoded decodeChange(int message, const QJsonObject& change)
{
    switch (message) {
    case WM_YUTANG_ADD:
    case WM_YUTANG_DELETE:
        return single<CYuTang>(message, change);
    case WM_YUTANG_UPDATE:
        return withRecord<CYuTang>(message, change);
    case WM_WEIXIN_ADD:
    case WM_WEIXIN_DELETE:
        return single<CGuiShuWeiXin>(message, change);
    case WM_WEIXIN_UPDATE:
        return withRecord<CGuiShuWeiXin>(message, change);
    case WM_DIANPU_ADD:
    case WM_DIANPU_DELETE:
        return single<CDianPu>(message, change);
    case WM_DIANPU_UPDATE:
        return withText<CDianPu, decltype(CDianPu::DianPu)>(message, change);
    case WM_HUOHAO_ADD:
    case WM_HUOHAO_DELETE:
        return single<CHuoHao>(message, change);
    case WM_HUOHAO_UPDATE:
        return withRecord<CHuoHao>(message, change);
    case WM_GUANJIANZI_ADD:
    case WM_GUANJIANZI_DELETE:
        return single<CGuanJianZi>(message, change);
    case WM_GUANJIANZI_UPDATE:
        return withText<CGuanJianZi, decltype(CGuanJianZi::GuanJianZi)>(message, change);
    case WM_RENWU_ADD:
    case WM_RENWU_DELETE:
        return single<CRenWu>(message, change);
    case WM_RENWU_UPDATE:
        return withRecord<CRenWu>(message, change);
    case WM_FENZU_ADD:
    case WM_FENZU_DELETE:
        return single<CFenZu>(message, change);
    case WM_DUANYU_ADD:
    case WM_DUANYU_DELETE:
        return single<CDuanYu>(message, change);
    default:
        return std::nullopt; // the reserved updates are never sent, nor is anything else
    }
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

QByteArray encode(int message, const CDianPu& first, const QString& newName)
{
    return encodeWithText(message, first, newName);
}
QByteArray encode(int message, const CGuanJianZi& first, const QString& newKeyword)
{
    return encodeWithText(message, first, newKeyword);
}
QByteArray encode(int message, const CHuoHao& first, const CHuoHao* now)
{
    return encodeRecords(message, first, now);
}
QByteArray encode(int message, const CGuiShuWeiXin& first, const CGuiShuWeiXin* now)
{
    return encodeRecords(message, first, now);
}
QByteArray encode(int message, const CYuTang& first, const CYuTang* now)
{
    return encodeRecords(message, first, now);
}
QByteArray encode(int message, const CRenWu& first, const CRenWu* now)
{
    return encodeRecords(message, first, now);
}
QByteArray encode(int message, const CFenZu& first)
{
    return encodeRecords<CFenZu>(message, first, nullptr);
}
QByteArray encode(int message, const CDuanYu& first)
{
    return encodeRecords<CDuanYu>(message, first, nullptr);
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
    Decoded decoded = decodeChange(*message, object);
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
