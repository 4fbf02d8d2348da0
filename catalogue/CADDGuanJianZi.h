#pragma once

#include "catalogue/ShopListDialog.h"

class IdChoice;
class LengthGuard;
class QComboBox;
class QLineEdit;

// The keyword dialog's copies, owned by the main window and filled by the loader before
// the dialog exists. The tasks, one collection per shop position, are kept only to refuse
// deleting a keyword that a task uses.
struct GuanJianZiDialogData {
    DianPuList arrDianPu;
    HuoHaoList arrHuoHao;
    GuanJianZiList arrGuanJianZi;
    RenWuLists arrRenWu;

    KeptCopies copies()
    {
        return {.dianPu = &arrDianPu, .huoHao = &arrHuoHao, .guanJianZi = &arrGuanJianZi, .renWu = &arrRenWu};
    }
};

// Keyword dialog ("关键字操作"): the keywords of the item chosen within the chosen shop;
// adds, changes and deletes them. Modeless; the close box and Escape hide it.
class CADDGuanJianZi : public ShopListDialog {
    Q_OBJECT

public:
    // The controls, by the ids they carry as object names.
    enum ControlId : int {
        kItemBox = 1030,
        kKeywordEdit = 1028,
        kAddButton = 1059,
        kChangeButton = 1004,
        kDeleteButton = 1058
    };

    CADDGuanJianZi(GuanJianZiDialogData& data, QWidget* parent);

protected:
    void followed(const Change<CHuoHao>& change, qsizetype at) override;
    void followed(const Change<CGuanJianZi>& change, qsizetype at) override;

private:
    void fillItems();
    void fillKeywords();
    void showSelectedKeyword();
    void add();
    void change();
    void remove();

    GuanJianZiDialogData& m_data;
    QComboBox* m_itemBox;
    IdChoice* m_items;
    QLineEdit* m_keyword;
    LengthGuard* m_keywordLength;
};
