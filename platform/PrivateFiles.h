#pragma once

#include <QString>

// Files and folders that hold the operator's data (buyers' names, phones and addresses)
// and that no other user of the machine may read: folders 0700, files 0600, whatever the
// umask. Paths are used as given; symbolic links are followed.
namespace PrivateFiles {

// Makes the folder and whichever of its parents are missing, each 0700; folders that exist
// keep their mode. False when the folder does not exist afterwards.
bool makeFolder(const QString& path);

// Makes an empty file 0600 unless something is there already, which is left as it is.
// False when there is no file afterwards.
bool makeFile(const QString& path);

// Takes group's and others' rights from an existing file (0644 becomes 0600) or folder
// (0755 becomes 0700); the owner's rights stay. One that is missing or already private is
// left alone. False when the change failed.
bool restrictFile(const QString& path);
bool restrictFolder(const QString& path);

} // namespace PrivateFiles
