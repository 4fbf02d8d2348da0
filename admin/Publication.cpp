/*
 * Checks what the administrator wants to publish, then makes it the only row of its table. Each
 * publish function first runs the matching problem function and answers kRefused, with nothing
 * written, when that returns a text. Both then write through replaceOnlyRow, which reports its own
 * database errors, so the callers only turn its false into kFailed. The confirmation goes to out
 * only after the commit.
 */
#include "admin/Publication.h"

#include "admin/ExitCode.h"
#include "admin/TerminalText.h"
#include "platform/Prompter.h"
#include "store/DatabaseConnection.h"
#include "store/SqlText.h"
#include "store/Statement.h"

#include <QSqlError>
#include <QTextStream>
#include <algorithm>

namespace Publication {
namespace {

// What the clients hold of each text; a longer one would reach them cut.
constexpr qsizetype kAnnouncementLength = 499;
constexpr qsizetype kVersionLength = 49;
constexpr qsizetype kAddressLength = 299;

// Looks for Unicode category Cc, which holds tab, line feed and escape; an empty text has none.
bool hasLineBreakOrControl(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Blankness is judged on the trimmed text, but length on the text as given, so surrounding spaces
// count. size() counts UTF-16 units: an emoji outside the basic plane takes two. With a limit of
// 49, 49 units pass and 50 are refused.
std::optional<QString> lengthProblem(const QString& what, const QString& text, qsizetype limit)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("The %1 is empty.").arg(what);
    if (text.size() > limit)
        return QStringLiteral("The %1 has %2 characters; clients hold at most %3.")
            .arg(what)
            .arg(text.size())
            .arg(limit);
    return std::nullopt;
}

// Replaces every row of the table with one row of the given values, so that readers see
// either the old row or the new one.
bool replaceOnlyRow(DatabaseConnection& connection, const QString& table, const QString& columns,
                    const QVariantList& values)
{
    QSqlDatabase& db = connection.database();
    if (!db.transaction()) {
        prompt(db.lastError().text());
        return false;
    }
    // Table and column names cannot be bound as values, so they are put into the SQL text itself;
    // callers must pass fixed names, never input.
    Statement removal(connection, QStringLiteral("DELETE FROM %1").arg(table), {});
    // Begins with one mark, so values must hold at least one entry; two values give "?, ?".
    QString placeholders = QStringLiteral("?");
    for (qsizetype i = 1; i < values.size(); ++i)
        placeholders += QStringLiteral(", ?");
    Statement insertion(connection, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, placeholders),
                        values);
    // The removal has to run first: the other way round it would delete the new row as well.
    for (Statement* statement : {&removal, &insertion}) {
        if (!statement->exec()) {
            prompt(statement->description());
            // Undoes the removal too, so a failed insertion leaves the old row in place.
            db.rollback();
            return false;
        }
    }
    if (db.commit())
        return true;
    prompt(db.lastError().text());
    db.rollback();
    return false;
}

} // namespace

// Only blankness and length are checked, so an announcement may run over several lines.
std::optional<QString> announcementProblem(const QString& text)
{
    return lengthProblem(QStringLiteral("announcement"), text, kAnnouncementLength);
}

// Answers the first problem found, the version's before the address's.
std::optional<QString> versionProblem(const QString& version, const QString& address)
{
    if (std::optional<QString> problem = lengthProblem(QStringLiteral("version"), version, kVersionLength))
        return problem;
    // Clients compare the version as a whole text; surrounding spaces would make every
    // client outdated, including the one of this version.
    if (version != version.trimmed() || hasLineBreakOrControl(version))
        return QStringLiteral("The version \"%1\" has spaces around it or control characters.").arg(printable(version));
    if (std::optional<QString> problem = lengthProblem(QStringLiteral("download address"), address, kAddressLength))
        return problem;
    if (hasLineBreakOrControl(address))
        return QStringLiteral("The download address \"%1\" has control characters.").arg(printable(address));
    return std::nullopt;
}

int publishAnnouncement(DatabaseConnection& connection, const QString& text, QTextStream& out)
{
    if (const std::optional<QString> problem = announcementProblem(text)) {
        prompt(*problem);
        return kRefused;
    }
    if (!replaceOnlyRow(connection, QStringLiteral("GongGao"), QStringLiteral("GongGao"), {sqlText(text)}))
        return kFailed;
    out << "Published the announcement (" << text.size()
        << " characters); running clients show it within about ten seconds.\n";
    return kDone;
}

int publishVersion(DatabaseConnection& connection, const QString& version, const QString& address, QTextStream& out)
{
    if (const std::optional<QString> problem = versionProblem(version, address)) {
        prompt(*problem);
        return kRefused;
    }
    // The values follow the order of the column list: version into BanBen, address into DiZhi.
    if (!replaceOnlyRow(connection, QStringLiteral("GengXin"), QStringLiteral("BanBen, DiZhi"),
                        {sqlText(version), sqlText(address)}))
        return kFailed;
    out << "Published version " << printable(version) << " with the download address " << printable(address)
        << ".\nClients of any other version show the update reminder at their next start and end.\n";
    return kDone;
}

} // namespace Publication
