#include "account/CGeRenZhongXin.h"

#include "account/HistoryDialog.h"
#include "account/RestoreDialog.h"
#include "platform/Prompter.h"
#include "store/CShuJuKu.h"
#include "store/ConnectionSettings.h"
#include "store/DatabaseBackups.h"
#include "widgets/ControlId.h"

#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

CGeRenZhongXin::CGeRenZhongXin(const QString& notice, QWidget* parent)
    : QWidget(parent)
    , m_notice(notice)
    , m_accountName(new QLabel(this))
    , m_noticeBox(new QPlainTextEdit(this))
{
    withId(m_accountName, kAccountLabel);
    m_accountName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // What the operator types here is neither stored nor sent; the next announcement replaces it.
    withId(m_noticeBox, kNoticeBox);
    m_noticeBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_noticeBox->setPlainText(m_notice);
    auto* refresh = new QPushButton(QStringLiteral("更新"), this);
    withId(refresh, kRefreshButton);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("账号名:"), this), 0, 0);
    layout->addWidget(m_accountName, 0, 1);
    layout->addWidget(refresh, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("最新公告:"), this), 1, 0, 1, 3);
    layout->addWidget(m_noticeBox, 2, 0, 1, 3);
    auto* history = withId(new QPushButton(QStringLiteral("操作记录"), this), kHistoryButton);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(history);
    // Backups are the embedded database's; a shared server is backed up by its administrator.
    if (ConnectionSettings::current().backend() == Backend::Sqlite) {
        const QString folder =
            QDir::toNativeSeparators(DatabaseBackups::folderOf(ConnectionSettings::current().resolved().catalog));
        auto* backUpButton = withId(new QPushButton(QStringLiteral("备份数据"), this), kBackupButton);
        backUpButton->setToolTip(kBackUpTip.arg(folder));
        auto* restoreButton = withId(new QPushButton(QStringLiteral("恢复数据"), this), kRestoreButton);
        restoreButton->setToolTip(kRestoreTip);
        row->addWidget(backUpButton);
        row->addWidget(restoreButton);
        connect(backUpButton, &QPushButton::clicked, this, &CGeRenZhongXin::backUp);
        connect(restoreButton, &QPushButton::clicked, this, &CGeRenZhongXin::restore);
    }
    layout->addLayout(row, 3, 0, 1, 3);
    connect(history, &QPushButton::clicked, this, &CGeRenZhongXin::showHistory);
    m_chooseRestore = [](QWidget* parent, const QString& database) {
        RestoreDialog choice(database, parent);
        return choice.exec() == QDialog::Accepted ? choice.chosenFile() : QString();
    };
    layout->setColumnStretch(1, 1);

    connect(refresh, &QPushButton::clicked, this, &CGeRenZhongXin::refreshAccount);
    refreshAccount();
}

void CGeRenZhongXin::refreshAccount()
{
    CShuJuKu db;
    // A failed query has been reported; the page keeps the name it shows.
    if (db.QueryAccountInfo() != CShuJuKu::kQueryFailed)
        m_accountName->setText(db.szAccountName);
}

void CGeRenZhongXin::showHistory()
{
    if (!m_history) {
        m_history = new HistoryDialog(this);
        m_history->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_history->show();
    m_history->raise();
    m_history->activateWindow();
}

void CGeRenZhongXin::backUp()
{
    const QString database = ConnectionSettings::current().resolved().catalog;
    const DatabaseBackups::Made made = DatabaseBackups::backUp(database, QDateTime::currentDateTime());
    if (!made.error.isEmpty()) {
        prompt(QStringLiteral("备份失败!\r\n错误信息:") + made.error);
        return;
    }
    prompt(QStringLiteral("备份成功：%1").arg(QDir::toNativeSeparators(made.file)));
}

void CGeRenZhongXin::restore()
{
    const QString database = ConnectionSettings::current().resolved().catalog;
    const QString file = m_chooseRestore(this, database);
    if (file.isEmpty())
        return;
    if (const std::optional<QString> problem = DatabaseBackups::problemWith(file)) {
        prompt(QStringLiteral("不能恢复这个文件：") + *problem);
        return;
    }
    if (!Prompter::current().confirm(
            QStringLiteral("恢复数据"),
            QStringLiteral("恢复后当前的数据将被备份中的数据替换(当前数据库会另存一份到备份文件夹),是否继续?")))
        return;
    if (const std::optional<QString> failure = DatabaseBackups::restore(file, database, QDateTime::currentDateTime())) {
        prompt(QStringLiteral("恢复失败!\r\n错误信息:") + *failure);
        return;
    }
    prompt(QStringLiteral("恢复成功,将重新读取数据"));
    refreshAccount();
    emit restored();
}

void CGeRenZhongXin::takeNotice(const QString& text)
{
    // Converted to the field's own type first, so both sides of the comparison have had the same
    // treatment. If the conversion alters a text, comparing the raw one would announce the same
    // notice again at each delivery.
    const decltype(m_notice) changed = text;
    if (changed == m_notice)
        return;
    // Stored before the message, so the same text arriving while the message is open already
    // compares equal.
    m_notice = changed;
    m_noticeBox->setPlainText(m_notice);
    // Shown even while another page covers this one.
    prompt(QStringLiteral("系统有新公告,请到【个人中心】公告栏查看"));
}
