#include "buyers/BuyerEntry.h"

#include "platform/TextCut.h"
#include "store/NameRules.h"

#include <algorithm>

namespace BuyerEntry {

namespace {

template <typename Field>
Limit limitFor(QString Texts::*text, const QString& message)
{
    return {text, Field::maxLength, Field::maxLength - 1, message};
}

} // namespace

const QList<Limit>& limits()
{
    static const QList<Limit> ordered = {
        limitFor<decltype(CYuTang::Qu)>(&Texts::Qu, QStringLiteral("区不要超过字节")),
        limitFor<decltype(CYuTang::Shi)>(&Texts::Shi, QStringLiteral("市不要超过字节")),
        limitFor<decltype(CYuTang::Sheng)>(&Texts::Sheng, QStringLiteral("省份不要超过字节")),
        limitFor<decltype(CYuTang::ShouJi)>(&Texts::ShouJi, QStringLiteral("手机不要超过字节")),
        limitFor<decltype(CYuTang::XingMing)>(&Texts::XingMing, QStringLiteral("姓名不要超过字节")),
        limitFor<decltype(CYuTang::WangWang)>(&Texts::WangWang, QStringLiteral("旺旺不要超过字节")),
        limitFor<decltype(CYuTang::WeiXin)>(&Texts::WeiXin, QStringLiteral("微信不要超过字节")),
        limitFor<decltype(CYuTang::XiangXi)>(&Texts::XiangXi, QStringLiteral("详细地址不要超过字节")),
        limitFor<decltype(CYuTang::BeiZhu)>(&Texts::BeiZhu, QStringLiteral("备注不要超过字节")),
    };
    return ordered;
}

QStringList cutOverLong(Texts& texts)
{
    QStringList warnings;
    for (const Limit& limit : limits()) {
        QString& text = texts.*limit.text;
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
    return comparedWangWangs.contains(NameRules::compared(wangWang)) ||
           comparedWangWangs.contains(NameRules::compared(weiXin));
}

std::optional<qint32> parseAge(const QString& text)
{
    bool whole = false;
    const qint32 age = text.trimmed().toInt(&whole, 10);
    return whole ? std::optional<qint32>(age) : std::nullopt;
}

CYuTang buyerRecord(const Texts& texts, const Codes& codes, qint32 weiXinId)
{
    CYuTang buyer;
    buyer.WangWang = texts.WangWang;
    buyer.WeiXin = texts.WeiXin;
    buyer.AnQuan = codes.AnQuan;
    buyer.XinYu = codes.XinYu;
    buyer.WeiXinId = weiXinId;
    buyer.XingMing = texts.XingMing;
    buyer.ShouJi = texts.ShouJi;
    buyer.XingBie = codes.XingBie;
    buyer.NianLing = codes.NianLing;
    buyer.Sheng = texts.Sheng;
    buyer.Shi = texts.Shi;
    buyer.Qu = texts.Qu;
    buyer.XiangXi = texts.XiangXi;
    buyer.BeiZhu = texts.BeiZhu;
    return buyer;
}

} // namespace BuyerEntry
