/*
 * Prepares the process that runs the tests: screenless platform, Chinese locale, desktop services.
 */
#include "widgets/DesktopServices.h"

#include <QApplication>
#include <QLocale>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // QApplication picks its platform plugin when constructed, so this must come first; a value
    // already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keeps tests away from the user's own settings, key and database.
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuorvaneTests"));
    installDesktopServices();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
