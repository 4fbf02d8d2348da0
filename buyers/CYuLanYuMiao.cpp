/*
 * Runs the buyer pool page: a list with search and statistics, and a side panel whose form views,
 * changes and adds buyers. The buttons write to the database through CShuJuKu or the form and
 * leave the page's own copy alone. The copy changes in receive(), which keeps four things in step:
 * the buyer list, the table model, the search index and the counters. The panel mode (Hidden,
 * Viewing, Adding) decides what "添加" and "修改" do when pressed. WangWang serves as the key when a
 * selected or typed buyer is looked up.
 */
#include "buyers/CYuLanYuMiao.h"

#include "buyers/AddressImport.h"
#include "buyers/BuyerEntry.h"
#include "buyers/BuyerForm.h"
#include "buyers/BuyerImportDialog.h"
#include "buyers/BuyerSheet.h"
#include "buyers/BuyerTableModel.h"
#include "platform/AdminContact.h"
#include "platform/Prompter.h"
#include "platform/SheetWriter.h"
#include "store/BuyerCodes.h"
#include "store/CShuJuKu.h"
#include "store/Upkeep.h"
#include "widgets/ChoiceEntries.h"
#include "widgets/Clipboard.h"
#include "widgets/ControlId.h"
#include "widgets/FileDialogs.h"
#include "widgets/IdChoice.h"
#include "widgets/LazyListBox.h"
#include "widgets/Outcome.h"
#include "widgets/ReportView.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A double click puts at most this much of a WangWang on the clipboard; a record never
// holds as much, so the whole WangWang goes.
constexpr int kClipboardLimit = 500;
static_assert(decltype(CYuTang::WangWang)::maxLength <= kClipboardLimit);

const QString kHasTasks = QStringLiteral("该鱼苗下有任务,需要先删除任务在删除鱼苗");

// Positions in the lists of BuyerCodes: kFirstCredit is what a cleared form chooses, the others
// are where the statistics filters start.
constexpr int kFirstCredit = 0;
constexpr int kCreditShown = 5;
constexpr int kSafetyShown = 5;
constexpr int kGenderShown = 2;

const QString kNotYetCounted = QStringLiteral("暂无");

QComboBox* dropDownList(const QStringList& entries, int id, int chosen, QWidget* parent)
{
    auto* box = withId(new QComboBox(parent), id);
    box->addItems(entries);
    box->setCurrentIndex(chosen);
    return box;
}

QLabel* countStatic(int id, QWidget* parent)
{
    return withId(new QLabel(kNotYetCounted, parent), id);
}

// Every WangWang and WeChat number once, in text order. Nobody picks an empty text.
QStringList searchTexts(const YuTangList& buyers)
{
    QStringList texts;
    // Room for two texts per buyer, the most there can be before duplicates are dropped.
    texts.reserve(2 * buyers.size());
    for (const CYuTang& buyer : buyers) {
        for (const QString& text : {buyer.WangWang.str(), buyer.WeiXin.str()}) {
            if (!text.isEmpty())
                texts << text;
        }
    }
    // std::unique removes only neighbouring equals, so the sort has to come first: "b", "a", "b"
    // becomes "a", "b", "b" and then "a", "b".
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

} // namespace

// The model and the counters are given the lists inside data, and m_data refers to it as well, so
// data must outlive the page.
CYuLanYuMiao::CYuLanYuMiao(YuLanYuMiaoPageData& data, QWidget* parent)
    : QWidget(parent)
    , CopyKeeper(data.copies())
    , m_data(data)
    , m_counters(data.arrYuTang, data.arrWeiXin)
    , m_rows(new BuyerTableModel(data.arrYuTang, data.arrWeiXin, this))
    , m_list(withId(new ReportView(m_rows, BuyerTableModel::widths(), this), kList))
    , m_total(withId(new QLabel(this), kTotal))
    , m_creditFilter(dropDownList(BuyerCodes::creditNames(), kCreditFilter, kCreditShown, this))
    , m_weiXinFilterBox(withId(new QComboBox(this), kWeiXinFilter))
    , m_weiXinFilter(new IdChoice(m_weiXinFilterBox, IdChoice::WhenLastRemoved::ChooseFirst))
    , m_genderFilter(dropDownList(BuyerCodes::genderTexts(), kGenderFilter, kGenderShown, this))
    , m_safetyFilter(dropDownList(BuyerCodes::safetyTexts(), kSafetyFilter, kSafetyShown, this))
    , m_creditCount(countStatic(kCreditCount, this))
    , m_weiXinCount(countStatic(kWeiXinCount, this))
    , m_genderCount(countStatic(kGenderCount, this))
    , m_safetyCount(countStatic(kSafetyCount, this))
    // The search list offers what the account held when the page opened; later buyers are
    // found all the same by typing them.
    , m_searchBox(withId(new LazyListBox([buyers = data.arrYuTang] { return searchTexts(buyers); }, this), kSearchBox))
    , m_panelArea(new QWidget(this))
    , m_room(*m_panelArea, kPanelWidth)
    , m_form(new BuyerForm(kImportButton, AddressImport::kPageSplitMessage, m_panelArea))
    , m_chooseImport([](QWidget* parent) {
        // An empty path from either chooser means that no file was chosen; importSheet() and
        // exportSheet() then do nothing.
        return FileDialogs::openFile(parent, QStringLiteral("导入表格"),
                                     QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                     QStringLiteral("表格 (*.xlsx *.csv *.txt)"));
    })
    , m_chooseExport([](QWidget* parent) {
        const QString proposed = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                     .filePath(QStringLiteral("鱼苗.xlsx"));
        return FileDialogs::saveFile(parent, QStringLiteral("导出表格"), proposed,
                                     QStringLiteral("Excel 表格 (*.xlsx);;CSV 文件 (*.csv)"));
    })
{
    auto* searchButton = withId(new QPushButton(QStringLiteral("搜索"), this), kSearchButton);
    auto* addButton = withId(new QPushButton(QStringLiteral("添加"), this), kAddButton);
    auto* changeButton = withId(new QPushButton(QStringLiteral("修改"), this), kChangeButton);
    auto* deleteButton = withId(new QPushButton(QStringLiteral("删除"), this), kDeleteButton);
    auto* importSheetButton = withId(new QPushButton(QStringLiteral("导入表格"), this), kImportSheetButton);
    auto* exportSheetButton = withId(new QPushButton(QStringLiteral("导出表格"), this), kExportSheetButton);
    auto* closeButton = withId(new QPushButton(QStringLiteral("X"), m_panelArea), kCloseButton);

    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(new QLabel(QStringLiteral("鱼苗总数："), this));
    totalRow->addWidget(m_total);
    totalRow->addStretch();

    auto* actions = new QHBoxLayout;
    actions->addWidget(new QLabel(QStringLiteral("输入旺旺或者微信"), this));
    actions->addWidget(m_searchBox, 1);
    for (QPushButton* b : {searchButton, addButton, changeButton, deleteButton, importSheetButton, exportSheetButton})
        actions->addWidget(b);

    auto* listSide = new QVBoxLayout;
    listSide->addLayout(totalRow);
    listSide->addWidget(makeStatistics());
    listSide->addLayout(actions);
    listSide->addWidget(m_list, 1);
    listSide->addWidget(new QLabel(QStringLiteral("注:左键双击为参考用户信息，并且复制旺旺名"), this));

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(closeButton);
    auto* panelLayout = new QVBoxLayout(m_panelArea);
    panelLayout->addLayout(closeRow);
    panelLayout->addWidget(m_form);
    panelLayout->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->addLayout(listSide, 1);
    layout->addWidget(m_panelArea);

    // The owner lists are filled before the filters are connected. The counts are then shown once,
    // on purpose, instead of after each change that filling causes.
    m_form->fillOwners(m_data.arrWeiXin);
    m_weiXinFilter->fill(weiXinEntries(m_data.arrWeiXin));
    showTotal();
    showCounts();

    for (QComboBox* filter : {m_creditFilter, m_genderFilter, m_safetyFilter})
        connect(filter, &QComboBox::currentIndexChanged, this, &CYuLanYuMiao::showCounts);
    connect(m_weiXinFilter, &IdChoice::chosenChanged, this, &CYuLanYuMiao::showCounts);
    connect(searchButton, &QPushButton::clicked, this, &CYuLanYuMiao::search);
    connect(m_list, &ReportView::doubleClickedAnywhere, this, &CYuLanYuMiao::viewSelected);
    connect(addButton, &QPushButton::clicked, this, &CYuLanYuMiao::add);
    connect(changeButton, &QPushButton::clicked, this, &CYuLanYuMiao::change);
    connect(deleteButton, &QPushButton::clicked, this, &CYuLanYuMiao::remove);
    connect(closeButton, &QPushButton::clicked, this, &CYuLanYuMiao::closePanel);
    connect(importSheetButton, &QPushButton::clicked, this, &CYuLanYuMiao::importSheet);
    connect(exportSheetButton, &QPushButton::clicked, this, &CYuLanYuMiao::exportSheet);
}

QWidget* CYuLanYuMiao::makeStatistics()
{
    auto* box = new QGroupBox(QStringLiteral("鱼苗统计"), this);
    auto* grid = new QGridLayout(box);
    // Puts label, filter and count of each group side by side in one row; four groups take the
    // grid columns 0 to 11. The filters and counts must exist already, which is why the
    // constructor calls this from its body.
    const struct {
        QString label;
        QComboBox* filter;
        QLabel* count;
    } filters[] = {
        {QStringLiteral("信誉:"), m_creditFilter, m_creditCount},
        {QStringLiteral("微信:"), m_weiXinFilterBox, m_weiXinCount},
        {QStringLiteral("性别:"), m_genderFilter, m_genderCount},
        {QStringLiteral("安全等级:"), m_safetyFilter, m_safetyCount},
    };
    int column = 0;
    for (const auto& f : filters) {
        grid->addWidget(new QLabel(f.label, box), 0, column++);
        grid->addWidget(f.filter, 0, column++);
        grid->addWidget(f.count, 0, column++);
    }
    return box;
}

const BuyerSearchIndex& CYuLanYuMiao::index() const
{
    // Built on the first lookup from the copy as it then stands. From then on receive() has to
    // pass on each change, since the index is never rebuilt; before that, there is nothing to
    // maintain.
    if (!m_index)
        m_index.emplace(m_data.arrYuTang);
    return *m_index;
}

void CYuLanYuMiao::showTotal()
{
    m_total->setText(QString::number(m_data.arrYuTang.size()));
}

void CYuLanYuMiao::showCounts()
{
    // Each count looks at its own filter alone; the four are not combined into one condition.
    m_creditCount->setText(QString::number(m_counters.credit(m_creditFilter->currentIndex())));
    m_weiXinCount->setText(
        QString::number(m_counters.owner(m_weiXinFilter->chosenId().value_or(BuyerCodes::kNoOwner))));
    // The credit, gender and safety lists are in code order, so the current index is itself the
    // code to count.
    m_genderCount->setText(QString::number(m_counters.gender(m_genderFilter->currentIndex())));
    m_safetyCount->setText(QString::number(m_counters.safety(m_safetyFilter->currentIndex())));
}

void CYuLanYuMiao::search()
{
    const QString text = m_searchBox->currentText();
    if (text.isEmpty())
        return;
    // Matches the whole text, not a part of it, against WangWang or WeChat number and takes the
    // topmost row.
    const qsizetype row = index().find(text);
    if (row < 0) {
        prompt(QStringLiteral("没有找到"));
        return;
    }
    const QModelIndex found = m_rows->index(int(row), 0);
    m_list->scrollTo(found, QAbstractItemView::PositionAtTop);
    m_list->setFocus();
    // Selecting the complete row lets "修改", "删除" and a double click act on the buyer just found.
    m_list->selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CYuLanYuMiao::viewSelected()
{
    const int row = m_list->firstSelectedRow();
    if (row < 0)
        return;
    // Only the double click copies the WangWang; "修改" with a closed panel goes straight to
    // showSelected() and leaves the clipboard as it is.
    Clipboard::setText(m_data.arrYuTang[row].WangWang);
    showSelected();
}

void CYuLanYuMiao::showSelected()
{
    const int row = m_list->firstSelectedRow();
    if (row < 0)
        return;
    // change() finds the stored buyer by the WangWang in the form, so the text is locked while an
    // existing buyer is shown. clearPanel() unlocks it.
    m_form->setWangWangEditable(false);
    // The row's own buyer, unless an earlier one has the same WangWang.
    m_form->show(*buyerNamed(m_data.arrYuTang[row].WangWang));
    if (m_panel == Panel::Hidden)
        openPanel(Panel::Viewing);
}

void CYuLanYuMiao::add()
{
    // What a press does depends on the panel: closed, it opens an empty form; showing a buyer, it
    // empties the form and switches to adding; already adding, it stores what was entered.
    if (m_panel == Panel::Hidden) {
        clearPanel();
        openPanel(Panel::Adding);
        return;
    }
    if (m_panel == Panel::Viewing) {
        clearPanel();
        m_panel = Panel::Adding;
        return;
    }
    if (m_form->wangWang().isEmpty() || m_form->weiXin().isEmpty())
        return;
    // The buyers are passed along for the duplicate test. The form is emptied for the next buyer
    // only after a success, so refused input stays to be corrected.
    if (m_form->enterNew(m_data.arrYuTang))
        clearPanel();
}

// The change is keyed by WangWang: the buyer as it was is the first with the panel's.
void CYuLanYuMiao::change()
{
    // With the panel closed, "修改" opens the selected buyer to be changed, as a double click does.
    if (m_panel == Panel::Hidden) {
        showSelected();
        return;
    }
    if (m_form->wangWang().isEmpty() || m_form->weiXin().isEmpty())
        return;
    if (!m_form->hasOwner()) {
        prompt(QStringLiteral("请选择归属微信！"));
        return;
    }
    // Holds the buyer as the copy has it now; the update needs the old state beside the new one.
    const std::optional<CYuTang> old = buyerNamed(m_form->wangWang());
    if (!old) {
        prompt(QStringLiteral("没有找到该鱼苗"));
        return;
    }
    // An empty result means that the form's contents did not make a buyer, and nothing is written.
    std::optional<CYuTang> now = m_form->read();
    if (!now)
        return;
    // The form is not the source of the id; it is carried over so that the new record stands for
    // the same buyer.
    now->YuTangId = old->YuTangId;
    CShuJuKu db;
    // The page's list is not touched here; its row is rewritten when receive() gets the Updated
    // change.
    reportOutcome(db.UpdateYuTang(*old, *now), QStringLiteral("修改成功"), QStringLiteral("修改失败"),
                  {{CShuJuKu::kRefusedGone, BuyerEntry::kOwnerGoneMessage}});
}

void CYuLanYuMiao::remove()
{
    const int row = m_list->firstSelectedRow();
    // Without a selection no buyer is passed on, together with the message that asks for one. As
    // in showSelected(), the row's WangWang decides, so the first buyer of that name is taken.
    const std::optional<CYuTang> buyer = row < 0 ? std::nullopt : buyerNamed(m_data.arrYuTang[row].WangWang);
    // Tasks are looked for twice: refuseDeleting() searches the page's copies, and kRefusedInUse
    // covers a refusal by the database. Both give the same message.
    deleteAfterAsking(buyer, QStringLiteral("请选中需要删除的鱼苗"),
                      [this](const CYuTang& b) { return refuseDeleting(b); }, &CShuJuKu::DeleteYuTang,
                      QStringLiteral("删除鱼苗出错请联系管理员") + adminContactSetting(),
                      {{CShuJuKu::kRefusedInUse, kHasTasks}});
}

void CYuLanYuMiao::closePanel()
{
    // With the panel already closed there is no room to give back, so the call ends here.
    if (m_panel == Panel::Hidden)
        return;
    pageSwitched();
}

void CYuLanYuMiao::pageSwitched()
{
    m_panel = Panel::Hidden;
    m_room.close();
}

void CYuLanYuMiao::openPanel(Panel mode)
{
    m_panel = mode;
    m_room.open();
}

void CYuLanYuMiao::clearPanel()
{
    // Returns the form to the state for a new buyer, including the WangWang field that
    // showSelected() locks.
    m_form->clear();
    m_form->chooseCredit(kFirstCredit);
    m_form->setWangWangEditable(true);
}

std::optional<CYuTang> CYuLanYuMiao::buyerNamed(const QString& wangWang) const
{
    // Hands out a copy of the buyer, which stays valid when the list changes afterwards; change()
    // relies on this between lookup and update.
    const qsizetype at = index().findWangWang(wangWang);
    return at >= 0 ? std::optional<CYuTang>(m_data.arrYuTang[at]) : std::nullopt;
}

// Tasks are kept only for the shops that have a position.
std::optional<QString> CYuLanYuMiao::refuseDeleting(const CYuTang& buyer) const
{
    // The task lists are indexed by shop position, so the loop stops at the smaller of the shop
    // count and kShopPositions. With 3 shops, and room for more, only positions 0 to 2 are
    // searched.
    const qsizetype positions = std::min<qsizetype>(m_data.arrDianPu.size(), kShopPositions);
    for (qsizetype position = 0; position < positions; ++position) {
        const RenWuList& tasks = m_data.arrRenWu[size_t(position)];
        if (std::any_of(tasks.cbegin(), tasks.cend(), [&](const CRenWu& t) { return t.YuMiaoId == buyer.YuTangId; }))
            return kHasTasks;
    }
    return std::nullopt;
}

void CYuLanYuMiao::receive(const Change<CYuTang>& change)
{
    const CYuTang& buyer = change.record;
    switch (change.kind) {
    case ChangeKind::Added:
        // The copy grows inside appendRow(), between the model's begin and end calls, as Qt
        // requires of a row insertion.
        m_rows->appendRow([&] { Upkeep::apply(keptCopies(), change); });
        if (m_index)
            m_index->append(buyer);
        m_counters.add(buyer);
        showTotal();
        break;
    case ChangeKind::Updated: {
        // Gives the row that was rewritten, or a negative number when the copy has no such buyer;
        // then the index, counters and list stay as they are too.
        const qsizetype at = Upkeep::apply(keptCopies(), change);
        if (at < 0)
            return;
        const CYuTang& changed = m_data.arrYuTang[at];
        if (m_index)
            m_index->rewrite(at, changed);
        // The change's record is the buyer as it was counted so far, while the row in the copy
        // already holds the new values. One is counted out and the other in, so a move from one
        // credit to another shifts both counts.
        m_counters.remove(buyer);
        m_counters.add(changed);
        m_rows->rowChanged(int(at));
        break;
    }
    case ChangeKind::Deleted: {
        // The first equal buyer, as every copy finds it; the list must hear of its row
        // while the buyer is still there.
        const qsizetype at = m_data.arrYuTang.indexOf(buyer);
        if (at < 0)
            return;
        if (m_index)
            m_index->remove(at);
        // Must come before dropRow(), which takes the buyer out of the copy that this line still
        // reads.
        m_counters.remove(m_data.arrYuTang[at]);
        m_rows->dropRow(int(at), [&] { Upkeep::apply(keptCopies(), change); });
        showTotal();
        break;
    }
    }
    // Reached after each change that was applied; the early returns above skip it, since their
    // counts have not moved.
    showCounts();
}

void CYuLanYuMiao::importSheet()
{
    const QString path = m_chooseImport(this);
    if (path.isEmpty())
        return;
    // The dialog keeps references to both lists, which is fine because it lives only for the
    // length of this call.
    BuyerImportDialog dialog(path, m_data.arrYuTang, m_data.arrWeiXin, this);
    // When m_driveImport is set, it gets the dialog in place of the modal exec().
    if (m_driveImport)
        m_driveImport(dialog);
    else
        dialog.exec();
}

// The list as the page shows it: every buyer of the copy, in its order.
void CYuLanYuMiao::exportSheet()
{
    const QString path = m_chooseExport(this);
    if (path.isEmpty())
        return;
    // The rows are complete before the file is written; each takes the owner's name from the
    // current accounts.
    QList<SheetWriter::Row> rows;
    rows.reserve(m_data.arrYuTang.size());
    for (const CYuTang& buyer : std::as_const(m_data.arrYuTang))
        rows << BuyerSheet::rowOf(buyer, m_data.arrWeiXin);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<QString> failure = SheetWriter::save(path, BuyerSheet::headerRow(), rows);
    // Restored before the result is looked at, so the message on either path appears with the
    // normal cursor.
    QGuiApplication::restoreOverrideCursor();
    if (failure) {
        prompt(QStringLiteral("导出失败!\r\n错误信息:") + *failure);
        return;
    }
    prompt(QStringLiteral("导出成功：%1").arg(QDir::toNativeSeparators(path)));
}

void CYuLanYuMiao::receive(const BuyersAdded& batch)
{
    // The batch enters the copy in one step and the list hears of one insertion, not one per
    // buyer. For an empty batch appendRows() returns without calling the function.
    m_rows->appendRows(int(batch.buyers.size()), [&] { Upkeep::apply(keptCopies(), batch); });
    for (const CYuTang& buyer : batch.buyers) {
        if (m_index)
            m_index->append(buyer);
        m_counters.add(buyer);
    }
    // Shown once for the whole batch, after the last buyer has been counted.
    showTotal();
    showCounts();
}

void CYuLanYuMiao::followed(const Change<CGuiShuWeiXin>& change, qsizetype at)
{
    // A negative position means that the account copy was not changed, so nothing that depends on
    // it has to follow.
    if (at < 0)
        return;
    const qint32 id = change.record.WeiXinId;
    switch (change.kind) {
    case ChangeKind::Added:
        // An account gets its counter before the filter offers it, so that choosing it finds a
        // number.
        m_counters.addAccount(id);
        m_rows->nameOwner(id, change.record.WeiXin);
        break;
    case ChangeKind::Updated:
        // Takes the name from the copy, which holds the account in its new state.
        m_rows->nameOwner(id, m_data.arrWeiXin[at].WeiXin);
        break;
    case ChangeKind::Deleted:
        m_counters.removeAccount(id);
        m_rows->forgetOwner(id);
        break;
    }
    // Form and filter follow last. The filter may have to choose another account when its own is
    // removed, and that runs showCounts(), which needs counters that are already up to date.
    m_form->followOwners(change, at);
    followWeiXin(*m_weiXinFilter, change, at);
}
