#pragma once

#include "store/FixedText.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class HistoryDialog;
class QLabel;
class QPlainTextEdit;

// Personal centre page ("个人中心"): the logged-in account's name and the current
// announcement. A changed announcement is handed over by the announcement thread and is
// shown with a message, once per change.
class CGeRenZhongXin : public QWidget {
    Q_OBJECT

public:
    // The controls, by the ids they carry as object names.
    enum ControlId : int {
        kAccountLabel = 1056,
        kNoticeBox = 1072,
        kRefreshButton = 1005,
        // Not in the specified template: the embedded database's backups.
        kBackupButton = 1101,
        kRestoreButton = 1102,
        kHistoryButton = 1103, // "操作记录", on every backend
    };

    explicit CGeRenZhongXin(const QString& notice, QWidget* parent = nullptr);

    // "操作记录": the account's change log in a window of its own, one at a time.
    void showHistory();

    // The announcement the page knows: the one read at start-up, then the latest handed over.
    QString notice() const { return m_notice; }

    // Reads the account's name again on a connection of its own and shows it.
    void refreshAccount();

    // Shows an announcement, and says so when it differs from the one shown.
    void takeNotice(const QString& text);

    // "备份数据": a backup of the embedded database now, into backups/ beside it.
    void backUp();
    // "恢复数据": asks for a backup (RestoreDialog), checks it, asks again, keeps the current
    // database and restores the backup; then the account is loaded again (restored()).
    void restore();
    // Chooses the file to restore for the database (an empty answer restores nothing); tests
    // answer in place of the dialog.
    using FileChooser = std::function<QString(QWidget* parent, const QString& database)>;
    void setRestoreChooser(FileChooser choose) { m_chooseRestore = std::move(choose); }

    // What the two buttons say of themselves before they are pressed; %1 is the folder.
    static inline const QString kBackUpTip =
        QStringLiteral("把当前的数据复制一份到备份文件夹:\n%1\n程序每天也会自动备份一次,保留最近的七份。");
    static inline const QString kRestoreTip =
        QStringLiteral("从备份中选一份,用它替换当前的数据。\n替换前,当前的数据会另存到备份文件夹(恢复前的数据)。");

signals:
    void restored();

private:
    FixedText<500> m_notice;
    QLabel* m_accountName;
    QPlainTextEdit* m_noticeBox;
    FileChooser m_chooseRestore;
    QPointer<HistoryDialog> m_history;
};
