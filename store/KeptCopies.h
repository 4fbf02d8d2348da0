#pragma once

#include "store/Records.h"

// The collections one window keeps, by kind; a kind the window does not keep is null.
// The loader fills them, and the common upkeep has them follow every change.
struct KeptCopies {
    YuTangList* yuTang = nullptr;
    WeiXinList* weiXin = nullptr;
    DianPuList* dianPu = nullptr;
    HuoHaoList* huoHao = nullptr;
    GuanJianZiList* guanJianZi = nullptr;
    // The k-th collection holds the tasks of the k-th shop of dianPu, which is kept too.
    RenWuLists* renWu = nullptr;
    FenZuList* fenZu = nullptr;
    DuanYuList* duanYu = nullptr;
};
