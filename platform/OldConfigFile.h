#pragma once

#include <QString>

// Earlier versions kept the remembered login in Config.ini of the working directory, a
// folder that may be shared with other users or hold a file someone planted there. Such a
// file is taken into the config folder only when it is plainly this user's own: a plain
// file (no link), owned by this user, that no one else may change, and only while the
// config folder has none of its own. Anything else stays where it is and is never read.
namespace OldConfigFile {

// Moves oldPath to newPath (mode 0600) when that is safe; true when it was moved.
bool moveIfOwn(const QString& oldPath, const QString& newPath);

} // namespace OldConfigFile
