#include "CADDWeiXin.h"

#include "CShuJuKu.h"
#include "ControlId.h"
#include "LengthGuard.h"
#include "Prompter.h"
#include "ReportView.h"
#include "RowTableModel.h"
#include "Upkeep.h"
#include "WeiXinRules.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

RowTableModel::Row rowOf(const CGuiShuWeiXin& account)
{
    return {account.WeiXinId, {account.WeiXin}};
}

const QString kHelp = QStringLiteral("如果需要更改以及删除操作,\n"
                                     "选中下方需要操作的微信号即可,\n"
                                     "微信号下已经有数据的只能修改不能删除,\n"
                                     "添加则不需要选中");

} // namespace

CADDWeiXin::CADDWeiXin(WeiXinDialogData& data, QWidget* parent)
    : QDialog(parent)
    , m_data(data)
    , m_name(withId(new QLineEdit(this), 1031))
    , m_nameLength(new LengthGuard(m_name, WeiXinRules::nameLength()))
    , m_rows(new RowTableModel({QStringLiteral("微信")}, this))
    , m_list(withId(new ReportView(m_rows, {{200}}, this), 1000))
{
    setWindowTitle(QStringLiteral("微信操作"));
    auto* addButton = withId(new QPushButton(QStringLiteral("添加"), this), 1);
    auto* renameButton = withId(new QPushButton(QStringLiteral("更改"), this), 1004);
    auto* deleteButton = withId(new QPushButton(QStringLiteral("删除"), this), 1040);
    auto* helpButton = withId(new QPushButton(QStringLiteral("使用帮助"), this), 1002);
    addButton->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("微信名"), this), 0, 0);
    layout->addWidget(m_name, 0, 1, 1, 3);
    layout->addWidget(addButton, 1, 0);
    layout->addWidget(renameButton, 1, 1);
    layout->addWidget(deleteButton, 1, 2);
    layout->addWidget(helpButton, 1, 3);
    layout->addWidget(m_list, 2, 0, 1, 4);
    m_list->horizontalHeader()->setStretchLastSection(true);

    connect(addButton, &QPushButton::clicked, this, &CADDWeiXin::add);
    connect(renameButton, &QPushButton::clicked, this, &CADDWeiXin::rename);
    connect(deleteButton, &QPushButton::clicked, this, &CADDWeiXin::remove);
    connect(helpButton, &QPushButton::clicked, this, [] { prompt(kHelp); });

    QList<RowTableModel::Row> rows;
    for (const CGuiShuWeiXin& account : std::as_const(m_data.arrWeiXin))
        rows << rowOf(account);
    m_rows->setRows(rows);
}

std::optional<CGuiShuWeiXin> CADDWeiXin::selectedAccount() const
{
    const int row = m_list->firstSelectedRow();
    if (row < 0)
        return std::nullopt;
    const qint32 id = m_rows->idAt(row);
    for (const CGuiShuWeiXin& account : m_data.arrWeiXin) {
        if (account.WeiXinId == id)
            return account;
    }
    return std::nullopt;
}

void CADDWeiXin::add()
{
    if (m_name->text().isEmpty()) {
        prompt(QStringLiteral("请填写要添加的微信名称"));
        return;
    }
    const LengthGuard::Reading name = m_nameLength->read(QStringLiteral("不要超过字节上限"));
    if (name.wasCut)
        return;
    if (const auto refusal = WeiXinRules::refuseName(m_data.arrWeiXin, name.text)) {
        prompt(*refusal);
        return;
    }
    CShuJuKu db;
    if (db.AddWeiXin(name.text))
        m_name->clear();
    else
        prompt(QStringLiteral("添加失败"));
}

void CADDWeiXin::rename()
{
    if (m_name->text().isEmpty()) {
        prompt(QStringLiteral("请填写要更改为的内容"));
        return;
    }
    const std::optional<CGuiShuWeiXin> old = selectedAccount();
    if (!old) {
        prompt(QStringLiteral("请选中需要更改的微信"));
        return;
    }
    CGuiShuWeiXin now = *old;
    now.WeiXin = m_nameLength->read().text;
    if (const auto refusal = WeiXinRules::refuseName(m_data.arrWeiXin, now.WeiXin)) {
        prompt(*refusal);
        return;
    }
    CShuJuKu db;
    if (db.UpdateWeiXin(*old, now)) {
        prompt(QStringLiteral("修改成功"));
        m_name->clear();
    } else {
        prompt(QStringLiteral("修改微信出错请联系管理员"));
    }
}

void CADDWeiXin::remove()
{
    const std::optional<CGuiShuWeiXin> account = selectedAccount();
    if (!account) {
        prompt(QStringLiteral("请选中需要删除的微信"));
        return;
    }
    if (!Prompter::confirmDeletion())
        return;
    if (const auto refusal = WeiXinRules::refuseDeleting(m_data.arrYuTang, *account)) {
        prompt(*refusal);
        return;
    }
    CShuJuKu db;
    if (db.DeleteWeiXin(*account)) {
        prompt(QStringLiteral("删除成功"));
        m_name->clear();
    } else {
        prompt(QStringLiteral("删除微信出错请联系管理员"));
    }
}

void CADDWeiXin::onWeiXinAdded(const CGuiShuWeiXin& account)
{
    m_data.arrWeiXin.append(account);
    m_rows->appendRow(rowOf(account));
}

void CADDWeiXin::onWeiXinUpdated(const CGuiShuWeiXin& old, const CGuiShuWeiXin& now)
{
    const qsizetype at = Upkeep::renameWeiXin(m_data.arrWeiXin, old, now);
    if (at >= 0)
        m_rows->replaceRow(int(at), rowOf(m_data.arrWeiXin[at]));
}

void CADDWeiXin::onWeiXinDeleted(const CGuiShuWeiXin& account)
{
    const qsizetype at = Upkeep::removeWeiXin(m_data.arrWeiXin, account);
    if (at >= 0)
        m_rows->eraseRow(int(at));
}

void CADDWeiXin::onYuTangAdded(const CYuTang& buyer)
{
    m_data.arrYuTang.append(buyer);
}

void CADDWeiXin::onYuTangUpdated(const CYuTang& old, const CYuTang& now)
{
    Upkeep::replaceBuyer(m_data.arrYuTang, old, now);
}

void CADDWeiXin::onYuTangDeleted(const CYuTang& buyer)
{
    Upkeep::removeBuyer(m_data.arrYuTang, buyer);
}
