#pragma once

#include "LoadHandOver.h"
#include "MessageForwarder.h"
#include "MessageTarget.h"
#include "NoticeWatcher.h"
#include "ProfileFile.h"

#include <QMainWindow>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class BackgroundLoader;
class CatalogueWindows;
class CGeRenZhongXin;
class QAction;
class QMenu;
class QStackedWidget;
class QSystemTrayIcon;

// The program's only main window, captioned "Quorvane": it logs the operator in, checks
// the version, hosts the pages, opens the maintenance dialogs from its menu bar, hands
// every change message on to the windows that keep copies, and lives on in the tray.
class CTarnwickDlg final : public QMainWindow, public MessageTarget {
    Q_OBJECT
public:
    struct Options {
        QString configPath = ProfileFile::defaultPath();
        std::chrono::milliseconds noticeInterval{10000};
    };

    // A page or maintenance dialog, created once after loading with the main window as
    // parent. Its data object lives in the main window from the start and is registered
    // with the hand-over, so the loader fills it before the window exists.
    struct ChildWindow {
        int command;  // the menu command that shows it
        int page;     // its page index, or -1 for a maintenance dialog
        Receiver receiver;
        std::function<QWidget*(QWidget* parent)> create;
        QWidget* window = nullptr;
    };

    explicit CTarnwickDlg(Options options);
    CTarnwickDlg() : CTarnwickDlg(Options{}) {}
    ~CTarnwickDlg() override;

    // The start-up sequence; false when the program is to end (login left, version differs).
    bool OnInitDialog();

    // Starts the loader thread; the menu commands answer "加载中,请稍后" until it is done.
    void startLoading();

    // Registers a page or maintenance dialog: its command is enabled from then on, and the
    // window is created with the others on the first command after loading.
    void addChildWindow(ChildWindow child);
    LoadHandOver& handOver() { return m_handOver; }

    qintptr handleMessage(int id, quintptr first, quintptr second) override;

    int loadState() const { return m_nLoadState.load(std::memory_order_acquire); }
    int page() const { return m_nPage; }
    QWidget* visiblePage() const;
    CGeRenZhongXin* personalCentre() const { return m_personalCentre; }
    QAction* action(int command) const;
    bool trayAvailable() const;

    static constexpr QSize kPageHostSize{973, 618};

signals:
    void loadingFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenuBar();
    void buildTrayMenu();
    void addTrayIcon();
    void switchPage(int page);
    void openDialog(int command);
    bool childWindowsReady();
    void showInterface();
    void hideInterface();
    void quit();

    Options m_options;
    std::atomic<int> m_nLoadState{0};
    int m_nPage = 0;
    LoadHandOver m_handOver;
    MessageForwarder m_forwarder;
    std::vector<ChildWindow> m_children;
    QStackedWidget* m_pages;
    CGeRenZhongXin* m_personalCentre = nullptr;
    QMenu* m_trayMenu = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    std::unique_ptr<BackgroundLoader> m_loader;
    std::unique_ptr<NoticeWatcher> m_noticeWatcher;
    std::unique_ptr<CatalogueWindows> m_catalogueWindows;
};
