#pragma once

#include "store/Records.h"

#include <type_traits>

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

    // Whether the window keeps records of the kind.
    template <typename Record>
    bool keeps() const
    {
        if constexpr (std::is_same_v<Record, CYuTang>)
            return yuTang;
        else if constexpr (std::is_same_v<Record, CGuiShuWeiXin>)
            return weiXin;
        else if constexpr (std::is_same_v<Record, CDianPu>)
            return dianPu;
        else if constexpr (std::is_same_v<Record, CHuoHao>)
            return huoHao;
        else if constexpr (std::is_same_v<Record, CGuanJianZi>)
            return guanJianZi;
        else if constexpr (std::is_same_v<Record, CRenWu>)
            return renWu;
        else if constexpr (std::is_same_v<Record, CFenZu>)
            return fenZu;
        else
            return duanYu;
    }
};
