#pragma once

#include <QString>

// A password kept in a file that only its owner may read or write (mode 0600 or
// narrower): unlike an environment variable it is in no child's environment and no
// shell's history. The first line is the password.
namespace PasswordFile {

struct Reading {
    QString password;
    // Why the file was not read; empty when it was.
    QString problem;
};

// The mode is judged on the file as opened, so that a file swapped after the check is
// never read.
Reading read(const QString& path);

} // namespace PasswordFile
