#pragma once

class QWidget;

// The room of a side panel beside a page's list. Opening shows the panel and widens the main
// window by the panel's width, so the list keeps its own; a maximised or full-screen window
// cannot widen, and the panel takes its width from the list instead. Closing hides the panel
// and takes back only what opening added (less, when the window manager held the window to
// the screen), so the window keeps the size the operator gave it.
class PanelRoom {
public:
    // panel has the fixed width given.
    PanelRoom(QWidget& panel, int width);

    bool isOpen() const { return m_open; }
    void open();
    void close();
    // How much wider the main window is for the open panel.
    int widthAdded() const;

private:
    QWidget& m_panel;
    int m_width;
    bool m_open = false;
    bool m_widened = false;
    int m_widthBefore = 0;
};
