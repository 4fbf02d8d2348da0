/*
 * Moves one account's buyers between a sheet file and the database. Both directions start with
 * chooseAccount, because the later queries take the account from the global g_nSortId, and then
 * read the account's WeiXin rows and its whole pool. Import maps the header row to columns,
 * prepares the rows against that data and stores them; export turns each buyer into a row for the
 * sheet writer. A failed read or write is prompted and ends the command with kFailed.
 */
#include "admin/BuyerTransfer.h"

#include "admin/AccountChoice.h"
#include "admin/ExitCode.h"
#include "admin/TerminalText.h"
#include "buyers/BuyerImport.h"
#include "buyers/BuyerSheet.h"
#include "buyers/SheetFile.h"
#include "platform/Prompter.h"
#include "platform/SheetWriter.h"
#include "store/BuyerBatch.h"
#include "store/CShuJuKu.h"
#include "store/DatabaseConnection.h"
#include "store/RecordReader.h"
#include "store/Statement.h"

#include <QTextStream>
#include <limits>

namespace {

// Nothing means the query failed and its reason was already prompted; an empty list is a good read
// of an account without WeiXin rows.
std::optional<WeiXinList> accountsOf(DatabaseConnection& connection)
{
    Statement select(connection, QStringLiteral("SELECT WeiXinId, WeiXin FROM WeiXin WHERE SortId = ? ORDER BY WeiXinId"),
                     {g_nSortId});
    if (!select.exec()) {
        prompt(select.description());
        return std::nullopt;
    }
    WeiXinList accounts;
    const RecordReader<CGuiShuWeiXin> reader(select.query());
    while (select.query().next())
        accounts << reader.read(select.query());
    return accounts;
}

std::optional<YuTangList> poolOf(DatabaseConnection& connection)
{
    // The bounds span all of qint32, so the range leaves out no value of that type.
    std::optional<YuTangList> pool = BuyerBatch::read(connection, g_nSortId, std::numeric_limits<qint32>::min(),
                                                      std::numeric_limits<qint32>::max());
    if (!pool)
        prompt(QStringLiteral("Could not read the account's buyers."));
    return pool;
}

void printNotes(QTextStream& out, const QList<BuyerSheet::RowNote>& notes, const char* what)
{
    for (const BuyerSheet::RowNote& note : notes)
        out << "row " << note.row << ' ' << what << ": " << note.text << '\n';
}

} // namespace

int importBuyers(DatabaseConnection& connection, const QString& account, const QString& file, const QString& sheet,
                 QTextStream& out)
{
    // A value here is the exit code to end with; an empty optional means the account was chosen.
    if (const std::optional<int> refused = chooseAccount(connection, account))
        return *refused;
    const SheetFile::Read read = SheetFile::read(file, sheet);
    if (!read.ok()) {
        prompt(read.error);
        return kFailed;
    }
    if (read.rows.isEmpty()) {
        prompt(QStringLiteral("The file has no header row."));
        return kFailed;
    }
    // first() needs at least one row, which the check for an empty file above ensures.
    const BuyerSheet::Mapping mapping = BuyerSheet::guessMapping(read.rows.first().texts());
    if (!BuyerSheet::mapsWangWang(mapping)) {
        prompt(QStringLiteral("No column is headed \"旺旺名\" (or 旺旺); the first row must name the columns."));
        return kFailed;
    }
    const std::optional<WeiXinList> accounts = accountsOf(connection);
    // The pool is read only after the accounts were, so the one test of pool below covers both
    // failures and only one of them is prompted.
    const std::optional<YuTangList> pool = accounts ? poolOf(connection) : std::nullopt;
    if (!pool)
        return kFailed;
    const BuyerSheet::Prepared prepared = BuyerSheet::prepare(read.rows, mapping, *pool, *accounts);
    const BuyerImport::Outcome outcome = BuyerImport::store(connection, prepared);
    out << "stored " << outcome.stored << ", duplicate " << outcome.duplicates.size() << ", refused "
        << outcome.refused.size() << '\n';
    // Both lists are merged by row number: duplicates in rows 3 and 9 and a refusal in row 5 print
    // as 3, 5, 9. The stable sort keeps a duplicate note ahead of a refusal for the same row.
    QList<BuyerSheet::RowNote> notStored = outcome.duplicates + outcome.refused;
    std::stable_sort(notStored.begin(), notStored.end(),
                     [](const BuyerSheet::RowNote& a, const BuyerSheet::RowNote& b) { return a.row < b.row; });
    printNotes(out, notStored, "not stored");
    printNotes(out, outcome.cuts, "cut");
    // Tested only after the counts and notes are written, so a stopped import still reports them.
    // The flush puts that buffered report out ahead of the prompt.
    if (!outcome.failure.isEmpty()) {
        out.flush();
        prompt(QStringLiteral("Stopped by the database after %1 buyers were stored (whole batches only): %2")
                   .arg(outcome.stored)
                   .arg(outcome.failure));
        return kFailed;
    }
    return kDone;
}

int exportBuyers(DatabaseConnection& connection, const QString& account, const QString& file, QTextStream& out)
{
    if (const std::optional<int> refused = chooseAccount(connection, account))
        return *refused;
    const std::optional<WeiXinList> accounts = accountsOf(connection);
    const std::optional<YuTangList> pool = accounts ? poolOf(connection) : std::nullopt;
    if (!pool)
        return kFailed;
    // An empty pool is no failure: the writer still gets the header row, and the count printed is
    // 0.
    QList<SheetWriter::Row> rows;
    rows.reserve(pool->size());
    for (const CYuTang& buyer : *pool)
        rows << BuyerSheet::rowOf(buyer, *accounts);
    if (const std::optional<QString> failure = SheetWriter::save(file, BuyerSheet::headerRow(), rows)) {
        prompt(QStringLiteral("Could not write %1: %2").arg(file, *failure));
        return kFailed;
    }
    out << "exported " << pool->size() << " buyers to " << file << '\n';
    return kDone;
}
