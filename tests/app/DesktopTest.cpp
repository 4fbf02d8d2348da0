#include "account/CDengLu.h"
#include "account/CGeRenZhongXin.h"
#include "account/RestoreDialog.h"
#include "app/CTarnwickDlg.h"
#include "app/Commands.h"
#include "app/TrayPresence.h"
#include "platform/Prompter.h"
#include "tests/support/AccountFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/OperationsFixture.h"
#include "tests/support/WindowDriver.h"
#include "widgets/DesktopServices.h"
#include "widgets/FileDialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace {

// On a real desktop with a notification area, the main window closed to the tray, and the
// real message boxes.
class DesktopTest : public OperationsTest {
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        installDesktopServices(); // message boxes as the operator sees them, not recorded ones
        ASSERT_TRUE(processEventsUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }))
            << "the desktop has no notification area";
    }

    CTarnwickDlg::Options options() const
    {
        return {.configPath = dir.filePath("Config.ini"),
                .noticeInterval = std::chrono::milliseconds(20),
                .settingsPath = dir.filePath("Quorvane.ini")};
    }

    // Shows window and waits until the window manager has framed and placed it.
    static void showFramed(QWidget& window)
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(processEventsUntil([&] { return window.frameGeometry() != window.geometry(); }));
        processEventsFor(200);
    }

    static QWidget* balloon()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && QLatin1String(w->metaObject()->className()) == QLatin1String("QBalloonTip"))
                return w;
        }
        return nullptr;
    }

    QTemporaryDir dir;
};

TEST_P(DesktopTest, ABoxShownFromTheTrayMenuAndClosedLeavesTheProgramRunningInTheTray)
{
    CTarnwickDlg window(CTarnwickDlg::Options{dir.filePath("Config.ini"), std::chrono::milliseconds(20)});
    window.show();
    ASSERT_TRUE(processEventsUntil([&] { return window.isVisible(); }));
    window.close(); // the caption's close button
    EXPECT_FALSE(window.isVisible());
    auto* tray = window.findChild<QSystemTrayIcon*>();
    ASSERT_NE(tray, nullptr);
    EXPECT_TRUE(tray->isVisible());

    // The tray menu's "联系管理员", answered with OK, while the window stays in the tray.
    QString shown;
    QTimer::singleShot(0, &window, [&] { window.action(Command::ContactAdmin)->trigger(); });
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    answer.start(20);
    QTimer::singleShot(1500, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 7); // still running until told to end
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(tray->isVisible());
}

TEST_P(DesktopTest, TheWindowOpensCentredAndNextTimeWhereAndAsLargeAsTheOperatorLeftIt)
{
    QPoint left;
    QSize size;
    {
        CTarnwickDlg window(options());
        showFramed(window);
        EXPECT_EQ(window.size(), CTarnwickDlg::kPageHostSize);
        const QPoint middle = window.screen()->availableGeometry().center();
        // Centred but for the frame, which the window manager adds after the place is chosen.
        const QSize frame = window.frameGeometry().size() - window.size();
        EXPECT_LE((window.frameGeometry().center() - middle).manhattanLength(), frame.width() + frame.height() + 2);
        window.resize(1100, 700);
        window.move(40, 50);
        ASSERT_TRUE(processEventsUntil([&] { return window.size() == QSize(1100, 700); }));
        processEventsFor(200);
        left = window.pos();
        size = window.size();
        window.close(); // to the tray
    }
    {
        CTarnwickDlg window(options());
        showFramed(window);
        EXPECT_EQ(window.pos(), left); // not moved by the frame at every start
        EXPECT_EQ(window.size(), size);
        window.showMaximized();
        ASSERT_TRUE(processEventsUntil([&] { return window.isMaximized() && window.width() > size.width(); }));
        window.close();
    }
    CTarnwickDlg window(options());
    showFramed(window);
    EXPECT_TRUE(processEventsUntil([&] { return window.isMaximized() && window.width() > size.width(); }));
    window.showNormal();
    EXPECT_TRUE(processEventsUntil([&] { return window.size() == size; }));
}

TEST_P(DesktopTest, TheFirstTimeTheWindowGoesToTheTrayAMessageSaysTheProgramStillRunsThere)
{
    CTarnwickDlg window(options());
    showFramed(window);
    window.close();
    ASSERT_TRUE(processEventsUntil([] { return balloon() != nullptr; }));
    const QList<QLabel*> texts = balloon()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(texts.cbegin(), texts.cend(),
                            [](const QLabel* l) { return l->text() == TrayPresence::kStillRunning; }));
    balloon()->close(); // as a click on it does

    window.action(Command::ShowInterface)->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return window.isVisible(); }));
    window.close();
    processEventsFor(500);
    EXPECT_EQ(balloon(), nullptr);
}

// Between a file chooser or a box closing and the window manager handing the focus back, no
// window is active; the box that answers the action still opens over its window.
TEST_P(DesktopTest, BoxesAfterAFileChooserOrAConfirmationOpenOverTheirWindow)
{
    CTarnwickDlg window(options());
    showFramed(window);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QList<QPointer<QWidget>> owners;
    QList<bool> overTheWindow;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            static_cast<QDialog*>(chooser)->accept(); // "保存"
        } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
            owners << box->parentWidget();
            overTheWindow << window.frameGeometry().contains(box->frameGeometry().center());
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            (yes ? yes : box->button(QMessageBox::Ok))->click();
        }
    });
    answer.start(50);
    const QString file = FileDialogs::saveFile(&window, QStringLiteral("导出表格"), dir.filePath("鱼苗.xlsx"),
                                               QStringLiteral("Excel 表格 (*.xlsx)"));
    ASSERT_FALSE(file.isEmpty());
    prompt(QStringLiteral("导出成功"));
    ASSERT_TRUE(Prompter::current().confirm(QStringLiteral("删除确认"), QStringLiteral("请确认是否删除?")));
    prompt(QStringLiteral("删除成功"));
    ASSERT_EQ(owners.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(owners[i], &window);
        EXPECT_TRUE(overTheWindow[i]);
    }
}

QUORVANE_ON_SQLITE(DesktopTest);

// The operator's first start: the login closes and the main window opens, which the window
// manager has not yet made active when "读取完毕" comes.
class FirstLoginTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        installDesktopServices();
        ASSERT_EQ(registerAccount(kAccount), 0);
    }

    QTemporaryDir dir;
};

// Each box opens over the main window: after the login, after a backup, and after a restore's
// list and then its confirmation closed.
TEST_P(FirstLoginTest, TheBoxesAfterTheLoginAndARestoreOpenOverTheMainWindow)
{
    CTarnwickDlg window({.configPath = dir.filePath("Config.ini"),
                         .noticeInterval = std::chrono::milliseconds(20),
                         .settingsPath = dir.filePath("Quorvane.ini")});
    QStringList texts;
    QList<QPointer<QWidget>> owners;
    QList<bool> overTheWindow;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* login = qobject_cast<CDengLu*>(modal)) {
            typeInto(control<QLineEdit>(*login, CDengLu::kAccountEdit), kAccount);
            typeInto(control<QLineEdit>(*login, CDengLu::kPasswordEdit), kPassword);
            click(login, CDengLu::kLoginButton);
        } else if (auto* choice = qobject_cast<RestoreDialog*>(modal)) {
            selectRow(choice, RestoreDialog::kList, 0); // the backup just made
            click(choice, RestoreDialog::kRestoreButton);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
            texts << box->text();
            owners << box->parentWidget();
            overTheWindow << window.frameGeometry().contains(box->frameGeometry().center());
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            (yes ? yes : box->button(QMessageBox::Ok))->click();
        }
    });
    answer.start(50);
    ASSERT_TRUE(window.OnInitDialog());
    window.show(); // as the program goes on after the login
    ASSERT_TRUE(processEventsUntil([&] { return texts.contains(QStringLiteral("读取完毕")); }));

    click(window.personalCentre(), CGeRenZhongXin::kBackupButton);
    click(window.personalCentre(), CGeRenZhongXin::kRestoreButton);
    ASSERT_TRUE(processEventsUntil([&] { return texts.count(QStringLiteral("读取完毕")) == 2; }));
    ASSERT_EQ(texts.size(), 5) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("备份成功")));
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("恢复后当前的数据将被备份中的数据替换")));
    EXPECT_EQ(texts[3], QStringLiteral("恢复成功,将重新读取数据"));
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        EXPECT_EQ(owners[i], &window);
        EXPECT_TRUE(overTheWindow[i]);
    }
}

QUORVANE_ON_SQLITE(FirstLoginTest);

} // namespace
