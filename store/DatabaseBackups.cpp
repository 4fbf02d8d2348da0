/*
 * Takes, lists, prunes and restores copies of an SQLite database, with the file names as the only
 * record of what was taken when. A backup goes through copyWhole(), which builds a private .part
 * file and gives it its final name once it is complete; backUp() then prunes. A restore runs
 * problemWith() first, saves the current database by the same copyWhole(), and only then
 * overwrites it in place with copy().
 */
#include "store/DatabaseBackups.h"

#include "platform/PrivateFiles.h"
#include "store/Schema.h"
#include "store/SqliteCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <utility>

namespace DatabaseBackups {

namespace {

// list() matches this prefix alone, so the pruning in backUp() never counts or removes a
// before-restore file.
const QString kPrefix = QStringLiteral("quorvane-");
const QString kBeforeRestorePrefix = QStringLiteral("before-restore-");
// Fixed width with the largest unit first, so order by name is order by time. Two copies of one
// kind taken within the same second share a name, and the later replaces the earlier.
const QString kStamp = QStringLiteral("yyyyMMdd-HHmmss");

// Copies every page of from into to, in one step.
bool copy(const QString& from, const QString& to, QString* error)
{
    // Opened read-only, so a missing source is an error and is not created as an empty database.
    const SqliteCopy::Handle source = SqliteCopy::open(from, SQLITE_OPEN_READONLY, error);
    if (!source)
        return false;
    const SqliteCopy::Handle target = SqliteCopy::open(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (!target)
        return false;
    return SqliteCopy::copy(source.get(), target.get(), error).has_value();
}

// A backup is one file: copied from a database in write-ahead-log mode it would be in that
// mode too, and every read of it would leave a -wal and a -shm file beside it.
bool useRollbackJournal(const QString& file, QString* error)
{
    // Write-ahead-log mode is recorded in the database file itself, so leaving it needs a
    // connection that can write.
    const SqliteCopy::Handle db = SqliteCopy::open(file, SQLITE_OPEN_READWRITE, error);
    if (!db)
        return false;
    if (sqlite3_exec(db.get(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db.get()));
        return false;
    }
    return true;
}

// A copy written beside target under a temporary name, then renamed over it.
bool copyWhole(const QString& from, const QString& target, QString* error)
{
    // The name does not end in .db, so list() and restorable() pass over a copy that is unfinished
    // or was left by an interrupted run.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    // Private from its first byte: SQLite would make it by the umask.
    if (!PrivateFiles::makeFile(part) || !copy(from, part, error)) {
        // makeFile() is not handed error, so the text is still empty when it was the one that
        // failed.
        if (error->isEmpty())
            *error = QStringLiteral("无法写入 %1").arg(part);
        QFile::remove(part);
        return false;
    }
    if (!useRollbackJournal(part, error)) {
        QFile::remove(part);
        return false;
    }
    // QFile::rename() does not overwrite an existing file, so the old target has to go first.
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        *error = QStringLiteral("无法写入 %1").arg(target);
        QFile::remove(part);
        return false;
    }
    return true;
}

} // namespace

QString folderOf(const QString& database)
{
    return QFileInfo(database).absoluteDir().filePath(QStringLiteral("backups"));
}

QStringList list(const QString& database)
{
    QStringList files = QDir(folderOf(database)).entryList({kPrefix + QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    for (QString& f : files)
        f = QDir(folderOf(database)).filePath(f);
    return files;
}

QList<Backup> restorable(const QString& database)
{
    const QDir folder(folderOf(database));
    QList<Backup> backups;
    for (const auto& [prefix, kind] :
         {std::pair{kPrefix, Backup::Kind::Regular}, std::pair{kBeforeRestorePrefix, Backup::Kind::BeforeRestore}}) {
        for (const QFileInfo& file : folder.entryInfoList({prefix + QStringLiteral("*.db")}, QDir::Files)) {
            // For quorvane-20181109-031500.db the part after the prefix is 20181109-031500. A file
            // whose name holds no readable moment is left out here, though list() still returns
            // it.
            const QDateTime taken = QDateTime::fromString(file.completeBaseName().mid(prefix.size()), kStamp);
            if (taken.isValid())
                backups.append({file.absoluteFilePath(), taken, kind, file.size()});
        }
    }
    // The two kinds were gathered one after the other; sorting by moment merges them.
    std::sort(backups.begin(), backups.end(), [](const Backup& a, const Backup& b) { return a.taken > b.taken; });
    return backups;
}

std::optional<QDateTime> newest(const QString& database)
{
    const QStringList files = list(database);
    if (files.isEmpty())
        return std::nullopt;
    const QString name = QFileInfo(files.last()).completeBaseName().mid(kPrefix.size());
    const QDateTime at = QDateTime::fromString(name, kStamp);
    // A last name without a readable moment counts as no backup, which makes isDue() ask for a new
    // one.
    return at.isValid() ? std::optional<QDateTime>(at) : std::nullopt;
}

bool isDue(const QString& database, const QDateTime& now)
{
    const std::optional<QDateTime> last = newest(database);
    // After 86399 seconds a backup is not yet due, after 86400 it is. A newest backup from the
    // future, as when the clock was set back, also counts as due; otherwise none would be taken
    // until the clock had passed it by a day.
    return !last || last->secsTo(now) >= 24 * 3600 || *last > now;
}

Made backUp(const QString& database, const QDateTime& now)
{
    Made made;
    const QString folder = folderOf(database);
    if (!QDir().mkpath(folder)) {
        made.error = QStringLiteral("无法建立文件夹 %1").arg(folder);
        return made;
    }
    // Set at each backup, so a folder that already existed is closed to other users too.
    QFile(folder).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString file = QDir(folder).filePath(kPrefix + now.toString(kStamp) + QStringLiteral(".db"));
    if (!copyWhole(database, file, &made.error))
        return made;
    made.file = file;
    // Pruning follows a successful copy, so a failed backup costs no older one. The new file is in
    // the list: with eight files the oldest goes. takeFirst() shortens the list even when a
    // removal fails, so the loop ends.
    QStringList files = list(database);
    while (files.size() > kKept)
        QFile::remove(files.takeFirst());
    return made;
}

std::optional<QString> problemWith(const QString& file)
{
    if (!QFileInfo(file).isFile())
        return QStringLiteral("文件不存在");
    QString error;
    const SqliteCopy::Handle db = SqliteCopy::open(file, SQLITE_OPEN_READONLY, &error);
    if (!db)
        return QStringLiteral("不是数据库文件：%1").arg(error);
    sqlite3_stmt* check = nullptr;
    // SQLite can open a file without reading it, so one that is no database may show itself only
    // at this first statement.
    if (sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check", -1, &check, nullptr) != SQLITE_OK)
        return QStringLiteral("不是数据库文件：%1").arg(QString::fromUtf8(sqlite3_errmsg(db.get())));
    QString verdict;
    // A sound database answers with the single row "ok"; otherwise the first row already describes
    // a problem, which is enough for the message.
    if (sqlite3_step(check) == SQLITE_ROW)
        verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
    else
        verdict = QString::fromUtf8(sqlite3_errmsg(db.get()));
    // The column text belongs to the statement, so verdict had to be copied out before this.
    sqlite3_finalize(check);
    if (verdict != QLatin1String("ok"))
        return QStringLiteral("数据库文件已损坏：%1").arg(verdict);
    QSet<QString> present;
    sqlite3_stmt* tables = nullptr;
    // SQLite ignores case in table names, so both sides are compared in lower case. If this cannot
    // be prepared, the set stays empty and the first table looked for is reported as missing.
    sqlite3_prepare_v2(db.get(), "SELECT lower(name) FROM sqlite_master WHERE type = 'table'", -1, &tables, nullptr);
    while (tables && sqlite3_step(tables) == SQLITE_ROW)
        present.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0))));
    sqlite3_finalize(tables);
    // Only the presence of the tables is checked; additional ones do no harm.
    for (const Schema::Table& t : Schema::tables()) {
        if (!present.contains(t.name.toLower()))
            return QStringLiteral("不是本软件的数据库：缺少表 %1").arg(t.name);
    }
    return std::nullopt;
}

std::optional<QString> restore(const QString& file, const QString& database, const QDateTime& now)
{
    if (const std::optional<QString> problem = problemWith(file))
        return problem;
    const QString folder = folderOf(database);
    QDir().mkpath(folder);
    const QString kept = QDir(folder).filePath(kBeforeRestorePrefix + now.toString(kStamp) + QStringLiteral(".db"));
    QString error;
    // This must succeed before the database is written to: if the copy below fails partway, the
    // kept file is what the message points the user to.
    if (!copyWhole(database, kept, &error))
        return QStringLiteral("无法保存当前数据库：%1").arg(error);
    // Copied page by page into the database itself, under SQLite's locks, so that its
    // write-ahead log and every connection see the restored state.
    if (!copy(file, database, &error))
        return QStringLiteral("恢复失败：%1（当前数据库已保存为 %2）").arg(error, kept);
    return std::nullopt;
}

} // namespace DatabaseBackups
