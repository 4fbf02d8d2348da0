#include "app/CTarnwickApp.h"

#include "app/CTarnwickDlg.h"
#include "app/DatabaseSetup.h"
#include "app/ProgramVersion.h"
#include "platform/Prompter.h"
#include "store/ConnectionOptions.h"

#include <QApplication>
#include <QSettings>
#include <cstdio>
#include <cstdlib>

CTarnwickApp::CTarnwickApp()
    : CTarnwickApp(SingleInstance::defaultDirectory(), DatabaseSetup::settingsPath())
{
}

CTarnwickApp::CTarnwickApp(QString guardDirectory, QString settingsFile)
    : m_guardDirectory(std::move(guardDirectory))
    , m_settingsFile(std::move(settingsFile))
{
}

int CTarnwickApp::InitInstance()
{
    if (const std::optional<int> exitCode = prepare())
        return *exitCode;
    int result = 0;
    {
        CTarnwickDlg mainWindow;
        if (!mainWindow.OnInitDialog())
            return 0;
        mainWindow.show();
        result = QApplication::exec();
    }
    if (CTarnwickDlg::threadsLeftBehind() > 0) {
        // A thread still waits on the server with a connection of its own; the teardown of
        // the database layer must not pull that connection away under it.
        m_guard.reset();
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}

std::optional<int> CTarnwickApp::prepare()
{
    m_guard = std::make_unique<SingleInstance>(guardName(), m_guardDirectory);
    if (!m_guard->acquired()) {
        prompt(QStringLiteral("软件运行中,请不要打开多个"));
        return 1;
    }

    QSettings settings(m_settingsFile, QSettings::IniFormat);
    ConnectionSettings::setCurrent(ConnectionSettings::load(settings));
    if (const std::optional<QString> unusable = unusableDriverText(ConnectionSettings::current())) {
        prompt(*unusable);
        return 1;
    }
    if (!DatabaseSetup::prepareDatabase(programVersion()))
        return 1;
    return std::nullopt;
}
