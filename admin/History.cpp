/*
 * Prints one account's change log as tab-separated lines and prunes the log of all accounts.
 * Printing chooses the account first, since the read is keyed by g_nSortId, and writes each entry
 * as the read delivers it. Both actions prompt a database error and answer kFailed.
 */
#include "admin/History.h"

#include "admin/AccountChoice.h"
#include "admin/ExitCode.h"
#include "admin/TerminalText.h"
#include "platform/Prompter.h"
#include "store/CShuJuKu.h"
#include "store/ChangeHistory.h"

#include <QTextStream>

namespace History {

std::optional<QDateTime> sinceDay(const QString& text)
{
    const QDate day = QDate::fromString(text, Qt::ISODate);
    // The length is checked too because the ISO parser can accept a time behind the date:
    // YYYY-MM-DDThh:mm has 16 characters and is turned away.
    if (!day.isValid() || text.size() != 10)
        return std::nullopt;
    return day.startOfDay();
}

int print(DatabaseConnection& connection, const QString& account, const QDateTime& since, QTextStream& out)
{
    if (const std::optional<int> refused = chooseAccount(connection, account))
        return *refused;
    // Written before the read, so it appears even when no entry follows or the read fails.
    out << "Position\tTime\tKind\tTable\tIds\tClient\tMachine\tSummary\n";
    // Every text of an entry is the writing client's word, and may be anybody's.
    const std::optional<QString> failed =
        ChangeHistory::read(connection, g_nSortId, since, [&out](const ChangeHistory::Entry& e) {
            // An entry for id 7 alone shows "7", one for ids 7 to 12 shows "7-12".
            const QString ids = e.firstId == e.lastId ? QString::number(e.firstId)
                                                      : QStringLiteral("%1-%2").arg(e.firstId).arg(e.lastId);
            out << e.position << '\t' << e.changedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                << '\t' << printable(e.kind) << '\t' << printable(e.table) << '\t' << ids << '\t' << printable(e.client)
                << '\t' << printable(e.machine) << '\t' << printable(e.summary) << '\n';
        });
    if (failed) {
        prompt(*failed);
        return kFailed;
    }
    return kDone;
}

int prune(DatabaseConnection& connection, QTextStream& out)
{
    QString error;
    const std::optional<qint64> removed = ChangeHistory::prune(connection, ChangeHistory::kKept, &error);
    // Unlike in print, an empty optional is the failure here; a count of 0 is a success.
    if (!removed) {
        prompt(error);
        return kFailed;
    }
    out << "Removed " << *removed << " change log entries; each account keeps its last " << ChangeHistory::kKept.days
        << " days and at least its newest " << ChangeHistory::kKept.entries << " entries.\n";
    return kDone;
}

} // namespace History
