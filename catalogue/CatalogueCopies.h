#pragma once

#include "catalogue/CADDDianPu.h"
#include "catalogue/CADDGuanJianZi.h"
#include "catalogue/CADDHuoHao.h"
#include "catalogue/CADDWeiXin.h"

class LoadHandOver;

// The data objects of the catalogue's maintenance dialogs, and which loaded collections
// each of them receives.
struct CatalogueCopies {
    DianPuDialogData dianPu;
    GuanJianZiDialogData guanJianZi;
    HuoHaoDialogData huoHao;
    WeiXinDialogData weiXin;

    void registerWith(LoadHandOver& handOver);
};
