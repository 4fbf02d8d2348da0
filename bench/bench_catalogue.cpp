// Catalogue dialog benchmarks: opening each dialog on a loaded account and switching its
// shop or item choice, as the operator does. Each opening builds the dialog, shows it and
// paints it once. The goal is under 100 ms for every opening and every switch.
//
//   QUORVANE_BENCH_DB=/tmp/bench.db bench_catalogue   reuses (or first creates) that database
//
// The account is the generator's default: 10 shops, 1,000 items, 10,000 keywords,
// 100,000 buyers and 1,000,000 tasks.
#include "bench/BenchAccount.h"
#include "catalogue/CADDDianPu.h"
#include "catalogue/CADDGuanJianZi.h"
#include "catalogue/CADDHuoHao.h"
#include "catalogue/CADDWeiXin.h"
#include "store/CShuJuKu.h"
#include "tasks/CADDDuanYu.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The default account, loaded once, and every dialog's copies of it.
struct LoadedAccount {
    BenchAccount bench;
    DianPuDialogData shops;
    HuoHaoDialogData items;
    GuanJianZiDialogData keywords;
    WeiXinDialogData weixin;
    DuanYuDialogData phrases;
    QWidget mainWindow;

    LoadedAccount()
    {
        CShuJuKu db(bench.settings);
        db.LoadAll();
        shops = {db.account.arrDianPu, db.account.arrHuoHao};
        items = {db.account.arrDianPu, db.account.arrHuoHao, db.account.arrGuanJianZi};
        keywords = {db.account.arrDianPu, db.account.arrHuoHao, db.account.arrGuanJianZi, db.account.arrRenWu};
        weixin = {db.account.arrWeiXin, db.account.arrYuTang};
        phrases = {db.account.arrFenZu, db.account.arrDuanYu};
    }

    static LoadedAccount& instance()
    {
        static LoadedAccount account;
        return account;
    }
};

void showAndPaint(QWidget& dialog)
{
    dialog.show();
    QApplication::processEvents();
}

template <typename Dialog, typename Data>
void open(benchmark::State& state, Data LoadedAccount::*data)
{
    LoadedAccount& account = LoadedAccount::instance();
    for (auto _ : state) {
        Dialog dialog(account.*data, &account.mainWindow);
        showAndPaint(dialog);
    }
    state.counters["items"] = double(account.items.arrHuoHao.size());
    state.counters["keywords"] = double(account.keywords.arrGuanJianZi.size());
}

void OpenShopDialog(benchmark::State& state)
{
    open<CADDDianPu>(state, &LoadedAccount::shops);
}
void OpenItemDialog(benchmark::State& state)
{
    open<CADDHuoHao>(state, &LoadedAccount::items);
}
void OpenKeywordDialog(benchmark::State& state)
{
    open<CADDGuanJianZi>(state, &LoadedAccount::keywords);
}
void OpenWeiXinDialog(benchmark::State& state)
{
    open<CADDWeiXin>(state, &LoadedAccount::weixin);
}
void OpenPhraseDialog(benchmark::State& state)
{
    open<CADDDuanYu>(state, &LoadedAccount::phrases);
}
BENCHMARK(OpenShopDialog)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenItemDialog)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenKeywordDialog)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenWeiXinDialog)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenPhraseDialog)->Unit(benchmark::kMillisecond);

// Chooses the next entry of a drop-down list of an open dialog, round and round, and
// paints the dialog after each choice.
template <typename Dialog, typename Data>
void switchChoice(benchmark::State& state, Data LoadedAccount::*data, const char* comboId)
{
    LoadedAccount& account = LoadedAccount::instance();
    Dialog dialog(account.*data, &account.mainWindow);
    showAndPaint(dialog);
    auto* combo = dialog.template findChild<QComboBox*>(QString::fromLatin1(comboId));
    for (auto _ : state) {
        combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
        QApplication::processEvents();
    }
    state.counters["entries"] = double(combo->count());
}

void SwitchItemDialogShop(benchmark::State& state)
{
    switchChoice<CADDHuoHao>(state, &LoadedAccount::items, "1001");
}
void SwitchKeywordDialogShop(benchmark::State& state)
{
    switchChoice<CADDGuanJianZi>(state, &LoadedAccount::keywords, "1001");
}
void SwitchKeywordDialogItem(benchmark::State& state)
{
    switchChoice<CADDGuanJianZi>(state, &LoadedAccount::keywords, "1030");
}
BENCHMARK(SwitchItemDialogShop)->Unit(benchmark::kMillisecond);
BENCHMARK(SwitchKeywordDialogShop)->Unit(benchmark::kMillisecond);
BENCHMARK(SwitchKeywordDialogItem)->Unit(benchmark::kMillisecond);

} // namespace
