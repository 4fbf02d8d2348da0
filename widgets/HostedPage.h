#pragma once

// A page of the main window that opens something beside itself (a side panel that widens
// the main window). Every page command closes it again, while the main window goes back
// to its normal size, so every visit starts with the page as it first looked.
class HostedPage {
public:
    virtual ~HostedPage() = default;
    virtual void pageSwitched() = 0;
};
