/*
 * Decides when an item may not be stored or deleted. Each check returns the text to show, or
 * nothing if there is no objection, and works only on the lists passed in. The same texts are
 * paired with the database's refusal codes, so the user reads the same words whichever side
 * refuses.
 */
#include "catalogue/ItemRules.h"

#include "store/NameRules.h"

#include <algorithm>

namespace {

const QString kHasKeywords = QStringLiteral("该货号下有数据,无法删除只能修改");

QString alreadyThere(const QString& number)
{
    return QStringLiteral("本店铺下【%1】已存在,请添加新的货号").arg(number);
}

// Whether an item of the shop, other than the one with the id excepted, has the number.
bool numberTaken(const HuoHaoList& items, qint32 shopId, const QString& number,
                 std::optional<qint32> excepted = std::nullopt)
{
    // An empty excepted equals no id, so adding compares with every item of the shop. For a
    // change, item 7 may keep its own number, but item 8 of the same shop may not take it.
    return std::any_of(items.cbegin(), items.cend(), [&](const CHuoHao& i) {
        return i.DianPuId == shopId && i.HuoHaoId != excepted && NameRules::same(i.HuoHao, number);
    });
}

} // namespace

namespace ItemRules {

// The limit comes from the type of the record's field, so it follows if that type changes.
LengthRule numberLength()
{
    return LengthRule::forField<decltype(CHuoHao::HuoHao)>(QStringLiteral("货号不要超过字节"));
}

LengthRule titleLength()
{
    return LengthRule::forField<decltype(CHuoHao::BianTi)>(QStringLiteral("标题不要超过字节"));
}

LengthRule linkLength()
{
    return LengthRule::forField<decltype(CHuoHao::LianJie)>(QStringLiteral("连接不要超过字节"));
}

// Only the first problem is reported, in the order number, title, link, price.
std::optional<QString> refuseIncomplete(const Form& form)
{
    if (form.HuoHao.isEmpty())
        return QStringLiteral("货号不能为空");
    if (form.BianTi.isEmpty())
        return QStringLiteral("标题不能为空");
    if (form.LianJie.isEmpty())
        return QStringLiteral("连接不能为空");
    if (form.BenJin == 0)
        return QStringLiteral("价格不能为0");
    return std::nullopt;
}

std::optional<QString> refuseAdding(const HuoHaoList& items, qint32 shopId, const QString& number)
{
    if (numberTaken(items, shopId, number))
        return alreadyThere(number);
    return std::nullopt;
}

// The second test compares whole records, so it also catches a change that alters nothing.
std::optional<QString> refuseChanging(const HuoHaoList& items, const CHuoHao& now)
{
    // The task dialog finds an item by its number within the shop.
    if (numberTaken(items, now.DianPuId, now.HuoHao, now.HuoHaoId) ||
        std::any_of(items.cbegin(), items.cend(), [&](const CHuoHao& i) { return i == now; }))
        return alreadyThere(now.HuoHao);
    return std::nullopt;
}

std::optional<QString> refuseDeleting(const GuanJianZiList& keywords, const CHuoHao& item)
{
    if (std::any_of(keywords.cbegin(), keywords.cend(),
                    [&](const CGuanJianZi& k) { return k.HuoHaoId == item.HuoHaoId; }))
        return kHasKeywords;
    return std::nullopt;
}

Refusals storeRefusals(const QString& number)
{
    return {{CShuJuKu::kRefusedTaken, alreadyThere(number)},
            {CShuJuKu::kRefusedGone, QStringLiteral("没找到这个店铺,请刷新一下")}};
}

Refusals deletingRefusals()
{
    return {{CShuJuKu::kRefusedInUse, kHasKeywords}};
}

} // namespace ItemRules
