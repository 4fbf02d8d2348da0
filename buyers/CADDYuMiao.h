#pragma once

#include "store/ChangeMessages.h"
#include "store/Records.h"

#include <QDialog>

class BuyerForm;
class LoadHandOver;

// The add-buyer dialog's copies, owned by the main window and filled by the loader before
// the dialog exists: the buyers for the duplicate test, the WeChat accounts for the owner
// list.
struct YuMiaoDialogData {
    YuTangList arrYuTang;
    WeiXinList arrWeiXin;

    void registerWith(LoadHandOver& handOver);
};

// Add-buyer dialog ("添加鱼苗"): enters one buyer at a time, typed or split from a
// pasted delivery line, and stays open for the next. Modeless; "取消", the close box
// and Escape hide it.
class CADDYuMiao : public QDialog, public ChangeReceiver {
    Q_OBJECT

public:
    enum ControlId : int { kEnterButton = 1, kCancelButton = 2, kImportButton = 1003 };

    CADDYuMiao(YuMiaoDialogData& data, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    void onYuTangAdded(const CYuTang& buyer) override;
    void onYuTangUpdated(const CYuTang& old, const CYuTang& now) override;
    void onYuTangDeleted(const CYuTang& buyer) override;
    void onWeiXinAdded(const CGuiShuWeiXin& account) override;
    void onWeiXinUpdated(const CGuiShuWeiXin& old, const CGuiShuWeiXin& now) override;
    void onWeiXinDeleted(const CGuiShuWeiXin& account) override;

private:
    // Shown or hidden, the owner list is filled afresh and the credit goes back to "1心".
    void refreshChoices();
    void enter();

    YuMiaoDialogData& m_data;
    BuyerForm* m_form;
};
