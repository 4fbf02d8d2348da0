/*
 * Runs the dialog that adds, changes and deletes tasks. Choices cascade: a shop fills the item
 * box, an item fills the keyword box and sets the principal, and the shop together with the exact
 * buyer name decides the task list. A write gathers the form into a CRenWu, resolves the chosen
 * ids, checks that the task is not already done that day and then goes to CShuJuKu, leaving the
 * copies in m_data as they are. The list, the boxes and the buyer index catch up in the followed
 * overloads, which count on the copies having changed already.
 */
#include "tasks/CADDRenWu.h"

#include "platform/Prompter.h"
#include "store/CShuJuKu.h"
#include "store/RecordLookup.h"
#include "tasks/SuggestionModel.h"
#include "tasks/TaskRules.h"
#include "widgets/ChoiceEntries.h"
#include "widgets/ControlId.h"
#include "widgets/DatePicker.h"
#include "widgets/DialogLayout.h"
#include "widgets/IdChoice.h"
#include "widgets/LengthGuard.h"
#include "widgets/Outcome.h"
#include "widgets/ReportView.h"
#include "widgets/RowTableModel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString kTooLong = QStringLiteral("不要超过字节");
// An item or task arrived while no shop is chosen.
const QString kNoShop = QStringLiteral("取得店铺ID失败");
// Must match the column order given to m_taskRows in the constructor: number 0, WangWang 1, WeChat
// 2, shop 3.
constexpr int kShopColumn = 3; // of the task list

// A whole amount of money; nine digits at most, so every amount typed fits.
QLineEdit* amountEdit(int id, QWidget* parent)
{
    auto* edit = withId(new QLineEdit(QStringLiteral("0"), parent), id);
    // The largest entry, 999999999, is below the qint32 limit of 2147483647, so toInt cannot
    // overflow. The pattern also accepts an empty text, which amountsGiven turns away before a
    // write.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
    return edit;
}

// A field of the form at a row and column of its grid, with its label before it.
void addLabelled(QGridLayout* grid, int row, int column, const QString& label, QWidget* field,
                 Qt::Alignment alignment = {})
{
    grid->addWidget(new QLabel(label, field->parentWidget()), row, column, alignment);
    grid->addWidget(field, row, column + 1, alignment);
}

} // namespace

CADDRenWu::CADDRenWu(TaskHolderData& data, QWidget* parent)
    : QDialog(parent)
    , CopyKeeper(data.copies())
    , m_data(data)
    , m_buyerTexts(data.arrYuTang)
    , m_wangWang(withId(new QLineEdit(this), kWangWangEdit))
    , m_weiXin(withId(new QLineEdit(this), kWeiXinEdit))
    , m_shopBox(withId(new QComboBox(this), kShopBox))
    , m_shops(new IdChoice(m_shopBox, IdChoice::WhenLastRemoved::ChooseFirst))
    , m_itemBox(withId(new QComboBox(this), kItemBox))
    , m_items(new IdChoice(m_itemBox, IdChoice::WhenLastRemoved::ChoosePrevious))
    , m_typeBox(withId(new QComboBox(this), kTypeBox))
    , m_keywordBox(withId(new QComboBox(this), kKeywordBox))
    , m_keywords(new IdChoice(m_keywordBox, IdChoice::WhenLastRemoved::ChoosePrevious))
    , m_principal(amountEdit(kPrincipalEdit, this))
    , m_commission(amountEdit(kCommissionEdit, this))
    , m_day(withId(shortDatePicker(this), kDayEdit))
    , m_coverable(new QStackedWidget(this))
    , m_covered(new QWidget(this))
    , m_suggestionRows(new SuggestionModel(this))
    , m_suggestions(withId(new ReportView(m_suggestionRows, {{100}, {100}}, this), kSuggestionList))
    , m_taskRows(new RowTableModel({QStringLiteral("任务编号"), QStringLiteral("旺旺"), QStringLiteral("微信"),
                                    QStringLiteral("店铺"), QStringLiteral("货号"), QStringLiteral("关键字"),
                                    QStringLiteral("任务时间")},
                                   this))
    , m_tasks(withId(new ReportView(m_taskRows,
                                    {{90}, {120}, {100}, {100}, {100}, {200}, {130, QStringLiteral("2018年12月31日")}},
                                    this),
                     kTaskList))
{
    setWindowTitle(QStringLiteral("添加任务"));
    m_weiXin->setReadOnly(true);
    new LengthGuard(m_wangWang, {50, 48, kTooLong});
    new LengthGuard(m_weiXin, {30, 28, kTooLong});
    // The position of an entry is the value stored as a task's LeiXing: takeForm writes the index
    // and loadTask reads it back. Reordering the entries or inserting one before the end would
    // change the meaning of stored tasks.
    m_typeBox->addItems({QStringLiteral("其他"), QStringLiteral("购买"), QStringLiteral("浏览收藏")});
    m_typeBox->setCurrentIndex(1);
    m_day->setDate(QDate::currentDate());

    auto* addButton = withId(new QPushButton(QStringLiteral("添加任务"), this), kAddButton);
    auto* changeButton = withId(new QPushButton(QStringLiteral("修改任务"), this), kChangeButton);
    auto* deleteButton = withId(new QPushButton(QStringLiteral("删除任务"), this), kDeleteButton);
    addButton->setDefault(true);

    // The item, keyword and money fields give way to the suggestions while there are some;
    // the suggestions take no more room than the fields.
    auto* covered = new QGridLayout(m_covered);
    covered->setContentsMargins(0, 0, 0, 0);
    addLabelled(covered, 0, 0, QStringLiteral("商品简称"), m_itemBox);
    addLabelled(covered, 1, 0, QStringLiteral("关键字"), m_keywordBox);
    addLabelled(covered, 2, 0, QStringLiteral("本金"), m_principal);
    addLabelled(covered, 3, 0, QStringLiteral("赏金:"), m_commission);
    covered->setColumnStretch(1, 1);
    m_coverable->addWidget(m_covered);
    m_coverable->addWidget(m_suggestions);
    m_suggestions->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);

    auto* form = new QGridLayout;
    addLabelled(form, 0, 0, QStringLiteral("旺旺名"), m_wangWang);
    addLabelled(form, 0, 2, QStringLiteral("微信"), m_weiXin);
    addLabelled(form, 1, 0, QStringLiteral("任务店铺"), m_shopBox);
    addLabelled(form, 1, 2, QStringLiteral("任务类型"), m_typeBox);
    form->addWidget(m_coverable, 2, 0, 1, 2);
    addLabelled(form, 2, 2, QStringLiteral("任务时间"), m_day, Qt::AlignTop);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);

    auto* taskPanel = new QWidget(this);
    auto* taskLayout = new QVBoxLayout(taskPanel);
    taskLayout->setContentsMargins(0, 0, 0, 0);
    taskLayout->addWidget(new QLabel(QStringLiteral("该店铺任务预览"), this));
    taskLayout->addWidget(m_tasks, 1);
    layOutDialog(this, form, {addButton, changeButton, deleteButton}, taskPanel);

    // textEdited comes only from the user's typing, not from setText, so chooseSuggestion can fill
    // in a name without starting another lookup that would empty the task list.
    connect(m_wangWang, &QLineEdit::textEdited, this, &CADDRenWu::lookUpBuyer);
    connect(m_suggestions, &ReportView::doubleClickedAnywhere, this, &CADDRenWu::chooseSuggestion);
    connect(m_tasks, &ReportView::doubleClickedAnywhere, this, &CADDRenWu::loadTask);
    connect(m_shops, &IdChoice::chosenChanged, this, &CADDRenWu::shopChosen);
    connect(m_items, &IdChoice::chosenChanged, this, &CADDRenWu::fillKeywords);
    connect(addButton, &QPushButton::clicked, this, &CADDRenWu::add);
    connect(changeButton, &QPushButton::clicked, this, &CADDRenWu::change);
    connect(deleteButton, &QPushButton::clicked, this, &CADDRenWu::remove);

    {
        // With m_shops quiet, filling the box does not run shopChosen. The items are filled once,
        // by the call below, and the task list needs no filling because no buyer is entered yet.
        const QSignalBlocker quiet(m_shops);
        m_shops->fill(shopEntries(m_data.arrDianPu));
    }
    fillItems();
}

// Runs on each edit of the WangWang box. The task list belongs to the name that stood there
// before, so it is emptied first, whatever the new text matches. Only a Partial match brings up
// suggestions; for the other results the covered fields come back. Typing a full name does not
// fill the list by itself: that happens when a suggestion or a shop is chosen.
void CADDRenWu::lookUpBuyer()
{
    const QString text = m_wangWang->text();
    m_taskRows->setRows({});
    if (TaskRules::classify(m_data.arrYuTang, m_buyerTexts, text) != TaskRules::BuyerMatch::Partial) {
        m_suggestionRows->clear();
        showSuggestions(false);
        return;
    }
    m_suggestionRows->show(m_data.arrYuTang, m_buyerTexts.allContaining(text));
    showSuggestions(m_suggestionRows->rowCount() > 0);
}

void CADDRenWu::showSuggestions(bool shown)
{
    m_coverable->setCurrentWidget(shown ? static_cast<QWidget*>(m_suggestions) : m_covered);
}

void CADDRenWu::chooseSuggestion()
{
    const int row = m_suggestions->firstSelectedRow();
    if (row < 0)
        return;
    // Both texts are taken out before the model is cleared, since the row they come from is gone
    // afterwards.
    const QString wangWang = m_suggestionRows->wangWang(row);
    const QString weiXin = m_suggestionRows->weiXin(row);
    showSuggestions(false);
    m_suggestionRows->clear();
    m_wangWang->setText(wangWang);
    m_weiXin->setText(weiXin);
    // Has to follow the setText of the WangWang box, because enteredBuyer reads the buyer from
    // that text.
    fillTaskList();
}

void CADDRenWu::shopChosen()
{
    fillItems();
    fillTaskList();
}

void CADDRenWu::fillItems()
{
    {
        // The signal is held back and fillKeywords called directly, so the keywords and the
        // principal are refilled exactly once per call, including when no shop is chosen and both
        // boxes end up empty.
        const QSignalBlocker quiet(m_items);
        const std::optional<qint32> shop = m_shops->chosenId();
        m_items->fill(shop ? itemEntries(m_data.arrHuoHao, *shop) : QList<IdChoice::Entry>{});
    }
    fillKeywords();
}

// The chosen item's keywords; the principal becomes the item's, whatever was typed.
void CADDRenWu::fillKeywords()
{
    const std::optional<qint32> itemId = m_items->chosenId();
    const auto item = itemId ? firstMatching(m_data.arrHuoHao, [&](const CHuoHao& i) { return i.HuoHaoId == *itemId; })
                             : std::nullopt;
    // An item that is not chosen, or no longer in the copy, empties the keyword box but leaves the
    // principal as it stands.
    fillKeywordBox(item ? std::optional<qint32>(item->HuoHaoId) : std::nullopt);
    if (item)
        m_principal->setText(QString::number(item->BenJin));
}

void CADDRenWu::fillKeywordBox(std::optional<qint32> itemId)
{
    const QSignalBlocker quiet(m_keywords);
    m_keywords->fill(itemId ? keywordEntries(m_data.arrGuanJianZi, *itemId) : QList<IdChoice::Entry>{});
}

// The chosen shop's place in arrDianPu, which is also the index of its task collection. It is
// looked up afresh on each call, because positions shift when a shop before it is deleted. There
// is none when no shop is chosen or its id is not in the copy.
std::optional<qsizetype> CADDRenWu::chosenShopPosition() const
{
    const std::optional<qint32> shop = m_shops->chosenId();
    if (!shop)
        return std::nullopt;
    const qsizetype at = firstWhere(m_data.arrDianPu, [&](const CDianPu& s) { return s.DianPuId == *shop; });
    return at >= 0 ? std::optional<qsizetype>(at) : std::nullopt;
}

const RenWuList* CADDRenWu::chosenShopTasks() const
{
    const std::optional<qsizetype> at = chosenShopPosition();
    // Only the first kShopPositions shops have a task collection, so a shop at position
    // kShopPositions or later gives nullptr, as having no shop chosen does. The pointer leads into
    // m_data itself, not to a copy.
    return at && *at < kShopPositions ? &m_data.arrRenWu[size_t(*at)] : nullptr;
}

std::optional<CRenWu> CADDRenWu::chosenShopTask(qint32 number) const
{
    const RenWuList* tasks = chosenShopTasks();
    return tasks ? TaskRules::findTask(*tasks, number) : std::nullopt;
}

std::optional<CYuTang> CADDRenWu::enteredBuyer() const
{
    // The whole WangWang has to match, so a partly typed name gives no buyer. Where several buyers
    // share the name, the last one in the copy counts.
    const qsizetype at = m_buyerTexts.lastWithWangWang(m_wangWang->text());
    return at >= 0 ? std::optional<CYuTang>(m_data.arrYuTang[at]) : std::nullopt;
}

QStringList CADDRenWu::taskCells(const CRenWu& task, const CYuTang& buyer) const
{
    return TaskRules::taskCells(task, buyer, m_shops->chosenText(), m_data.arrHuoHao, m_data.arrGuanJianZi);
}

// The entered buyer's tasks in the chosen shop, newest first.
void CADDRenWu::fillTaskList()
{
    QList<RowTableModel::Row> rows;
    const RenWuList* tasks = chosenShopTasks();
    const std::optional<CYuTang> buyer = enteredBuyer();
    if (tasks && buyer) {
        for (auto it = tasks->crbegin(); it != tasks->crend(); ++it) {
            // The task number is kept as the row's id. selectedTaskNumber reads it back, and the
            // task changes find their row by it.
            if (it->YuMiaoId == buyer->YuTangId)
                rows.append({it->RenWuId, taskCells(*it, *buyer)});
        }
    }
    m_taskRows->setRows(std::move(rows));
}

std::optional<qint32> CADDRenWu::selectedTaskNumber() const
{
    const int row = m_tasks->firstSelectedRow();
    return row >= 0 ? std::optional<qint32>(m_taskRows->idAt(row)) : std::nullopt;
}

// Puts a task of the list into the form; the buyer and the shop stay as they are.
void CADDRenWu::loadTask()
{
    const std::optional<qint32> number = selectedTaskNumber();
    if (!number) {
        prompt(QStringLiteral("请双击选中需要查看的任务"));
        return;
    }
    // The row holds only texts, so the task itself is fetched by number from the chosen shop's
    // collection. If it is no longer there, the form stays unchanged.
    const std::optional<CRenWu> task = chosenShopTask(*number);
    if (!task)
        return;
    {
        // A task whose item is not in the box leaves the keyword box empty, so that a change
        // cannot give it a keyword of the item that happens to be chosen.
        const QSignalBlocker quietItems(m_items);
        const bool itemShown = m_items->contains(task->HuoHaoId);
        if (itemShown)
            m_items->choose(task->HuoHaoId);
        // m_items is quiet, so choosing the item did not refill the keywords and it is done here.
        // It has to come before the keyword is chosen below, since the entries to choose from are
        // those of this item.
        fillKeywordBox(itemShown ? std::optional<qint32>(task->HuoHaoId) : std::nullopt);
        const QSignalBlocker quietKeywords(m_keywords);
        if (m_keywords->contains(task->GuanJianZiId))
            m_keywords->choose(task->GuanJianZiId);
    }
    // The task's own amounts replace whatever stood there; its principal may differ from the
    // item's BenJin that fillKeywords would put in.
    m_principal->setText(QString::number(task->BenJin));
    m_commission->setText(QString::number(task->YongJin));
    // With the three entries of the box, a LeiXing of 2 selects the last one, while 3 or -1 leaves
    // the type as it was.
    if (task->LeiXing >= 0 && task->LeiXing < m_typeBox->count())
        m_typeBox->setCurrentIndex(task->LeiXing);
    // A stored date that is no calendar day cannot go into the date box. The box keeps the day it
    // had, and the prompt shows the stored one so that the user picks another.
    if (const std::optional<QDate> day = TaskRules::dayOf(*task))
        m_day->setDate(*day);
    else
        prompt(QStringLiteral("这个任务的时间%1不是有效的日期,请重新选择任务时间").arg(TaskRules::dayText(*task)));
}

// Empty is the only text the amount boxes let through that is not a whole number.
bool CADDRenWu::amountsGiven() const
{
    // Checked in this order, stopping at the first empty box: with both empty, only the commission
    // is asked for and gets the focus.
    const std::pair<QLineEdit*, QString> amounts[] = {{m_commission, QStringLiteral("赏金不能为空")},
                                                      {m_principal, QStringLiteral("本金不能为空")}};
    for (const auto& [edit, refusal] : amounts) {
        if (edit->text().isEmpty()) {
            prompt(refusal);
            edit->setFocus();
            return false;
        }
    }
    return true;
}

// Takes type, amounts and day from the form. Shop, item and keyword come from takeChoice, and the
// buyer from the caller. An empty amount would turn into 0 here, which is why add and change call
// amountsGiven first.
void CADDRenWu::takeForm(CRenWu& task) const
{
    task.LeiXing = m_typeBox->currentIndex();
    task.YongJin = m_commission->text().toInt();
    task.BenJin = m_principal->text().toInt();
    TaskRules::setDay(task, m_day->date());
}

bool CADDRenWu::takeChoice(CRenWu& task) const
{
    const auto resolved = TaskRules::resolve(m_data.arrDianPu, m_data.arrHuoHao, m_data.arrGuanJianZi,
                                             {m_shops->chosenId(), m_items->chosenId(), m_keywords->chosenId()});
    // The result holds either a refusal text or the resolved ids. On a refusal the user has been
    // told and task is untouched, so callers simply return.
    if (const QString* refusal = std::get_if<QString>(&resolved)) {
        prompt(*refusal);
        return false;
    }
    const auto& ids = std::get<TaskRules::Resolved>(resolved);
    task.DianPuId = ids.DianPuId;
    task.HuoHaoId = ids.HuoHaoId;
    task.GuanJianZiId = ids.GuanJianZiId;
    return true;
}

// The last step shared by add and change. task is the record as it will stand after the write and
// serves only the check for the day; what is written is up to the write function. Nothing is
// stored when the check refuses.
void CADDRenWu::store(const CRenWu& task, const QString& success, const QString& failure,
                      const std::function<int(CShuJuKu&)>& write)
{
    if (TaskRules::doneThatDay(m_data.arrDianPu, m_data.arrRenWu, task)) {
        prompt(TaskRules::kDoneThatDay);
        return;
    }
    CShuJuKu db;
    reportOutcome(write(db), success, failure, TaskRules::storeRefusals());
}

void CADDRenWu::add()
{
    const QString wangWang = m_wangWang->text();
    if (TaskRules::classify(m_data.arrYuTang, m_buyerTexts, wangWang) == TaskRules::BuyerMatch::None) {
        prompt(QStringLiteral("请填写正确的旺旺或者微信"));
        return;
    }
    if (!amountsGiven())
        return;
    const qsizetype buyer = TaskRules::firstWithWangWang(m_data.arrYuTang, wangWang);
    // A Partial match passes the check above, so the text may still name no buyer. The position is
    // tested first because -1 must not index the copy; a buyer whose id is -1 gets the same
    // refusal.
    if (buyer < 0 || m_data.arrYuTang[buyer].YuTangId == -1) {
        prompt(TaskRules::kNoBuyer);
        return;
    }
    CRenWu task;
    if (!takeChoice(task))
        return;
    task.YuMiaoId = m_data.arrYuTang[buyer].YuTangId;
    takeForm(task);
    store(task, QStringLiteral("添加任务成功"), QStringLiteral("添加任务失败"),
          [&](CShuJuKu& db) { return db.AddRenWu(task); });
}

// Changes what the form shows of the selected task; its buyer and number stay.
void CADDRenWu::change()
{
    if (!amountsGiven())
        return;
    CRenWu now;
    takeForm(now);
    // Changing a task is stricter than adding one: amountsGiven lets "0" through, and add stores
    // it, but here either amount being 0 ends the change before a task is looked up.
    if (now.YongJin == 0) {
        prompt(QStringLiteral("佣金不能为0"));
        return;
    }
    if (now.BenJin == 0) {
        prompt(QStringLiteral("本金不能为0"));
        return;
    }
    const std::optional<qint32> number = selectedTaskNumber();
    if (!number) {
        prompt(QStringLiteral("请双击选中需要修改的任务"));
        return;
    }
    // Looks through the collections of all shops, where loadTask and remove look only in the
    // chosen shop's.
    const std::optional<CRenWu> old = TaskRules::findTaskAnywhere(m_data.arrRenWu, *number);
    if (!old) {
        prompt(QStringLiteral("修改任务时查找旧任务失败,请联系管理员"));
        return;
    }
    if (!takeChoice(now))
        return;
    // The form knows neither number nor buyer, so both are taken from the old task for the day
    // check in store. The database call gets the old task and the form's values instead.
    CRenWu changed = now;
    changed.RenWuId = old->RenWuId;
    changed.YuMiaoId = old->YuMiaoId;
    store(changed, QStringLiteral("修改成功"), QStringLiteral("修改任务出错请联系管理员"),
          [&](CShuJuKu& db) { return db.UpdateRenWu(*old, now); });
}

void CADDRenWu::remove()
{
    // Without a selected row, or with a task that has left the chosen shop, task is empty and the
    // deletion has nothing to act on.
    const std::optional<qint32> number = selectedTaskNumber();
    const std::optional<CRenWu> task = number ? chosenShopTask(*number) : std::nullopt;
    deleteAfterAsking(
        task, QStringLiteral("请双击选中需要删除的任务"), [](const CRenWu&) { return std::optional<QString>(); },
        &CShuJuKu::DeleteRenWu, QStringLiteral("删除任务出错请联系管理员"));
}

void CADDRenWu::followed(const Change<CYuTang>& change, qsizetype at)
{
    // Keeps the index in step with arrYuTang, because the positions it answers are used to index
    // that list. An addition only extends it; a changed or deleted buyer has it laid out again on
    // the next search. A position of -1 means the copy did not change, so the index still fits.
    if (change.kind == ChangeKind::Added)
        m_buyerTexts.appended();
    else if (at >= 0)
        m_buyerTexts.changed();
}

// The task collections have moved up with the shops before the choice moves, so that a
// new choice finds its own tasks.
void CADDRenWu::followed(const Change<CDianPu>& change, qsizetype at)
{
    // The list holds tasks of the chosen shop only, so a new name applies to the shop cell of
    // every row.
    if (const std::optional<QString> chosenName = followShops(*m_shops, m_data.arrDianPu, change, at))
        m_taskRows->setColumnText(kShopColumn, *chosenName);
}

void CADDRenWu::followed(const Change<CHuoHao>& change, qsizetype at)
{
    followItems(*m_items, *m_shops, m_data.arrHuoHao, change, at);
}

void CADDRenWu::followed(const Change<CGuanJianZi>& change, qsizetype at)
{
    followKeywords(*m_keywords, *m_items, m_data.arrGuanJianZi, change, at);
}

// The position goes unused: tasks are kept per shop and Upkeep::apply answers -1 for them. Rows
// are found by task number instead.
void CADDRenWu::followed(const Change<CRenWu>& change, qsizetype)
{
    const CRenWu& task = change.record;
    switch (change.kind) {
    case ChangeKind::Added: {
        // A task of the chosen shop joins the list when it is the entered buyer's.
        const std::optional<qint32> shop = m_shops->chosenId();
        if (!shop) {
            prompt(kNoShop);
            return;
        }
        const std::optional<CYuTang> buyer = enteredBuyer();
        // The shop and the buyer must both match, as in fillTaskList; a task of another buyer in
        // the same shop leaves the list alone.
        if (task.DianPuId == *shop && buyer && buyer->YuTangId == task.YuMiaoId)
            m_taskRows->appendRow({task.RenWuId, taskCells(task, *buyer)});
        break;
    }
    case ChangeKind::Updated: {
        // The row shows the task as the copy now holds it, or goes when the task left the shop.
        const int row = m_taskRows->rowOf(task.RenWuId);
        if (row < 0)
            return;
        // Fetched from the copy of the chosen shop rather than taken from the change. A task moved
        // to another shop is not found there, and its row is erased.
        const std::optional<CRenWu> kept = chosenShopTask(task.RenWuId);
        const std::optional<CYuTang> buyer = enteredBuyer();
        if (kept && buyer)
            m_taskRows->replaceRow(row, {kept->RenWuId, taskCells(*kept, *buyer)});
        else
            m_taskRows->eraseRow(row);
        break;
    }
    case ChangeKind::Deleted: {
        const int row = m_taskRows->rowOf(task.RenWuId);
        // A deleted task may belong to another shop or buyer and have no row; then there is
        // nothing to erase.
        if (row >= 0)
            m_taskRows->eraseRow(row);
        break;
    }
    }
}
