#pragma once

#include <QString>
#include <algorithm>
#include <functional>

// How far a load of the whole account has got: the table being read, and the rows read so
// far out of the account's rows in every table, counted before the first table is read.
struct LoadProgress {
    QString table;
    qint64 rowsRead = 0;
    qint64 rowsTotal = 0;

    // Whole percent of the rows read; 0 while the total is unknown.
    int percent() const { return rowsTotal > 0 ? int(std::min<qint64>(rowsRead * 100 / rowsTotal, 100)) : 0; }
};

// Told on the loading thread whenever the table or the whole percentage changes, so a
// million rows make a hundred reports, not a million.
using LoadProgressReport = std::function<void(const LoadProgress&)>;
