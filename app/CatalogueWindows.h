#pragma once

#include "CADDDianPu.h"
#include "CADDGuanJianZi.h"
#include "CADDHuoHao.h"
#include "CADDWeiXin.h"

class CTarnwickDlg;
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

// The catalogue's maintenance dialogs as the main window hosts them. Their data objects
// live here from the start, registered with the loader, so they are filled before the
// dialogs are created on the first command after loading.
class CatalogueWindows {
public:
    explicit CatalogueWindows(CTarnwickDlg& mainWindow);

private:
    CatalogueCopies m_copies;
};
