#pragma once

#include "catalogue/ItemRules.h"
#include "catalogue/ShopListDialog.h"

#include <optional>

class LengthGuard;
class QLineEdit;

// The item dialog's copies, owned by the main window and filled by the loader before the
// dialog exists. The keywords are kept only to refuse deleting an item that has some.
struct HuoHaoDialogData {
    DianPuList arrDianPu;
    HuoHaoList arrHuoHao;
    GuanJianZiList arrGuanJianZi;

    KeptCopies copies() { return {.dianPu = &arrDianPu, .huoHao = &arrHuoHao, .guanJianZi = &arrGuanJianZi}; }
};

// Item dialog ("货号操作"): the items of the chosen shop with their number, title, link and
// price; adds, changes and deletes them. Modeless; the close box and Escape hide it.
class CADDHuoHao : public ShopListDialog {
    Q_OBJECT

public:
    // The controls, by the ids they carry as object names.
    enum ControlId : int {
        kNumberEdit = 1030,
        kTitleEdit = 1031,
        kLinkEdit = 1015,
        kPriceEdit = 1016,
        kAddButton = 1061,
        kChangeButton = 1064,
        kDeleteButton = 1063
    };

    CADDHuoHao(HuoHaoDialogData& data, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

    void followed(const Change<CHuoHao>& change, qsizetype at) override;

private:
    void fillShops();
    void fillItems();
    void showSelectedItem();
    void add();
    void change();
    void remove();

    // The form for an action: refused when incomplete, over-long fields cut.
    std::optional<ItemRules::Form> readForm() const;
    void clearForm();

    HuoHaoDialogData& m_data;
    QLineEdit* m_number;
    QLineEdit* m_title;
    QLineEdit* m_link;
    QLineEdit* m_price;
    LengthGuard* m_numberLength;
    LengthGuard* m_titleLength;
    LengthGuard* m_linkLength;
};
