#pragma once

#include "store/CopyKeeper.h"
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

    KeptCopies copies() { return {.yuTang = &arrYuTang, .weiXin = &arrWeiXin}; }
};

// WeChat account dialog ("微信操作"): the account's own WeChat accounts; adds one, renames
// one, and deletes one that owns no buyers. Modeless; the close box and Escape hide it.
class CADDWeiXin : public QDialog, public CopyKeeper {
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
    void followed(const Change<CGuiShuWeiXin>& change, qsizetype at) override;

private:
    void add();
    void rename();
    void remove();

    WeiXinDialogData& m_data;
    QLineEdit* m_name;
    LengthGuard* m_nameLength;
    NamedList<CGuiShuWeiXin, &CGuiShuWeiXin::WeiXinId, &CGuiShuWeiXin::WeiXin> m_list;
};
