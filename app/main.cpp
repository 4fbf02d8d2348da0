#include "app/CTarnwickApp.h"
#include "app/DatabaseSetup.h"
#include "widgets/DesktopServices.h"

#include <QApplication>
#include <QSettings>
#include <QTextStream>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));

    // Configuring the connection needs no display, so it runs without the GUI.
    if (argc > 1 && std::strcmp(argv[1], "--configure-database") == 0) {
        QCoreApplication core(argc, argv);
        QTextStream in(stdin);
        QTextStream out(stdout);
        QSettings settings(DatabaseSetup::settingsPath(), QSettings::IniFormat);
        return DatabaseSetup::configureFromCommandLine(QCoreApplication::arguments(), in, out, settings);
    }

    QApplication app(argc, argv);
    installDesktopServices();
    CTarnwickApp program;
    return program.InitInstance();
}
