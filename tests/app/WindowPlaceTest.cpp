/*
 * Checks how a window's position and size are saved to an INI file and restored from it. Each test
 * has its own temporary directory, so it begins with nothing stored. A place gets into the file
 * either through save() on one QWidget or by writing the two settings keys directly, and restore()
 * then applies it to a second, new widget whose geometry is compared.
 */
#include "app/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

constexpr QSize kDefault{500, 400};

class WindowPlaceTest : public ::testing::Test {
protected:
    QString settingsPath() const { return dir.filePath("Quorvane.ini"); }
    void note(QPoint position, QSize size)
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue("MainWindow/Position", position);
        settings.setValue("MainWindow/Size", size);
    }

    QTemporaryDir dir;
    // Must stay declared after dir, because its initializer calls settingsPath(), which reads dir.
    WindowPlace place{settingsPath()};
};

TEST_F(WindowPlaceTest, AFirstStartOpensAtTheDefaultSizeInTheMiddleOfTheScreen)
{
    QWidget window;
    place.restore(window, kDefault);
    EXPECT_EQ(window.size(), kDefault);
    EXPECT_EQ(window.geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
    EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
}

TEST_F(WindowPlaceTest, TheNextStartOpensWhereTheWindowWasLeft)
{
    {
        QWidget window;
        window.resize(620, 450);
        window.move(20, 30);
        place.save(window, 0);
    }
    QWidget window;
    place.restore(window, kDefault);
    EXPECT_EQ(window.size(), QSize(620, 450));
    EXPECT_EQ(window.pos(), QPoint(20, 30));

    // Less what an open side panel added.
    window.resize(720, 450);
    // The second argument is taken off the stored width: 720 - 100 gives 620 again.
    place.save(window, 100);
    QWidget again;
    place.restore(again, kDefault);
    EXPECT_EQ(again.size(), QSize(620, 450));
}

TEST_F(WindowPlaceTest, APlaceNoScreenHoldsNowCountsAsNone)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* what;
        QPoint position;
        QSize size;
    } cases[] = {
        {"on a screen no longer there", screen.bottomRight() + QPoint(500, 500), QSize(300, 200)},
        {"larger than the screen", screen.topLeft(), screen.size() + QSize(100, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first place starts 500 pixels past the screen's bottom right corner, so none of it
        // is visible. The second starts on the screen but is 100 pixels too large each way.
        note(c.position, c.size);
        QWidget window;
        place.restore(window, kDefault);
        EXPECT_EQ(window.size(), kDefault);
        EXPECT_EQ(window.geometry().center(), screen.center());
    }
}

TEST_F(WindowPlaceTest, AMaximisedWindowOpensMaximisedAndKeepsItsSizeBefore)
{
    {
        QWidget window;
        window.resize(620, 450);
        window.move(20, 30);
        place.save(window, 0);
        window.setWindowState(Qt::WindowMaximized);
        // Saving while maximized must leave the 620 x 450 stored just before in place.
        place.save(window, 0);
    }
    QWidget window;
    place.restore(window, kDefault);
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    window.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(window.size(), QSize(620, 450));
}

} // namespace
