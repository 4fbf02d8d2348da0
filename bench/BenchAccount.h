#pragma once

#include "store/ConnectionSettings.h"
#include "store/KeptCopies.h"

#include <QTemporaryDir>

// The generated SQLite database a benchmark run reads, with the account "bench" logged in
// (g_nSortId set). QUORVANE_BENCH_DB names the file, which is generated on first use and
// reused afterwards; without it a temporary file is generated for the run.
// QUORVANE_BENCH_SCALE divides the default scale. A second account, "bench-other", of a
// tenth of the size shares the database, so that every statement has rows to leave out.
// A figure of this process from /proc/self/status, in bytes: "VmRSS" is the memory
// resident now, "VmHWM" the most it has held.
qint64 processMemory(const char* field);

struct BenchAccount {
    BenchAccount();

    // Loads the account into one window's copies, as the background loader does.
    void loadInto(const KeptCopies& copies) const;

    QTemporaryDir dir;
    ConnectionSettings settings;
};
