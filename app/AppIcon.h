#pragma once

#include <QIcon>

// The program's icon, used for its windows and the notification area.
QIcon appIcon();
