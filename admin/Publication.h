#pragma once

#include <QString>
#include <optional>

class DatabaseConnection;
class QTextStream;

// What the administrator publishes to every client: the announcement the personal centre
// shows, and the program version that may start with the address of its download. Each
// table keeps exactly one row, since clients read whichever row comes first.
namespace Publication {

// Nothing when the text can be published; otherwise why not.
std::optional<QString> announcementProblem(const QString& text);
std::optional<QString> versionProblem(const QString& version, const QString& address);

// Each prints what it published; answers an ExitCode.
int publishAnnouncement(DatabaseConnection& connection, const QString& text, QTextStream& out);
int publishVersion(DatabaseConnection& connection, const QString& version, const QString& address, QTextStream& out);

} // namespace Publication
