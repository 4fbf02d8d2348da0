#pragma once

#include "store/CopyKeeper.h"
#include "store/Records.h"

#include <QDialog>

class BuyerForm;

// The add-buyer dialog's copies, owned by the main window and filled by the loader before
// the dialog exists: the buyers for the duplicate test, the WeChat accounts for the owner
// list.
struct YuMiaoDialogData {
    YuTangList arrYuTang;
    WeiXinList arrWeiXin;

    KeptCopies copies() { return {.yuTang = &arrYuTang, .weiXin = &arrWeiXin}; }
};

// Add-buyer dialog ("添加鱼苗"): enters one buyer at a time, typed or split from a
// pasted delivery line, and stays open for the next. Modeless; "取消", the close box
// and Escape hide it.
class CADDYuMiao : public QDialog, public CopyKeeper {
    Q_OBJECT

public:
    enum ControlId : int { kEnterButton = 1, kCancelButton = 2, kImportButton = 1003 };

    CADDYuMiao(YuMiaoDialogData& data, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    void followed(const Change<CGuiShuWeiXin>& change, qsizetype at) override;

private:
    // Shown or hidden, the owner list is filled afresh and the credit goes back to "1心".
    void refreshChoices();
    void enter();

    YuMiaoDialogData& m_data;
    BuyerForm* m_form;
};
