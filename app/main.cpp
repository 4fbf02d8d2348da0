#include "app/AppIcon.h"
#include "app/CTarnwickApp.h"
#include "app/CommandLine.h"
#include "app/DatabaseSetup.h"
#include "platform/ColourEmoji.h"
#include "version/ProgramVersion.h"
#include "widgets/DesktopServices.h"
#include "widgets/QtTranslations.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationVersion(programVersion());
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvane"));

    {
        // What the command line answers needs no display, so it runs without the GUI.
        QCoreApplication core(argc, argv);
        QTextStream in(stdin);
        QTextStream out(stdout);
        if (const std::optional<int> exitCode =
                CommandLine::answer(QCoreApplication::arguments(), in, out, DatabaseSetup::settingsPath()))
            return *exitCode;
        ColourEmoji::prefer(QCoreApplication::applicationDirPath());
    }

    CTarnwickApp program;
    if (const std::optional<int> exitCode = program.refuseWithoutDesktop())
        return *exitCode;
    QApplication app(argc, argv);
    QtTranslations::install(); // Qt's own buttons and dialogs in Chinese, as the program's texts
    if (const std::optional<QString> mistake = CommandLine::mistakeIn(QCoreApplication::arguments())) {
        QTextStream(stderr) << *mistake << '\n';
        return 2;
    }
    QApplication::setWindowIcon(appIcon()); // the login and every dialog carry it too
    installDesktopServices();
    return program.InitInstance();
}
