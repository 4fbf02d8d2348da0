#pragma once

// A page of the main window that opens something beside itself (a side panel that widens
// the main window, PanelRoom). Every page command closes it again, and the main window
// narrows by what it had added, so every visit starts with the page as it first looked
// and the window as the operator sized it.
class HostedPage {
public:
    virtual ~HostedPage() = default;
    virtual void pageSwitched() = 0;
    // How much wider the main window is for what the page opened beside itself.
    virtual int widthAdded() const = 0;
};
