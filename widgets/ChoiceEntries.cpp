#include "widgets/ChoiceEntries.h"

#include "store/Upkeep.h"

QList<IdChoice::Entry> shopEntries(const DianPuList& shops)
{
    QList<IdChoice::Entry> entries;
    for (const CDianPu& shop : shops)
        entries.append({shop.DianPuId, shop.DianPu});
    return entries;
}

QList<IdChoice::Entry> itemEntries(const HuoHaoList& items, qint32 shopId)
{
    QList<IdChoice::Entry> entries;
    for (const CHuoHao& item : items) {
        if (item.DianPuId == shopId)
            entries.append({item.HuoHaoId, item.HuoHao});
    }
    return entries;
}

QList<IdChoice::Entry> keywordEntries(const GuanJianZiList& keywords, qint32 itemId)
{
    QList<IdChoice::Entry> entries;
    for (const CGuanJianZi& keyword : keywords) {
        if (keyword.HuoHaoId == itemId)
            entries.append({keyword.GuanJianZiId, keyword.GuanJianZi});
    }
    return entries;
}

QList<IdChoice::Entry> weiXinEntries(const WeiXinList& accounts)
{
    QList<IdChoice::Entry> entries;
    for (const CGuiShuWeiXin& account : accounts)
        entries.append({account.WeiXinId, account.WeiXin});
    return entries;
}

void addShop(DianPuList& shops, IdChoice& choice, const CDianPu& shop)
{
    shops.append(shop);
    choice.append({shop.DianPuId, shop.DianPu});
}

std::optional<QString> renameShop(DianPuList& shops, IdChoice& choice, const CDianPu& old, const QString& newName)
{
    const qsizetype at = Upkeep::renameShop(shops, old, newName);
    if (at < 0)
        return std::nullopt;
    choice.rename(old.DianPuId, shops[at].DianPu);
    if (choice.chosenId() != old.DianPuId)
        return std::nullopt;
    return shops[at].DianPu.str();
}

qsizetype removeShop(DianPuList& shops, IdChoice& choice, const CDianPu& shop)
{
    const qsizetype at = Upkeep::removeShop(shops, shop);
    if (at >= 0)
        choice.remove(shop.DianPuId);
    return at;
}
