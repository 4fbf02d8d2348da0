// Task dialog benchmarks on the default generated account (100,000 buyers, 1,000,000 tasks
// over 10 shops). The goals: under 50 ms for a keystroke in the WangWang box, suggestions
// and painting included; under 10 ms for the add's checks (the buyer and the chosen shop,
// item and keyword resolved, the once-per-day rule over the shop's tasks). Each has a
// baseline measured in the same run: the same question put to the database with the
// SQLite C API.
//
//   QUORVANE_BENCH_DB=/tmp/bench.db bench_tasks   reuses (or first creates) that database
//
// Task assistant benchmarks: opening the page on a loaded account, and its filter rerun
// with the list rebuilt, for one shop and for "所有店铺", each beside the raw SQLite read
// of the same account measured in the same run. The goals: the filter at most 5% of the
// raw read (x_raw ≤ 0.05), opening the page under 200 ms.
//
// The account is the generator's default: 100,000 buyers, 10 shops and 1,000,000 tasks.
#include "bench/PageHost.h"
#include "bench/RawRead.h"
#include "platform/HeldBackTexts.h"
#include "store/CShuJuKu.h"
#include "tasks/CADDRenWu.h"
#include "tasks/CRenWuZhuShou.h"
#include "tasks/TaskRules.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// The texts typed: the first letter of every WangWang, the start of a ninth of them, one
// buyer's whole WangWang, and a text no buyer has.
const char* const kTyped[] = {"t", "buyer_5", "tb_buyer_50000", "zz"};

// The default account, loaded once into a task dialog's copies.
using LoadedAccount = LoadedCopies<TaskHolderData>;

// Every task of every shop position.
qint64 taskCount(const RenWuLists& shops)
{
    qint64 count = 0;
    for (const RenWuList& shop : shops)
        count += shop.size();
    return count;
}

// The dialog as the operator sees it.
struct OpenDialog {
    CADDRenWu dialog;

    explicit OpenDialog(LoadedAccount& account)
        : dialog(account.data, nullptr)
    {
        dialog.show();
        QApplication::processEvents();
    }
    template <typename Control>
    Control* control(int id)
    {
        return dialog.findChild<Control*>(QString::number(id));
    }
};

// One key of the keyboard, for a lower-case letter, a digit or "_".
void press(QWidget* edit, QChar character)
{
    const int key = character.toUpper().unicode();
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
    QApplication::sendEvent(edit, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
    QApplication::sendEvent(edit, &up);
}

// The last key of a typed text: the buyers are looked up, the suggestions listed (or the
// list hidden) and the dialog painted.
void TypeWangWangKey(benchmark::State& state)
{
    LoadedAccount& account = LoadedAccount::instance();
    OpenDialog open(account);
    auto* edit = open.control<QLineEdit>(CADDRenWu::kWangWangEdit);
    const QString typed = QString::fromLatin1(kTyped[state.range(0)]);
    for (auto _ : state) {
        state.PauseTiming();
        edit->setText(typed.chopped(1));
        QApplication::processEvents();
        state.ResumeTiming();
        press(edit, typed.back());
        QApplication::processEvents();
    }
    state.SetLabel(kTyped[state.range(0)]);
    state.counters["suggested"] =
        double(open.control<QAbstractItemView>(CADDRenWu::kSuggestionList)->model()->rowCount());
    state.counters["buyers"] = double(account.data.arrYuTang.size());
}
BENCHMARK(TypeWangWangKey)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Baseline: the buyers containing the text, read from the database.
void RawSqliteSuggestions(benchmark::State& state)
{
    LoadedAccount& account = LoadedAccount::instance();
    sqlite3* db = nullptr;
    sqlite3_open_v2(account.bench.settings.catalog.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT WangWang, WeiXin FROM YuTang WHERE SortId = ?1 AND (instr(WangWang, ?2) > 0 "
                       "OR instr(WeiXin, ?2) > 0) ORDER BY YuTangId",
                       -1, &stmt, nullptr);
    const char* typed = kTyped[state.range(0)];
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        sqlite3_reset(stmt);
        sqlite3_bind_int(stmt, 1, account.sortId);
        sqlite3_bind_text(stmt, 2, typed, -1, SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text16(stmt, 0));
            benchmark::DoNotOptimize(sqlite3_column_text16(stmt, 1));
            ++rows;
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    state.SetLabel(typed);
    state.counters["rows"] = double(rows);
}
BENCHMARK(RawSqliteSuggestions)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The first shop's newest task, as the add would build it again.
CRenWu repeatedTask(const LoadedAccount& account)
{
    CRenWu task = account.data.arrRenWu[0].last();
    task.RenWuId = -1;
    return task;
}

// The add's checks as the plain rules run them, each scan as long as it can be: the last
// buyer's WangWang, and a day on which the shop has no task, so that every one of the
// shop's tasks is compared.
void AddChecks(benchmark::State& state)
{
    LoadedAccount& account = LoadedAccount::instance();
    const TaskHolderData& data = account.data;
    const QString wangWang = data.arrYuTang.last().WangWang;
    CRenWu task = repeatedTask(account);
    task.Nian = 2030;
    const TaskRules::Choice choice{task.DianPuId, task.HuoHaoId, task.GuanJianZiId};
    // Kept by the dialog from its first search.
    const BuyerTextIndex index(data.arrYuTang);
    for (auto _ : state) {
        benchmark::DoNotOptimize(TaskRules::classify(data.arrYuTang, index, wangWang));
        benchmark::DoNotOptimize(TaskRules::firstWithWangWang(data.arrYuTang, wangWang));
        benchmark::DoNotOptimize(TaskRules::resolve(data.arrDianPu, data.arrHuoHao, data.arrGuanJianZi, choice));
        benchmark::DoNotOptimize(TaskRules::doneThatDay(data.arrDianPu, data.arrRenWu, task));
    }
    state.counters["shop_tasks"] = double(data.arrRenWu[0].size());
    state.counters["tasks"] = double(taskCount(data.arrRenWu));
}
BENCHMARK(AddChecks)->Unit(benchmark::kMillisecond);

// "添加任务" pressed on the dialog for a task the buyer already has that day: every check
// runs and the once-per-day rule refuses it.
void AddRefusedOncePerDay(benchmark::State& state)
{
    LoadedAccount& account = LoadedAccount::instance();
    HeldBackTexts prompter; // a benchmark must not stop at a message box
    {
        OpenDialog open(account);
        const CRenWu task = repeatedTask(account);
        const auto buyer = std::find_if(account.data.arrYuTang.cbegin(), account.data.arrYuTang.cend(),
                                        [&](const CYuTang& b) { return b.YuTangId == task.YuMiaoId; });
        open.control<QLineEdit>(CADDRenWu::kWangWangEdit)->setText(buyer->WangWang);
        open.control<QComboBox>(CADDRenWu::kShopBox)->setCurrentIndex(0);
        auto* items = open.control<QComboBox>(CADDRenWu::kItemBox);
        items->setCurrentIndex(items->findData(task.HuoHaoId));
        auto* keywords = open.control<QComboBox>(CADDRenWu::kKeywordBox);
        keywords->setCurrentIndex(keywords->findData(task.GuanJianZiId));
        open.control<QDateEdit>(CADDRenWu::kDayEdit)->setDate(QDate(task.Nian, task.Yue, task.Ri));
        auto* add = open.control<QPushButton>(CADDRenWu::kAddButton);
        for (auto _ : state)
            add->click();
        if (prompter.texts.isEmpty() ||
            !prompter.texts.last().startsWith(QStringLiteral("该会员这个一天已经做过一次了")))
            state.SkipWithError("the add was not refused by the once-per-day rule");
    }
}
BENCHMARK(AddRefusedOncePerDay)->Unit(benchmark::kMillisecond);

// Baseline: the buyer by WangWang and the same buyer, keyword and day in the shop, asked
// of the database.
void RawSqliteAddChecks(benchmark::State& state)
{
    LoadedAccount& account = LoadedAccount::instance();
    const CRenWu task = repeatedTask(account);
    const QByteArray wangWang = account.data.arrYuTang.last().WangWang.str().toUtf8();
    sqlite3* db = nullptr;
    sqlite3_open_v2(account.bench.settings.catalog.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* buyer = nullptr;
    sqlite3_prepare_v2(db, "SELECT YuTangId FROM YuTang WHERE SortId = ? AND WangWang = ? ORDER BY YuTangId LIMIT 1",
                       -1, &buyer, nullptr);
    sqlite3_stmt* sameDay = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT count(*) FROM RenWu WHERE SortId = ? AND DianPuId = ? AND YuMiaoId = ? AND "
                       "GuanJianZiId = ? AND Nian = ? AND Yue = ? AND Ri = ?",
                       -1, &sameDay, nullptr);
    for (auto _ : state) {
        sqlite3_reset(buyer);
        sqlite3_bind_int(buyer, 1, account.sortId);
        sqlite3_bind_text(buyer, 2, wangWang.constData(), -1, SQLITE_STATIC);
        if (sqlite3_step(buyer) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int(buyer, 0));
        sqlite3_reset(sameDay);
        int column = 1;
        for (int value : {account.sortId, task.DianPuId, task.YuMiaoId, task.GuanJianZiId, 2030, task.Yue, task.Ri})
            sqlite3_bind_int(sameDay, column++, value);
        if (sqlite3_step(sameDay) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int(sameDay, 0));
    }
    sqlite3_finalize(buyer);
    sqlite3_finalize(sameDay);
    sqlite3_close(db);
}
BENCHMARK(RawSqliteAddChecks)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

double g_rawReadSeconds = 0; // per iteration, from the baseline

// The default account, loaded once into the assistant's data object, and a main window of
// the program's size for the page to sit in.
using LoadedAssistant = PageHost<RenWuZhuShouPageData>;
using OpenAssistant = ShownPage<CRenWuZhuShou>;

void reportAgainstRaw(benchmark::State& state, double seconds)
{
    seconds /= double(state.iterations());
    state.counters["x_raw"] = g_rawReadSeconds > 0 ? seconds / g_rawReadSeconds : 0;
}

// Baseline: the account's rows read with the SQLite C API.
void AssistantRawSqliteRead(benchmark::State& state)
{
    LoadedAssistant& account = LoadedAssistant::instance();
    g_rawReadSeconds = timeReadingAccount(state, account.bench.settings.catalog, account.sortId);
}
BENCHMARK(AssistantRawSqliteRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening the page: its boxes, the filter on the first shop, the list, the catalogue and
// phrase trees and its phrase dialog, painted once.
void OpenAssistantPage(benchmark::State& state)
{
    LoadedAssistant& account = LoadedAssistant::instance();
    timeOpening<OpenAssistant>(state, account);
    state.counters["buyers"] = double(account.data.arrYuTang.size());
    state.counters["tasks"] = double(taskCount(account.data.arrRenWu));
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
        seconds += timed([&] {
            shops->setCurrentIndex(shop);
            QApplication::processEvents();
        });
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
        seconds += timed([&] {
            interval->setText(text);
            QApplication::processEvents();
        });
    }
    reportAgainstRaw(state, seconds);
    state.counters["listed"] = open.control<QLabel>(CRenWuZhuShou::kCount)->text().toDouble();
}
BENCHMARK(AssistantFilterAllShops)->Unit(benchmark::kMillisecond);

} // namespace
