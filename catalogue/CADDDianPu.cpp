#include "CADDDianPu.h"

#include "CShuJuKu.h"
#include "ControlId.h"
#include "LengthGuard.h"
#include "Prompter.h"
#include "ReportView.h"
#include "RowTableModel.h"
#include "ShopRules.h"
#include "Upkeep.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

RowTableModel::Row rowOf(const CDianPu& shop)
{
    return {shop.DianPuId, {shop.DianPu}};
}

QPushButton* plainButton(const QString& text, int id, QWidget* parent)
{
    auto* button = withId(new QPushButton(text, parent), id);
    // Enter must not press any button of this dialog.
    button->setAutoDefault(false);
    return button;
}

} // namespace

CADDDianPu::CADDDianPu(DianPuDialogData& data, QWidget* parent)
    : QDialog(parent)
    , m_data(data)
    , m_name(withId(new QLineEdit(this), 1028))
    , m_nameLength(new LengthGuard(m_name, ShopRules::nameLength()))
    , m_rows(new RowTableModel({QStringLiteral("店铺")}, this))
    , m_list(withId(new ReportView(m_rows, {{200}}, this), 1000))
{
    setWindowTitle(QStringLiteral("店铺操作"));
    auto* addButton = plainButton(QStringLiteral("添加"), 1029, this);
    auto* renameButton = plainButton(QStringLiteral("修改"), 1004, this);
    auto* deleteButton = plainButton(QStringLiteral("删除"), 1005, this);
    auto* helpButton = plainButton(QStringLiteral("使用帮助"), 1002, this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("店铺名称"), this), 0, 0);
    layout->addWidget(m_name, 0, 1, 1, 3);
    layout->addWidget(addButton, 1, 0);
    layout->addWidget(renameButton, 1, 1);
    layout->addWidget(deleteButton, 1, 2);
    layout->addWidget(helpButton, 1, 3);
    layout->addWidget(m_list, 2, 0, 1, 4);
    m_list->horizontalHeader()->setStretchLastSection(true);

    connect(addButton, &QPushButton::clicked, this, &CADDDianPu::add);
    connect(renameButton, &QPushButton::clicked, this, &CADDDianPu::rename);
    connect(deleteButton, &QPushButton::clicked, this, &CADDDianPu::remove);

    QList<RowTableModel::Row> rows;
    for (const CDianPu& shop : std::as_const(m_data.arrDianPu))
        rows << rowOf(shop);
    m_rows->setRows(rows);
}

std::optional<CDianPu> CADDDianPu::selectedShop() const
{
    const int row = m_list->firstSelectedRow();
    if (row < 0)
        return std::nullopt;
    const qint32 id = m_rows->idAt(row);
    for (const CDianPu& shop : m_data.arrDianPu) {
        if (shop.DianPuId == id)
            return shop;
    }
    return std::nullopt;
}

void CADDDianPu::add()
{
    const QString name = m_nameLength->read().text;
    if (const auto refusal = ShopRules::refuseAdding(m_data.arrDianPu, name)) {
        prompt(*refusal);
        return;
    }
    CShuJuKu db;
    if (db.AddDianPu(name)) {
        prompt(QStringLiteral("添加成功"));
        m_name->clear();
    } else {
        prompt(QStringLiteral("添加失败"));
    }
}

void CADDDianPu::rename()
{
    if (m_name->text().isEmpty()) {
        prompt(QStringLiteral("请填写要更改为的内容"));
        return;
    }
    const std::optional<CDianPu> shop = selectedShop();
    if (!shop) {
        prompt(QStringLiteral("请双击选中需要更改的店铺"));
        return;
    }
    const LengthGuard::Reading name = m_nameLength->read();
    if (name.wasCut)
        return;
    if (const auto refusal = ShopRules::refuseRenaming(m_data.arrDianPu, shop->DianPuId, name.text)) {
        prompt(*refusal);
        return;
    }
    CShuJuKu db;
    if (db.UpdateDianPu(*shop, name.text)) {
        prompt(QStringLiteral("修改成功"));
        m_name->clear();
    } else {
        prompt(QStringLiteral("修改店铺出错请联系管理员"));
    }
}

void CADDDianPu::remove()
{
    const std::optional<CDianPu> shop = selectedShop();
    if (!shop) {
        prompt(QStringLiteral("请双击选中需要删除的店铺"));
        return;
    }
    if (!Prompter::confirmDeletion())
        return;
    if (const auto refusal = ShopRules::refuseDeleting(m_data.arrHuoHao, *shop)) {
        prompt(*refusal);
        return;
    }
    CShuJuKu db;
    if (db.DeleteDianPu(*shop)) {
        prompt(QStringLiteral("删除成功"));
        m_name->clear();
    } else {
        prompt(QStringLiteral("删除店铺出错请联系管理员"));
    }
}

void CADDDianPu::onDianPuAdded(const CDianPu& shop)
{
    m_data.arrDianPu.append(shop);
    m_rows->appendRow(rowOf(shop));
}

void CADDDianPu::onDianPuUpdated(const CDianPu& old, const QString& newName)
{
    const qsizetype at = Upkeep::renameShop(m_data.arrDianPu, old, newName);
    if (at >= 0)
        m_rows->replaceRow(int(at), rowOf(m_data.arrDianPu[at]));
}

void CADDDianPu::onDianPuDeleted(const CDianPu& shop)
{
    const qsizetype at = Upkeep::removeShop(m_data.arrDianPu, shop);
    if (at >= 0)
        m_rows->eraseRow(int(at));
}

void CADDDianPu::onHuoHaoAdded(const CHuoHao& item)
{
    m_data.arrHuoHao.append(item);
}

void CADDDianPu::onHuoHaoUpdated(const CHuoHao& old, const CHuoHao& now)
{
    Upkeep::replaceItem(m_data.arrHuoHao, old, now);
}

void CADDDianPu::onHuoHaoDeleted(const CHuoHao& item)
{
    Upkeep::removeItem(m_data.arrHuoHao, item);
}
