#pragma once

#include <QString>

class QSettings;

// The administrator contact text that the program shows where the operator is told to
// contact the administrator. It is the setting AdminContact of section [General] in the
// application's settings file (~/.config/Quorvane/Quorvane.ini); no contact is built in.
QString adminContactText();
QString adminContactText(QSettings& settings);

// What is shown while no contact is configured: where to configure one.
QString defaultAdminContactText();
