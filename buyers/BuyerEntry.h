#pragma once

#include "buyers/BuyerFields.h"
#include "store/BuyerCodes.h"
#include "store/Records.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <optional>

// What "录入" and "添加" do with the form before a buyer is stored. A window refuses a blank
// WangWang, reads the age with the other fields and refuses text that is not a whole number;
// then it cuts over-long texts (warning about each and going on), refuses a duplicate, and
// fills the record.
namespace BuyerEntry {

// The typed texts that go into the buyer, by their fields; a field without one is empty.
using Texts = QMap<BuyerField, QString>;

// A field keeps as much as the buyer record holds and is cut one shorter, so that a text
// the user is warned about never sits at the edge of what fits.
struct Limit {
    BuyerField field;
    int longestKept;
    int cutTo;
    QString message;
};

// The limits in the order the insert checks them.
const QList<Limit>& limits();

// Cuts every text longer than its limit and answers the warnings in the order of limits().
QStringList cutOverLong(Texts& texts);

inline const QString kNoWangWangMessage = QStringLiteral("旺旺名不能为空");
// A WangWang of nothing but spaces names no buyer; stored, it would make every later
// buyer without a WeChat number a duplicate.
bool isBlankWangWang(const QString& wangWang);

inline const QString kDuplicateMessage = QStringLiteral("旺旺或者微信已存在");
// Some buyer's WangWang is the entered WangWang or the entered WeChat number. Buyers'
// own WeChat numbers do not count: two buyers may share one.
bool isDuplicate(const YuTangList& buyers, const QString& wangWang, const QString& weiXin);
// The same test against a set of the WangWangs of the buyers as the database compares
// them (NameRules::compared: "tb_1 " is "tb_1"), for many entries in turn.
bool isDuplicateAmong(const QSet<QString>& comparedWangWangs, const QString& wangWang, const QString& weiXin);

// The buyer's WeChat account was deleted by another client meanwhile.
inline const QString kOwnerGoneMessage = QStringLiteral("请选择归属微信！");

inline const QString kAgeMessage = QStringLiteral("年龄必须是整数");
// A whole number that fits a 32-bit field, with optional sign and surrounding spaces.
std::optional<qint32> parseAge(const QString& text);

// The codes chosen in the lists, each the chosen entry's index, and the age; a new
// record's values until chosen.
struct Codes {
    qint32 AnQuan = 0;
    qint32 XinYu = 0;
    qint32 XingBie = 2;
    qint32 NianLing = 0;
};

CYuTang buyerRecord(const Texts& texts, const Codes& codes, qint32 weiXinId);

} // namespace BuyerEntry
