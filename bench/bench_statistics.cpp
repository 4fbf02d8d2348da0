// Task statistics page benchmarks: opening the page on a loaded account (building it with
// its tree of shops, items and keywords, the first recompute, painted once), and the two
// recomputes that read the most, each timed from the operator's click until the list and
// the chart are painted: every shop summed over a whole year, and one keyword's tasks over
// a year listed task by task. Each recompute is reported as a share of the raw read of the
// same account with the SQLite C API, measured in the same run (x_raw); the goal is at most
// 0.05 for each, and opening under 200 ms.
//
//   QUORVANE_BENCH_DB=/tmp/bench.db bench_statistics   reuses (or first creates) that database
//
// The account is the generator's default: 10 shops, 1,000 items, 10,000 keywords, 100,000
// buyers and 1,000,000 tasks spread over 2017 to 2019.
#include "bench/PageHost.h"
#include "bench/RawRead.h"
#include "tasks/CYuLanRenWu.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

const QDate kYearStart(2018, 1, 1);
const QDate kYearEnd(2018, 12, 31);

// The default account, loaded into the page's data object as the loader does, and a main
// window of the program's size for the page to sit in.
using LoadedAccount = PageHost<TaskHolderData>;

double g_rawSeconds = 0; // the raw read of the account, per iteration

// The page as the operator sees it, open in the main window.
struct OpenPage : ShownPage<CYuLanRenWu> {
    using ShownPage::ShownPage;

    void setRange(QDate first, QDate last)
    {
        control<QDateEdit>(CYuLanRenWu::kStartDate)->setDate(first);
        control<QDateEdit>(CYuLanRenWu::kEndDate)->setDate(last);
    }
    // Clicks a button and lets the list and the chart paint; answers the seconds it took.
    double click(int id)
    {
        return timed([&] {
            control<QPushButton>(id)->click();
            QApplication::processEvents();
        });
    }
    int rows() { return control<QTableView>(CYuLanRenWu::kList)->model()->rowCount(); }
};

void RawSqliteReadAccount(benchmark::State& state)
{
    LoadedAccount& account = LoadedAccount::instance();
    g_rawSeconds = timeReadingAccount(state, account.bench.settings.catalog, account.sortId);
}
BENCHMARK(RawSqliteReadAccount)->Unit(benchmark::kMillisecond)->Iterations(3);

void OpenStatisticsPage(benchmark::State& state)
{
    timeOpening<OpenPage>(state, LoadedAccount::instance());
}
BENCHMARK(OpenStatisticsPage)->Unit(benchmark::kMillisecond);

// Times one button of an open page, clicked again and again, against the raw read.
void timeRecompute(benchmark::State& state, OpenPage& open, int button)
{
    const double raw = g_rawSeconds;
    double seconds = 0;
    for (auto _ : state)
        seconds += open.click(button);
    seconds /= double(state.iterations());
    state.counters["rows"] = open.rows();
    state.counters["x_raw"] = raw > 0 ? seconds / raw : 0;
}

void SumEveryShopOverAYear(benchmark::State& state)
{
    OpenPage open(LoadedAccount::instance());
    open.setRange(kYearStart, kYearEnd);
    timeRecompute(state, open, CYuLanRenWu::kStatisticsButton);
}
BENCHMARK(SumEveryShopOverAYear)->Unit(benchmark::kMillisecond);

// The first keyword of the first item of the first shop; the tree's first selection goes
// to its shop, as it is not the operator's.
void ListAKeywordsTasksOverAYear(benchmark::State& state)
{
    OpenPage open(LoadedAccount::instance());
    open.setRange(kYearStart, kYearEnd);
    auto* tree = open.control<QTreeWidget>(CYuLanRenWu::kTree);
    QTreeWidgetItem* shop = tree->topLevelItem(0);
    tree->setCurrentItem(shop);
    tree->setCurrentItem(shop->child(0)->child(0));
    timeRecompute(state, open, CYuLanRenWu::kDetailsButton);
}
BENCHMARK(ListAKeywordsTasksOverAYear)->Unit(benchmark::kMillisecond);

// Not a goal of its own: the longest list a year gives, every task of every shop.
void ListEveryTaskOverAYear(benchmark::State& state)
{
    OpenPage open(LoadedAccount::instance());
    open.setRange(kYearStart, kYearEnd);
    timeRecompute(state, open, CYuLanRenWu::kDetailsButton);
}
BENCHMARK(ListEveryTaskOverAYear)->Unit(benchmark::kMillisecond);

} // namespace
