#pragma once

#include "app/ChangeRoutes.h"
#include "buyers/CADDYuMiao.h"
#include "buyers/CYuLanYuMiao.h"
#include "catalogue/CADDDianPu.h"
#include "catalogue/CADDGuanJianZi.h"
#include "catalogue/CADDHuoHao.h"
#include "catalogue/CADDWeiXin.h"
#include "tasks/CADDRenWu.h"
#include "tasks/CRenWuZhuShou.h"
#include "tasks/TaskStatistics.h"

#include <map>

class CTarnwickDlg;

// The data objects of every page and maintenance dialog the main window hosts, which hold
// the windows' copies from the main window's construction on.
struct ChildWindowData {
    // Each window's copies, under the name the change routes give the window.
    std::map<Receiver, KeptCopies> copies();

    DianPuDialogData dianPu;
    GuanJianZiDialogData guanJianZi;
    HuoHaoDialogData huoHao;
    WeiXinDialogData weiXin;
    YuLanYuMiaoPageData yuLanYuMiao;
    YuMiaoDialogData yuMiao;
    RenWuZhuShouPageData zhuShou;
    TaskHolderData renWu;
    TaskHolderData statistics;
};

// Every page and maintenance dialog the main window hosts. Their data objects are kept
// with the loader, so they are filled before the windows are created on the first command
// after loading.
class ChildWindows {
public:
    explicit ChildWindows(CTarnwickDlg& mainWindow);

    // The task assistant's copies keep every kind and follow every change: the copies that
    // other clients' changes are compared with.
    KeptCopies referenceCopies() { return m_data.zhuShou.copies(); }

private:
    ChildWindowData m_data;
};
