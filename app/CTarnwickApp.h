#pragma once

#include "platform/ShowRequests.h"
#include "platform/SingleInstance.h"

#include <QString>
#include <memory>
#include <optional>

class CTarnwickDlg;

// The front of the program: keeps a second copy from running (and brings the running one
// to the front), makes sure the database is usable, then runs the main window. The guard
// is released when the object goes.
class CTarnwickApp {
public:
    CTarnwickApp();
    // For tests: where the guard lives and which file holds the connection settings.
    CTarnwickApp(QString guardDirectory, QString settingsFile);

    // Runs before the application object exists: takes the guard. A refused start without
    // a desktop session can only say why on standard error; the exit code when it ends here.
    std::optional<int> refuseWithoutDesktop();

    // Runs the whole program and returns the process exit code.
    int InitInstance();

    // What runs before the main window: the guard against a second copy, the connection
    // settings, the SQL driver and the schema. Nothing when start-up may go on, otherwise
    // the exit code. A refused start first asks the running copy to come to the front.
    std::optional<int> prepare();

    // After prepare(): from now on a refused start brings window to the front (or the dialog it runs).
    void bringToFrontOnRequest(CTarnwickDlg& window);

    static QString guardName() { return QStringLiteral("NoRepeat"); }

private:
    void takeGuard();

    QString m_guardDirectory;
    QString m_settingsFile;
    std::unique_ptr<SingleInstance> m_guard;
    std::unique_ptr<ShowRequests> m_showRequests; // made once the guard is held
};
