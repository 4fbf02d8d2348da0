// Importing 100,000 buyers from a CSV file and from an .xlsx workbook (read, checked by
// the rules of "录入", stored in batches of 1,000 with the pool looked at again, read back
// and announced once per batch), in rows per second, against a bare batched insert of the
// same rows in the same run: the same multi-row INSERT statements in transactions of 1,000
// rows, without reading, checking or reading back.
// Runs on the embedded database, and on PostgreSQL too when the test server is named
// (eval "$(bash scripts/pg-throwaway.sh start)").
#include "buyers/BuyerImport.h"
#include "buyers/BuyerSheet.h"
#include "buyers/SheetFile.h"
#include "platform/SheetWriter.h"
#include "store/BuyerCodes.h"
#include "store/CShuJuKu.h"
#include "store/RecordTables.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// Rows in each generated file. Import also compares the stored count with it, and both rate
// counters are worked out from it, so the three stay in step.
constexpr int kRows = 100000;

// What one backend needs for all its runs. The temporary directory removes both sheet files when
// this is destroyed.
struct Place {
    std::unique_ptr<TestDatabase> database;
    QTemporaryDir dir;
    QString csv;
    QString xlsx;
};

// Builds the backend's database and sheet files on the first call and reuses them afterwards. It
// must run before any CShuJuKu made without settings, since it chooses the current database and
// account.
Place& place(Backend backend)
{
    // Dropped while the application still has its database drivers.
    using Places = std::map<Backend, std::unique_ptr<Place>>;
    // The map object is never deleted. Only its contents are dropped, by a routine that runs when
    // the application object is destroyed; an ordinary static would be destroyed after main, when
    // the drivers are gone.
    static Places* places = [] {
        auto* made = new Places;
        qAddPostRoutine([] { places->clear(); });
        return made;
    }();
    // A reference into the map, so the assignment below fills the entry itself. An unseen backend
    // starts as a null pointer.
    std::unique_ptr<Place>& p = (*places)[backend];
    if (!p) {
        p = std::make_unique<Place>();
        p->database = std::make_unique<TestDatabase>(backend);
        p->database->makeSchema();
        QList<SheetWriter::Row> rows;
        rows.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            const QString n = QString::number(i);
            // The cells follow the order of BuyerSheet::headerRow(). Row 17, for example, gets
            // tb_17, wx_17, credit name 1, "5" (17 % 6), 男, age 35 (18 + 17) and 13800000017, the
            // number being padded to eight digits.
            rows << SheetWriter::Row{QStringLiteral("tb_") + n,
                                     QStringLiteral("wx_") + n,
                                     BuyerCodes::creditName(i % 16),
                                     QString(),
                                     QString::number(i % 6),
                                     QStringLiteral("张三") + n,
                                     i % 2 ? QStringLiteral("男") : QStringLiteral("女"),
                                     QString::number(18 + i % 50),
                                     QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
                                     QStringLiteral("广东省"),
                                     QStringLiteral("广州市"),
                                     QStringLiteral("番禺区"),
                                     QStringLiteral("岭南大道%1号").arg(i),
                                     QStringLiteral("备注")};
        }
        p->csv = p->dir.filePath(QStringLiteral("buyers.csv"));
        p->xlsx = p->dir.filePath(QStringLiteral("buyers.xlsx"));
        // Both files get the same header and rows, so the CSV and workbook cases differ only in
        // format. A true result from save means failure and ends the program.
        for (const QString& file : {p->csv, p->xlsx}) {
            if (SheetWriter::save(file, BuyerSheet::headerRow(), rows))
                qFatal("could not write %s", qPrintable(file));
        }
    }
    // Done on every call, not just the first, because cases for the two backends run in one
    // process and each must switch back to its own database.
    p->database->makeCurrent();
    g_nSortId = 1;
    return *p;
}

// Deletes the buyers of every account in whichever database is current, so place() has to come
// first.
void emptyPool()
{
    CShuJuKu db;
    QSqlQuery(db.connection().database()).exec(QStringLiteral("DELETE FROM YuTang"));
}

enum class Kind { Csv, Xlsx };

// The timed part covers reading, preparing, opening the database object and storing. Generating
// the files falls before the loop and is not measured.
void Import(benchmark::State& state, Backend backend, Kind kind)
{
    if (backend == Backend::Postgres && !postgresConfigured()) {
        state.SkipWithError("no PostgreSQL test server");
        return;
    }
    Place& p = place(backend);
    for (auto _ : state) {
        // Each iteration imports the same rows, so the previous round's buyers must go first, off
        // the clock.
        state.PauseTiming();
        emptyPool();
        state.ResumeTiming();
        const SheetFile::Read read = SheetFile::read(kind == Kind::Csv ? p.csv : p.xlsx);
        // The sheet's first row is the header from which the column mapping is guessed. With
        // value(0), an empty read yields a default row instead of an out-of-range access.
        const BuyerSheet::Prepared prepared =
            BuyerSheet::prepare(read.rows, BuyerSheet::guessMapping(read.rows.value(0).texts()), {}, {});
        CShuJuKu db;
        const BuyerImport::Outcome outcome = BuyerImport::store(db.connection(), prepared);
        if (outcome.stored != kRows)
            state.SkipWithError("not every row was stored");
    }
    // The counter is multiplied by the iterations and divided by the time: 3 iterations in 6
    // seconds give 300,000 / 6 = 50,000 rows/s.
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

void BareBatchedInsert(benchmark::State& state, Backend backend)
{
    if (backend == Backend::Postgres && !postgresConfigured()) {
        state.SkipWithError("no PostgreSQL test server");
        return;
    }
    Place& p = place(backend);
    // The same rows, made once outside the measurement.
    const SheetFile::Read read = SheetFile::read(p.csv);
    const BuyerSheet::Prepared prepared =
        BuyerSheet::prepare(read.rows, BuyerSheet::guessMapping(read.rows.value(0).texts()), {}, {});
    const RecordTable<CYuTang>& table = recordTable<CYuTang>();
    // The column list, the placeholders and the values from appendInsertValues all come from this
    // one table description; their order and number must agree, as binding is by position.
    const QStringList columns = table.insertColumns();
    // One group of placeholders for one buyer: three columns would give (?,?,?).
    const QString row = QStringLiteral("(%1)").arg(QStringList(columns.size(), QStringLiteral("?")).join(u','));
    for (auto _ : state) {
        state.PauseTiming();
        emptyPool();
        state.ResumeTiming();
        CShuJuKu db;
        QSqlDatabase& sql = db.connection().database();
        // One transaction per 1,000 rows, the last one shorter if the count is not a multiple.
        for (qsizetype from = 0; from < prepared.buyers.size(); from += 1000) {
            sql.transaction();
            const qsizetype end = std::min<qsizetype>(from + 1000, prepared.buyers.size());
            // Up to 60 rows go into one statement. A full batch of 1,000 takes 17 statements: 16
            // of 60 rows and a last one of 40.
            for (qsizetype at = from; at < end; at += 60) {
                const qsizetype n = std::min<qsizetype>(60, end - at);
                QSqlQuery insert(sql);
                // The statement text depends on n, so it is prepared afresh for each group.
                insert.prepare(QStringLiteral("INSERT INTO YuTang (%1) VALUES %2")
                                   .arg(columns.join(u','), QStringList(n, row).join(u',')));
                QVariantList values;
                // Flattens the group buyer by buyer, matching the placeholder groups from left to
                // right. The 1 is the same number place() puts in g_nSortId.
                for (qsizetype i = at; i < at + n; ++i)
                    table.appendInsertValues(prepared.buyers[i], 1, values);
                for (const QVariant& v : std::as_const(values))
                    insert.addBindValue(v);
                if (!insert.exec())
                    state.SkipWithError("insert failed");
            }
            sql.commit();
        }
    }
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

// Wall-clock time is used so that waiting for the disk or a database server counts, which this
// process's processor time would miss.
BENCHMARK_CAPTURE(BareBatchedInsert, SQLite, Backend::Sqlite)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(Import, SQLiteFromCsv, Backend::Sqlite, Kind::Csv)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(Import, SQLiteFromXlsx, Backend::Sqlite, Kind::Xlsx)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BareBatchedInsert, PostgreSQL, Backend::Postgres)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(Import, PostgreSQLFromCsv, Backend::Postgres, Kind::Csv)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(Import, PostgreSQLFromXlsx, Backend::Postgres, Kind::Xlsx)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace
