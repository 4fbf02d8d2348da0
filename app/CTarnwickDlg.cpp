#include "app/CTarnwickDlg.h"

#include "store/DatabaseBackups.h"

#include "account/CDengLu.h"
#include "account/CGeRenZhongXin.h"
#include "account/VersionCheck.h"
#include "app/AppIcon.h"
#include "app/BackgroundLoader.h"
#include "app/CAboutDlg.h"
#include "app/ChildWindows.h"
#include "app/Commands.h"
#include "app/LoadStatus.h"
#include "app/ThreadJoin.h"
#include "app/TrayPresence.h"
#include "platform/Prompter.h"
#include "store/CShuJuKu.h"
#include "store/LocalCopyStart.h"
#include "store/PeerChange.h"
#include "store/SchemaCheck.h"
#include "store/ServerHost.h"
#include "version/ProgramVersion.h"
#include "widgets/HostedPage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <utility>

CTarnwickDlg::CTarnwickDlg(Options options)
    : m_options(std::move(options))
    , m_place(m_options.settingsPath)
    , m_pages(new QStackedWidget(this))
{
    setWindowTitle(QStringLiteral("Quorvane"));
    setWindowIcon(appIcon());
    // The program lives on in the tray until "退出": a message box closed while this
    // window is hidden must not end it as the last window closing.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    setCentralWidget(m_pages);
    // The operator may make the window larger or maximise it; the lists grow with it.
    setMinimumSize(kPageHostSize);
    m_place.restore(*this, kPageHostSize);
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(m_loadStatus = new LoadStatus(statusBar()));
    statusBar()->hide(); // shown only while the account loads
    buildMenuBar();
    menuBar()->hide(); // shown once the operator has logged in and the version is right

    // Right-clicking the window offers what a window menu would: the About box.
    auto* about = new QAction(QStringLiteral("关于 Quorvane(&A)..."), this);
    connect(about, &QAction::triggered, this, [this] { CAboutDlg(this).exec(); });
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    m_tray = new TrayPresence(*this, m_options.trayAvailable);
    connect(m_tray, &TrayPresence::showRequested, this, &CTarnwickDlg::showInterface);
    connect(m_tray, &TrayPresence::hideRequested, this, &CTarnwickDlg::hideInterface);
    connect(m_tray, &TrayPresence::quitRequested, this, &CTarnwickDlg::quit);
    m_childWindows = std::make_unique<ChildWindows>(*this);
    m_peerChanges = std::make_unique<PeerChangeIntake>(*this, m_childWindows->referenceCopies());
    m_reload = new WhenNoBoxIsOpen([this] { reloadNow(); }, this);
    // The standby took over: the client goes on there, and says so without a box.
    ServerHost::onSwitch([this] {
        QMetaObject::invokeMethod(
            this, [this] { showStatusLine(QStringLiteral("已切换到备用服务器")); }, Qt::QueuedConnection);
    });
}

namespace {
std::atomic<int> threadsLeft{0};
} // namespace

CTarnwickDlg::~CTarnwickDlg()
{
    ServerHost::onSwitch({});
    stopThreads();
    // The windows read their data objects, which go with this object's members.
    for (ChildWindow& child : m_children)
        delete child.window;
}

namespace {

// A thread stuck on a slow or vanished server is left behind rather than holding the exit
// or a reload: once told to stop it touches nothing of this window, and it is never deleted.
constexpr std::chrono::seconds kGrace{3};
// How long a load waits for the listener to hear every change before it reads anyway.
constexpr std::chrono::seconds kListeningWait{10};
// How long a line stays in the status bar (that the database was upgraded at start, where
// the account was read from, that the client works with the standby now).
constexpr int kStatusLineTime = 30000;
// How long the end waits for the last local copy to be written.
constexpr std::chrono::seconds kCopyGrace{20};

template <typename Thread>
void leaveBehindUnless(bool ended, std::unique_ptr<Thread>& thread)
{
    if (!ended) {
        thread.release();
        ++threadsLeft;
    }
}

} // namespace

void CTarnwickDlg::stopThreads()
{
    // The copies as the windows last held them, before the listener stops hearing changes.
    if (m_copyKeeper)
        m_copyKeeper->finish(kCopyGrace);
    if (m_noticeWatcher)
        leaveBehindUnless(m_noticeWatcher->stop(kGrace), m_noticeWatcher);
    if (m_changeListener)
        leaveBehindUnless(m_changeListener->stop(kGrace), m_changeListener);
    stopLoader();
}

void CTarnwickDlg::stopLoader()
{
    if (m_loader) {
        m_loader->cancel();
        leaveBehindUnless(joinServingEvents(*m_loader, kGrace), m_loader);
    }
}

int CTarnwickDlg::threadsLeftBehind()
{
    return threadsLeft.load();
}

bool CTarnwickDlg::OnInitDialog()
{
    CDengLu login(m_options.configPath);
    if (login.exec() != QDialog::Accepted)
        return false;

    CShuJuKu db;
    if (!checkProgramVersion(db, programVersion()))
        return false;
    menuBar()->show();
    m_nPage = Page::GeRenZhongXin;
    db.QueryNotices();
    m_personalCentre = new CGeRenZhongXin(db.szNotice, m_pages);
    m_pages->addWidget(m_personalCentre);
    m_pages->setCurrentWidget(m_personalCentre);
    // A restored database is another account state: everything is loaded again.
    connect(m_personalCentre, &CGeRenZhongXin::restored, this, &CTarnwickDlg::reloadAccount);
    // The embedded database is backed up once a day while the program runs.
    if (ConnectionSettings::current().backend() == Backend::Sqlite) {
        auto* daily = new QTimer(this);
        daily->setInterval(std::chrono::hours(1));
        connect(daily, &QTimer::timeout, this, &CTarnwickDlg::backUpIfDue);
        daily->start();
        QTimer::singleShot(std::chrono::minutes(1), this, &CTarnwickDlg::backUpIfDue);
    }

    startAccount();
    m_noticeWatcher =
        std::make_unique<NoticeWatcher>([page = m_personalCentre](const QString& text) { page->takeNotice(text); },
                                        m_personalCentre->notice(), m_options.noticeInterval,
                                        [](CShuJuKu& watcherDb, QString& text) {
                                            // No announcement at all is a good read that leaves the text
                                            // as it was.
                                            const bool read = watcherDb.QueryNotices() != CShuJuKu::kQueryFailed;
                                            text = watcherDb.szNotice;
                                            return read;
                                        });
    m_noticeWatcher->start();

    m_tray->addIcon();
    return true;
}

void CTarnwickDlg::startAccount()
{
    const ConnectionSettings& settings = ConnectionSettings::current();
    if (settings.backend() != Backend::Postgres) {
        startFollowingOtherClients();
        startLoading();
        return;
    }
    LocalCopyPlace place{{}, {settings.server, settings.catalog, settings.loginName, g_nSortId}};
    place.path = LocalCopyFile::pathIn(m_options.copiesFolder, place.origin);
    m_copyKeeper = std::make_unique<LocalCopyKeeper>(
        place, m_childWindows->referenceCopies(), [this] { return m_peerChanges->appliedUpTo(); },
        m_options.copyInterval);
    startLoader(place);
}

void CTarnwickDlg::startLoading()
{
    // Listening starts before loading, so that a change made while the account loads is
    // heard rather than lost between the loader's read and the first window.
    startLoader(std::nullopt);
}

void CTarnwickDlg::startLoader(std::optional<LocalCopyPlace> copy)
{
    m_peerChanges->loading();
    if (m_copyKeeper)
        m_copyKeeper->outOfStep();
    // The load reads as of a moment after the listener listens: a change committed later
    // is heard, one committed earlier is read. A local copy is followed from its position.
    ChangeListener* listener = copy ? nullptr : m_changeListener.get();
    m_loader = std::make_unique<BackgroundLoader>(
        m_handOver, m_nLoadState,
        [listener] {
            if (listener)
                listener->waitUntilListening(kListeningWait);
        },
        std::move(copy));
    statusBar()->show();
    connect(m_loader.get(), &BackgroundLoader::progress, m_loadStatus, &LoadStatus::showProgress, Qt::QueuedConnection);
    connect(
        m_loader.get(), &BackgroundLoader::loaded, this,
        [this] {
            const std::optional<qint64> copyPosition = m_loader->copyPosition();
            if (copyPosition)
                m_startNotice = LocalCopyStart::startedFromCopy();
            showStartNoticeOrHideStatus();
            if (m_quitting)
                return;
            m_peerChanges->loaded(m_loader->loadedAsOf());
            if (copyPosition)
                startFollowingOtherClients(*copyPosition);
            if (m_copyKeeper) {
                m_copyKeeper->loaded(m_loader->loadedMark());
                // A copy from the server is not the one on the disk.
                if (!copyPosition)
                    m_copyKeeper->changed();
            }
            emit loadingFinished();
            prompt(QStringLiteral("读取完毕"));
        },
        Qt::QueuedConnection);
    connect(m_loader.get(), &BackgroundLoader::failed, this, &CTarnwickDlg::loadFailed, Qt::QueuedConnection);
    connect(m_loader.get(), &BackgroundLoader::copyRefused, this, &CTarnwickDlg::copyRefused, Qt::QueuedConnection);
    m_loader->start();
}

void CTarnwickDlg::copyRefused(const QString& why)
{
    m_startNotice = why;
    stopLoader();
    if (m_quitting)
        return;
    startFollowingOtherClients();
    startLoading();
}

void CTarnwickDlg::showStartNoticeOrHideStatus()
{
    QStringList notices;
    for (const QString& notice : {SchemaCheck::takeUpgradeNotice(), std::exchange(m_startNotice, QString())}) {
        if (!notice.isEmpty())
            notices << notice;
    }
    if (notices.isEmpty()) {
        statusBar()->hide();
        return;
    }
    // Said once, after the load, where it stays for a while without a box to close.
    showStatusLine(notices.join(QStringLiteral("；")));
}

void CTarnwickDlg::showStatusLine(const QString& line)
{
    statusBar()->show();
    statusBar()->showMessage(line, kStatusLineTime);
    connect(
        statusBar(), &QStatusBar::messageChanged, this,
        [this](const QString& message) {
            if (message.isEmpty())
                statusBar()->hide();
        },
        Qt::SingleShotConnection);
}

void CTarnwickDlg::loadFailed(const QString& table)
{
    statusBar()->hide();
    m_failedTable = table;
    if (!m_quitting)
        offerReadAgain();
}

void CTarnwickDlg::offerReadAgain()
{
    if (Prompter::current().confirm(QStringLiteral("读取失败"),
                                    QStringLiteral("没有读到%1,账号数据不完整,窗口暂不打开。是否重新读取?")
                                        .arg(LoadStatus::nameOf(m_failedTable))) &&
        !m_quitting)
        readAgain();
}

void CTarnwickDlg::startFollowingOtherClients(std::optional<qint64> from)
{
    const ConnectionSettings& settings = ConnectionSettings::current();
    if (settings.backend() != Backend::Postgres || m_changeListener)
        return;
    m_changeListener = std::make_unique<ChangeListener>(
        settings, g_nSortId, PeerChange::thisClient(), [this](const PeerRow& c) { m_peerChanges->take(c); },
        [this] { offerReload(); }, m_options.changeCheckInterval);
    if (from)
        m_changeListener->followFrom(*from);
    m_changeListener->start();
}

void CTarnwickDlg::offerReload()
{
    // Whether or not the operator loads again, the copies no longer hold every change.
    if (m_copyKeeper)
        m_copyKeeper->outOfStep();
    if (!m_quitting && m_peerChanges->askToReload() && !m_quitting)
        reloadAccount();
}

void CTarnwickDlg::reloadAccount()
{
    m_reload->request();
}

void CTarnwickDlg::reloadNow()
{
    if (m_quitting)
        return;
    stopLoader();
    // The windows read their copies, which the loader is about to replace: they go first,
    // and the next command after loading makes them again. Before any command there are none.
    for (ChildWindow& child : m_children) {
        if (!child.window)
            continue;
        attachToForwarding(child, false);
        delete child.window;
        child.window = nullptr;
    }
    m_nPage = Page::GeRenZhongXin;
    if (m_personalCentre)
        m_pages->setCurrentWidget(m_personalCentre);
    readAgain();
}

void CTarnwickDlg::readAgain()
{
    stopLoader();
    m_nLoadState.store(LoadState::Loading, std::memory_order_release);
    startLoading();
}

void CTarnwickDlg::buildMenuBar()
{
    auto command = [this](QMenu* menu, const QString& text, int id, auto handler) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::number(id));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto pageCommand = [&](QMenu* menu, const QString& text, int id, int page) {
        command(menu, text, id, [this, page] { switchPage(page); });
    };
    auto dialogCommand = [&](const QString& title, const QString& text, int id) {
        command(menuBar()->addMenu(title), text, id, [this, id] { openDialog(id); });
    };

    pageCommand(menuBar()->addMenu(QStringLiteral("个人中心")), QStringLiteral("个人中心"), Command::GeRenZhongXin,
                Page::GeRenZhongXin);
    QMenu* pages = menuBar()->addMenu(QStringLiteral("操作主页"));
    pageCommand(pages, QStringLiteral("鱼苗管理"), Command::YuLanYuMiao, Page::YuLanYuMiao);
    pages->addSeparator();
    pageCommand(pages, QStringLiteral("任务助手"), Command::RenWuZhuShou, Page::RenWuZhuShou);
    pages->addSeparator();
    pageCommand(pages, QStringLiteral("任务统计"), Command::YuLanRenWu, Page::YuLanRenWu);
    pages->addSeparator();
    dialogCommand(QStringLiteral("鱼塘操作"), QStringLiteral("鱼塘操作"), Command::ADDYuMiao);
    dialogCommand(QStringLiteral("微信"), QStringLiteral("微信操作"), Command::ADDWeiXin);
    dialogCommand(QStringLiteral("店铺"), QStringLiteral("店铺操作"), Command::ADDDianPu);
    dialogCommand(QStringLiteral("货号"), QStringLiteral("货号操作"), Command::ADDHuoHao);
    dialogCommand(QStringLiteral("关键字"), QStringLiteral("关键字操作"), Command::ADDGuanJianZi);
    dialogCommand(QStringLiteral("任务"), QStringLiteral("任务操作"), Command::ADDRenWu);

    // A command stays disabled until the window it shows is registered.
    for (QAction* a : menuBar()->findChildren<QAction*>()) {
        const int id = a->objectName().toInt();
        a->setEnabled(id == 0 || id == Command::GeRenZhongXin);
    }
}

bool CTarnwickDlg::trayAvailable() const
{
    return m_tray->available();
}

QAction* CTarnwickDlg::action(int command) const
{
    return findChild<QAction*>(QString::number(command));
}

void CTarnwickDlg::addDialog(int command, Receiver receiver, WindowFactory create)
{
    addChildWindow({command, std::nullopt, receiver, std::move(create), {}});
}

void CTarnwickDlg::addPage(int command, int page, Receiver receiver, WindowFactory create, HostedReceivers hosted)
{
    addChildWindow({command, page, receiver, std::move(create), std::move(hosted)});
}

void CTarnwickDlg::addChildWindow(ChildWindow child)
{
    action(child.command)->setEnabled(true);
    m_children.push_back(std::move(child));
}

bool CTarnwickDlg::childWindowsReady()
{
    const LoadState state = loadState();
    if (state == LoadState::Loading) {
        prompt(QStringLiteral("加载中,请稍后"));
        return false;
    }
    if (state == LoadState::Failed) {
        offerReadAgain();
        return false;
    }
    if (state == LoadState::Loaded)
        createChildWindows();
    return true;
}

void CTarnwickDlg::createChildWindows()
{
    for (ChildWindow& child : m_children) {
        child.window = child.create(child.page ? static_cast<QWidget*>(m_pages) : this);
        if (child.page)
            m_pages->addWidget(child.window);
        attachToForwarding(child, true);
    }
    m_nLoadState.store(LoadState::WindowsCreated, std::memory_order_release);
}

void CTarnwickDlg::attachToForwarding(const ChildWindow& child, bool attached)
{
    // A page's own dialogs hear of changes under their own receivers, and must stop
    // hearing of them before the page deletes them.
    if (auto* receiver = dynamic_cast<ChangeReceiver*>(child.window))
        m_forwarder.attach(child.receiver, attached ? receiver : nullptr);
    if (child.hosted) {
        for (const auto& [receiver, window] : child.hosted(child.window))
            m_forwarder.attach(receiver, attached ? window : nullptr);
    }
}

void CTarnwickDlg::switchPage(int page)
{
    m_nPage = page;
    if (!childWindowsReady())
        return;
    // The side panels close and take back the width they added; the window keeps the size
    // the operator gave it.
    for (const ChildWindow& child : m_children) {
        if (auto* hosted = dynamic_cast<HostedPage*>(child.window))
            hosted->pageSwitched();
    }
    if (page == Page::GeRenZhongXin) {
        if (m_personalCentre)
            m_pages->setCurrentWidget(m_personalCentre);
        return;
    }
    for (const ChildWindow& child : m_children) {
        if (child.page == page)
            m_pages->setCurrentWidget(child.window);
    }
}

void CTarnwickDlg::openDialog(int command)
{
    if (!childWindowsReady())
        return;
    for (const ChildWindow& child : m_children) {
        if (child.command == command)
            child.window->show();
    }
}

KeptCopies CTarnwickDlg::referenceCopies() const
{
    return m_childWindows->referenceCopies();
}

QWidget* CTarnwickDlg::visiblePage() const
{
    return m_pages->currentWidget();
}

void CTarnwickDlg::take(const ChangeMessage& change)
{
    // Another client's change may come after loading, before any command made the windows:
    // they are made now, from the loaded copies, so that those copies follow it.
    if (loadState() == LoadState::Loaded)
        createChildWindows();
    m_forwarder.forward(change);
    if (m_copyKeeper)
        m_copyKeeper->changed();
}

void CTarnwickDlg::showInterface()
{
    // Back from the tray or the task bar as it was, maximised or not.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void CTarnwickDlg::bringToFront()
{
    // Before the login has passed there is no window to show, only the login dialog.
    if (m_personalCentre)
        showInterface();
    if (QWidget* dialog = QApplication::activeModalWidget()) {
        dialog->raise();
        dialog->activateWindow();
    }
}

void CTarnwickDlg::hideInterface()
{
    m_place.save(*this, widthAddedByPages());
    if (m_tray->holdsHiddenWindow()) {
        hide();
        m_tray->windowHidden();
    } else {
        showMinimized();
    }
}

int CTarnwickDlg::widthAddedByPages() const
{
    int added = 0;
    for (const ChildWindow& child : m_children) {
        if (const auto* hosted = dynamic_cast<const HostedPage*>(child.window))
            added += hosted->widthAdded();
    }
    return added;
}

void CTarnwickDlg::closeEvent(QCloseEvent* event)
{
    // The caption's close button keeps the program running in the tray.
    event->ignore();
    hideInterface();
}

void CTarnwickDlg::backUpIfDue()
{
    if (ConnectionSettings::current().backend() != Backend::Sqlite)
        return;
    const QString database = ConnectionSettings::current().resolved().catalog;
    if (!DatabaseBackups::isDue(database, QDateTime::currentDateTime()))
        return;
    const DatabaseBackups::Made made = DatabaseBackups::backUp(database, QDateTime::currentDateTime());
    // Nobody is asked about a backup taken on the program's own: a failure is only written out.
    if (!made.error.isEmpty())
        qWarning("Quorvane: the daily backup failed: %s", qPrintable(made.error));
}

void CTarnwickDlg::quit()
{
    // "退出" takes the day's backup when the last one is older than a day.
    if (m_personalCentre)
        backUpIfDue();
    // A hidden window's place was noted when it was hidden.
    if (isVisible())
        m_place.save(*this, widthAddedByPages());
    m_quitting = true;
    if (m_loader)
        m_loader->cancel();
    m_tray->removeIcon();
    // The threads are stopped when the window goes, after the event loop has ended.
    // Not quit(): that first asks every window to close, and this one only hides on close.
    QCoreApplication::exit(0);
}
