/*
 * Offers the same four commands from a notification-area icon or from the window itself, depending
 * on what the desktop provides at the moment of asking. One set of QAction objects serves both
 * places, so a command is connected once and ends in the same signal wherever it is chosen. The
 * icon is made on demand, and the other methods treat a null m_icon as not yet shown.
 */
#include "app/TrayPresence.h"

#include "app/AppIcon.h"
#include "app/Commands.h"
#include "platform/AdminContact.h"
#include "platform/Prompter.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>
#include <utility>

TrayPresence::TrayPresence(QWidget& window, std::function<bool()> trayAvailable)
    : QObject(&window)
    , m_window(window)
    , m_available(std::move(trayAvailable))
    , m_menu(new QMenu(&window))
{
    auto item = [this](const QString& text, int id, auto handler) {
        QAction* a = m_menu->addAction(text);
        a->setObjectName(QString::number(id));
        connect(a, &QAction::triggered, this, handler);
    };
    item(QStringLiteral("显示界面"), Command::ShowInterface, &TrayPresence::showRequested);
    item(QStringLiteral("隐藏界面"), Command::HideInterface, &TrayPresence::hideRequested);
    m_menu->addSeparator();
    item(QStringLiteral("联系管理员"), Command::ContactAdmin, [] { prompt(adminContactText()); });
    m_menu->addSeparator();
    item(QStringLiteral("退出"), Command::Quit, &TrayPresence::quitRequested);
    // Without a notification area there will be no icon to open the menu from, so the window
    // carries the actions from the start.
    if (!available())
        m_window.addActions(m_menu->actions());
}

void TrayPresence::addIcon()
{
    if (!available())
        return;
    m_icon = new QSystemTrayIcon(appIcon(), this);
    m_icon->setToolTip(QStringLiteral("Velbrook"));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit showRequested();
    });
    m_icon->show();
}

void TrayPresence::removeIcon()
{
    if (m_icon)
        m_icon->hide();
}

bool TrayPresence::holdsHiddenWindow()
{
    // Asked each time: without a notification area a hidden window could never be shown
    // or ended again.
    if (available()) {
        // The icon is still missing if the notification area appeared only after start-up.
        if (!m_icon)
            addIcon();
        return true;
    }
    // Repeated calls do no harm: QWidget moves an action it already has instead of listing it
    // twice.
    m_window.addActions(m_menu->actions());
    return false;
}

void TrayPresence::windowHidden()
{
    // Without an icon the flag stays unset, so the message is kept for a later hide.
    if (m_toldStillRunning || !m_icon)
        return;
    m_toldStillRunning = true;
    m_icon->showMessage(QStringLiteral("Quorvane"), kStillRunning, appIcon());
}
