#pragma once

#include <QObject>
#include <QString>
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
    // The first time in a run the window has gone to the notification area, a message from
    // the icon says that the program still runs there (kStillRunning).
    void windowHidden();

    static inline const QString kStillRunning =
        QStringLiteral("Quorvane 仍在运行。单击通知区域的图标打开窗口,右键菜单中的“退出”结束程序。");

signals:
    void showRequested();
    void hideRequested();
    void quitRequested();

private:
    QWidget& m_window;
    std::function<bool()> m_available;
    QMenu* m_menu;
    QSystemTrayIcon* m_icon = nullptr;
    bool m_toldStillRunning = false;
};
