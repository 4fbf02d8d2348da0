#include "widgets/PanelRoom.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindowStateChangeEvent>
#include <algorithm>

namespace {

constexpr Qt::WindowStates kScreenSized = Qt::WindowMaximized | Qt::WindowFullScreen;

bool canWiden(const QWidget& window)
{
    return !(window.windowState() & kScreenSized);
}

// The widest the window may be with its frame on its screen. A window manager asked for more
// holds the window there, and when the window is there already it may not say so: the window
// would lay itself out for a width that it does not have, and the panel would lie beyond the
// screen's edge.
int widestOnScreen(const QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return QWIDGETSIZE_MAX;
    return screen->availableGeometry().width() - (window.frameGeometry().width() - window.width());
}

} // namespace

PanelRoom::PanelRoom(QWidget& panel, int width)
    : m_panel(panel)
    , m_width(width)
{
    m_panel.setFixedWidth(m_width);
    m_panel.hide();
}

void PanelRoom::open()
{
    if (m_open)
        return;
    m_open = true;
    m_panel.show();
    QWidget& window = *m_panel.window();
    watch(window);
    // A maximised window is widened when it is un-maximised with the panel still open.
    if (canWiden(window) && !m_widened)
        widen(window.size());
}

void PanelRoom::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_panel.hide();
    // A maximised window keeps its size, the list takes the room; it narrows when it is
    // un-maximised.
    if (m_widened && canWiden(*m_window))
        narrow(m_window->size());
}

int PanelRoom::widthAdded() const
{
    if (!m_window)
        return 0;
    return widthAddedTo(canWiden(*m_window) ? m_window->width() : m_normalSize.width());
}

int PanelRoom::widthAddedTo(int width) const
{
    if (!m_widened)
        return 0;
    // The window manager may have held the window to the screen, so that it gained less;
    // the operator may have resized it since. The window keeps what the operator changed.
    return width - std::max(std::min(m_widthBefore, width), width - m_width);
}

void PanelRoom::widen(QSize before)
{
    m_widthBefore = before.width();
    m_widened = true;
    const int widest = std::max(before.width(), widestOnScreen(*m_window));
    m_window->resize(std::min(before.width() + m_width, widest), before.height());
}

void PanelRoom::narrow(QSize widened)
{
    m_window->resize(widened.width() - widthAddedTo(widened.width()), widened.height());
    m_widened = false;
}

void PanelRoom::watch(QWidget& window)
{
    if (m_window == &window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = &window;
    m_normalSize = window.normalGeometry().size();
    window.installEventFilter(this);
}

bool PanelRoom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || !canWiden(*m_window))
        return false;
    if (event->type() == QEvent::Resize) {
        m_normalSize = m_window->size();
    } else if (event->type() == QEvent::WindowStateChange &&
               (static_cast<QWindowStateChangeEvent*>(event)->oldState() & kScreenSized)) {
        // Un-maximised, the window manager gives back the size before, which may still hold
        // the panel's width or lack it: the window is to be as the operator had it.
        if (m_open && !m_widened)
            widen(m_normalSize);
        else if (!m_open && m_widened)
            narrow(m_normalSize);
    }
    return false;
}
