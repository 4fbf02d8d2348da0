#pragma once

#include "platform/SingleInstance.h"

#include <QString>
#include <memory>
#include <optional>

// The front of the program: keeps a second copy from running, makes sure the database is
// usable, then runs the main window. The guard is released when the object goes.
class CTarnwickApp {
public:
    CTarnwickApp();
    // For tests: where the guard lives and which file holds the connection settings.
    CTarnwickApp(QString guardDirectory, QString settingsFile);

    // Runs the whole program and returns the process exit code.
    int InitInstance();

    // What runs before the main window: the guard against a second copy, the connection
    // settings, the SQL driver and the schema. Nothing when start-up may go on, otherwise
    // the exit code.
    std::optional<int> prepare();

    static QString guardName() { return QStringLiteral("NoRepeat"); }

private:
    QString m_guardDirectory;
    QString m_settingsFile;
    std::unique_ptr<SingleInstance> m_guard;
};
