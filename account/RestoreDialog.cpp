#include "account/RestoreDialog.h"

#include "store/DatabaseBackups.h"
#include "widgets/ControlId.h"
#include "widgets/FileDialogs.h"
#include "widgets/ReportView.h"
#include "widgets/RowTableModel.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sizes as a file manager writes them: whole kilobytes, their thousands grouped.
QString sizeText(qint64 bytes, const QLocale& locale)
{
    return QStringLiteral("%1 KB").arg(locale.toString((bytes + 1023) / 1024));
}

} // namespace

RestoreDialog::RestoreDialog(const QString& database, QWidget* parent)
    : QDialog(parent)
    , m_rows(new RowTableModel({QStringLiteral("备份时间"), QStringLiteral("类型"), QStringLiteral("大小")}, this))
    , m_list(
          withId(new ReportView(m_rows, {{180, QStringLiteral("2018年12月31日 23:59:59")}, {110}, {90}}, this), kList))
    , m_restore(withId(new QPushButton(QStringLiteral("恢复"), this), kRestoreButton))
    , m_folder(DatabaseBackups::folderOf(database))
    , m_chooseFile([](QWidget* parentWindow, const QString& folder) {
        return FileDialogs::openFile(parentWindow, QStringLiteral("恢复数据"), folder,
                                     QStringLiteral("数据库备份 (*.db)"));
    })
{
    setWindowTitle(QStringLiteral("恢复数据"));
    QList<RowTableModel::Row> rows;
    const QLocale locale;
    for (const DatabaseBackups::Backup& backup : DatabaseBackups::restorable(database)) {
        rows.append({qint32(rows.size()),
                     {backup.taken.toString(QStringLiteral("yyyy年M月d日 HH:mm:ss")),
                      backup.kind == DatabaseBackups::Backup::Kind::Regular ? kRegularBackup : kBeforeRestore,
                      sizeText(backup.bytes, locale)}});
        m_files << backup.file;
    }
    m_rows->setRows(rows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setNote(rows.isEmpty() ? kNoBackups : QString());
    m_list->horizontalHeader()->setStretchLastSection(true);

    auto* explanation = new QLabel(QStringLiteral("选择要恢复的备份。恢复后当前的数据会被它替换,"
                                                  "替换前当前的数据另存一份到备份文件夹:\n%1")
                                       .arg(QDir::toNativeSeparators(m_folder)),
                                   this);
    explanation->setWordWrap(true);
    explanation->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* other = withId(new QPushButton(QStringLiteral("其他文件..."), this), kOtherFileButton);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    m_restore->setDefault(true);
    m_restore->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(other);
    buttons->addStretch();
    buttons->addWidget(m_restore);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(560, 360);

    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_restore->setEnabled(m_list->firstSelectedRow() >= 0); });
    connect(m_list, &ReportView::doubleClickedAnywhere, this, &RestoreDialog::restoreSelected);
    connect(m_restore, &QPushButton::clicked, this, &RestoreDialog::restoreSelected);
    connect(other, &QPushButton::clicked, this, &RestoreDialog::chooseOtherFile);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void RestoreDialog::restoreSelected()
{
    const int row = m_list->firstSelectedRow();
    if (row < 0)
        return;
    m_chosen = m_files.at(row);
    accept();
}

void RestoreDialog::chooseOtherFile()
{
    const QString file = m_chooseFile(this, m_folder);
    if (file.isEmpty())
        return;
    m_chosen = file;
    accept();
}
