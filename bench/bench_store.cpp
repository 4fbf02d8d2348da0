// Data store benchmarks. Each compares the program's own path with a baseline measured in
// the same run with the SQLite C API, since absolute times on shared machines are noisy.
//
//   QUORVANE_BENCH_DB=/tmp/bench.db bench_store   reuses (or first creates) that database
//   QUORVANE_BENCH_SCALE=10 bench_store          a tenth of the default account
//
// The default account is 100,000 buyers and 1,000,000 tasks (see generate_account).
#include "app/ChangeRoutes.h"
#include "bench/AccountGenerator.h"
#include "bench/BenchAccount.h"
#include "bench/RawRead.h"
#include "store/CShuJuKu.h"
#include "store/ChangeForwarder.h"
#include "store/ChangeSink.h"
#include "store/CopyKeeper.h"
#include "store/RecordTables.h"
#include "store/Schema.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

namespace {

// The generated SQLite database every benchmark of the run reads.
struct BenchDatabase {
    BenchAccount account;
    ConnectionSettings& settings = account.settings;
    qint32 sortId = g_nSortId;

    static BenchDatabase& instance()
    {
        static BenchDatabase db;
        return db;
    }
};

double g_rawLoadSeconds = 0;    // per iteration, from the baseline
double g_rawLoadCpuSeconds = 0; // the same in processor time
double g_rawInsertSeconds = 0;  // per iteration, from the baseline

// Baseline: the rows LoadAll reads, read with the SQLite C API.
void RawSqliteLoadAll(benchmark::State& state)
{
    BenchDatabase& bench = BenchDatabase::instance();
    double seconds = 0;
    qint64 rows = 0;
    const double cpuBefore = threadSeconds();
    for (auto _ : state)
        seconds += timed([&] { rows = readAccount(bench.settings.catalog, bench.sortId); });
    g_rawLoadSeconds = seconds / double(state.iterations());
    g_rawLoadCpuSeconds = (threadSeconds() - cpuBefore) / double(state.iterations());
    state.counters["rows"] = double(rows);
}
BENCHMARK(RawSqliteLoadAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// Bytes of the integers and texts (UTF-16) of everything loaded.
template <typename List>
qint64 dataBytes(const List& records)
{
    using Record = typename List::value_type;
    static_assert(sizeof(FixedText<2>) == sizeof(QString));
    qint64 bytes = 0;
    for (const Record& r : records) {
        for (const FieldMap<Record>& f : recordTable<Record>().fields) {
            const QVariant v = f.bind(r);
            bytes += v.typeId() == QMetaType::Int ? 4 : v.toString().size() * 2;
        }
    }
    return bytes;
}

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

void LoadAll(benchmark::State& state)
{
    BenchDatabase& bench = BenchDatabase::instance();
    g_nSortId = bench.sortId;
    double seconds = 0;
    double cpuSeconds = 0;
    qint64 heap = 0;
    qint64 data = 0;
    const qint64 peakBefore = processMemory("VmHWM");
    const qint64 heapBefore = heapInUse();
    for (auto _ : state) {
        CShuJuKu db(bench.settings);
        const double cpuBefore = threadSeconds();
        seconds += timed([&] { db.LoadAll(); });
        cpuSeconds += threadSeconds() - cpuBefore;
        heap = heapInUse() - heapBefore;
        data = dataBytes(db.account.arrYuTang) + dataBytes(db.account.arrDianPu) + dataBytes(db.account.arrHuoHao) +
               dataBytes(db.account.arrGuanJianZi) + dataBytes(db.account.arrWeiXin) + dataBytes(db.account.arrDuanYu) +
               dataBytes(db.account.arrFenZu);
        for (const RenWuList& tasks : db.account.arrRenWu)
            data += dataBytes(tasks);
    }
    seconds /= double(state.iterations());
    state.counters["x_raw"] = g_rawLoadSeconds > 0 ? seconds / g_rawLoadSeconds : 0;
    state.counters["x_raw_cpu"] =
        g_rawLoadCpuSeconds > 0 ? cpuSeconds / double(state.iterations()) / g_rawLoadCpuSeconds : 0;
    state.counters["data_MB"] = double(data) / 1e6;
    state.counters["heap_MB"] = double(heap) / 1e6;
    state.counters["heap_x_data"] = double(heap) / double(data);
    state.counters["peak_x_data"] = double(std::max<qint64>(0, processMemory("VmHWM") - peakBefore)) / double(data);
}
BENCHMARK(LoadAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// Baseline for one insert: open, insert a buyer, read it back, close, with the C API.
void RawSqliteInsertRoundTrip(benchmark::State& state)
{
    BenchDatabase& bench = BenchDatabase::instance();
    int n = 0;
    double seconds = 0;
    for (auto _ : state) {
        seconds += timed([&] {
            sqlite3* db = nullptr;
            sqlite3_open_v2(bench.settings.catalog.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            const QByteArray name = QStringLiteral("raw_%1").arg(++n).toUtf8();
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(db,
                               "INSERT INTO YuTang (SortId, WangWang, WeiXin, AnQuan, XinYu, WeiXinId, XingMing, "
                               "XingBie, ShouJi, NianLing, Sheng, Shi, Qu, XiangXi, BeiZhu) VALUES (?, ?, ?, 0, 0, -1, "
                               "'张三', 2, '', 0, '广东省', '深圳市', '南山区', '科技园', '')",
                               -1, &insert, nullptr);
            sqlite3_bind_int(insert, 1, 999);
            sqlite3_bind_text(insert, 2, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_finalize(insert);
            const qint64 reread = readAll(
                db,
                "SELECT * FROM YuTang WHERE SortId = ? AND WangWang = ? AND WeiXin = ? ORDER BY YuTangId DESC LIMIT 1",
                [&](sqlite3_stmt* stmt) {
                    sqlite3_bind_int(stmt, 1, 999);
                    sqlite3_bind_text(stmt, 2, name.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(stmt, 3, name.constData(), -1, SQLITE_TRANSIENT);
                });
            if (reread != 1)
                state.SkipWithError("the new row was not read back");
            sqlite3_close(db);
        });
    }
    g_rawInsertSeconds = seconds / double(state.iterations());
}
BENCHMARK(RawSqliteInsertRoundTrip)->Unit(benchmark::kMicrosecond);

// A receiver that keeps a copy of each buyer, as every window that holds buyers does.
class CopyingReceiver final : public CopyKeeper {
public:
    CopyingReceiver()
        : CopyKeeper({.yuTang = &buyers})
    {
    }
    YuTangList buyers;
};

// The main window as far as a new buyer goes: every window that holds buyers has a copy.
class BenchMainWindow final : public ChangeSink {
public:
    BenchMainWindow()
    {
        for (Receiver r : ChangeRoutes::receiversOf(WM_YUTANG_ADD)) {
            receivers.push_back(std::make_unique<CopyingReceiver>());
            forwarder.attach(r, receivers.back().get());
        }
    }
    void take(const ChangeMessage& change) override { forwarder.forward(change); }

    ChangeForwarder<Receiver> forwarder{&ChangeRoutes::receiversOf};
    std::vector<std::unique_ptr<CopyingReceiver>> receivers;
    ScopedChangeSink installed{*this};
};

void AddYuTangRoundTrip(benchmark::State& state)
{
    BenchDatabase& bench = BenchDatabase::instance();
    BenchMainWindow mainWindow;
    g_nSortId = 999;
    int n = 0;
    double seconds = 0;
    for (auto _ : state) {
        CYuTang buyer;
        buyer.WangWang = QStringLiteral("bench_%1").arg(++n);
        buyer.WeiXin = buyer.WangWang;
        buyer.XingMing = QStringLiteral("张三");
        buyer.Sheng = QStringLiteral("广东省");
        buyer.Shi = QStringLiteral("深圳市");
        buyer.Qu = QStringLiteral("南山区");
        buyer.XiangXi = QStringLiteral("科技园");
        seconds += timed([&] {
            CShuJuKu db(bench.settings);
            benchmark::DoNotOptimize(db.AddYuTang(buyer));
        });
    }
    state.counters["receivers"] = double(mainWindow.receivers.size());
    state.counters["x_raw"] = g_rawInsertSeconds > 0 ? seconds / double(state.iterations()) / g_rawInsertSeconds : 0;
}
BENCHMARK(AddYuTangRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
