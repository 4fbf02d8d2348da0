/*
 * Shows the keywords of one item and lets the user add, change and delete them. Choosing a shop
 * refills the item box, and choosing an item refills the list, so the shop fill that ends the
 * constructor starts the whole chain. Each action checks the input against the copies in m_data
 * first and then calls the database. The action methods here edit no rows themselves; rows are
 * updated in the followed() overloads when a change is announced.
 */
#include "catalogue/CADDGuanJianZi.h"

#include "catalogue/KeywordRules.h"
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

namespace {

// What the item column must show whole.
const QString kItemSample = QStringLiteral("QJ-2018-100");

// The id stands apart from the cells so that a row can be traced back to its record. The cell
// order must match the headings given in the constructor: column 2 is rewritten when the item's
// number changes, and column 3 is read back into the keyword field.
RowTableModel::Row keywordRow(const CGuanJianZi& keyword, const QString& shopName, const QString& number)
{
    return {keyword.GuanJianZiId, {QString::number(keyword.GuanJianZiId), shopName, number, keyword.GuanJianZi}};
}

} // namespace

// The base class receives pointers into data and m_data is a reference to it, so data must outlive
// the dialog. The shop box and the list come from the base, which is built before the members
// here.
CADDGuanJianZi::CADDGuanJianZi(GuanJianZiDialogData& data, QWidget* parent)
    : ShopListDialog(data.copies(),
                     {QStringLiteral("ID"), QStringLiteral("店铺"), QStringLiteral("货号"), QStringLiteral("关键字")},
                     {{30, kIdSample}, {50, kShopSample}, {100, kItemSample}, {220}}, parent)
    , m_data(data)
    , m_itemBox(withId(new QComboBox(this), kItemBox))
    , m_items(new IdChoice(m_itemBox, IdChoice::WhenLastRemoved::ChoosePrevious))
    , m_keyword(withId(new QLineEdit(this), kKeywordEdit))
    , m_keywordLength(new LengthGuard(m_keyword, KeywordRules::keywordLength()))
{
    setWindowTitle(QStringLiteral("关键字操作"));
    auto* addButton = withId(new QPushButton(QStringLiteral("添加"), this), kAddButton);
    auto* changeButton = withId(new QPushButton(QStringLiteral("修改"), this), kChangeButton);
    auto* deleteButton = withId(new QPushButton(QStringLiteral("删除"), this), kDeleteButton);
    addButton->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("店铺:"), m_shopBox);
    form->addRow(QStringLiteral("货号:"), m_itemBox);
    form->addRow(QStringLiteral("关键字:"), m_keyword);
    layOutDialog(this, form, {addButton, changeButton, deleteButton}, m_list);
    setTabOrder(m_keyword, m_list); // the list, made first, is reached after the form

    // Connected before the fill below, so that a choice made during that fill already reaches
    // fillItems and, through the item box, fillKeywords.
    connect(m_shops, &IdChoice::chosenChanged, this, &CADDGuanJianZi::fillItems);
    connect(m_items, &IdChoice::chosenChanged, this, &CADDGuanJianZi::fillKeywords);
    connect(m_list, &ReportView::doubleClickedAnywhere, this, &CADDGuanJianZi::showSelectedKeyword);
    connect(addButton, &QPushButton::clicked, this, &CADDGuanJianZi::add);
    connect(changeButton, &QPushButton::clicked, this, &CADDGuanJianZi::change);
    connect(deleteButton, &QPushButton::clicked, this, &CADDGuanJianZi::remove);

    m_shops->fill(shopEntries(m_data.arrDianPu));
}

// With no shop chosen the item box is filled with an empty list, so items of an earlier shop do
// not linger.
void CADDGuanJianZi::fillItems()
{
    const std::optional<qint32> shop = m_shops->chosenId();
    m_items->fill(shop ? itemEntries(m_data.arrHuoHao, *shop) : QList<IdChoice::Entry>{});
}

// The chosen item's keywords, the last of the copy first.
void CADDGuanJianZi::fillKeywords()
{
    // Kept as an optional on purpose: an empty one equals no id, so with no item chosen no keyword
    // passes the filter and the list ends up empty.
    const std::optional<qint32> item = m_items->chosenId();
    const QString shopName = m_shops->chosenText();
    const QString number = m_items->chosenText();
    fillNewestFirst(
        m_data.arrGuanJianZi, [&](const CGuanJianZi& keyword) { return keyword.HuoHaoId == item; },
        [&](const CGuanJianZi& keyword) { return keywordRow(keyword, shopName, number); });
}

void CADDGuanJianZi::showSelectedKeyword()
{
    const int row = m_list->firstSelectedRow();
    if (row < 0) {
        prompt(QStringLiteral("请双击选中需要查看的关键字"));
        return;
    }
    m_keyword->setText(m_rows->text(row, 3));
}

// Prompts for the first thing that is missing, in the order keyword, shop, item, and returns
// without touching the database.
void CADDGuanJianZi::add()
{
    if (NameRules::entered(m_keyword->text()).isEmpty()) {
        prompt(QStringLiteral("请填写需要添加的关键字"));
        return;
    }
    // The text goes through entered() again after the length guard, so what is compared and stored
    // is the final form of the text.
    const QString text = NameRules::entered(m_keywordLength->read(QStringLiteral("关键字不要超过字节上限")).text);
    if (!m_shops->chosenId()) {
        prompt(QStringLiteral("请先选择店铺"));
        return;
    }
    const std::optional<qint32> item = m_items->chosenId();
    if (!item) {
        prompt(QStringLiteral("请先选择货号"));
        return;
    }
    // This check sees only the local copy. The database can still refuse, and addingRefusals
    // supplies the texts for that case.
    if (const auto refusal = KeywordRules::refuseAdding(m_data.arrGuanJianZi, *item, text)) {
        prompt(*refusal);
        return;
    }
    CGuanJianZi keyword;
    keyword.HuoHaoId = *item;
    keyword.GuanJianZi = text;
    // The field is cleared only if reportOutcome returns true; otherwise the typed keyword stays
    // for another try.
    CShuJuKu db;
    if (reportOutcome(db.AddGuanJianZi(keyword), QStringLiteral("添加成功"), QStringLiteral("添加失败"),
                      KeywordRules::addingRefusals(text)))
        m_keyword->clear();
}

// The typed text is the new value, and the selected row says which keyword receives it. The old
// record is passed along with the text, so the database call has the values this dialog last knew.
void CADDGuanJianZi::change()
{
    if (NameRules::entered(m_keyword->text()).isEmpty()) {
        prompt(QStringLiteral("请填写要更改为的内容"));
        return;
    }
    const QString text = NameRules::entered(m_keywordLength->read().text);
    const std::optional<CGuanJianZi> old = selected(m_data.arrGuanJianZi, &CGuanJianZi::GuanJianZiId);
    if (!old) {
        prompt(QStringLiteral("请选中需要修改的关键字"));
        return;
    }
    CShuJuKu db;
    if (reportOutcome(db.UpdateGuanJianZi(*old, text), QStringLiteral("修改成功"),
                      QStringLiteral("修改关键字出错请联系管理员")))
        m_keyword->clear();
}

void CADDGuanJianZi::remove()
{
    // Handed over as a function because the record it judges is the selected one, which may not
    // exist.
    const auto refuse = [this](const CGuanJianZi& keyword) {
        return KeywordRules::refuseDeleting(m_data.arrDianPu.size(), m_data.arrRenWu, keyword);
    };
    if (deleteAfterAsking(selected(m_data.arrGuanJianZi, &CGuanJianZi::GuanJianZiId),
                          QStringLiteral("请选中需要删除的关键字"), refuse, &CShuJuKu::DeleteGuanJianZi,
                          QStringLiteral("删除关键字出错请联系管理员"), KeywordRules::deletingRefusals()))
        m_keyword->clear();
}

// The item box is brought up to date first, and only then is the chosen item compared. All listed
// keywords belong to that one item, so a new number is written to the whole column. The position
// is tested before it is used as an index into the copy.
void CADDGuanJianZi::followed(const Change<CHuoHao>& change, qsizetype at)
{
    followItems(*m_items, *m_shops, m_data.arrHuoHao, change, at);
    const qint32 item = change.record.HuoHaoId;
    if (change.kind == ChangeKind::Updated && at >= 0 && m_items->chosenId() == item)
        m_rows->setColumnText(2, m_data.arrHuoHao[at].HuoHao);
}

// An added keyword gets a row only if it belongs to the chosen item. Changes of the other kinds
// are left to followRow, which is given the same row builder.
void CADDGuanJianZi::followed(const Change<CGuanJianZi>& change, qsizetype at)
{
    const auto rowOf = [this](const CGuanJianZi& keyword) {
        return keywordRow(keyword, m_shops->chosenText(), m_items->chosenText());
    };
    if (change.kind != ChangeKind::Added) {
        followRow(change, at, m_data.arrGuanJianZi, &CGuanJianZi::GuanJianZiId, rowOf);
        return;
    }
    const std::optional<qint32> item = m_items->chosenId();
    if (!item)
        prompt(QStringLiteral("取得货号ID失败"));
    else if (change.record.HuoHaoId == *item)
        m_rows->appendRow(rowOf(change.record));
}
