#pragma once

#include "buyers/CADDYuMiao.h"
#include "buyers/CYuLanYuMiao.h"
#include "catalogue/CADDDianPu.h"
#include "catalogue/CADDGuanJianZi.h"
#include "catalogue/CADDHuoHao.h"
#include "catalogue/CADDWeiXin.h"
#include "tasks/CADDRenWu.h"
#include "tasks/CRenWuZhuShou.h"
#include "tasks/TaskStatistics.h"

class CTarnwickDlg;

// Every page and maintenance dialog the main window hosts. Their data objects live here
// from the main window's construction, kept with the loader, so they are filled before the
// windows are created on the first command after loading.
class ChildWindows {
public:
    explicit ChildWindows(CTarnwickDlg& mainWindow);

    // The task assistant's copies keep every kind and follow every change: the copies that
    // other clients' changes are compared with.
    KeptCopies referenceCopies() { return m_zhuShou.copies(); }

private:
    DianPuDialogData m_dianPu;
    GuanJianZiDialogData m_guanJianZi;
    HuoHaoDialogData m_huoHao;
    WeiXinDialogData m_weiXin;
    YuLanYuMiaoPageData m_yuLanYuMiao;
    YuMiaoDialogData m_yuMiao;
    RenWuZhuShouPageData m_zhuShou;
    RenWuDialogData m_renWu;
    YuLanRenWuPageData m_statistics;
};
