// Buyer pool page benchmarks: opening the page on a loaded account (building it, filling
// it and painting it once), a search that finds its row, and each change message the open
// page follows, painted after handling. The goal is under 100 ms for the search and for
// every message. Opening, once per run after loading, indexes and sorts every WangWang and
// WeChat number, so it grows with the pool. The first buyer and the first task stored
// after loading, with every window that holds them open: the goal is under 50 ms and
// under 5% more resident memory.
//
//   QUORVANE_BENCH_DB=/tmp/bench.db bench_buyers   reuses (or first creates) that database
//
// The account is the generator's default: 100,000 buyers, 50 WeChat accounts, 10 shops
// and 1,000,000 tasks.
#include "app/ChangeRoutes.h"
#include "bench/BenchAccount.h"
#include "bench/PageHost.h"
#include "buyers/CADDYuMiao.h"
#include "buyers/CYuLanYuMiao.h"
#include "catalogue/CADDWeiXin.h"
#include "platform/HeldBackTexts.h"
#include "store/CShuJuKu.h"
#include "store/ChangeForwarder.h"
#include "store/ChangeSink.h"
#include "store/LoadHandOver.h"
#include "tasks/CADDRenWu.h"
#include "tasks/CRenWuZhuShou.h"
#include "tasks/CYuLanRenWu.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The default account, loaded once into the page's data object, and a main window of
// the program's size for the page to sit in.
using LoadedAccount = PageHost<YuLanYuMiaoPageData>;

// The page as the operator sees it, open in the main window.
struct OpenPage : ShownPage<CYuLanYuMiao> {
    using ShownPage::ShownPage;

    template <typename Record>
    void handle(const Change<Record>& change)
    {
        deliver(change, page);
        QApplication::processEvents();
    }
};

void OpenBuyerPoolPage(benchmark::State& state)
{
    LoadedAccount& account = LoadedAccount::instance();
    timeOpening<OpenPage>(state, account);
    state.counters["buyers"] = double(account.data.arrYuTang.size());
}
BENCHMARK(OpenBuyerPoolPage)->Unit(benchmark::kMillisecond);

// Finds the WeChat number of a buyer in the middle of the list and scrolls to it.
void SearchBuyer(benchmark::State& state)
{
    LoadedAccount& account = LoadedAccount::instance();
    OpenPage open(account);
    const QString weiXin = account.data.arrYuTang[account.data.arrYuTang.size() / 2].WeiXin;
    auto* box = open.page.findChild<QComboBox*>(QString::number(CYuLanYuMiao::kSearchBox));
    auto* search = open.page.findChild<QPushButton*>(QString::number(CYuLanYuMiao::kSearchButton));
    for (auto _ : state) {
        box->setEditText(weiXin);
        search->click();
        QApplication::processEvents();
    }
}
BENCHMARK(SearchBuyer)->Unit(benchmark::kMillisecond);

// A new buyer arrives; it leaves again untimed.
void BuyerAdded(benchmark::State& state)
{
    LoadedAccount& account = LoadedAccount::instance();
    OpenPage open(account);
    CYuTang buyer = account.data.arrYuTang.first();
    buyer.YuTangId = -1;
    buyer.WangWang = QStringLiteral("bench_new");
    for (auto _ : state) {
        open.handle(Change<CYuTang>::added(buyer));
        state.PauseTiming();
        open.handle(Change<CYuTang>::deleted(buyer));
        state.ResumeTiming();
    }
}
BENCHMARK(BuyerAdded)->Unit(benchmark::kMillisecond);

// A buyer in the middle of the list goes back and forth between two credit levels.
void BuyerChanged(benchmark::State& state)
{
    LoadedAccount& account = LoadedAccount::instance();
    OpenPage open(account);
    const qsizetype middle = account.data.arrYuTang.size() / 2;
    for (auto _ : state) {
        const CYuTang old = account.data.arrYuTang[middle];
        CYuTang now = old;
        now.XinYu = old.XinYu == 1 ? 7 : 1;
        open.handle(Change<CYuTang>::updated(old, now));
    }
}
BENCHMARK(BuyerChanged)->Unit(benchmark::kMillisecond);

// A buyer in the middle of the list goes; it comes back untimed, at the end.
void BuyerDeleted(benchmark::State& state)
{
    LoadedAccount& account = LoadedAccount::instance();
    OpenPage open(account);
    const qsizetype middle = account.data.arrYuTang.size() / 2;
    for (auto _ : state) {
        const CYuTang buyer = account.data.arrYuTang[middle];
        open.handle(Change<CYuTang>::deleted(buyer));
        state.PauseTiming();
        open.handle(Change<CYuTang>::added(buyer));
        state.ResumeTiming();
    }
}
BENCHMARK(BuyerDeleted)->Unit(benchmark::kMillisecond);

// The first WeChat account, which owns about one buyer in fifty, is renamed back and forth.
void AccountRenamed(benchmark::State& state)
{
    LoadedAccount& account = LoadedAccount::instance();
    OpenPage open(account);
    for (auto _ : state) {
        const CGuiShuWeiXin old = account.data.arrWeiXin.first();
        CGuiShuWeiXin now = old;
        now.WeiXin = old.WeiXin.str().endsWith(u'+') ? old.WeiXin.str().chopped(1) : old.WeiXin.str() + u'+';
        open.handle(Change<CGuiShuWeiXin>::updated(old, now));
    }
}
BENCHMARK(AccountRenamed)->Unit(benchmark::kMillisecond);

// The main window as far as changes go: the store's change sink while it lives, it hands
// each change to the windows attached.
class ForwardingWindow final : public QWidget, public ChangeSink {
public:
    void take(const ChangeMessage& change) override { forwarder.forward(change); }
    ChangeForwarder<Receiver> forwarder{&ChangeRoutes::receiversOf};
    ScopedChangeSink installed{*this};
};

// What the buyers themselves take: their texts in UTF-16 and their whole numbers.
double buyersRawMiB(const YuTangList& buyers)
{
    double bytes = 0;
    for (const CYuTang& b : buyers) {
        for (const QString& text : {b.WangWang.str(), b.WeiXin.str(), b.XingMing.str(), b.ShouJi.str(), b.Sheng.str(),
                                    b.Shi.str(), b.Qu.str(), b.XiangXi.str(), b.BeiZhu.str()})
            bytes += 2.0 * double(text.size());
        bytes += 6 * sizeof(qint32);
    }
    return bytes / (1024 * 1024);
}

// The data objects of every window that holds buyers or tasks, filled by a full load: the
// pool page, the buyer and WeChat dialogs, the task assistant with its own task dialog,
// the task dialog and the statistics page.
struct LoadedData {
    LoadedData()
    {
        LoadHandOver handOver;
        ChangeRoutes::keepForLoading(handOver, {{Receiver::YuLanYuMiao, pool.copies()},
                                                {Receiver::RenWuZhuShou, assistant.copies()},
                                                {Receiver::YuLanRenWu, statistics.copies()},
                                                {Receiver::ADDRenWu, taskEntry.copies()},
                                                {Receiver::ADDYuMiao, entry.copies()},
                                                {Receiver::ZhuShouRenWu, assistant.renWu.copies()},
                                                {Receiver::ADDWeiXin, accounts.copies()}});
        CShuJuKu db;
        db.LoadAll();
        handOver.handOver(db.account);
    }

    YuLanYuMiaoPageData pool;
    RenWuZhuShouPageData assistant;
    TaskHolderData statistics;
    TaskHolderData taskEntry;
    YuMiaoDialogData entry;
    WeiXinDialogData accounts;
};

// The windows themselves, made after the load as the program makes them, and open.
struct LoadedHolders : LoadedData {
    LoadedHolders()
    {
        mainWindow.forwarder.attach(Receiver::YuLanYuMiao, &page);
        mainWindow.forwarder.attach(Receiver::RenWuZhuShou, &assistantPage);
        mainWindow.forwarder.attach(Receiver::YuLanRenWu, &statisticsPage);
        mainWindow.forwarder.attach(Receiver::ADDRenWu, &taskDialog);
        mainWindow.forwarder.attach(Receiver::ADDYuMiao, &dialog);
        mainWindow.forwarder.attach(Receiver::ZhuShouRenWu, assistantPage.taskDialog());
        mainWindow.forwarder.attach(Receiver::ADDWeiXin, &weixin);
        mainWindow.show();
        QApplication::processEvents();
    }

    ForwardingWindow mainWindow;
    CYuLanYuMiao page{pool, &mainWindow};
    CRenWuZhuShou assistantPage{assistant, &mainWindow};
    CYuLanRenWu statisticsPage{statistics, &mainWindow};
    CADDRenWu taskDialog{taskEntry, &mainWindow};
    CADDYuMiao dialog{entry, &mainWindow};
    CADDWeiXin weixin{accounts, &mainWindow};
};

// The first change stored after a full load, with its whole fan-out on the GUI thread.
// Every holder still shares the loaded lists until then. Reports the resident memory
// before and after, beside the buyers' raw size. store(holders, n) stores the n-th change.
template <typename Store>
void timeFirstChange(benchmark::State& state, Store store)
{
    LoadedAccount& account = LoadedAccount::instance();
    HeldBackTexts prompter; // a benchmark must not stop at a message box
    QTemporaryDir dir;
    ConnectionSettings settings;
    settings.driver = QStringLiteral("QSQLITE");
    settings.catalog = dir.filePath(QStringLiteral("copy.db"));
    QFile::copy(account.bench.settings.catalog, settings.catalog);
    ConnectionSettings::setCurrent(settings);
    std::unique_ptr<LoadedHolders> holders;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        holders.reset(); // the last round's windows go untimed
        holders = std::make_unique<LoadedHolders>();
        const qint64 before = processMemory("VmRSS");
        state.ResumeTiming();

        store(*holders, ++n);
        QApplication::processEvents();

        state.PauseTiming();
        state.counters["rss_before_MiB"] = double(before) / (1024 * 1024);
        state.counters["rss_after_MiB"] = double(processMemory("VmRSS")) / (1024 * 1024);
        state.counters["buyers_raw_MiB"] = buyersRawMiB(holders->pool.arrYuTang);
        state.ResumeTiming();
    }
    holders.reset();
    if (!prompter.texts.isEmpty())
        state.SkipWithError(prompter.texts.join(u'\n').toStdString().c_str());
}

void FirstBuyerAddedAfterLoading(benchmark::State& state)
{
    timeFirstChange(state, [](LoadedHolders& holders, int n) {
        CYuTang buyer = holders.pool.arrYuTang.first();
        buyer.WangWang = QStringLiteral("first_after_load_%1").arg(n);
        CShuJuKu().AddYuTang(buyer);
    });
}
BENCHMARK(FirstBuyerAddedAfterLoading)->Unit(benchmark::kMillisecond)->Iterations(3);

// A task of the first shop, on a day no task of the account has.
void FirstTaskAddedAfterLoading(benchmark::State& state)
{
    timeFirstChange(state, [](LoadedHolders& holders, int n) {
        CRenWu task = holders.assistant.arrRenWu[0].first();
        task.RenWuId = -1;
        task.Nian = 2030 + n;
        CShuJuKu().AddRenWu(task);
    });
}
BENCHMARK(FirstTaskAddedAfterLoading)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
