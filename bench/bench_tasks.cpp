// Task assistant benchmarks: opening the page on a loaded account, and its filter rerun
// with the list rebuilt, for one shop and for "所有店铺", each beside the raw SQLite read
// of the same account measured in the same run. The goals: the filter at most 5% of the
// raw read (x_raw ≤ 0.05), opening the page under 200 ms.
//
//   QUORVANE_BENCH_DB=/tmp/bench.db bench_tasks   reuses (or first creates) that database
//
// The account is the generator's default: 100,000 buyers, 10 shops and 1,000,000 tasks.
#include "bench/BenchAccount.h"
#include "bench/RawSqliteRead.h"
#include "store/CShuJuKu.h"
#include "store/LoadHandOver.h"
#include "tasks/CRenWuZhuShou.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

double g_rawReadSeconds = 0; // per iteration, from the baseline

// The default account, loaded once into the assistant's data object, and a main window of
// the program's size for the page to sit in.
struct LoadedAssistant {
    BenchAccount bench;
    qint32 sortId = g_nSortId;
    RenWuZhuShouPageData data;
    QWidget mainWindow;

    LoadedAssistant()
    {
        LoadHandOver handOver;
        data.registerWith(handOver);
        CShuJuKu db(bench.settings);
        db.LoadAll();
        handOver.handOver(db);
        mainWindow.setFixedSize(973, 618);
        new QVBoxLayout(&mainWindow);
        mainWindow.show();
    }

    // Never destroyed: its window must not outlive the application object.
    static LoadedAssistant& instance()
    {
        static auto* account = new LoadedAssistant;
        return *account;
    }

    qint64 tasks() const
    {
        qint64 count = 0;
        for (const RenWuList& shop : data.arrRenWu)
            count += shop.size();
        return count;
    }
};

struct OpenAssistant {
    CRenWuZhuShou page;

    explicit OpenAssistant(LoadedAssistant& account)
        : page(account.data, &account.mainWindow)
    {
        account.mainWindow.layout()->addWidget(&page);
        QApplication::processEvents();
    }
    template <typename Control>
    Control* control(int id)
    {
        return page.findChild<Control*>(QString::number(id));
    }
};

void reportAgainstRaw(benchmark::State& state, double seconds)
{
    seconds /= double(state.iterations());
    state.counters["x_raw"] = g_rawReadSeconds > 0 ? seconds / g_rawReadSeconds : 0;
}

// Baseline: the account's rows read with the SQLite C API.
void AssistantRawSqliteRead(benchmark::State& state)
{
    LoadedAssistant& account = LoadedAssistant::instance();
    double seconds = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        rows = readAccountRaw(account.bench.settings.catalog, account.sortId);
        seconds += double(timer.nsecsElapsed()) / 1e9;
    }
    g_rawReadSeconds = seconds / double(state.iterations());
    state.counters["rows"] = double(rows);
}
BENCHMARK(AssistantRawSqliteRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening the page: its boxes, the filter on the first shop, the list, the catalogue and
// phrase trees and its phrase dialog, painted once.
void OpenAssistantPage(benchmark::State& state)
{
    LoadedAssistant& account = LoadedAssistant::instance();
    for (auto _ : state) {
        auto open = std::make_unique<OpenAssistant>(account);
        state.PauseTiming();
        open.reset();
        state.ResumeTiming();
    }
    state.counters["buyers"] = double(account.data.arrYuTang.size());
    state.counters["tasks"] = double(account.tasks());
}
BENCHMARK(OpenAssistantPage)->Unit(benchmark::kMillisecond);

// The operator picks the other of the first two shops: the filter runs over that shop's
// tasks and the list is rebuilt and painted.
void AssistantFilterOneShop(benchmark::State& state)
{
    LoadedAssistant& account = LoadedAssistant::instance();
    OpenAssistant open(account);
    auto* shops = open.control<QComboBox>(CRenWuZhuShou::kShopBox);
    double seconds = 0;
    int shop = 0;
    for (auto _ : state) {
        shop = 1 - shop;
        QElapsedTimer timer;
        timer.start();
        shops->setCurrentIndex(shop);
        QApplication::processEvents();
        seconds += double(timer.nsecsElapsed()) / 1e9;
    }
    reportAgainstRaw(state, seconds);
    state.counters["listed"] = open.control<QLabel>(CRenWuZhuShou::kCount)->text().toDouble();
}
BENCHMARK(AssistantFilterOneShop)->Unit(benchmark::kMillisecond);

// With "所有店铺" chosen, each keystroke in "间隔时间" runs the filter over every task.
void AssistantFilterAllShops(benchmark::State& state)
{
    LoadedAssistant& account = LoadedAssistant::instance();
    OpenAssistant open(account);
    auto* shops = open.control<QComboBox>(CRenWuZhuShou::kShopBox);
    shops->setCurrentIndex(shops->count() - 1);
    auto* interval = open.control<QLineEdit>(CRenWuZhuShou::kIntervalEdit);
    double seconds = 0;
    int n = 0;
    for (auto _ : state) {
        const QString text = QString::number(20 + (++n % 2));
        QElapsedTimer timer;
        timer.start();
        interval->setText(text);
        QApplication::processEvents();
        seconds += double(timer.nsecsElapsed()) / 1e9;
    }
    reportAgainstRaw(state, seconds);
    state.counters["listed"] = open.control<QLabel>(CRenWuZhuShou::kCount)->text().toDouble();
}
BENCHMARK(AssistantFilterAllShops)->Unit(benchmark::kMillisecond);

} // namespace
