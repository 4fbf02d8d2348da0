#pragma once

#include <QObject>
#include <functional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

// The main window's place in the notification area: the icon and its menu ("显示界面",
// "隐藏界面", "联系管理员", "退出"). The notification area comes and goes with the desktop;
// without it the menu's commands live in the window's right-click menu, so that the program
// can always be shown and ended.
class TrayPresence final : public QObject {
    Q_OBJECT
public:
    // The menu's commands carry their command ids as object names, children of window.
    TrayPresence(QWidget& window, std::function<bool()> trayAvailable);

    bool available() const { return m_available(); }
    // Shows the icon when the desktop has a notification area.
    void addIcon();
    void removeIcon();
    // Whether the window may hide: true, with the icon shown, when there is a notification
    // area to show it from again; otherwise the menu joins the window's right-click menu.
    bool holdsHiddenWindow();

signals:
    void showRequested();
    void hideRequested();
    void quitRequested();

private:
    QWidget& m_window;
    std::function<bool()> m_available;
    QMenu* m_menu;
    QSystemTrayIcon* m_icon = nullptr;
};
