#pragma once

#include "store/CopyKeeper.h"
#include "store/Records.h"
#include "widgets/NamedList.h"

#include <QDialog>

class LengthGuard;
class QLineEdit;

// The shop dialog's copies, owned by the main window and filled by the loader before the
// dialog exists. The items are kept only to refuse deleting a shop that still has some.
struct DianPuDialogData {
    DianPuList arrDianPu;
    HuoHaoList arrHuoHao;

    KeptCopies copies() { return {.dianPu = &arrDianPu, .huoHao = &arrHuoHao}; }
};

// Shop dialog ("店铺操作"): lists the account's shops, adds one (ten at most),
// renames one, and deletes one that has no items. Modeless; the close box and
// Escape hide it, Enter does nothing.
class CADDDianPu : public QDialog, public CopyKeeper {
    Q_OBJECT

public:
    // The controls, by the ids they carry as object names.
    enum ControlId : int {
        kList = 1000,
        kNameEdit = 1028,
        kAddButton = 1029,
        kRenameButton = 1004,
        kDeleteButton = 1005,
        kHelpButton = 1002
    };

    CADDDianPu(DianPuDialogData& data, QWidget* parent);

protected:
    void followed(const Change<CDianPu>& change, qsizetype at) override;

private:
    void add();
    void rename();
    void remove();

    DianPuDialogData& m_data;
    QLineEdit* m_name;
    LengthGuard* m_nameLength;
    NamedList<CDianPu, &CDianPu::DianPuId, &CDianPu::DianPu> m_list;
};
