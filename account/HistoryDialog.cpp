#include "account/HistoryDialog.h"

#include "platform/Prompter.h"
#include "store/CShuJuKu.h"
#include "widgets/ControlId.h"
#include "widgets/DatePicker.h"
#include "widgets/ReportView.h"
#include "widgets/RowTableModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The kinds an operator chooses from, as the log names them; "全部" names none.
const struct {
    const char16_t* shown;
    const char* kind;
} kKinds[] = {
    {u"全部", ""}, {u"新增", "add"}, {u"修改", "update"}, {u"删除", "delete"}, {u"导入", "import"},
};

} // namespace

HistoryDialog::HistoryDialog(QWidget* parent)
    : QDialog(parent)
    , m_kind(withId(new QComboBox(this), kKindCombo))
    , m_days(withId(new QCheckBox(QStringLiteral("日期"), this), kDayCheck))
    , m_from(withId(shortDatePicker(this), kFromDate))
    , m_to(withId(shortDatePicker(this), kToDate))
    , m_text(withId(new QLineEdit(this), kTextEdit))
    , m_rows(new RowTableModel(
          {QStringLiteral("时间"), QStringLiteral("客户端"), QStringLiteral("电脑"), QStringLiteral("内容")}, this))
    , m_list(withId(new ReportView(m_rows,
                                   {{150, QStringLiteral("2018-12-31 23:59:59")},
                                    {150, QStringLiteral("quorvane 2018.11.09.03")},
                                    {150},
                                    {300, {}, true}},
                                   this),
                    kList))
    , m_previous(withId(new QPushButton(QStringLiteral("上一页"), this), kPreviousButton))
    , m_next(withId(new QPushButton(QStringLiteral("下一页"), this), kNextButton))
    , m_pageLabel(withId(new QLabel(this), kPageLabel))
{
    setWindowTitle(QStringLiteral("操作记录"));
    for (const auto& kind : kKinds)
        m_kind->addItem(QString::fromUtf16(kind.shown), QString::fromLatin1(kind.kind));
    const QDate today = QDate::currentDate();
    m_from->setDate(today);
    m_to->setDate(today);
    m_from->setEnabled(false);
    m_to->setEnabled(false);
    m_text->setPlaceholderText(QStringLiteral("内容包含的文字"));
    m_list->horizontalHeader()->setStretchLastSection(true);
    auto* searchButton = withId(new QPushButton(QStringLiteral("查询"), this), kSearchButton);
    searchButton->setDefault(true);
    auto* close = withId(new QPushButton(QStringLiteral("关闭"), this), kCloseButton);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("类型"), this));
    filters->addWidget(m_kind);
    filters->addSpacing(12);
    filters->addWidget(m_days);
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(QStringLiteral("至"), this));
    filters->addWidget(m_to);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("内容"), this));
    filters->addWidget(m_text, 1);
    filters->addWidget(searchButton);
    auto* paging = new QHBoxLayout;
    paging->addStretch();
    paging->addWidget(m_previous);
    paging->addWidget(m_pageLabel);
    paging->addWidget(m_next);
    paging->addStretch();
    paging->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_list, 1);
    layout->addLayout(paging);
    resize(900, 560);

    connect(m_kind, &QComboBox::currentIndexChanged, this, &HistoryDialog::search);
    connect(m_days, &QCheckBox::toggled, this, [this](bool on) {
        m_from->setEnabled(on);
        m_to->setEnabled(on);
        search();
    });
    for (QDateEdit* picker : {m_from, m_to})
        connect(picker, &QDateEdit::dateChanged, this, [this] {
            if (m_days->isChecked())
                search();
        });
    connect(m_text, &QLineEdit::returnPressed, this, &HistoryDialog::search);
    connect(searchButton, &QPushButton::clicked, this, &HistoryDialog::search);
    connect(m_previous, &QPushButton::clicked, this, &HistoryDialog::previous);
    connect(m_next, &QPushButton::clicked, this, &HistoryDialog::next);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    search();
}

ChangeHistory::Filter HistoryDialog::chosenFilter() const
{
    ChangeHistory::Filter filter;
    filter.kind = m_kind->currentData().toString();
    if (m_days->isChecked()) {
        filter.from = m_from->date();
        filter.to = m_to->date();
    }
    filter.text = m_text->text();
    return filter;
}

void HistoryDialog::search()
{
    showPage(chosenFilter(), {ChangeHistory::kNewest});
}

void HistoryDialog::next()
{
    showPage(m_filter, m_starts + QList<qint64>{m_oldestShown});
}

void HistoryDialog::previous()
{
    if (m_starts.size() > 1)
        showPage(m_filter, m_starts.first(m_starts.size() - 1));
}

void HistoryDialog::showPage(const ChangeHistory::Filter& filter, const QList<qint64>& starts)
{
    CShuJuKu db;
    QString error;
    const std::optional<ChangeHistory::Page> page =
        ChangeHistory::readPage(db.connection(), g_nSortId, filter, starts.constLast(), kPageSize, &error);
    if (!page) {
        prompt(QStringLiteral("读取操作记录失败!\r\n错误信息:") + error);
        return;
    }
    m_filter = filter;
    m_starts = starts;
    QList<RowTableModel::Row> rows;
    for (const ChangeHistory::Entry& entry : page->entries)
        rows.append({qint32(rows.size()),
                     {entry.changedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), entry.client,
                      entry.machine, entry.summary}});
    m_rows->setRows(rows);
    m_list->setNote(rows.isEmpty() ? kNothing : QString());
    m_list->scrollToTop();
    if (!page->entries.isEmpty())
        m_oldestShown = page->entries.constLast().position;
    m_next->setEnabled(page->more);
    m_previous->setEnabled(m_starts.size() > 1);
    m_pageLabel->setText(QStringLiteral("第 %1 页").arg(m_starts.size()));
}
