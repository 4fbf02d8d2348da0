#pragma once

#include "app/BackgroundLoader.h"
#include "app/ChangeListener.h"
#include "app/ChangeRoutes.h"
#include "app/DatabaseSetup.h"
#include "app/LocalCopyKeeper.h"
#include "app/NoticeWatcher.h"
#include "app/PeerChangeIntake.h"
#include "app/WhenNoBoxIsOpen.h"
#include "app/WindowPlace.h"
#include "platform/ProfileFile.h"
#include "store/ChangeForwarder.h"
#include "store/ChangeSink.h"
#include "store/LoadHandOver.h"
#include "store/LocalCopyFile.h"

#include <QMainWindow>
#include <QSystemTrayIcon>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ChildWindows;
class CGeRenZhongXin;
class LoadStatus;
class QAction;
class QStackedWidget;
class TrayPresence;

// Main window ("Quorvane"): the program's only one. It logs the operator in, checks the
// version, hosts the pages, opens the maintenance dialogs from its menu bar, hands every
// change on to the windows that keep copies, and lives on in the tray. It is the store's
// change sink from its construction to its end.
class CTarnwickDlg final : public QMainWindow, public ChangeSink {
    Q_OBJECT
public:
    struct Options {
        QString configPath = ProfileFile::defaultPath();
        std::chrono::milliseconds noticeInterval{10000};
        std::function<bool()> trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable;
        // How often the listener for other clients' changes checks its connection.
        std::chrono::milliseconds changeCheckInterval{5000};
        // The program's settings file, where the window's place and size are kept.
        QString settingsPath = DatabaseSetup::settingsPath();
        // Where a team client keeps its accounts' local copies, and how often it writes one.
        QString copiesFolder = LocalCopyFile::defaultFolder();
        std::chrono::milliseconds copyInterval = std::chrono::minutes(5);
    };

    // Makes a page or maintenance dialog, with the main window (or its page host) as parent.
    using WindowFactory = std::function<QWidget*(QWidget* parent)>;
    // The windows a page owns that keep copies too, under the receivers they hear changes as.
    using HostedReceivers = std::function<QList<std::pair<Receiver, ChangeReceiver*>>(QWidget* window)>;

    explicit CTarnwickDlg(Options options);
    CTarnwickDlg()
        : CTarnwickDlg(Options{})
    {
    }
    ~CTarnwickDlg() override;

    // The start-up sequence; false when the program is to end (login left, version differs).
    bool OnInitDialog();

    // Shows the window once the operator has logged in, and raises whatever dialog runs.
    void bringToFront();

    // Starts following the account's other clients and loading it. A team client starts
    // from its local copy when the server confirms it, and follows the others from the
    // copy's position once it is shown; otherwise it loads from the server, and the status
    // bar says why.
    void startAccount();
    // Starts the loader thread; the menu commands answer "加载中,请稍后" until it is done.
    void startLoading();
    // On a shared PostgreSQL server, starts following the changes of the account's other
    // clients (after the change log's position from, when given, reading what came since);
    // the embedded database has no other clients.
    void startFollowingOtherClients(std::optional<qint64> from = std::nullopt);
    // The copies every change is compared with, which a local copy is written from.
    KeptCopies referenceCopies() const;
    // Loads the account again: the windows go, and are made again from the new copies on
    // the first command after loading. Waits while a message box or dialog is open, since
    // the window that opened it may be one that goes.
    void reloadAccount();
    const ChangeListener* changeListener() const { return m_changeListener.get(); }

    // Registers a maintenance dialog or a page: its command is enabled from then on, and the
    // window is created with the others, in registration order, on the first command after
    // loading. Its data object lives in the main window from the start and is registered
    // with the hand-over, so the loader fills it before the window exists.
    void addDialog(int command, Receiver receiver, WindowFactory create);
    void addPage(int command, int page, Receiver receiver, WindowFactory create, HostedReceivers hosted = {});
    LoadHandOver& handOver() { return m_handOver; }

    // Hands a change on to the windows that keep its kind, in their fixed order.
    void take(const ChangeMessage& change) override;

    LoadState loadState() const { return m_nLoadState.load(std::memory_order_acquire); }
    int page() const { return m_nPage; }
    QWidget* visiblePage() const;
    CGeRenZhongXin* personalCentre() const { return m_personalCentre; }
    QAction* action(int command) const;
    bool trayAvailable() const;
    // How many threads the program's windows left running at their end, stuck on the
    // server; the program then ends without its own teardown.
    static int threadsLeftBehind();

    // The size of a first start, and the smallest the window can be made.
    static constexpr QSize kPageHostSize{973, 618};

signals:
    void loadingFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct ChildWindow {
        int command;             // the menu command that shows it
        std::optional<int> page; // its page index; none for a maintenance dialog
        Receiver receiver;
        WindowFactory create;
        HostedReceivers hosted;
        QWidget* window = nullptr;
    };

    void addChildWindow(ChildWindow child);
    void buildMenuBar();
    void switchPage(int page);
    void openDialog(int command);
    bool childWindowsReady();
    void createChildWindows();
    void attachToForwarding(const ChildWindow& child, bool attached);
    void offerReload();
    void reloadNow();
    void readAgain();
    void startLoader(std::optional<LocalCopyPlace> copy);
    void copyRefused(const QString& why);
    // After the load, the status bar says that start-up upgraded the database and where the
    // account was read from, or goes.
    void showStartNoticeOrHideStatus();
    // A line in the status bar for a while, without a box to close; then the bar goes.
    void showStatusLine(const QString& line);
    // A table could not be read: the operator is told which and asked whether to read again.
    void loadFailed(const QString& table);
    void offerReadAgain();
    void showInterface();
    void hideInterface();
    // What the open side panels added to the window's width.
    int widthAddedByPages() const;
    void quit();
    // Takes a backup of the embedded database when the last one is older than a day.
    void backUpIfDue();
    void stopThreads();
    void stopLoader();

    Options m_options;
    WindowPlace m_place;
    std::atomic<LoadState> m_nLoadState{LoadState::Loading};
    bool m_quitting = false;
    int m_nPage = 0;
    LoadHandOver m_handOver;
    ChangeForwarder<Receiver> m_forwarder{&ChangeRoutes::receiversOf};
    ScopedChangeSink m_installedAsSink{*this};
    std::vector<ChildWindow> m_children;
    QStackedWidget* m_pages;
    CGeRenZhongXin* m_personalCentre = nullptr;
    LoadStatus* m_loadStatus;
    TrayPresence* m_tray;
    std::unique_ptr<BackgroundLoader> m_loader;
    QString m_failedTable;
    WhenNoBoxIsOpen* m_reload;
    std::unique_ptr<NoticeWatcher> m_noticeWatcher;
    std::unique_ptr<ChangeListener> m_changeListener;
    std::unique_ptr<ChildWindows> m_childWindows;
    // Made with the child windows, whose copies it compares other clients' changes with.
    std::unique_ptr<PeerChangeIntake> m_peerChanges;
    std::unique_ptr<LocalCopyKeeper> m_copyKeeper;
    // What the status bar says after this load of where the account was read from.
    QString m_startNotice;
};
