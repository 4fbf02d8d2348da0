#include "tests/support/RecordingMainWindow.h"

#include "platform/WindowDirectory.h"

RecordingMainWindow::RecordingMainWindow()
{
    setWindowTitle(WindowDirectory::mainWindowCaption());
}
