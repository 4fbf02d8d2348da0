#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QTextStream;

// The program's command line. --help, --version and storing the database connection
// (--configure-database with its options) are answered without any window; without them
// the program starts.
namespace CommandLine {

// The exit code when the arguments are answered here, also when they are wrong; nothing
// when the program is to start. Options of the window system (-platform, -session, ...)
// are left to the start. Connection settings go to settingsFile, a password given with
// --password-stdin is read from in.
std::optional<int> answer(const QStringList& arguments, QTextStream& in, QTextStream& out, const QString& settingsFile);

// Once the window system has taken its own options out of the arguments: what is wrong
// with the rest, if anything.
std::optional<QString> mistakeIn(const QStringList& arguments);

} // namespace CommandLine
