/*
 * SetUp builds a fixed history in the backups folder: two backups a day apart and a restore a
 * minute after the second, which leaves a third file. All moments are passed in, so file names and
 * list rows can be compared exactly. The cases then open a RestoreDialog on the same database path
 * and read its list, choose a file by button, double click or file chooser, and check
 * chosenFile().
 */
#include "account/RestoreDialog.h"

#include "store/DatabaseBackups.h"
#include "tests/support/OperationsFixture.h"
#include "tests/support/WindowDriver.h"
#include "widgets/ReportView.h"

#include <QDir>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Two backups, a day apart, and the copy a restore kept of the database before it.
class RestoreDialogTest : public OperationsTest {
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        storeStraight(Sample::buyer(QStringLiteral("tb_a")));
        first = DatabaseBackups::backUp(databaseFile(), t0).file;
        second = DatabaseBackups::backUp(databaseFile(), t0.addDays(1)).file;
        // The restore runs at 03:15 on 9 November plus one day and 60 seconds, that is 03:16:00 on
        // 10 November, which gives the 20181110-031600 in the name below. An empty optional means
        // it succeeded; otherwise the test body does not run.
        ASSERT_EQ(DatabaseBackups::restore(first, databaseFile(), t0.addDays(1).addSecs(60)), std::nullopt);
        kept = QDir(DatabaseBackups::folderOf(databaseFile()))
                   .filePath(QStringLiteral("before-restore-20181110-031600.db"));
    }

    QString databaseFile() const { return database.settings().catalog; }

    const QDateTime t0 = QDateTime(QDate(2018, 11, 9), QTime(3, 15, 0));
    QString first;
    QString second;
    QString kept;
};

TEST_P(RestoreDialogTest, ListsEachBackupNewestFirstWithItsMomentKindAndSize)
{
    RestoreDialog dialog(databaseFile(), nullptr);
    // Rows are ordered by moment regardless of kind: the copy kept by the restore is a minute
    // newer than the second backup and comes first.
    EXPECT_EQ(column(&dialog, RestoreDialog::kList, 0),
              (QStringList{QStringLiteral("2018年11月10日 03:16:00"), QStringLiteral("2018年11月10日 03:15:00"),
                           QStringLiteral("2018年11月9日 03:15:00")}));
    EXPECT_EQ(column(&dialog, RestoreDialog::kList, 1),
              (QStringList{QStringLiteral("恢复前的数据"), QStringLiteral("备份"), QStringLiteral("备份")}));
    // Only the form of the size is checked, digits with optional commas and KB, because the exact
    // file size is up to SQLite.
    for (const QString& size : column(&dialog, RestoreDialog::kList, 2))
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9,]+ KB$")).match(size).hasMatch())
            << size.toStdString();
    EXPECT_EQ(control<ReportView>(dialog, RestoreDialog::kList)->note(), QString());
}

TEST_P(RestoreDialogTest, TheSelectedRowOrTheOneDoubleClickedIsChosen)
{
    {
        RestoreDialog dialog(databaseFile(), nullptr);
        auto* restore = control<QPushButton>(dialog, RestoreDialog::kRestoreButton);
        EXPECT_FALSE(restore->isEnabled());
        selectRow(&dialog, RestoreDialog::kList, 1);
        // Asserted before the click, since a disabled button ignores clicks.
        ASSERT_TRUE(restore->isEnabled());
        restore->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Row 1 is the backup of 10 November, 03:15; row 0 is the copy kept by the restore.
        EXPECT_EQ(dialog.chosenFile(), second);
    }
    RestoreDialog dialog(databaseFile(), nullptr);
    doubleClickRow(&dialog, RestoreDialog::kList, 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosenFile(), kept);
}

TEST_P(RestoreDialogTest, AnotherFileComesFromAFileChooserStartingInTheBackupsFolder)
{
    RestoreDialog dialog(databaseFile(), nullptr);
    dialog.show();
    // The chooser captures this by reference. It is empty for the first click, as if the user had
    // cancelled, and holds a path for the second.
    QString answer;
    QStringList folders;
    dialog.setFileChooser([&](QWidget*, const QString& folder) {
        folders << folder;
        return answer;
    });
    click(&dialog, RestoreDialog::kOtherFileButton);
    EXPECT_TRUE(dialog.isVisible()); // the chooser left without a file
    answer = QStringLiteral("/media/usb/quorvane-20181101-120000.db");
    click(&dialog, RestoreDialog::kOtherFileButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosenFile(), answer);
    // Both clicks start in the backups folder, the one after a cancelled choice too.
    EXPECT_EQ(folders, QStringList(2, DatabaseBackups::folderOf(databaseFile())));
}

TEST_P(RestoreDialogTest, WithoutBackupsTheListSaysSo)
{
    // SetUp's files go together with their folder, so a missing folder has to read as an empty
    // list.
    QDir(DatabaseBackups::folderOf(databaseFile())).removeRecursively();
    RestoreDialog dialog(databaseFile(), nullptr);
    EXPECT_TRUE(column(&dialog, RestoreDialog::kList, 0).isEmpty());
    EXPECT_EQ(control<ReportView>(dialog, RestoreDialog::kList)->note(), QStringLiteral("还没有备份"));
}

QUORVANE_ON_SQLITE(RestoreDialogTest);

} // namespace
