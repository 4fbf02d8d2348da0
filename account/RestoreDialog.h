#pragma once

#include <QDialog>
#include <functional>

class QPushButton;
class ReportView;
class RowTableModel;

// "恢复数据": the backups of the embedded database to restore from, the newest first, each
// with the moment it was taken, what it is (a backup, or the data kept before an earlier
// restore) and its size. "其他文件..." takes a backup from elsewhere through a file chooser.
// Accepted with the chosen file.
class RestoreDialog final : public QDialog {
    Q_OBJECT

public:
    // The controls, by the ids they carry as object names.
    enum ControlId : int {
        kList = 1201,
        kRestoreButton = 1202,
        kOtherFileButton = 1203,
    };

    static inline const QString kRegularBackup = QStringLiteral("备份");
    static inline const QString kBeforeRestore = QStringLiteral("恢复前的数据");
    static inline const QString kNoBackups = QStringLiteral("还没有备份");

    RestoreDialog(const QString& database, QWidget* parent);

    QString chosenFile() const { return m_chosen; }

    // Asks for a file outside the list, starting in folder; tests answer in its place.
    using FileChooser = std::function<QString(QWidget* parent, const QString& folder)>;
    void setFileChooser(FileChooser choose) { m_chooseFile = std::move(choose); }

private:
    void restoreSelected();
    void chooseOtherFile();

    QStringList m_files;
    RowTableModel* m_rows;
    ReportView* m_list;
    QPushButton* m_restore;
    QString m_folder;
    QString m_chosen;
    FileChooser m_chooseFile;
};
