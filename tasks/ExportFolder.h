#pragma once

#include <QString>

class QSettings;

// Where the file chooser of an export starts: in the folder a list was last saved into, as
// long as it exists, else in the user's documents folder (else the home folder). The last
// folder is the setting LastFolder of section [Export] in the program's settings file
// (~/.config/Quorvane/Quorvane.ini).
namespace ExportFolder {

QString start();
QString start(QSettings& settings);

// Remembers the folder of a file just saved.
void remember(const QString& savedFile);
void remember(QSettings& settings, const QString& savedFile);

} // namespace ExportFolder
