#pragma once

#include "store/ChangeMessages.h"
#include "store/Records.h"
#include "widgets/NamedList.h"

#include <QDialog>

class LengthGuard;
class QLineEdit;

// The WeChat account dialog's copies, owned by the main window and filled by the loader
// before the dialog exists. The buyers are kept only to refuse deleting an account that
// owns some.
struct WeiXinDialogData {
    WeiXinList arrWeiXin;
    YuTangList arrYuTang;
};

// WeChat account dialog ("微信操作"): the account's own WeChat accounts; adds one, renames
// one, and deletes one that owns no buyers. Modeless; the close box and Escape hide it.
class CADDWeiXin : public QDialog, public ChangeReceiver {
    Q_OBJECT

public:
    // The controls, by the ids they carry as object names.
    enum ControlId : int {
        kList = 1000,
        kNameEdit = 1031,
        kAddButton = 1,
        kRenameButton = 1004,
        kDeleteButton = 1040,
        kHelpButton = 1002
    };

    CADDWeiXin(WeiXinDialogData& data, QWidget* parent);

protected:
    void onWeiXinAdded(const CGuiShuWeiXin& account) override;
    void onWeiXinUpdated(const CGuiShuWeiXin& old, const CGuiShuWeiXin& now) override;
    void onWeiXinDeleted(const CGuiShuWeiXin& account) override;
    void onYuTangAdded(const CYuTang& buyer) override;
    void onYuTangUpdated(const CYuTang& old, const CYuTang& now) override;
    void onYuTangDeleted(const CYuTang& buyer) override;

private:
    void add();
    void rename();
    void remove();

    WeiXinDialogData& m_data;
    QLineEdit* m_name;
    LengthGuard* m_nameLength;
    NamedList<CGuiShuWeiXin, &CGuiShuWeiXin::WeiXinId, &CGuiShuWeiXin::WeiXin> m_list;
};
