/*
 * Builds the task assistant page and keeps it in step with the records it shows. The filter boxes
 * and the interval feed criteria(), and refilter() runs the filter over the kept copies, hands the
 * result to the list model and updates the count. Buyer changes are applied inside that
 * replacement by receive(); the other record kinds arrive through followed(), which refills the
 * owner box, shop box, catalogue, details or phrases they touch. The shop and owner boxes mirror
 * the positions of their record lists, with one closing entry for "no restriction". Double clicks
 * copy text to the clipboard and, while the details part is open, show one buyer's tasks.
 */
#include "tasks/CRenWuZhuShou.h"

#include "platform/Prompter.h"
#include "store/BuyerCodes.h"
#include "store/CShuJuKu.h"
#include "store/RecordLookup.h"
#include "store/Upkeep.h"
#include "tasks/CatalogueTree.h"
#include "tasks/DueBuyerModel.h"
#include "widgets/Clipboard.h"
#include "widgets/ControlId.h"
#include "widgets/CutTextTips.h"
#include "widgets/LengthRule.h"
#include "widgets/ReportView.h"
#include "widgets/RowTableModel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// These two texts close the shop box and the owner box. They belong to no record: the first stands
// one position past the last shop, the second carries no id, and criteria() reads both as "not
// restricted".
const QString kAllShops = QStringLiteral("所有店铺");
const QString kAnyOwner = QStringLiteral("不限制");

// A copy puts at most this much of a text on the clipboard; phrases can be longer.
const LengthRule kClipboardText{500, 500, {}};

void copy(const QString& text)
{
    Clipboard::setText(kClipboardText.exceeds(text) ? kClipboardText.cut(text) : text);
}

// criteria() hands the index of such a box on as the code itself, so the order of the entries
// carries meaning and must not be sorted or changed for display.
QComboBox* dropDownList(const QStringList& entries, int id, int chosen, QWidget* parent)
{
    auto* box = withId(new QComboBox(parent), id);
    box->addItems(entries);
    box->setCurrentIndex(chosen);
    return box;
}

// The page's own dialogs keep whatever state they were left in.
void showDialog(QDialog* dialog)
{
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// Month and day are not padded: 2024, 3 and 5 give "2024年3月5日".
QString dateText(const CRenWu& task)
{
    return QStringLiteral("%1年%2月%3日").arg(task.Nian).arg(task.Yue).arg(task.Ri);
}

} // namespace

// The model is created before the list because the view is built on it, and the member order in
// the class guarantees that. The interval edit starts from kFirstInterval, the same constant that
// m_interval starts from, so the text and the setting agree before anything is typed.
CRenWuZhuShou::CRenWuZhuShou(RenWuZhuShouPageData& data, QWidget* parent)
    : QWidget(parent)
    , CopyKeeper(data.copies())
    , m_data(data)
    , m_rows(new DueBuyerModel(data.arrYuTang, this))
    , m_list(withId(new ReportView(m_rows, {{100}, {100}, {60}, {60}, {60}, {70}, {70}, {100}}, this), kList))
    , m_count(withId(new QLabel(this), kCount))
    , m_catalogue(withId(new QTreeWidget(this), kCatalogueTree))
    , m_shopBox(withId(new QComboBox(this), kShopBox))
    , m_intervalEdit(withId(new QLineEdit(QString::number(kFirstInterval), this), kIntervalEdit))
    , m_safetyBox(dropDownList(BuyerCodes::safetyTexts(), kSafetyBox, 0, this))
    , m_creditBox(dropDownList(BuyerCodes::creditNames(), kCreditBox, 0, this))
    , m_ownerBox(withId(new QComboBox(this), kOwnerBox))
    , m_genderBox(dropDownList(BuyerCodes::genderFilterTexts(), kGenderBox, BuyerCodes::kAnyGender, this))
    , m_panel(new AssistantSidePanel(data.arrFenZu, data.arrDuanYu, this))
    , m_phraseDialog(new CADDDuanYu(data.duanYu, this))
    , m_taskDialog(new CADDRenWu(data.renWu, this))
{
    auto* addTask = withId(new QPushButton(QStringLiteral("添加任务"), this), kAddTaskButton);
    auto* phrases = withId(new QPushButton(QStringLiteral("常用语句"), this), kPhrasesButton);
    auto* details = withId(new QPushButton(QStringLiteral("鱼苗详细任务"), this), kDetailsButton);
    auto* helpButton = withId(new QPushButton(QStringLiteral("帮助"), this), kHelpButton);
    m_intervalEdit->setValidator(new QIntValidator(m_intervalEdit));
    m_catalogue->setHeaderHidden(true);
    showCutTextsAsTips(*m_catalogue);
    m_catalogue->setUniformRowHeights(true);
    // A double click on a node copies its text, so it must not fold or unfold the branch as well.
    m_catalogue->setExpandsOnDoubleClick(false);
    m_catalogue->setFixedWidth(180);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {addTask, phrases, details, helpButton})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("鱼苗数量："), this));
    countRow->addWidget(m_count);
    countRow->addStretch();

    auto* listSide = new QVBoxLayout;
    listSide->addLayout(buttons);
    listSide->addLayout(makeFilters());
    listSide->addWidget(new QLabel(QStringLiteral("双击下方列表旺旺号，微信号即可复制"), this));
    listSide->addWidget(m_list, 1);
    listSide->addLayout(countRow);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_catalogue);
    layout->addLayout(listSide, 1);
    layout->addWidget(m_panel);

    // Both boxes are filled before the first filter run, because criteria() reads them. The
    // connections come afterwards, so this set-up runs the filter once and not again for each box.
    fillShops(ShopChoice::First);
    fillOwners();
    refilter();
    rebuildCatalogue();

    for (QComboBox* box : {m_shopBox, m_safetyBox, m_creditBox, m_ownerBox, m_genderBox})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { refilter(); });
    connect(m_intervalEdit, &QLineEdit::textChanged, this, &CRenWuZhuShou::intervalEdited);
    connect(m_list, &QAbstractItemView::doubleClicked, this, &CRenWuZhuShou::listDoubleClicked);
    // Moving through the list with the keyboard updates the open details too. The current index is
    // invalid when no row is left to be current. The connection belongs to the selection model the
    // view has now; giving the view another model would replace it and end these updates.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_panel->part() == SidePanel::Details && current.isValid())
                    showDetailsOf(current.row());
            });
    connect(m_catalogue, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem* node) { copy(node->text(0)); });
    connect(m_panel, &AssistantSidePanel::phraseChosen, this, &copy);
    connect(phrases, &QPushButton::clicked, this, [this] { m_panel->toggle(SidePanel::Phrases); });
    connect(details, &QPushButton::clicked, this, [this] { m_panel->toggle(SidePanel::Details); });
    connect(helpButton, &QPushButton::clicked, this, &CRenWuZhuShou::help);
    connect(addTask, &QPushButton::clicked, m_taskDialog, [this] { showDialog(m_taskDialog); });
    connect(m_panel, &AssistantSidePanel::addPhraseRequested, m_phraseDialog, [this] { showDialog(m_phraseDialog); });
}

// Lays the filters out three to a row, each taking a label column and a field column. Filter 4,
// for example, goes to row 4 / 3 = 1, with its label in column 2 * (4 % 3) = 2 and its field in
// column 3.
QLayout* CRenWuZhuShou::makeFilters()
{
    auto* grid = new QGridLayout;
    const struct {
        QString label;
        QWidget* field;
    } filters[] = {
        {QStringLiteral("店铺:"), m_shopBox},       {QStringLiteral("间隔时间:"), m_intervalEdit},
        {QStringLiteral("安全等级:"), m_safetyBox}, {QStringLiteral("信誉:"), m_creditBox},
        {QStringLiteral("归属微信:"), m_ownerBox},  {QStringLiteral("性别:"), m_genderBox},
    };
    constexpr int kPerRow = 3;
    for (int i = 0; i < int(std::size(filters)); ++i) {
        grid->addWidget(new QLabel(filters[i].label, this), i / kPerRow, 2 * (i % kPerRow));
        grid->addWidget(filters[i].field, i / kPerRow, 2 * (i % kPerRow) + 1);
    }
    // The boxes keep their own width; the room left stays beside them.
    grid->setColumnStretch(2 * kPerRow, 1);
    return grid;
}

// Reads the controls afresh on each call, except the interval, which comes from the last whole
// number typed.
AssistantFilter::Criteria CRenWuZhuShou::criteria() const
{
    AssistantFilter::Criteria c;
    c.interval = m_interval;
    const int shop = m_shopBox->currentIndex();
    // The index is the shop's position in arrDianPu. With two shops, 0 and 1 name them, while 2 is
    // "所有店铺" and leaves the shop unset, as does -1 from an empty box.
    if (shop >= 0 && shop < m_data.arrDianPu.size())
        c.shop = shop;
    c.safety = m_safetyBox->currentIndex();
    c.credit = m_creditBox->currentIndex();
    c.owner = chosenOwner();
    if (m_genderBox->currentIndex() != BuyerCodes::kAnyGender)
        c.gender = m_genderBox->currentIndex();
    // Taken at each run, so a page left open past midnight works with the new day from its next
    // filter run on.
    c.today = QDate::currentDate();
    return c;
}

template <typename Update>
void CRenWuZhuShou::refilter(Update update)
{
    // The model was built on arrYuTang itself, so a change to that list has to happen inside the
    // replacement and not while the old rows are in use. The filter runs after update and
    // therefore sees the changed buyers.
    m_rows->replace([&] {
        update();
        return AssistantFilter::run(m_data.arrYuTang, m_data.arrDianPu, m_data.arrRenWu, criteria());
    });
    m_count->setText(QString::number(m_rows->rowCount()));
}

void CRenWuZhuShou::refilter()
{
    refilter([] {});
}

// Text that is no whole number yet ("" or "-" on the way to one) leaves the setting as it was.
void CRenWuZhuShou::intervalEdited(const QString& text)
{
    bool ok = false;
    const int interval = text.toInt(&ok);
    if (!ok)
        return;
    m_interval = interval;
    refilter();
}

// The boxes are refilled by change messages, which do not rerun the filter by themselves.
void CRenWuZhuShou::fillShops(ShopChoice choice)
{
    const QSignalBlocker block(m_shopBox);
    m_shopBox->clear();
    // Entries follow the order of arrDianPu, since criteria() takes the index for the shop's
    // position.
    for (const CDianPu& shop : m_data.arrDianPu)
        m_shopBox->addItem(shop.DianPu);
    m_shopBox->addItem(kAllShops);
    // Without any shop, index 0 is the "所有店铺" entry, so both choices end there.
    m_shopBox->setCurrentIndex(choice == ShopChoice::First ? 0 : m_shopBox->count() - 1);
}

void CRenWuZhuShou::fillOwners()
{
    const QSignalBlocker block(m_ownerBox);
    m_ownerBox->clear();
    // Each entry stands at its account's position in arrWeiXin, which later changes rely on, and
    // carries the WeiXinId that chosenOwner() reads.
    for (const CGuiShuWeiXin& account : m_data.arrWeiXin)
        m_ownerBox->addItem(account.WeiXin, account.WeiXinId);
    m_ownerBox->addItem(kAnyOwner);
    m_ownerBox->setCurrentIndex(m_ownerBox->count() - 1);
    m_rows->nameOwners(m_data.arrWeiXin);
}

void CRenWuZhuShou::rebuildCatalogue()
{
    CatalogueTree::rebuild(*m_catalogue, m_data.arrDianPu, m_data.arrHuoHao, m_data.arrGuanJianZi);
}

void CRenWuZhuShou::listDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    if (index.column() == DueBuyerModel::kWangWang || index.column() == DueBuyerModel::kWeiXin)
        copy(m_rows->text(index.row(), index.column()));
    // A double click on the row that is already current sends no row change, so the details are
    // filled here as well.
    if (m_panel->part() == SidePanel::Details)
        showDetailsOf(index.row());
}

// The row must exist in the list; the callers check that first.
void CRenWuZhuShou::showDetailsOf(int row)
{
    fillDetails(m_rows->buyerAt(row).WangWang);
}

// The tasks of the last buyer with this WangWang, in the chosen shop or in every shop.
void CRenWuZhuShou::fillDetails(const QString& wangWang)
{
    QList<RowTableModel::Row> rows;
    const auto buyer = std::find_if(m_data.arrYuTang.crbegin(), m_data.arrYuTang.crend(),
                                    [&](const CYuTang& b) { return b.WangWang == wangWang; });
    if (buyer != m_data.arrYuTang.crend()) {
        // Task lists are looked up by shop position, and positions from kShopPositions on have
        // none, so the range stops there. A chosen shop 2 of 5 gives first 2 and end 3; a chosen
        // position at or past the limit gives an end no greater than first, and the loop does not
        // run.
        const qsizetype shops = std::min<qsizetype>(m_data.arrDianPu.size(), kShopPositions);
        const std::optional<qsizetype> chosen = criteria().shop;
        const qsizetype first = chosen.value_or(0);
        const qsizetype end = chosen ? std::min(first + 1, shops) : shops;
        for (qsizetype s = first; s < end; ++s) {
            for (const CRenWu& task : m_data.arrRenWu[size_t(s)]) {
                if (task.YuMiaoId != buyer->YuTangId)
                    continue;
                // A task whose item is no longer in the copy is still listed, with an empty item
                // cell.
                const std::optional<CHuoHao> item =
                    firstMatching(m_data.arrHuoHao, [&](const CHuoHao& i) { return i.HuoHaoId == task.HuoHaoId; });
                rows.append({task.RenWuId,
                             {m_data.arrDianPu[s].DianPu, item ? item->HuoHao.str() : QString(), buyer->WangWang,
                              dateText(task)}});
            }
        }
    }
    // Also reached when no buyer has the name; the empty rows then replace those of the buyer
    // shown before.
    m_panel->showTasks(rows);
}

void CRenWuZhuShou::pageSwitched()
{
    m_panel->close();
}

void CRenWuZhuShou::help()
{
    prompt(QStringLiteral("界面最左方,双击货号下面的关键字即可自动复制 \n 列表里面 双击 旺旺名 微信号 即可复制 \n "
                          "快捷短语处 双击需要的快捷短语即可复制"));
}

// After a shop was added or deleted, an old position could name a different shop, so the choice
// goes to "所有店铺" instead of staying on its index.
void CRenWuZhuShou::shopsChanged()
{
    fillShops(ShopChoice::AllShops);
    rebuildCatalogue();
}

void CRenWuZhuShou::tasksChanged()
{
    // The details come first because the selected row belongs to the present rows. Once refilter()
    // has replaced them, the same row may hold another buyer or none.
    if (m_panel->part() == SidePanel::Details) {
        const int row = m_list->firstSelectedRow();
        if (row >= 0)
            showDetailsOf(row);
    }
    refilter();
}

// Overrides receive() and not followed(), so that the page itself decides when the buyer copy
// changes: within the model's replacement.
void CRenWuZhuShou::receive(const Change<CYuTang>& change)
{
    refilter([&] { Upkeep::apply(keptCopies(), change); });
}

void CRenWuZhuShou::receive(const BuyersAdded& batch)
{
    refilter([&] {
        for (const CYuTang& buyer : batch.buyers)
            Upkeep::apply(keptCopies(), Change<CYuTang>::added(buyer));
    });
}

void CRenWuZhuShou::followed(const Change<CGuiShuWeiXin>& change, qsizetype at)
{
    if (at < 0)
        return;
    switch (change.kind) {
    case ChangeKind::Added: {
        // Inserted before "不限制"; the box keeps its current entry.
        const QSignalBlocker block(m_ownerBox);
        // With two accounts, "不限制" stands at 2; the new entry takes 2 and "不限制" moves to 3. Qt
        // reports that shift as an index change, which the blocker holds back because the choice
        // is still the same.
        m_ownerBox->insertItem(m_ownerBox->count() - 1, change.record.WeiXin, change.record.WeiXinId);
        break;
    }
    case ChangeKind::Updated:
        m_ownerBox->setItemText(int(at), m_data.arrWeiXin[at].WeiXin);
        break;
    case ChangeKind::Deleted:
        removeOwner(int(at));
        break;
    }
    m_rows->nameOwners(m_data.arrWeiXin);
}

// The missing data of "不限制" is what means no owner. An account whose id is 0 has valid data and
// counts as a choice.
std::optional<qint32> CRenWuZhuShou::chosenOwner() const
{
    const QVariant id = m_ownerBox->currentData();
    return id.isValid() ? std::optional<qint32>(id.toInt()) : std::nullopt;
}

// The choice stays on its account, or on "不限制"; a deleted chosen account gives way to
// "不限制", and only then is the list filtered again.
void CRenWuZhuShou::removeOwner(int at)
{
    // Must be asked before the removal, since the combo box then moves its current index by
    // itself.
    const bool wasChosen = at == m_ownerBox->currentIndex();
    {
        const QSignalBlocker block(m_ownerBox);
        m_ownerBox->removeItem(at);
        if (wasChosen)
            m_ownerBox->setCurrentIndex(m_ownerBox->count() - 1);
    }
    if (wasChosen)
        refilter();
}

void CRenWuZhuShou::followed(const Change<CDianPu>&, qsizetype)
{
    shopsChanged();
}

// The filter is given buyers, shops and tasks but neither items nor keywords, so for these two the
// tree alone is rebuilt.
void CRenWuZhuShou::followed(const Change<CHuoHao>&, qsizetype)
{
    rebuildCatalogue();
}

void CRenWuZhuShou::followed(const Change<CGuanJianZi>&, qsizetype)
{
    rebuildCatalogue();
}

void CRenWuZhuShou::followed(const Change<CRenWu>&, qsizetype)
{
    tasksChanged();
}

// Groups and phrases appear in the side panel, which was built on the same two lists and reads
// them again here.
void CRenWuZhuShou::followed(const Change<CFenZu>&, qsizetype)
{
    m_panel->rebuildPhrases();
}

void CRenWuZhuShou::followed(const Change<CDuanYu>&, qsizetype)
{
    m_panel->rebuildPhrases();
}
