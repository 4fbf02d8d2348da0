/*
 * Takes the main window, and in one test the whole program, through login, update reminder, load
 * and quit, with scripted answers to the modal dialogs. OnInitDialog() opens those dialogs itself,
 * so a ModalScript has to exist before the call. The account data loads later through the event
 * loop, which is why tests wait for the end-of-load box before they look at the result. A derived
 * fixture also launches the real executable while this process plays the running copy, to check
 * what a second start does to both.
 */
#include "account/CDengLu.h"
#include "account/CGeRenZhongXin.h"
#include "account/CGengXin.h"
#include "app/CTarnwickApp.h"
#include "app/CTarnwickDlg.h"
#include "app/Commands.h"
#include "app/LoadStatus.h"
#include "platform/SingleInstance.h"
#include "store/DatabaseBackups.h"
#include "store/ServerHost.h"
#include "tests/support/AccountFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileModes.h"
#include "tests/support/SampleRecords.h"
#include "tests/support/WindowDriver.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <thread>

namespace {

// Answers each modal dialog that opens, in turn, with the next handler; a dialog
// without a handler is left alone and fails the test when the script ends unused.
class ModalScript : public QObject {
public:
    explicit ModalScript(std::vector<std::function<void(QWidget*)>> handlers)
        : m_handlers(std::move(handlers))
    {
        // A modal dialog holds up the code that opened it but runs an event loop of its own, in
        // which this timer keeps firing. That is how the script gets its turn.
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start();
    }
    ~ModalScript() override { EXPECT_EQ(m_next, m_handlers.size()) << "a scripted dialog never opened"; }

private:
    void step()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // The same dialog stays active over many ticks; comparing with m_last keeps it from using
        // up the next handler as well. The pointer is compared and not followed, since the dialog
        // may be gone by then.
        if (!modal || modal == m_last || m_next >= m_handlers.size())
            return;
        m_last = modal;
        // The index moves on before the handler runs, so a handler that lets events through can't
        // be entered a second time by the timer.
        m_handlers[m_next++](modal);
    }

    std::vector<std::function<void(QWidget*)>> m_handlers;
    size_t m_next = 0;
    QWidget* m_last = nullptr;
    QTimer m_timer;
};

class MainWindowStartUpTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        ASSERT_EQ(registerAccount(kAccount), 0);
        // Gives the personal centre a first announcement, which a test later replaces to see the
        // change noticed.
        sql(QStringLiteral("INSERT INTO GongGao (GongGao) VALUES (?)"), {QStringLiteral("欢迎使用")});
    }

    std::function<void(QWidget*)> logIn()
    {
        return [](QWidget* login) {
            EXPECT_EQ(login->windowTitle(), QStringLiteral("Quorvane登录界面"));
            for (const auto& [id, text] :
                 {std::pair{CDengLu::kAccountEdit, kAccount}, std::pair{CDengLu::kPasswordEdit, kPassword}}) {
                auto* field = control<QLineEdit>(*login, id);
                // Typing adds to what a field already holds, so it is emptied first.
                field->clear();
                typeInto(field, text);
            }
            click(login, CDengLu::kLoginButton);
        };
    }

    CTarnwickDlg::Options options()
    {
        return {dir.filePath(QStringLiteral("Config.ini")), std::chrono::milliseconds(20)};
    }

    // The connection settings of the program, pointing at the test's database.
    QString settingsFile()
    {
        const QString file = dir.filePath(QStringLiteral("Quorvane.ini"));
        // QSettings writes what is pending when it is destroyed, at the end of this function, so
        // the file is complete before the caller opens it.
        QSettings settings(file, QSettings::IniFormat);
        EXPECT_TRUE(database.settings().save(settings));
        return file;
    }

    QTemporaryDir dir;
};

TEST_P(MainWindowStartUpTest, LogsInThenShowsThePersonalCentreLoadsAndWatchesTheAnnouncement)
{
    CTarnwickDlg window(options());
    QSignalSpy finished(&window, &CTarnwickDlg::loadingFinished);
    {
        // The block ends the script right after start-up: its destructor checks there that the
        // login opened, and its timer no longer runs during the load.
        ModalScript script({logIn()});
        ASSERT_TRUE(window.OnInitDialog());
    }
    EXPECT_EQ(g_nSortId, idOf(kAccount));
    EXPECT_FALSE(window.menuBar()->isHidden());
    ASSERT_NE(window.personalCentre(), nullptr);
    EXPECT_EQ(window.visiblePage(), window.personalCentre());
    EXPECT_EQ(window.personalCentre()->notice(), QStringLiteral("欢迎使用"));
    ASSERT_TRUE(processEventsUntil([&] { return prompter.shown().contains(QStringLiteral("读取完毕")); }));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(window.loadState(), LoadState::Loaded);

    sql(QStringLiteral("UPDATE GongGao SET GongGao = ?"), {QStringLiteral("今晚十点维护")});
    ASSERT_TRUE(
        processEventsUntil([&] { return window.personalCentre()->notice() == QStringLiteral("今晚十点维护"); }));
    processEventsFor(200); // several more reads of the unchanged text
    // One box in all: neither the first text, read at login, nor the repeated reads of the new one
    // may raise another.
    EXPECT_EQ(prompter.shown().count(QStringLiteral("系统有新公告,请到【个人中心】公告栏查看")), 1);
}

TEST_P(MainWindowStartUpTest, AnotherVersionShowsTheReminderAndEndsStartUp)
{
    sql(QStringLiteral("UPDATE GengXin SET BanBen = ?, DiZhi = ?"),
        {QStringLiteral("2019.01.01.01"), QStringLiteral("https://example.com/quorvane.zip")});
    CTarnwickDlg window(options());
    // Handlers are used in the order given, so a reminder that came before the login would fail on
    // the window title.
    ModalScript script({logIn(), [](QWidget* reminder) {
                            EXPECT_EQ(reminder->windowTitle(), QStringLiteral("更新提醒"));
                            click(reminder, CGengXin::kQuitButton);
                        }});
    EXPECT_FALSE(window.OnInitDialog());
    EXPECT_TRUE(window.menuBar()->isHidden());
    EXPECT_EQ(window.personalCentre(), nullptr);
    // Start-up ended before any load was completed, so the state never reached Loaded.
    EXPECT_EQ(window.loadState(), LoadState::Loading);
}

TEST_P(MainWindowStartUpTest, LeavingTheLoginEndsStartUp)
{
    CTarnwickDlg window(options());
    ModalScript script({[](QWidget* login) { qobject_cast<QDialog*>(login)->reject(); }});
    EXPECT_FALSE(window.OnInitDialog());
    EXPECT_EQ(g_nSortId, 0);
}

TEST_P(MainWindowStartUpTest, QuitEndsTheProgramAndReleasesTheGuard)
{
    // The local variable hides the method of the same name from its own initializer on, so the
    // call needs this->.
    const QString settingsFile = this->settingsFile();
    // Once the main window is up and loaded, the operator chooses "退出".
    QTimer quitter;
    // InitInstance() returns when the program ends, so the quit has to come from a timer inside
    // its event loop. Until the window is visible and loaded and no modal dialog is open, a tick
    // does nothing and the next one looks again.
    QObject::connect(&quitter, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* main = qobject_cast<CTarnwickDlg*>(w);
            if (main && main->isVisible() && main->loadState() == LoadState::Loaded &&
                !QApplication::activeModalWidget())
                main->action(Command::Quit)->trigger();
        }
    });
    quitter.start(10);
    const ScopedUmask everyRight(0); // the backup at "退出" is private only because it makes itself so
    // Started in an empty folder, so that no Config.ini of an older version is moved in.
    const QString workingDirectory = QDir::currentPath();
    // The current folder belongs to the whole process and is set back below, so nothing in between
    // may return early; that is why the checks there are EXPECT and not ASSERT.
    QDir::setCurrent(dir.path());
    {
        ModalScript script({logIn()});
        // Lives in an inner block so that the program object is gone, and its guard with it,
        // before the test tries to take the guard.
        CTarnwickApp program(dir.path(), settingsFile);
        EXPECT_EQ(program.InitInstance(), 0);
    }
    quitter.stop();
    QDir::setCurrent(workingDirectory);
    SingleInstance next(CTarnwickApp::guardName(), dir.path());
    EXPECT_TRUE(next.acquired());
    if (GetParam() == Backend::Sqlite) {
        // "退出" took the day's backup.
        const QStringList backups = DatabaseBackups::list(database.settings().catalog);
        ASSERT_EQ(backups.size(), 1);
        EXPECT_EQ(fileMode(backups[0]), 0600u);
    }
}

TEST_P(MainWindowStartUpTest, TheStatusBarShowsTheLoadAndIsGoneAtTheEnd)
{
    {
        CShuJuKu db;
        ASSERT_EQ(db.Login(kAccount, kPassword), CShuJuKu::kLoggedIn);
        // Enough rows for the bar to move in many small steps; with a handful it would jump.
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(db.AddYuTang(Sample::buyer(QStringLiteral("b%1").arg(i))), 1);
        // Login() set the account for the whole process. Back at 0, the window starts as if nobody
        // had logged in.
        g_nSortId = 0;
    }
    prompter.clear();
    CTarnwickDlg window(options());
    window.show();
    EXPECT_TRUE(window.statusBar()->isHidden()); // nothing loads during the login
    {
        ModalScript script({logIn()});
        ASSERT_TRUE(window.OnInitDialog());
    }
    EXPECT_FALSE(window.statusBar()->isHidden());
    auto* what = control<QLabel>(window, LoadStatus::kWhatLabel);
    auto* bar = control<QProgressBar>(window, LoadStatus::kProgressBar);
    QStringList read; // what the label said at each step of the bar
    QList<int> percents;
    // Connected before the event loop runs again, so the steps of the load are caught as they
    // happen. Qt emits valueChanged when the value differs from the last, so a repeated percentage
    // isn't recorded twice. Reading the label in the same moment shows which text stood beside
    // that step.
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
        percents << v;
        read << what->text();
    });
    ASSERT_TRUE(processEventsUntil([&] { return prompter.shown().contains(QStringLiteral("读取完毕")); }));
    EXPECT_TRUE(window.statusBar()->isHidden());
    EXPECT_TRUE(read.contains(QStringLiteral("正在读取鱼苗"))) << read.join(u',').toStdString();
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.last(), 100);
    EXPECT_GE(percents.size(), 10); // by rows, not by table
}

TEST_P(MainWindowStartUpTest, ASwitchToTheStandbyIsOneLineInTheStatusBarAndNoBox)
{
    CTarnwickDlg window(options());
    window.show();
    {
        ModalScript script({logIn()});
        ASSERT_TRUE(window.OnInitDialog());
    }
    ASSERT_TRUE(processEventsUntil([&] { return prompter.shown().contains(QStringLiteral("读取完毕")); }));
    prompter.clear();
    // A connection of another thread (the listener's, say) reaches the standby that took over.
    ConnectionSettings pair;
    pair.server = QStringLiteral("10.0.0.1:5432,10.0.0.2:5432");
    // The first call names the host in use, the second the other one of the pair, which is the
    // switch, and the third repeats it. They run off the window's thread, so the message may reach
    // the status bar through the event loop, and the test waits for it after join().
    std::thread([&] {
        ServerHost::reached(pair, QStringLiteral("10.0.0.1:5432"));
        ServerHost::reached(pair, QStringLiteral("10.0.0.2:5432"));
        ServerHost::reached(pair, QStringLiteral("10.0.0.2:5432"));
    }).join();
    ASSERT_TRUE(processEventsUntil(
        [&] { return window.statusBar()->currentMessage() == QStringLiteral("已切换到备用服务器"); }));
    EXPECT_FALSE(window.statusBar()->isHidden());
    EXPECT_EQ(prompter.shown(), QStringList());
}

// The program itself, started as a second copy with the test as the running one.
class SecondStartTest : public MainWindowStartUpTest {
protected:
    // Starts the program with the guard of this test's copy; env takes out the variables named.
    void startSecondCopy(const QStringList& without)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : without)
            env.remove(name);
        // Must be the folder the first copy got as its guard folder, or the two would not meet and
        // the second would start as if alone.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path()); // where the guard lives
        env.insert(QStringLiteral("HOME"), dir.path());
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(dir.path());
        second.start(QStringLiteral(QUORVANE_PROGRAM), {});
        ASSERT_TRUE(second.waitForStarted());
    }
    void TearDown() override
    {
        // A second copy waiting in its refusal box doesn't end by itself, so it is killed, and
        // waited for before its working folder is removed.
        if (second.state() != QProcess::NotRunning) {
            second.kill();
            second.waitForFinished();
        }
        MainWindowStartUpTest::TearDown();
    }

    // The running copy, logged in and loaded, closed to the tray.
    void runFirstCopy(CTarnwickApp& program, CTarnwickDlg& window)
    {
        // prepare() and not InitInstance(), which would run the program to its end: the test needs
        // its own window and event loop while the second copy starts.
        ASSERT_EQ(program.prepare(), std::nullopt);
        program.bringToFrontOnRequest(window);
        window.show();
        {
            ModalScript script({logIn()});
            ASSERT_TRUE(window.OnInitDialog());
        }
        ASSERT_TRUE(processEventsUntil([&] { return prompter.shown().contains(QStringLiteral("读取完毕")); }));
        window.close();
        // Closing may hide the window or minimize it; both count as away, and inFront() is the
        // exact opposite of the two.
        ASSERT_TRUE(processEventsUntil([&] { return window.isHidden() || window.isMinimized(); }));
    }

    static bool inFront(const CTarnwickDlg& window) { return window.isVisible() && !window.isMinimized(); }

    QProcess second;
};

TEST_P(SecondStartTest, ASecondStartBringsTheRunningWindowToTheFront)
{
    CTarnwickApp program(dir.path(), settingsFile());
    CTarnwickDlg window(options());
    runFirstCopy(program, window);
    // QT_QPA_PLATFORM stays in the environment, so the second copy still gets a desktop to show
    // its box on; the next test takes that variable out too.
    startSecondCopy({QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY")}); // on the offscreen desktop
    EXPECT_TRUE(processEventsUntil([&] { return inFront(window); }));
    // It shows its refusal in a box of its own, which nobody answers here.
    EXPECT_EQ(second.state(), QProcess::Running);
}

TEST_P(SecondStartTest, WithoutADesktopTheSecondStartOnlySaysSo)
{
    CTarnwickApp program(dir.path(), settingsFile());
    CTarnwickDlg window(options());
    runFirstCopy(program, window);
    startSecondCopy({QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")});
    EXPECT_TRUE(processEventsUntil([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("软件运行中,请不要打开多个")));
    // The second copy has already ended; this leaves time for a request it might have sent to
    // arrive, so that the check below means something.
    processEventsFor(300);
    EXPECT_FALSE(inFront(window));
}

QUORVANE_ON_SQLITE(MainWindowStartUpTest);
// A derived fixture is a suite of its own: it needs its own instantiation and doesn't run the
// tests of its base again.
QUORVANE_ON_SQLITE(SecondStartTest);

} // namespace
