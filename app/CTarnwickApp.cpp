#include "app/CTarnwickApp.h"

#include "app/CTarnwickDlg.h"
#include "app/DatabaseSetup.h"
#include "platform/OldConfigFile.h"
#include "platform/ProfileFile.h"
#include "platform/Prompter.h"
#include "store/ConnectionOptions.h"
#include "store/KeptConnection.h"
#include "version/ProgramVersion.h"

#include <QApplication>
#include <QDir>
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

namespace {

const QString kRunning = QStringLiteral("软件运行中,请不要打开多个");

// Whether windows can be shown at all: a display to connect to, or a platform named.
bool desktopSession()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

} // namespace

void CTarnwickApp::takeGuard()
{
    if (!m_guard)
        m_guard = std::make_unique<SingleInstance>(guardName(), m_guardDirectory);
}

std::optional<int> CTarnwickApp::refuseWithoutDesktop()
{
    takeGuard();
    if (m_guard->acquired() || desktopSession())
        return std::nullopt;
    prompt(kRunning);
    return 1;
}

void CTarnwickApp::bringToFrontOnRequest(CTarnwickDlg& window)
{
    if (m_showRequests)
        QObject::connect(m_showRequests.get(), &ShowRequests::showRequested, &window, &CTarnwickDlg::bringToFront);
}

int CTarnwickApp::InitInstance()
{
    if (const std::optional<int> exitCode = prepare())
        return *exitCode;
    int result = 0;
    {
        // From the login on, the window's work shares one connection to a shared server.
        KeptConnection kept;
        CTarnwickDlg mainWindow;
        bringToFrontOnRequest(mainWindow);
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
    takeGuard();
    if (!m_guard->acquired()) {
        ShowRequests::send(m_guard->socketPath());
        prompt(kRunning);
        return 1;
    }
    // Without the socket a later start is still refused, only without bringing this copy forward.
    if (!m_showRequests) {
        m_showRequests = std::make_unique<ShowRequests>();
        m_showRequests->listen(m_guard->socketPath());
    }

    // An older version's remembered login, from the folder the program was started in.
    OldConfigFile::moveIfOwn(QDir::current().filePath(QStringLiteral("Config.ini")), ProfileFile::defaultPath());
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
