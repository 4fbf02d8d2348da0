#pragma once

#include "buyers/BuyerCopies.h"
#include "catalogue/CatalogueCopies.h"
#include "tasks/CADDRenWu.h"
#include "tasks/CRenWuZhuShou.h"
#include "tasks/TaskStatistics.h"

class CTarnwickDlg;

// Every page and maintenance dialog the main window hosts. Their data objects live here
// from the main window's construction, registered with the loader, so they are filled
// before the windows are created on the first command after loading.
class ChildWindows {
public:
    explicit ChildWindows(CTarnwickDlg& mainWindow);

private:
    CatalogueCopies m_catalogue;
    BuyerCopies m_buyers;
    RenWuZhuShouPageData m_zhuShou;
    RenWuDialogData m_renWu;
    YuLanRenWuPageData m_statistics;
};
