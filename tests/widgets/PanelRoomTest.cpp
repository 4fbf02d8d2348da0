#include "widgets/PanelRoom.h"

#include "tests/support/EventLoop.h"

#include <QHBoxLayout>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int kPanelWidth = 400;
constexpr QSize kSize{800, 600};

// A window with a list and a side panel beside it, shown as a main window is. The same tests
// run offscreen and, in the desktop tests, under a window manager, which may hold a window
// to the screen and gives a maximised window back its size before.
class PanelRoomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setMinimumSize(kSize);
        window.resize(kSize);
        auto* layout = new QHBoxLayout(&window);
        layout->setSpacing(0); // what the list gives up is the panel's width
        layout->addWidget(list, 1);
        layout->addWidget(panel);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Framed by the window manager, where there is one (offscreen gives a frame at once).
        ASSERT_TRUE(processEventsUntil([&] { return window.frameGeometry() != window.geometry(); }));
        processEventsFor(100);
    }

    // The widest the window may be with its frame on its screen.
    int widest() const
    {
        return window.screen()->availableGeometry().width() - (window.frameGeometry().width() - window.width());
    }

    // Waits until the window has size, then a while longer, for sizes the window manager
    // may still send: answers whether it has that size still.
    bool settlesAt(QSize size)
    {
        processEventsUntil([&] { return window.size() == size; });
        processEventsFor(200);
        return window.size() == size;
    }

    void maximise()
    {
        const QSize before = window.size();
        window.showMaximized();
        ASSERT_TRUE(processEventsUntil([&] { return window.isMaximized() && window.size() != before; }));
        processEventsFor(100);
    }

    // The panel shows, all of it inside the window.
    bool panelShownWhole() const
    {
        const QRect shown(panel->mapTo(&window, QPoint(0, 0)), panel->size());
        return panel->isVisible() && panel->width() == kPanelWidth && window.rect().contains(shown);
    }

    QWidget window;
    QWidget* list = new QWidget(&window);
    QWidget* panel = new QWidget(&window);
    PanelRoom room{*panel, kPanelWidth};
};

// A window that cannot widen as far, because the screen ends, widens as far as it can; the
// panel takes the rest from the list and shows whole.
TEST_F(PanelRoomTest, AWindowNearlyAsWideAsTheScreenGainsWhatTheScreenHoldsAndThePanelTakesTheRestFromTheList)
{
    const int screenWide = widest();
    ASSERT_GT(screenWide - 150, kSize.width());
    for (const int width : {screenWide, screenWide - 150}) {
        SCOPED_TRACE(width);
        window.resize(width, kSize.height());
        ASSERT_TRUE(settlesAt({width, kSize.height()}));
        const int listBefore = list->width();
        room.open();
        EXPECT_TRUE(settlesAt({screenWide, kSize.height()}));
        EXPECT_TRUE(panelShownWhole());
        EXPECT_EQ(room.widthAdded(), screenWide - width);
        EXPECT_EQ(list->width(), listBefore - kPanelWidth + (screenWide - width));
        room.close();
        EXPECT_TRUE(settlesAt({width, kSize.height()}));
        EXPECT_FALSE(panel->isVisible());
    }
}

// Un-maximised, the window is as the operator had it: without the panel's width once the
// panel is closed, however the panel was opened and closed while the window was maximised,
// and widened while it is open.
TEST_F(PanelRoomTest, UnMaximisedTheWindowComesBackAsTheOperatorHadIt)
{
    const QSize widened(std::min(kSize.width() + kPanelWidth, widest()), kSize.height());
    const struct {
        const char* steps; // o: open, c: close, m: maximise, r: un-maximise
        bool open;
    } cases[] = {
        {"omcr", false}, {"omr", true}, {"mor", true}, {"omcor", true}, {"mocr", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        for (const char step : std::string(c.steps)) {
            switch (step) {
            case 'o':
                room.open();
                break;
            case 'c':
                room.close();
                break;
            case 'm':
                maximise();
                break;
            default:
                window.showNormal();
            }
        }
        EXPECT_EQ(room.isOpen(), c.open);
        EXPECT_FALSE(window.isMaximized());
        EXPECT_TRUE(settlesAt(c.open ? widened : kSize)) << window.width() << "x" << window.height();
        EXPECT_EQ(room.widthAdded(), c.open ? widened.width() - kSize.width() : 0);
        EXPECT_EQ(panelShownWhole(), c.open);
        room.close();
        EXPECT_TRUE(settlesAt(kSize));
    }
}

} // namespace
