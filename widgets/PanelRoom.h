#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

// The room of a side panel beside a page's list. Opening shows the panel and widens the main
// window by the panel's width, so the list keeps its own, as far as the screen has room: what
// the screen lacks, and all of it in a maximised or full-screen window, the panel takes from
// the list. Closing hides the panel and takes back only what opening added (less, when the
// window manager held the window to the screen), so the window keeps the size the operator
// gave it. A window maximised meanwhile keeps its size; un-maximised, it comes back as the
// operator had it, widened while the panel is open and without the panel's width once it is
// closed.
class PanelRoom final : public QObject {
    Q_OBJECT
public:
    // panel has the fixed width given.
    PanelRoom(QWidget& panel, int width);

    bool isOpen() const { return m_open; }
    void open();
    void close();
    // How much wider the main window is for the open panel (maximised: its size before).
    int widthAdded() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int widthAddedTo(int width) const;
    // Widens the window from its size before, by what the screen has room for.
    void widen(QSize before);
    void narrow(QSize widened);
    void watch(QWidget& window);

    QWidget& m_panel;
    int m_width;
    bool m_open = false;
    // The window's size when it is not maximised carries what the panel added.
    bool m_widened = false;
    int m_widthBefore = 0;
    QPointer<QWidget> m_window;
    // The window's last size when it was neither maximised nor full-screen.
    QSize m_normalSize;
};
