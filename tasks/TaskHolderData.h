#pragma once

#include "store/KeptCopies.h"
#include "store/Records.h"

// The copies of a window that shows tasks with their buyers, shops, items and keywords,
// owned by the main window (or the task assistant page) and filled by the loader before the
// window exists: each task dialog's, and the task statistics page's.
struct TaskHolderData {
    YuTangList arrYuTang;
    DianPuList arrDianPu;
    HuoHaoList arrHuoHao;
    GuanJianZiList arrGuanJianZi;
    RenWuLists arrRenWu;

    KeptCopies copies()
    {
        return {.yuTang = &arrYuTang,
                .dianPu = &arrDianPu,
                .huoHao = &arrHuoHao,
                .guanJianZi = &arrGuanJianZi,
                .renWu = &arrRenWu};
    }
};
