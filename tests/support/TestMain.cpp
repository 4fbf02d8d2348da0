#include "platform/ColourEmoji.h"
#include "widgets/DesktopServices.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Offscreen, one screen as large as a large desktop's: a window is held to its screen as
    // on a desktop, and the tests' windows, however wide they make them, fit on it.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QUORVANE_OFFSCREEN_SCREEN);
    // Keeps tests away from the user's own settings, key and database, and each test's
    // process, as ctest runs them side by side, away from the others': settings one test
    // writes never land under another that reads them.
    const QTemporaryDir home;
    if (home.isValid())
        qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    // Fonts as the program reads them.
    ColourEmoji::prefer(QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath());
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuorvaneTests"));
    installDesktopServices();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
