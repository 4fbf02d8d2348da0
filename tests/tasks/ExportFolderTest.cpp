/*
 * Checks where an export starts: in a default folder until remember() has stored the folder of a
 * saved file, and in that default again once the stored folder is gone.
 */
#include "tasks/ExportFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ExportFolderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Declared after dir because its path comes from dir, and members are initialized in the order
    // of their declaration.
    QSettings settings{dir.filePath(QStringLiteral("Quorvane.ini")), QSettings::IniFormat};
};

TEST_F(ExportFolderTest, StartsInTheDocumentsFolderThenInTheLastFolderUsed)
{
    // The documents folder when it exists, else the home folder; never the working folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString first = ExportFolder::start(settings);
    EXPECT_EQ(first, QFileInfo(documents).isDir() ? documents : QDir::homePath());

    const QString reports = dir.filePath(QStringLiteral("报表"));
    ASSERT_TRUE(QDir().mkdir(reports));
    ExportFolder::remember(settings, reports + QStringLiteral("/任务统计.csv"));
    EXPECT_EQ(ExportFolder::start(settings), reports);
    // Writes pending changes to the ini file before a second QSettings object looks up the key
    // there.
    settings.sync();
    EXPECT_EQ(
        QSettings(settings.fileName(), QSettings::IniFormat).value(QStringLiteral("Export/LastFolder")).toString(),
        reports);

    // A folder since removed is not offered again.
    ASSERT_TRUE(QDir(reports).removeRecursively());
    EXPECT_EQ(ExportFolder::start(settings), first);
}

} // namespace
