/*
 * Decides from lists in memory whether a shop may be added, renamed or deleted, and supplies
 * matching texts for the database's refusal codes. Each check returns the first objection it
 * finds, or an empty optional when there is none. Adding and renaming share one name comparison,
 * which differs only in the shop it leaves out.
 */
#include "catalogue/ShopRules.h"

#include "store/NameRules.h"

#include <algorithm>

namespace {

// The number is written into the text, while the check uses kShopPositions; change them together.
const QString kTenShops = QStringLiteral("限制10个店铺,有特殊需要请联系管理员");
const QString kTaken = QStringLiteral("店铺已经存在");
const QString kHasItems = QStringLiteral("改该店铺下有数据,无法删除只能修改");

// A shop being renamed is left out by its id, so keeping its own name is no clash. Adding passes
// -1, having no shop to leave out.
bool nameTaken(const DianPuList& shops, const QString& name, qint32 exceptId)
{
    return std::any_of(shops.cbegin(), shops.cend(),
                       [&](const CDianPu& s) { return NameRules::same(s.DianPu, name) && s.DianPuId != exceptId; });
}

} // namespace

namespace ShopRules {

LengthRule nameLength()
{
    return LengthRule::forField<decltype(CDianPu::DianPu)>(QStringLiteral("店铺字数超限"));
}

std::optional<QString> refuseAdding(const DianPuList& shops, const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("请填写要添加的店铺名称");
    // The limit comes before the name: with a full list, even a taken name gets the limit text.
    if (shops.size() >= kShopPositions)
        return kTenShops;
    if (nameTaken(shops, name, -1))
        return kTaken;
    return std::nullopt;
}

std::optional<QString> refuseRenaming(const DianPuList& shops, qint32 shopId, const QString& name)
{
    if (nameTaken(shops, name, shopId))
        return kTaken;
    return std::nullopt;
}

Refusals storeRefusals()
{
    return {{CShuJuKu::kRefusedTenShops, kTenShops}, {CShuJuKu::kRefusedTaken, kTaken}};
}

std::optional<QString> refuseDeleting(const HuoHaoList& items, const CDianPu& shop)
{
    if (std::any_of(items.cbegin(), items.cend(), [&](const CHuoHao& i) { return i.DianPuId == shop.DianPuId; }))
        return kHasItems;
    return std::nullopt;
}

Refusals deletingRefusals()
{
    return {{CShuJuKu::kRefusedInUse, kHasItems}};
}

} // namespace ShopRules
