#pragma once

// Puts the desktop behind the services the lower layers reach through seams: message boxes
// for every text the user is told, and the main window found among the top-level windows
// by its caption. Every program with windows calls this once its QApplication exists.
void installDesktopServices();
