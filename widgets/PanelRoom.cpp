#include "widgets/PanelRoom.h"

#include <QWidget>
#include <algorithm>

namespace {

bool canWiden(const QWidget& window)
{
    return !(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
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
    QWidget* window = m_panel.window();
    if (!canWiden(*window))
        return;
    m_widthBefore = window->width();
    m_widened = true;
    window->resize(m_widthBefore + m_width, window->height());
}

int PanelRoom::widthAdded() const
{
    if (!m_widened)
        return 0;
    // The window manager may have held the window to the screen, so that it gained less;
    // the operator may have resized it since. The window keeps what the operator changed.
    const int width = m_panel.window()->width();
    return width - std::max(std::min(m_widthBefore, width), width - m_width);
}

void PanelRoom::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_panel.hide();
    QWidget* window = m_panel.window();
    // A window maximised while the panel was open keeps its size; the list takes the room.
    if (m_widened && canWiden(*window))
        window->resize(window->width() - widthAdded(), window->height());
    m_widened = false;
}
