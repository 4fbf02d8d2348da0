#include "app/CTarnwickDlg.h"
#include "app/Commands.h"
#include "catalogue/CADDDianPu.h"
#include "store/ChangeMessages.h"
#include "tasks/CRenWuZhuShou.h"
#include "tests/support/EventLoop.h"
#include "tests/support/OperationsFixture.h"
#include "widgets/HostedPage.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// A page or dialog that counts how often it is created and records change messages; as a
// page it may have widened the main window by added.
class FakeWindow final : public QWidget, public ChangeReceiver, public HostedPage {
public:
    explicit FakeWindow(QWidget* parent, int& created)
        : QWidget(parent)
    {
        ++created;
    }
    QStringList shops;
    int added = 0;

    void receive(const Change<CDianPu>& change) override { shops << change.record.DianPu; }
    void pageSwitched() override { added = 0; }
    int widthAdded() const override { return added; }
};

class MainWindowTest : public OperationsTest {
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        window = std::make_unique<CTarnwickDlg>(CTarnwickDlg::Options{.configPath = dir.filePath("Config.ini"),
                                                                      .noticeInterval = std::chrono::milliseconds(20),
                                                                      .settingsPath = settingsPath()});
        window->addPage(Command::YuLanRenWu, Page::YuLanRenWu, Receiver::YuLanRenWu,
                        [this](QWidget* parent) { return statistics = new FakeWindow(parent, statisticsCreated); });
        window->addDialog(Command::ADDRenWu, Receiver::ADDRenWu, [this](QWidget* parent) {
            auto* dialog = new FakeWindow(parent, taskDialogCreated);
            dialog->setWindowFlag(Qt::Window);
            return taskDialog = dialog;
        });
    }

    void trigger(int command)
    {
        QAction* a = window->action(command);
        ASSERT_NE(a, nullptr) << command;
        ASSERT_TRUE(a->isEnabled()) << command;
        a->trigger();
    }

    void finishLoading()
    {
        // Attached before the load starts, or a quick load could finish uncounted. Signal and
        // message are waited for separately, so neither order is assumed, and the message is
        // cleared to let tests compare prompter.shown() with what they cause themselves.
        QSignalSpy finished(window.get(), &CTarnwickDlg::loadingFinished);
        window->startLoading();
        ASSERT_TRUE(processEventsUntil([&] { return finished.count() == 1; }));
        ASSERT_TRUE(processEventsUntil([&] { return prompter.shown().contains(QStringLiteral("读取完毕")); }));
        prompter.clear();
    }

    QString settingsPath() const { return dir.filePath("Quorvane.ini"); }

    QTemporaryDir dir;
    // Declared after dir and so destroyed before it: the folder of Config.ini outlives the window.
    std::unique_ptr<CTarnwickDlg> window;
    FakeWindow* statistics = nullptr;
    FakeWindow* taskDialog = nullptr;
    int statisticsCreated = 0;
    int taskDialogCreated = 0;
};

TEST_P(MainWindowTest, EveryCommandHasAWindow)
{
    for (int command :
         {Command::GeRenZhongXin, Command::YuLanYuMiao, Command::RenWuZhuShou, Command::YuLanRenWu, Command::ADDRenWu,
          Command::ADDYuMiao, Command::ADDDianPu, Command::ADDWeiXin, Command::ADDHuoHao, Command::ADDGuanJianZi})
        EXPECT_TRUE(window->action(command)->isEnabled()) << command;
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorvane"));
}

TEST_P(MainWindowTest, CommandsBeforeLoadingEndsOnlySayToWait)
{
    trigger(Command::YuLanRenWu);
    trigger(Command::ADDRenWu);
    EXPECT_EQ(prompter.shown(), QStringList(2, QStringLiteral("加载中,请稍后")));
    // The page command is remembered although no page exists yet, and the dialog command after it
    // leaves that choice alone.
    EXPECT_EQ(window->page(), Page::YuLanRenWu);
    EXPECT_EQ(window->loadState(), LoadState::Loading);
    EXPECT_EQ(statisticsCreated + taskDialogCreated, 0);
}

TEST_P(MainWindowTest, FirstCommandAfterLoadingCreatesEveryWindowOnceAndLaterOnesShowThem)
{
    finishLoading();
    EXPECT_EQ(window->loadState(), LoadState::Loaded);
    trigger(Command::ADDRenWu);
    EXPECT_EQ(window->loadState(), LoadState::WindowsCreated);
    EXPECT_EQ(statisticsCreated, 1);
    EXPECT_EQ(taskDialogCreated, 1);
    EXPECT_TRUE(taskDialog->isVisible());

    trigger(Command::ADDRenWu);
    trigger(Command::YuLanRenWu);
    trigger(Command::ADDRenWu);
    EXPECT_EQ(statisticsCreated, 1);
    EXPECT_EQ(taskDialogCreated, 1);
    EXPECT_EQ(window->visiblePage(), statistics);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(MainWindowTest, TheWindowOpensAtItsDefaultSizeAndKeepsTheSizeTheOperatorGivesIt)
{
    EXPECT_EQ(window->size(), CTarnwickDlg::kPageHostSize);
    EXPECT_EQ(window->minimumSize(), CTarnwickDlg::kPageHostSize);
    EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    finishLoading();
    trigger(Command::YuLanRenWu);

    window->resize(1200, 700); // as the operator made it
    trigger(Command::ADDRenWu);
    EXPECT_EQ(window->size(), QSize(1200, 700));
    trigger(Command::GeRenZhongXin);
    trigger(Command::YuLanRenWu);
    EXPECT_EQ(window->size(), QSize(1200, 700));
}

TEST_P(MainWindowTest, GoingToTheTrayNotesThePlaceWithoutTheWidthAPanelAdded)
{
    finishLoading();
    trigger(Command::YuLanRenWu);
    window->show();
    window->resize(1400, 700);
    window->move(30, 40);
    statistics->added = 400;
    window->close(); // the caption's close button
    {
        const QSettings settings(settingsPath(), QSettings::IniFormat);
        EXPECT_EQ(settings.value("MainWindow/Size").toSize(), QSize(1000, 700));
        EXPECT_EQ(settings.value("MainWindow/Position").toPoint(), QPoint(30, 40));
        EXPECT_FALSE(settings.value("MainWindow/Maximised").toBool());
    }

    // Maximised, only that is noted; the next start opens maximised.
    window->showMaximized();
    window->close();
    CTarnwickDlg next(CTarnwickDlg::Options{.configPath = dir.filePath("Config.ini"), .settingsPath = settingsPath()});
    EXPECT_TRUE(next.windowState() & Qt::WindowMaximized);
    const QSettings settings(settingsPath(), QSettings::IniFormat);
    EXPECT_EQ(settings.value("MainWindow/Size").toSize(), QSize(1000, 700));
}

TEST_P(MainWindowTest, ChangeMessagesReachTheCreatedWindows)
{
    finishLoading();
    trigger(Command::YuLanRenWu);
    window->setWindowTitle(QStringLiteral("Quorvane"));
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("新店")), 1);
    // Checked without turning the event loop: the message has been handled by the time AddDianPu()
    // returns.
    EXPECT_EQ(statistics->shops, QStringList{QStringLiteral("新店")});
    EXPECT_EQ(taskDialog->shops, QStringList{QStringLiteral("新店")});
}

TEST_P(MainWindowTest, TheTaskAssistantsOwnPhraseDialogHearsOfChangesLikeThePage)
{
    finishLoading();
    trigger(Command::RenWuZhuShou);
    auto* assistant = dynamic_cast<CRenWuZhuShou*>(window->visiblePage());
    ASSERT_NE(assistant, nullptr);
    window->setWindowTitle(QStringLiteral("Quorvane"));
    ASSERT_EQ(CShuJuKu().AddFenZu(QStringLiteral("问候")), 1);
    // The combo box is found by its control id in decimal, which serves as its object name.
    auto* groups = assistant->phraseDialog()->findChild<QComboBox*>(QString::number(CADDDuanYu::kGroupBox));
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->count(), 1);
    EXPECT_EQ(groups->itemText(0), QStringLiteral("问候"));
}

TEST_P(MainWindowTest, CatalogueDialogsShowWhatWasLoadedAndLearnOfLaterChanges)
{
    CShuJuKu db;
    // Written before the load, so the dialog gets it from there; 专卖店 below is added later and has
    // to come as a change message.
    ASSERT_EQ(db.AddDianPu(QStringLiteral("旗舰店")), 1);
    finishLoading();
    trigger(Command::ADDDianPu);
    QDialog* shops = nullptr;
    for (QDialog* d : window->findChildren<QDialog*>()) {
        if (d->windowTitle() == QStringLiteral("店铺操作"))
            shops = d;
    }
    ASSERT_NE(shops, nullptr);
    EXPECT_TRUE(shops->isVisible());
    auto* list = shops->findChild<QAbstractItemView*>(QString::number(CADDDianPu::kList));
    ASSERT_NE(list, nullptr);
    // Collects the text of every cell, so the test does not depend on the column that holds the
    // name.
    auto listed = [list] {
        QStringList texts;
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            for (int c = 0; c < list->model()->columnCount(); ++c)
                texts << list->model()->index(r, c).data().toString();
        }
        return texts;
    };
    EXPECT_TRUE(listed().contains(QStringLiteral("旗舰店")));
    ASSERT_EQ(db.AddDianPu(QStringLiteral("专卖店")), 1);
    EXPECT_TRUE(listed().contains(QStringLiteral("专卖店")));
}

TEST_P(MainWindowTest, ClosingKeepsTheProgramReachable)
{
    window->show();
    window->close();
    if (window->trayAvailable())
        EXPECT_FALSE(window->isVisible());
    else
        EXPECT_TRUE(window->isMinimized());
    QAction* show = window->action(Command::ShowInterface);
    ASSERT_NE(show, nullptr);
    show->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
}

TEST_P(MainWindowTest, TheProgramOutlivesAMessageBoxClosedWhileTheWindowIsHidden)
{
    // With the window hidden the box is the last visible window, and Qt would by default quit the
    // event loop with 0 when it closes. The box closes after about 20 ms and exit(7) comes at 300
    // ms, so a result of 7 means the loop survived the closing.
    ASSERT_FALSE(window->isVisible());
    QTimer::singleShot(0, [] {
        auto* box =
            new QMessageBox(QMessageBox::Information, QStringLiteral("Quorvane 提示"), QStringLiteral("联系管理员"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        QTimer::singleShot(20, box, &QWidget::close);
    });
    QTimer::singleShot(300, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 7); // ended by "退出" alone, not by the box closing
}

TEST_P(MainWindowTest, ClosingTheWindowAsksForTheNotificationAreaEachTime)
{
    bool tray = true;
    // The lambda reads tray by reference on each call, so changing the variable changes the answer
    // for the same window; asking once and keeping the answer would fail the second half.
    CTarnwickDlg shown(
        CTarnwickDlg::Options{dir.filePath("Config.ini"), std::chrono::milliseconds(20), [&] { return tray; }});
    shown.setWindowTitle(QStringLiteral("another window"));
    shown.show();
    shown.close();
    EXPECT_FALSE(shown.isVisible()); // hidden, reachable through the tray icon
    EXPECT_FALSE(shown.actions().contains(shown.action(Command::Quit)));

    tray = false; // the notification area went away
    shown.show();
    shown.close();
    EXPECT_TRUE(shown.isVisible());
    EXPECT_TRUE(shown.isMinimized());
    EXPECT_TRUE(shown.actions().contains(shown.action(Command::Quit))); // ended from its own menu
}

TEST_P(MainWindowTest, QuittingWhileTheAccountLoadsEndsTheLoadWithoutAWord)
{
    window->startLoading();
    // A small account may be read before the loop turns to "退出"; what counts is that
    // nothing is said of the load once the operator has quit.
    qsizetype shownBeforeQuitting = 0;
    // Queued so that it runs inside exec(): quitting before the loop has started would have no
    // effect.
    QTimer::singleShot(0, [&] {
        shownBeforeQuitting = prompter.shown().size();
        trigger(Command::Quit);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    window.reset(); // the program object lets the window go once the event loop has ended
    processEventsFor(200);
    // mid() drops what was said before quitting: with one message by then, the check starts at
    // index 1.
    EXPECT_FALSE(prompter.shown().mid(shownBeforeQuitting).contains(QStringLiteral("读取完毕")));
}

QUORVANE_ON_EVERY_BACKEND(MainWindowTest);

} // namespace
