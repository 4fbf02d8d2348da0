/*
 * Writes prepared buyers batch by batch and words the result. store() begins with the rows the
 * sheet already ruled out, adds those each batch finds taken, and stops at the first failed batch
 * or when the progress callback answers false. report() only reads the finished outcome. Positions
 * in a batch are turned back into sheet rows through rowOf, so every note names a row the user can
 * find.
 */
#include "buyers/BuyerImport.h"

#include "buyers/BuyerEntry.h"
#include "store/BuyerBatch.h"

#include <algorithm>

namespace BuyerImport {

// batchSize has to be above 0, or the loop would not move on.
Outcome store(DatabaseConnection& connection, const BuyerSheet::Prepared& prepared, const Progress& progress,
              qsizetype batchSize)
{
    Outcome outcome;
    outcome.duplicates = prepared.duplicates;
    outcome.refused = prepared.refused;
    const qsizetype total = prepared.buyers.size();
    QList<int> cutRows; // cut notes of rows that were stored
    for (qsizetype from = 0; from < total; from += batchSize) {
        // With 2500 buyers and batches of 1000 the callback hears 1000 and 2000 here and 2500
        // after the loop, where its answer no longer matters. The first batch runs without asking.
        if (progress && from > 0 && !progress(from, total)) {
            outcome.cancelled = true;
            break;
        }
        const qsizetype n = std::min(batchSize, total - from);
        const BuyerBatch::Outcome batch = BuyerBatch::store(connection, prepared.buyers.mid(from, n));
        if (!batch.stored) {
            outcome.failure = batch.failure.isEmpty() ? QStringLiteral("数据库写入失败") : batch.failure;
            break;
        }
        outcome.stored += int(batch.buyers.size());
        QList<qsizetype> taken = batch.taken;
        // taken counts from the start of the batch: position 4 in the batch that begins at 2000 is
        // buyer 2004.
        for (qsizetype t : taken)
            outcome.duplicates << BuyerSheet::RowNote{prepared.rowOf[from + t], BuyerEntry::kDuplicateMessage};
        for (qsizetype i = 0; i < n; ++i) {
            if (!taken.contains(i))
                cutRows << prepared.rowOf[from + i];
        }
    }
    if (progress && outcome.complete())
        progress(total, total);
    // A cut is reported only for a row that was stored. The binary search needs cutRows in
    // ascending order, which holds as long as rowOf rises with the index.
    for (const BuyerSheet::RowNote& cut : prepared.cuts) {
        if (std::binary_search(cutRows.cbegin(), cutRows.cend(), cut.row))
            outcome.cuts << cut;
    }
    const auto byRow = [](const BuyerSheet::RowNote& a, const BuyerSheet::RowNote& b) { return a.row < b.row; };
    // The sheet's own duplicates stand before those found by the batches, so the joined list is
    // put back into row order.
    std::stable_sort(outcome.duplicates.begin(), outcome.duplicates.end(), byRow);
    return outcome;
}

QString report(const Outcome& outcome, qsizetype listed)
{
    QString text = QStringLiteral("已导入 %1 条，重复 %2 条，拒绝 %3 条\n")
                       .arg(outcome.stored)
                       .arg(outcome.duplicates.size())
                       .arg(outcome.refused.size());
    if (outcome.cancelled)
        text += QStringLiteral("导入已取消：已导入的 %1 条保留，其余未导入\n").arg(outcome.stored);
    if (!outcome.failure.isEmpty())
        text += QStringLiteral("导入中断：%1；已导入的 %2 条保留，其余未导入\n").arg(outcome.failure).arg(outcome.stored);
    QList<BuyerSheet::RowNote> notStored = outcome.duplicates + outcome.refused;
    std::stable_sort(notStored.begin(), notStored.end(),
                     [](const BuyerSheet::RowNote& a, const BuyerSheet::RowNote& b) { return a.row < b.row; });
    // Counts the named and the unnamed rows alike, and rows not stored use up the places before
    // cut ones. With 45 notes and listed at 30, the last line speaks of 15 more.
    qsizetype lines = 0;
    for (const BuyerSheet::RowNote& note : notStored) {
        if (lines++ < listed)
            text += QStringLiteral("第%1行 未导入：%2\n").arg(note.row).arg(note.text);
    }
    for (const BuyerSheet::RowNote& note : outcome.cuts) {
        if (lines++ < listed)
            text += QStringLiteral("第%1行 已截断：%2\n").arg(note.row).arg(note.text);
    }
    if (lines > listed)
        text += QStringLiteral("……另有%1行未列出\n").arg(lines - listed);
    return text;
}

} // namespace BuyerImport
