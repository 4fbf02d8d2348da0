#include "app/CTarnwickDlg.h"
#include "app/Commands.h"
#include "tests/support/EventLoop.h"
#include "tests/support/OperationsFixture.h"
#include "widgets/DesktopServices.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>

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

QUORVANE_ON_SQLITE(DesktopTest);

} // namespace
