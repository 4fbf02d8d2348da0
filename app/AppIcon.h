#pragma once

#include <QIcon>
#include <QImage>

// The program's icon, used for its windows and the notification area.
QIcon appIcon();

// The icon drawn at size by size pixels; the desktop's icon files are drawn with it too.
QImage appIconImage(int size);
