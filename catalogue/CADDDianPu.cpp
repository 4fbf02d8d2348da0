/*
 * Dialog for adding, renaming and deleting shops, with one name field and a list over the shared
 * shop copy. Each action checks its input against that copy first and opens the database only once
 * nothing refuses it. The name field is cleared only on success, so a refused name stays there to
 * be corrected. Changes to the copy reach the list through followed().
 */
#include "catalogue/CADDDianPu.h"

#include "catalogue/ShopRules.h"
#include "store/NameRules.h"
#include "widgets/DialogLayout.h"
#include "widgets/LengthGuard.h"
#include "widgets/Outcome.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

QPushButton* plainButton(const QString& text, int id, QWidget* parent)
{
    auto* button = withId(new QPushButton(text, parent), id);
    // Enter must not press any button of this dialog.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The length guard is built from m_name and the list from m_data, so both of these must be
// declared before them in the class.
CADDDianPu::CADDDianPu(DianPuDialogData& data, QWidget* parent)
    : QDialog(parent)
    , CopyKeeper(data.copies())
    , m_data(data)
    , m_name(withId(new QLineEdit(this), kNameEdit))
    , m_nameLength(new LengthGuard(m_name, ShopRules::nameLength()))
    , m_list(m_data.arrDianPu, QStringLiteral("店铺"), this)
{
    setWindowTitle(QStringLiteral("店铺操作"));
    auto* addButton = plainButton(QStringLiteral("添加"), kAddButton, this);
    auto* renameButton = plainButton(QStringLiteral("修改"), kRenameButton, this);
    auto* deleteButton = plainButton(QStringLiteral("删除"), kDeleteButton, this);
    auto* helpButton = plainButton(QStringLiteral("使用帮助"), kHelpButton, this);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("店铺名称"), m_name);
    layOutDialog(this, fields, {addButton, renameButton, deleteButton, helpButton}, m_list.view());

    connect(addButton, &QPushButton::clicked, this, &CADDDianPu::add);
    connect(renameButton, &QPushButton::clicked, this, &CADDDianPu::rename);
    connect(deleteButton, &QPushButton::clicked, this, &CADDDianPu::remove);
}

void CADDDianPu::add()
{
    const QString name = NameRules::entered(m_nameLength->read().text);
    if (const auto refusal = ShopRules::refuseAdding(m_data.arrDianPu, name)) {
        prompt(*refusal);
        return;
    }
    CShuJuKu db;
    if (reportOutcome(db.AddDianPu(name), QStringLiteral("添加成功"), QStringLiteral("添加失败"),
                      ShopRules::storeRefusals()))
        m_name->clear();
}

void CADDDianPu::rename()
{
    // The checks run from the cheapest up: an empty name, then no selection, then a name that was
    // cut, then the shop rules. The first that fails ends the action.
    if (NameRules::entered(m_name->text()).isEmpty()) {
        prompt(QStringLiteral("请填写要更改为的内容"));
        return;
    }
    const std::optional<CDianPu> shop = m_list.selected();
    if (!shop) {
        prompt(QStringLiteral("请双击选中需要更改的店铺"));
        return;
    }
    const LengthGuard::Reading typed = m_nameLength->read();
    // A name that was cut is not stored in shortened form; the shop keeps its old name.
    if (typed.wasCut)
        return;
    const QString name = NameRules::entered(typed.text);
    if (const auto refusal = ShopRules::refuseRenaming(m_data.arrDianPu, shop->DianPuId, name)) {
        prompt(*refusal);
        return;
    }
    CShuJuKu db;
    if (reportOutcome(db.UpdateDianPu(*shop, name), QStringLiteral("修改成功"),
                      QStringLiteral("修改店铺出错请联系管理员"), ShopRules::storeRefusals()))
        m_name->clear();
}

void CADDDianPu::remove()
{
    // Deleting depends on m_data.arrHuoHao as well as on the shop itself, so that copy must be
    // current when the refusal is evaluated.
    const auto refuse = [this](const CDianPu& shop) { return ShopRules::refuseDeleting(m_data.arrHuoHao, shop); };
    if (deleteAfterAsking(m_list.selected(), QStringLiteral("请双击选中需要删除的店铺"), refuse,
                          &CShuJuKu::DeleteDianPu, QStringLiteral("删除店铺出错请联系管理员"),
                          ShopRules::deletingRefusals()))
        m_name->clear();
}

void CADDDianPu::followed(const Change<CDianPu>& change, qsizetype at)
{
    m_list.followed(change.kind, at);
}
