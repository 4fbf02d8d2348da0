/*
 * Turns the form's typed texts and chosen codes into a buyer record and holds the checks made on
 * the way. The length limits are derived once from BuyerFields, so a field's size and warning are
 * changed there. Nothing here prompts: the functions answer values and messages, and the caller
 * shows them. cutOverLong has to run before buyerRecord, which reports no cut.
 */
#include "buyers/BuyerEntry.h"

#include "platform/TextCut.h"
#include "store/NameRules.h"

#include <algorithm>

namespace BuyerEntry {

const QList<Limit>& limits()
{
    static const QList<Limit> ordered = [] {
        const auto checkedAt = [](const Limit& limit) { return BuyerFields::of(limit.field).text->checkedAt; };
        QList<Limit> limits;
        for (BuyerField field : BuyerFields::texts()) {
            const BuyerFields::Text& text = *BuyerFields::of(field).text;
            limits << Limit{field, text.maxLength, text.maxLength - 1, text.tooLong};
        }
        // Each text needs its own checkedAt, since std::sort promises no order between equal ones.
        // They run from 0 for Qu to 8 for BeiZhu.
        std::sort(limits.begin(), limits.end(),
                  [&](const Limit& a, const Limit& b) { return checkedAt(a) < checkedAt(b); });
        return limits;
    }();
    return ordered;
}

QStringList cutOverLong(Texts& texts)
{
    QStringList warnings;
    for (const Limit& limit : limits()) {
        // A field missing from texts is inserted here as an empty text.
        QString& text = texts[limit.field];
        if (text.size() > limit.longestKept) {
            text = cutToLength(text, limit.cutTo);
            warnings << limit.message;
        }
    }
    return warnings;
}

bool isBlankWangWang(const QString& wangWang)
{
    return wangWang.trimmed().isEmpty();
}

bool isDuplicate(const YuTangList& buyers, const QString& wangWang, const QString& weiXin)
{
    return std::any_of(buyers.cbegin(), buyers.cend(),
                       [&](const CYuTang& buyer) { return buyer.WangWang == wangWang || buyer.WangWang == weiXin; });
}

bool isDuplicateAmong(const QSet<QString>& comparedWangWangs, const QString& wangWang, const QString& weiXin)
{
    // The set must already hold compared forms; only the two entered texts are converted here.
    return comparedWangWangs.contains(NameRules::compared(wangWang)) ||
           comparedWangWangs.contains(NameRules::compared(weiXin));
}

std::optional<qint32> parseAge(const QString& text)
{
    bool whole = false;
    // An empty text, "3.5" and "2147483648" all leave whole false, while " 25 " gives 25.
    const qint32 age = text.trimmed().toInt(&whole, 10);
    return whole ? std::optional<qint32>(age) : std::nullopt;
}

CYuTang buyerRecord(const Texts& texts, const Codes& codes, qint32 weiXinId)
{
    CYuTang buyer;
    for (const BuyerFields::Description& d : BuyerFields::all()) {
        if (d.text)
            d.text->set(buyer, texts.value(d.field));
    }
    buyer.AnQuan = codes.AnQuan;
    buyer.XinYu = codes.XinYu;
    buyer.WeiXinId = weiXinId;
    buyer.XingBie = codes.XingBie;
    buyer.NianLing = codes.NianLing;
    return buyer;
}

} // namespace BuyerEntry
