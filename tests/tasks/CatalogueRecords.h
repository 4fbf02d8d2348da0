#pragma once

#include "store/Records.h"

// Catalogue records with just the ids and texts the task pages match on.
namespace CatalogueRecords {

inline CDianPu shop(qint32 id, const QString& name)
{
    CDianPu s;
    s.DianPuId = id;
    s.DianPu = name;
    return s;
}

inline CHuoHao item(qint32 id, qint32 shopId, const QString& number)
{
    CHuoHao i;
    i.HuoHaoId = id;
    i.DianPuId = shopId;
    i.HuoHao = number;
    return i;
}

inline CGuanJianZi keyword(qint32 id, qint32 itemId, const QString& text)
{
    CGuanJianZi k;
    k.GuanJianZiId = id;
    k.HuoHaoId = itemId;
    k.GuanJianZi = text;
    return k;
}

} // namespace CatalogueRecords
