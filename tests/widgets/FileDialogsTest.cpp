#include "widgets/FileDialogs.h"

#include "tests/support/EventLoop.h"
#include "widgets/QtTranslations.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// What an operator sees of a chooser: its list's columns by title, where each begins and
// ends in the list, and how wide the visible part of the list is.
struct Columns {
    QStringList titles;
    QList<QPair<int, int>> spans;
    int visibleWidth = 0;
    int dateWidthNeeded = 0;
};

Columns columnsOf(QFileDialog& chooser)
{
    Columns seen;
    auto* list = chooser.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list || !list->isVisible())
        return seen;
    const QHeaderView* header = list->header();
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        seen.titles << list->model()->headerData(section, Qt::Horizontal).toString();
        const int start = header->sectionViewportPosition(section);
        seen.spans << qMakePair(start, start + header->sectionSize(section));
    }
    seen.visibleWidth = list->viewport()->width();
    // The chooser writes dates as the system does.
    const QString date =
        QLocale::system().toString(QDateTime(QDate(2018, 12, 31), QTime(23, 59, 59)), QLocale::ShortFormat);
    seen.dateWidthNeeded = list->fontMetrics().horizontalAdvance(date);
    return seen;
}

// Opens a chooser the way the pages do and notes its columns once it shows.
template <typename Open>
Columns columnsWhenOpen(Open open)
{
    Columns seen;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        look.stop();
        seen = columnsOf(*chooser);
        chooser->reject();
    });
    look.start();
    EXPECT_EQ(open(), QString());
    return seen;
}

// Qt's own chooser (this desktop has none of its own) opens in the detail view, wide enough
// that each file's size and date show whole beside its name.
TEST(FileDialogsTest, ChoosersShowTheSizeAndTheDateOfEveryFile)
{
    QTemporaryDir dir;
    QFile(dir.filePath(QStringLiteral("鱼苗.xlsx"))).open(QIODevice::WriteOnly);
    const std::function<QString()> choosers[] = {
        [&] {
            return FileDialogs::openFile(nullptr, QStringLiteral("导入表格"), dir.path(),
                                         QStringLiteral("表格 (*.xlsx)"));
        },
        [&] {
            return FileDialogs::saveFile(nullptr, QStringLiteral("导出表格"), dir.filePath(QStringLiteral("新.xlsx")),
                                         QStringLiteral("Excel 表格 (*.xlsx)"));
        },
    };
    for (const auto& open : choosers) {
        const Columns seen = columnsWhenOpen(open);
        ASSERT_EQ(seen.titles.size(), 4) << "not in the detail view";
        for (int c = 0; c < seen.titles.size(); ++c) {
            SCOPED_TRACE(seen.titles[c].toStdString());
            EXPECT_GE(seen.spans[c].first, 0);
            EXPECT_LE(seen.spans[c].second, seen.visibleWidth);
        }
        EXPECT_GE(seen.spans[3].second - seen.spans[3].first, seen.dateWidthNeeded);
    }
}

// Qt's chooser shows the computer and the home folder beside the list; an operator's home
// folder may have a long name, which shows whole, while the list still shows every column.
TEST(FileDialogsTest, ThePlacesBesideTheListShowTheHomeFoldersNameWhole)
{
    // A home of its own, and the settings in which Qt's chooser keeps its places and widths
    // somewhere of their own, as at an operator's first export.
    QTemporaryDir dir;
    const QString name = QStringLiteral("zhangsan-旗舰店-operator.home");
    ASSERT_TRUE(QDir(dir.path()).mkdir(name));
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", dir.filePath(name).toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    struct Places {
        int nameWidth = 0;
        int shownWidth = 0;
        bool scrolls = true;
    } places;
    Columns columns;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        look.stop();
        auto* sidebar = chooser->findChild<QListView*>(QStringLiteral("sidebar"));
        ASSERT_NE(sidebar, nullptr);
        const QModelIndexList named = sidebar->model()->match(sidebar->model()->index(0, 0), Qt::DisplayRole, name);
        ASSERT_EQ(named.size(), 1);
        places = {sidebar->sizeHintForIndex(named.first()).width(), sidebar->viewport()->width(),
                  sidebar->horizontalScrollBar()->isVisible()};
        columns = columnsOf(*chooser);
        chooser->reject();
    });
    look.start();
    FileDialogs::saveFile(nullptr, QStringLiteral("导出表格"), dir.filePath(QStringLiteral("鱼苗.xlsx")),
                          QStringLiteral("Excel 表格 (*.xlsx)"));
    qputenv("HOME", home);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    EXPECT_GT(places.nameWidth, 0);
    EXPECT_LE(places.nameWidth, places.shownWidth);
    EXPECT_FALSE(places.scrolls);
    ASSERT_EQ(columns.titles.size(), 4);
    EXPECT_LE(columns.spans[3].second, columns.visibleWidth);
    EXPECT_GE(columns.spans[3].second - columns.spans[3].first, columns.dateWidthNeeded);
}

// On a desktop of any language the kinds in the list are Chinese after start-up, as the rest
// of the chooser is (this test machine's locale is "C", which the program starts from).
TEST(FileDialogsTest, TheKindsOfFilesAndFoldersAreChinese)
{
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(QtTranslations::install()) << "qt6-translations-l10n is not installed";
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    QTemporaryDir dir;
    QFile(dir.filePath(QStringLiteral("鱼苗.xlsx"))).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("旧表格")));
    QStringList kinds;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        look.stop();
        auto* files = chooser->findChild<QFileSystemModel*>();
        ASSERT_NE(files, nullptr);
        const QModelIndex folder = files->index(dir.path());
        EXPECT_TRUE(processEventsUntil([&] { return files->rowCount(folder) == 2; }));
        for (const char* name : {"旧表格", "鱼苗.xlsx"})
            kinds << files->index(dir.filePath(QString::fromUtf8(name)), 2).data().toString();
        chooser->reject();
    });
    look.start();
    FileDialogs::openFile(nullptr, QStringLiteral("导入表格"), dir.path(), QStringLiteral("表格 (*.xlsx)"));
    ASSERT_EQ(kinds.size(), 2);
    EXPECT_EQ(kinds[0], QStringLiteral("文件夹"));
    EXPECT_TRUE(kinds[1].contains(QRegularExpression(QStringLiteral("\\p{Han}")))) << kinds[1].toStdString();
}

} // namespace
