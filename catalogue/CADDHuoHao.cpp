/*
 * Lists the items of the chosen shop and edits them through a form of number, title, link and
 * price. Choosing a shop refills the list. Adding and changing both take their values from
 * readForm, then ask ItemRules, and only then call the database. The rows are updated in
 * followed() when the change is announced, not by the action itself.
 */
#include "catalogue/CADDHuoHao.h"

#include "platform/Prompter.h"
#include "store/CShuJuKu.h"
#include "store/NameRules.h"
#include "store/RecordLookup.h"
#include "widgets/ChoiceEntries.h"
#include "widgets/ControlId.h"
#include "widgets/DialogLayout.h"
#include "widgets/LengthGuard.h"
#include "widgets/Outcome.h"
#include "widgets/ReportView.h"
#include "widgets/RowTableModel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// What the price column must show whole.
const QString kPriceSample = QStringLiteral("99999");

// Title and link are not part of the row, which is why showSelectedItem goes back to the record
// instead of reading the cells.
RowTableModel::Row itemRow(const CHuoHao& item, const QString& shopName)
{
    return {item.HuoHaoId, {QString::number(item.HuoHaoId), shopName, item.HuoHao, QString::number(item.BenJin)}};
}

// Copies the four form fields only. The item's id and shop stay as they are, so the caller must
// set the shop for a new item or start from the old record for a change.
void fill(CHuoHao& item, const ItemRules::Form& form)
{
    item.HuoHao = form.HuoHao;
    item.BianTi = form.BianTi;
    item.LianJie = form.LianJie;
    item.BenJin = form.BenJin;
}

} // namespace

// The price starts at 0, a value refuseIncomplete turns down, so a price has to be typed before an
// item can be stored. As data is kept by reference and by pointer, it must outlive the dialog.
CADDHuoHao::CADDHuoHao(HuoHaoDialogData& data, QWidget* parent)
    : ShopListDialog(data.copies(),
                     {QStringLiteral("货号ID"), QStringLiteral("店铺"), QStringLiteral("货号"), QStringLiteral("价格")},
                     {{50, kIdSample}, {80, kShopSample}, {200}, {50, kPriceSample}}, parent)
    , m_data(data)
    , m_number(withId(new QLineEdit(this), kNumberEdit))
    , m_title(withId(new QLineEdit(this), kTitleEdit))
    , m_link(withId(new QLineEdit(this), kLinkEdit))
    , m_price(withId(new QLineEdit(QStringLiteral("0"), this), kPriceEdit))
    , m_numberLength(new LengthGuard(m_number, ItemRules::numberLength()))
    , m_titleLength(new LengthGuard(m_title, ItemRules::titleLength()))
    , m_linkLength(new LengthGuard(m_link, ItemRules::linkLength()))
{
    setWindowTitle(QStringLiteral("货号操作"));
    // Nine digits at most: every price typed fits a 32-bit whole number.
    m_price->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), m_price));

    auto* addButton = withId(new QPushButton(QStringLiteral("添加"), this), kAddButton);
    auto* changeButton = withId(new QPushButton(QStringLiteral("修改"), this), kChangeButton);
    auto* deleteButton = withId(new QPushButton(QStringLiteral("删除"), this), kDeleteButton);
    addButton->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("店铺名:"), m_shopBox);
    form->addRow(QStringLiteral("货号:"), m_number);
    form->addRow(QStringLiteral("标题:"), m_title);
    form->addRow(QStringLiteral("连接:"), m_link);
    form->addRow(QStringLiteral("价格:"), m_price);
    layOutDialog(this, form, {addButton, changeButton, deleteButton}, m_list);
    setTabOrder(m_price, m_list); // the list, made first, is reached after the form

    // This connection has to exist before fillShops runs below, or a choice made by that first
    // fill would not list any items.
    connect(m_shops, &IdChoice::chosenChanged, this, &CADDHuoHao::fillItems);
    connect(m_list, &ReportView::doubleClickedAnywhere, this, &CADDHuoHao::showSelectedItem);
    connect(addButton, &QPushButton::clicked, this, &CADDHuoHao::add);
    connect(changeButton, &QPushButton::clicked, this, &CADDHuoHao::change);
    connect(deleteButton, &QPushButton::clicked, this, &CADDHuoHao::remove);

    fillShops();
}

// The shops are read from the copy again at every show, before the base class handles the event.
void CADDHuoHao::showEvent(QShowEvent* event)
{
    fillShops();
    QDialog::showEvent(event);
}

void CADDHuoHao::fillShops()
{
    m_shops->fill(shopEntries(m_data.arrDianPu));
}

// The chosen shop's items, the last of the copy first.
void CADDHuoHao::fillItems()
{
    // An empty optional matches no shop id, so without a chosen shop the list is left with no
    // rows.
    const std::optional<qint32> shop = m_shops->chosenId();
    const QString shopName = m_shops->chosenText();
    fillNewestFirst(
        m_data.arrHuoHao, [&](const CHuoHao& item) { return item.DianPuId == shop; },
        [&](const CHuoHao& item) { return itemRow(item, shopName); });
}

// Loads the selected record into the form, where it can be edited and then stored with change().
void CADDHuoHao::showSelectedItem()
{
    const std::optional<CHuoHao> item = selected(m_data.arrHuoHao, &CHuoHao::HuoHaoId);
    if (!item) {
        prompt(QStringLiteral("请双击选中需要查看的货号"));
        return;
    }
    m_title->setText(item->BianTi);
    m_link->setText(item->LianJie);
    m_number->setText(item->HuoHao);
    m_price->setText(QString::number(item->BenJin));
}

// Reads the fields twice. The first pass takes them as typed, so an empty field is reported before
// any message about length; the second goes through the length guards. An empty price converts to
// 0 and is refused, while "007" becomes 7. Only the number goes through entered().
std::optional<ItemRules::Form> CADDHuoHao::readForm() const
{
    const ItemRules::Form typed{NameRules::entered(m_number->text()), m_title->text(), m_link->text(),
                                m_price->text().toInt()};
    if (const auto refusal = ItemRules::refuseIncomplete(typed)) {
        prompt(*refusal);
        return std::nullopt;
    }
    // Braces evaluate their elements from left to right, so length messages come in the order
    // number, title, link.
    return ItemRules::Form{NameRules::entered(m_numberLength->read(QStringLiteral("货号不要超过字节")).text),
                           m_titleLength->read(QStringLiteral("标题不要超过字节")).text,
                           m_linkLength->read(QStringLiteral("不要超过字节")).text, typed.BenJin};
}

// The price goes back to its starting text, not to an empty field.
void CADDHuoHao::clearForm()
{
    m_number->clear();
    m_title->clear();
    m_link->clear();
    m_price->setText(QStringLiteral("0"));
}

// The form is checked before the shop. A number is compared only within the chosen shop, so the
// same number may exist in another one. The form is cleared only if reportOutcome returns true.
void CADDHuoHao::add()
{
    const std::optional<ItemRules::Form> form = readForm();
    if (!form)
        return;
    const std::optional<qint32> shop = m_shops->chosenId();
    if (!shop) {
        prompt(QStringLiteral("请先选择店铺"));
        return;
    }
    if (const auto refusal = ItemRules::refuseAdding(m_data.arrHuoHao, *shop, form->HuoHao)) {
        prompt(*refusal);
        return;
    }
    CHuoHao item;
    item.DianPuId = *shop;
    fill(item, *form);
    CShuJuKu db;
    if (reportOutcome(db.AddHuoHao(item), QStringLiteral("货号添加成功"), QStringLiteral("货号添加失败"),
                      ItemRules::storeRefusals(item.HuoHao)))
        clearForm();
}

void CADDHuoHao::change()
{
    const std::optional<ItemRules::Form> form = readForm();
    if (!form)
        return;
    const std::optional<CHuoHao> old = selected(m_data.arrHuoHao, &CHuoHao::HuoHaoId);
    if (!old) {
        prompt(QStringLiteral("请双击选中需要修改的货号"));
        return;
    }
    // Starting from the old record keeps its id and shop, and refuseChanging needs both: the id so
    // that the item does not clash with its own number, the shop to limit the comparison.
    CHuoHao now = *old;
    fill(now, *form);
    if (const auto refusal = ItemRules::refuseChanging(m_data.arrHuoHao, now)) {
        prompt(*refusal);
        return;
    }
    CShuJuKu db;
    if (reportOutcome(db.UpdateHuoHao(*old, now), QStringLiteral("修改成功"),
                      QStringLiteral("修改货号出错请联系管理员"), ItemRules::storeRefusals(now.HuoHao)))
        clearForm();
}

// The keyword check uses the local copy; deletingRefusals covers the case where the database
// itself finds the item in use.
void CADDHuoHao::remove()
{
    const auto refuse = [this](const CHuoHao& item) { return ItemRules::refuseDeleting(m_data.arrGuanJianZi, item); };
    if (deleteAfterAsking(selected(m_data.arrHuoHao, &CHuoHao::HuoHaoId), QStringLiteral("请双击选中需要删除的货号"),
                          refuse, &CShuJuKu::DeleteHuoHao, QStringLiteral("删除货号出错请联系管理员"),
                          ItemRules::deletingRefusals()))
        clearForm();
}

// An item added to another shop gets no row here; fillItems takes it from the copy once that shop
// is chosen. Every row belongs to the chosen shop, so the row builder can use the shop box's
// current text.
void CADDHuoHao::followed(const Change<CHuoHao>& change, qsizetype at)
{
    const auto rowOf = [this](const CHuoHao& item) { return itemRow(item, m_shops->chosenText()); };
    if (change.kind != ChangeKind::Added)
        followRow(change, at, m_data.arrHuoHao, &CHuoHao::HuoHaoId, rowOf);
    else if (m_shops->chosenId() == change.record.DianPuId)
        m_rows->appendRow(rowOf(change.record));
}
