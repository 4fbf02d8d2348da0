/*
 * Keeps the main window's geometry between runs in an INI file. save notes the normal geometry
 * only while the window is neither maximised nor full screen, and restore uses it only if a
 * present screen can hold it. Both open the file anew by its path, so no settings object is
 * shared.
 */
#include "app/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <utility>

namespace {

const QString kPosition = QStringLiteral("MainWindow/Position");
const QString kSize = QStringLiteral("MainWindow/Size");
const QString kMaximised = QStringLiteral("MainWindow/Maximised");

// The screen that holds the middle of the caption of a window at position with size.
QScreen* screenHolding(QPoint position, QSize size)
{
    // Position (100, 50) with width 973 tests the point (586, 60).
    QScreen* screen = QGuiApplication::screenAt(position + QPoint(size.width() / 2, 10));
    if (!screen || size.width() > screen->availableSize().width() || size.height() > screen->availableSize().height())
        return nullptr;
    return screen;
}

} // namespace

WindowPlace::WindowPlace(QString settingsPath)
    : m_settingsPath(std::move(settingsPath))
{
}

void WindowPlace::restore(QWidget& window, QSize defaultSize) const
{
    const QSettings settings(m_settingsPath, QSettings::IniFormat);
    const QSize size = settings.value(kSize).toSize();
    const QPoint position = settings.value(kPosition).toPoint();
    // A missing size reads as invalid, but a missing position reads as (0, 0), a real place, hence
    // the contains check.
    if (size.isValid() && settings.contains(kPosition) && screenHolding(position, size)) {
        window.resize(size);
        window.move(position);
    } else {
        window.resize(defaultSize);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            window.move(screen->availableGeometry().center() - window.rect().center());
    }
    // Set after the normal geometry, so that un-maximising has a size to return to.
    if (settings.value(kMaximised).toBool())
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void WindowPlace::save(const QWidget& window, int extraWidth) const
{
    QSettings settings(m_settingsPath, QSettings::IniFormat);
    const bool maximised = window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    settings.setValue(kMaximised, maximised);
    if (maximised)
        return;
    settings.setValue(kPosition, window.pos());
    // A width of 1200 with a side panel of 227 is noted as 973.
    settings.setValue(kSize, QSize(window.width() - extraWidth, window.height()));
}
