/*
 * Turns shop and item records into id-and-text pairs; a shop without items gives an empty list,
 * not an error.
 */
#include "ChoiceEntries.h"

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
