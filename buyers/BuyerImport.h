#pragma once

#include "buyers/BuyerSheet.h"
#include "store/DatabaseConnection.h"

#include <functional>

// Stores the buyers a sheet prepared, in batches, each batch one transaction of the
// account's writes and one change (BuyerBatch): a cancel or a failure leaves whole batches.
namespace BuyerImport {

inline constexpr qsizetype kBatchSize = 1000;

struct Outcome {
    int stored = 0;
    QList<BuyerSheet::RowNote> duplicates; // the sheet's and those another client stored meanwhile
    QList<BuyerSheet::RowNote> refused;
    QList<BuyerSheet::RowNote> cuts;
    bool cancelled = false;
    QString failure; // the database's description when a batch failed; later batches were not tried
    bool complete() const { return !cancelled && failure.isEmpty(); }
};

// Told after each batch how many of the buyers have been looked at; answers false to stop
// before the next batch.
using Progress = std::function<bool(qsizetype done, qsizetype total)>;

Outcome store(DatabaseConnection& connection, const BuyerSheet::Prepared& prepared, const Progress& progress = {},
              qsizetype batchSize = kBatchSize);

// The summary the administrator's program prints and the page shows: the counts, then the
// rows not stored and the rows cut, each with its row number and reason.
// At most listed rows are named one by one; the rest are counted.
QString report(const Outcome& outcome, qsizetype listed = 30);

} // namespace BuyerImport
