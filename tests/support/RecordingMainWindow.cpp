#include "RecordingMainWindow.h"

#include "WindowDirectory.h"

RecordingMainWindow::RecordingMainWindow()
{
    setWindowTitle(WindowDirectory::mainWindowCaption());
}
