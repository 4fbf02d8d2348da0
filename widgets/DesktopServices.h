#pragma once

// Puts the desktop behind the service the lower layers reach through a seam: message boxes
// for every text the user is told. Every program with windows calls this once its
// QApplication exists.
void installDesktopServices();
