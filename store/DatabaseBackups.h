#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The backups of an embedded database, in the folder backups/ beside it: online copies made
// with SQLite's backup API while the program uses the database, each a file of its own
// (no write-ahead log beside it), named by the moment they were taken
// (quorvane-20181109-031500.db), the last seven kept. A restore checks the chosen
// file, keeps a copy of the current database among the backups and copies the file into
// the database in place.
namespace DatabaseBackups {

inline constexpr int kKept = 7;

QString folderOf(const QString& database);
// The backups, oldest first.
QStringList list(const QString& database);

// A file a restore can take: a backup, or a copy of the database kept before a restore.
struct Backup {
    enum class Kind { Regular, BeforeRestore };
    QString file;
    QDateTime taken;
    Kind kind;
    qint64 bytes;
};
// Every backup and every copy kept before a restore, the newest first.
QList<Backup> restorable(const QString& database);
// When the newest backup was taken; nothing when there is none.
std::optional<QDateTime> newest(const QString& database);
// No backup yet, or the newest older than a day.
bool isDue(const QString& database, const QDateTime& now);

struct Made {
    QString file;  // the backup written, when error is empty
    QString error; // why none was written
};
// Takes a backup now and removes all but the last seven.
Made backUp(const QString& database, const QDateTime& now);

// Why file cannot be restored (not an SQLite database, damaged, without the program's
// tables), or nothing when it can.
std::optional<QString> problemWith(const QString& file);

// Checks file, backs up the current database (kept as before-restore-….db, outside the
// seven), and copies file into the database. Nothing on success, else why; the database
// is untouched when the check or the backup failed.
std::optional<QString> restore(const QString& file, const QString& database, const QDateTime& now);

} // namespace DatabaseBackups
