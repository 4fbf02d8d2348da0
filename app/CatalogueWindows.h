#pragma once

#include "CADDDianPu.h"
#include "CADDGuanJianZi.h"
#include "CADDHuoHao.h"
#include "CADDWeiXin.h"

class CTarnwickDlg;

// The catalogue's maintenance dialogs as the main window hosts them. Their data objects
// live here from the start, registered with the loader, so they are filled before the
// dialogs are created on the first command after loading.
class CatalogueWindows {
public:
    explicit CatalogueWindows(CTarnwickDlg& mainWindow);

private:
    DianPuDialogData m_dianPu;
    GuanJianZiDialogData m_guanJianZi;
    HuoHaoDialogData m_huoHao;
    WeiXinDialogData m_weiXin;
};
