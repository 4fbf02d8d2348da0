#include "widgets/PanelRoom.h"

#include <QWidget>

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
    window->resize(window->width() + m_width, window->height());
    m_added = m_width;
}

void PanelRoom::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_panel.hide();
    QWidget* window = m_panel.window();
    // A window maximised while the panel was open keeps its size; the list takes the room.
    if (m_added > 0 && canWiden(*window))
        window->resize(window->width() - m_added, window->height());
    m_added = 0;
}
