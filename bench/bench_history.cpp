// "操作记录" on an account whose change log holds 1,000,000 entries (and another account's
// 1,000 beside them): opening the window, which reads and shows the newest page, turning
// to the next page, the first page of one kind, and a text search that only the newest
// entry passes, which reads the whole log to make sure (goal: the window opens and pages in
// under 100 ms).
// Runs on the embedded database, and on PostgreSQL too when the test server is named
// (eval "$(bash scripts/pg-throwaway.sh start)").
#include "account/HistoryDialog.h"
#include "store/CShuJuKu.h"
#include "tests/support/TestDatabase.h"
#include "widgets/ReportView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

constexpr qint64 kEntries = 1'000'000;
constexpr qint32 kAccount = 1;
constexpr qint32 kNeighbour = 2;

bool run(const QString& statement, const QVariantList& values = {})
{
    CShuJuKu db;
    QSqlQuery query(db.connection().database());
    // Statements without values run unprepared: PostgreSQL cannot prepare DDL.
    if (values.isEmpty() ? query.exec(statement) : query.prepare(statement)) {
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (values.isEmpty() || query.exec())
            return true;
    }
    qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
    return false;
}

// count entries for account straight into the log, the newest now and each seven
// seconds older than the next, of every kind in turn.
bool fill(Backend backend, qint32 account, qint64 count)
{
    const QString age =
        backend == Backend::Postgres
            ? QStringLiteral("now() - make_interval(secs => (? - i) * 7)")
            : QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', 'now', '-' || ((? - i) * 7) || ' seconds')");
    const QString numbers = backend == Backend::Postgres
                                ? QStringLiteral("generate_series(1, CAST(? AS bigint)) AS n(i)")
                                : QStringLiteral("(WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                                                 "WHERE i < ?) SELECT i FROM s) AS n");
    return run(QStringLiteral("INSERT INTO ChangeLog (SortId, Position, Kind, TableName, FirstId, LastId, Client, "
                              "Machine, ChangedAt, Summary) SELECT CAST(? AS integer), i, CASE i % 4 WHEN 0 THEN "
                              "'add' WHEN 1 THEN 'update' WHEN 2 THEN 'delete' ELSE 'import' END, 'YuTang', i, i, "
                              "'quorvane 2018.11.09.03', 'li@shop-pc', %1, '新增鱼苗 tb_' || CAST(i AS text) FROM %2")
                   .arg(age, numbers),
               {account, count, count});
}

struct Place {
    std::unique_ptr<TestDatabase> database;
};

Place* place(Backend backend)
{
    // Dropped while the application still has its database drivers.
    using Places = std::map<Backend, std::unique_ptr<Place>>;
    static Places* places = [] {
        auto* made = new Places;
        qAddPostRoutine([] { places->clear(); });
        return made;
    }();
    std::unique_ptr<Place>& p = (*places)[backend];
    if (!p) {
        p = std::make_unique<Place>();
        p->database = std::make_unique<TestDatabase>(backend);
        if (p->database->makeSchema()) {
            p.reset();
            return nullptr;
        }
        p->database->makeCurrent();
        // The server numbers and dates every entry itself: the fill gives them instead.
        const bool server = backend == Backend::Postgres;
        if ((server && !run(QStringLiteral("ALTER TABLE ChangeLog DISABLE TRIGGER USER"))) ||
            !fill(backend, kAccount, kEntries) || !fill(backend, kNeighbour, 1000) ||
            (server && !run(QStringLiteral("ALTER TABLE ChangeLog ENABLE TRIGGER USER"))) ||
            (server && !run(QStringLiteral("ANALYZE ChangeLog")))) {
            p.reset();
            return nullptr;
        }
    }
    p->database->makeCurrent();
    g_nSortId = kAccount;
    return p.get();
}

bool ready(benchmark::State& state, Backend backend)
{
    if (backend == Backend::Postgres && !postgresConfigured()) {
        state.SkipWithError("no PostgreSQL test server");
        return false;
    }
    if (!place(backend)) {
        state.SkipWithError("the log could not be filled");
        return false;
    }
    return true;
}

int rowsShown(const HistoryDialog& dialog)
{
    return dialog.findChild<ReportView*>(QString::number(HistoryDialog::kList))->model()->rowCount();
}

void OpenWindow(benchmark::State& state, Backend backend)
{
    if (!ready(state, backend))
        return;
    for (auto _ : state) {
        HistoryDialog dialog(nullptr);
        if (rowsShown(dialog) != HistoryDialog::kPageSize)
            state.SkipWithError("the first page is not full");
    }
}

// Each iteration turns one page further back: a page deep in the log costs what the second does.
void NextPage(benchmark::State& state, Backend backend)
{
    if (!ready(state, backend))
        return;
    HistoryDialog dialog(nullptr);
    auto* next = dialog.findChild<QPushButton*>(QString::number(HistoryDialog::kNextButton));
    for (auto _ : state) {
        next->click();
        if (rowsShown(dialog) != HistoryDialog::kPageSize)
            state.SkipWithError("the page is not full");
    }
}

void OneKind(benchmark::State& state, Backend backend)
{
    if (!ready(state, backend))
        return;
    HistoryDialog dialog(nullptr);
    auto* kind = dialog.findChild<QComboBox*>(QString::number(HistoryDialog::kKindCombo));
    int turn = 0;
    for (auto _ : state)
        kind->setCurrentIndex(1 + turn++ % 4);
}

void RareText(benchmark::State& state, Backend backend)
{
    if (!ready(state, backend))
        return;
    HistoryDialog dialog(nullptr);
    dialog.findChild<QLineEdit*>(QString::number(HistoryDialog::kTextEdit))->setText(QStringLiteral("tb_1000000"));
    auto* search = dialog.findChild<QPushButton*>(QString::number(HistoryDialog::kSearchButton));
    for (auto _ : state) {
        search->click();
        if (rowsShown(dialog) != 1)
            state.SkipWithError("the search did not find its one entry");
    }
}

} // namespace

BENCHMARK_CAPTURE(OpenWindow, SQLite, Backend::Sqlite)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(NextPage, SQLite, Backend::Sqlite)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(OneKind, SQLite, Backend::Sqlite)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(RareText, SQLite, Backend::Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(OpenWindow, PostgreSQL, Backend::Postgres)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(NextPage, PostgreSQL, Backend::Postgres)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(OneKind, PostgreSQL, Backend::Postgres)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(RareText, PostgreSQL, Backend::Postgres)->Unit(benchmark::kMillisecond)->Iterations(3);
