#pragma once

#include "store/KeptCopies.h"
#include "store/LoadMoment.h"
#include "store/Records.h"

#include <optional>

// Everything of the logged-in account that a load reads, as one value: the windows' copies
// are handed out from it. A shop's position in arrDianPu is its shop position; arrRenWu
// holds the tasks of the first ten shops, one collection each.
struct AccountSnapshot {
    YuTangList arrYuTang;
    DianPuList arrDianPu;
    HuoHaoList arrHuoHao;
    RenWuLists arrRenWu;
    GuanJianZiList arrGuanJianZi;
    WeiXinList arrWeiXin;
    FenZuList arrFenZu;
    DuanYuList arrDuanYu;
    // The moment the account was read as of; nothing on SQLite, or when the server did
    // not say.
    std::optional<LoadMoment> asOf;
};

// What a window's collections hold, as one value; the lists share their records with the
// window's until either changes its own. Every kind must be kept.
inline AccountSnapshot snapshotOf(const KeptCopies& c)
{
    AccountSnapshot a;
    a.arrYuTang = *c.yuTang;
    a.arrDianPu = *c.dianPu;
    a.arrHuoHao = *c.huoHao;
    a.arrRenWu = *c.renWu;
    a.arrGuanJianZi = *c.guanJianZi;
    a.arrWeiXin = *c.weiXin;
    a.arrFenZu = *c.fenZu;
    a.arrDuanYu = *c.duanYu;
    return a;
}

// The snapshot's lists as collections to keep, every kind.
inline KeptCopies keptCopiesOf(AccountSnapshot& a)
{
    return {.yuTang = &a.arrYuTang,
            .weiXin = &a.arrWeiXin,
            .dianPu = &a.arrDianPu,
            .huoHao = &a.arrHuoHao,
            .guanJianZi = &a.arrGuanJianZi,
            .renWu = &a.arrRenWu,
            .fenZu = &a.arrFenZu,
            .duanYu = &a.arrDuanYu};
}
