#include "store/PublishedChange.h"
#include "tests/support/OperationsFixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <chrono>
#include <future>

namespace {

class ChangeTest : public OperationsTest {
protected:
    // Adds a record for kOwner and, with the same content, one for kOther; returns kOwner's
    // record as re-read after its insert.
    template <typename Record, typename Add>
    Record addForBoth(Add add)
    {
        asOther([&] {
            CShuJuKu db;
            return add(db);
        });
        CShuJuKu db;
        EXPECT_EQ(add(db), 1);
        // The other account adds first, so the last announcement recorded belongs to this
        // account's add. Clearing the recorder afterwards lets the calling test count its own
        // announcements from index 0.
        const Record mine = mainWindow.first<Record>(mainWindow.entries().size() - 1);
        mainWindow.clear();
        return mine;
    }

    // An account of this client's owner, as stored.
    CGuiShuWeiXin storedAccount(const QString& name)
    {
        CGuiShuWeiXin account;
        account.WeiXin = name;
        account.WeiXinId = storeStraight(account);
        return account;
    }

    // The record with another value in every field: a number one more, a text longer.
    template <typename Record>
    static Record everyFieldChanged(const Record& record)
    {
        Record changed = record;
        for (const FieldMap<Record>& f : recordTable<Record>().fields) {
            const QVariant value = f.bind(record);
            f.read(changed, f.setInt ? QVariant(value.toInt() + 1) : QVariant(value.toString() + u'改'));
        }
        return changed;
    }

    // The row of old's id holds now's value in every field but the id and the kept ones,
    // which hold old's; now differs from old in every field.
    template <typename Record>
    void expectWritten(const Record& old, const Record& now, const QStringList& kept)
    {
        const RecordTable<Record>& t = recordTable<Record>();
        for (const FieldMap<Record>& f : t.fields) {
            SCOPED_TRACE((t.table + u'.' + f.column).toStdString());
            ASSERT_NE(f.bind(old), f.bind(now)) << "the case changes every field";
            const bool stays = f.column == t.idColumn || kept.contains(f.column);
            EXPECT_EQ(
                sql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(f.column, t.table, t.idColumn), {t.id(old)}),
                QStringList{(stays ? f.bind(old) : f.bind(now)).toString()});
        }
    }

    // A shop and a buyer as this client's copies hold them after adding them.
    std::pair<CDianPu, CYuTang> addShopAndBuyer()
    {
        CShuJuKu db;
        EXPECT_EQ(db.AddDianPu(QStringLiteral("X店")), 1);
        EXPECT_EQ(db.AddYuTang(buyer(QStringLiteral("tb_a"))), 1);
        return {mainWindow.first<CDianPu>(0), mainWindow.first<CYuTang>(1)};
    }
};

TEST_P(ChangeTest, RenamingAShopTouchesOnlyThisAccountAndAnnouncesOldRecordAndNewName)
{
    // Both accounts now hold a shop of the same name, so an update that went by the name alone
    // would show up in the other account's row below.
    const auto shop = addForBoth<CDianPu>([](CShuJuKu& db) { return db.AddDianPu(QStringLiteral("旗舰店")); });
    CShuJuKu db;
    EXPECT_EQ(db.UpdateDianPu(shop, QStringLiteral("专卖店")), 1);
    ASSERT_EQ(mainWindow.entries().size(), 1u);
    EXPECT_EQ(mainWindow.entries()[0].message, WM_DIANPU_UPDATE);
    EXPECT_EQ(mainWindow.first<CDianPu>().DianPuId, shop.DianPuId);
    EXPECT_EQ(mainWindow.first<CDianPu>().DianPu, QStringLiteral("旗舰店"));
    EXPECT_EQ(mainWindow.second<QString>(), QStringLiteral("专卖店"));
    EXPECT_EQ(sql(QStringLiteral("SELECT DianPu FROM DianPu WHERE SortId = ?"), {kOwner}),
              QStringList{QStringLiteral("专卖店")});
    EXPECT_EQ(sql(QStringLiteral("SELECT DianPu FROM DianPu WHERE SortId = ?"), {kOther}),
              QStringList{QStringLiteral("旗舰店")});
}

TEST_P(ChangeTest, ChangingABuyerTouchesOnlyThisAccountsBuyerOfThatName)
{
    const auto old = addForBoth<CYuTang>([](CShuJuKu& db) { return db.AddYuTang(buyer(QStringLiteral("tb_a"))); });
    // The edit goes into a second copy because old has to stay as it was read: UpdateYuTang checks
    // it against the stored row, and the announcement carries it beside the new record.
    CYuTang now = old;
    now.XingMing = QStringLiteral("王五");
    now.XinYu = 12;
    now.BeiZhu = QStringLiteral("改过");
    CShuJuKu db;
    EXPECT_EQ(db.UpdateYuTang(old, now), 1);
    ASSERT_EQ(mainWindow.entries().size(), 1u);
    EXPECT_EQ(mainWindow.entries()[0].message, WM_YUTANG_UPDATE);
    EXPECT_TRUE(mainWindow.first<CYuTang>() == old);
    EXPECT_TRUE(mainWindow.second<CYuTang>() == now);
    EXPECT_EQ(sql(QStringLiteral("SELECT XingMing FROM YuTang WHERE SortId = ?"), {kOwner}),
              QStringList{QStringLiteral("王五")});
    EXPECT_EQ(sql(QStringLiteral("SELECT XingMing FROM YuTang WHERE SortId = ?"), {kOther}),
              QStringList{QStringLiteral("张三")});
}

TEST_P(ChangeTest, AnUpdateChosenByNameChangesOnlyItsOwnRowOfTwoThatCompareEqual)
{
    // Rows whose names the database takes for one, as another tool or an older client could
    // store them: a trailing space, or a buyer stored twice. The store itself refuses them.
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("店铺2")), 1);
    CDianPu spaced;
    spaced.DianPu = QStringLiteral("店铺2 ");
    // storeStraight skips the store's name check and returns the id of the new row. The copy needs
    // that id, as it is what tells this row from its neighbour of equal name.
    spaced.DianPuId = storeStraight(spaced);
    ASSERT_EQ(db.AddWeiXin(QStringLiteral("小号")), 1);
    CGuiShuWeiXin spacedWeiXin;
    spacedWeiXin.WeiXin = QStringLiteral("小号 ");
    spacedWeiXin.WeiXinId = storeStraight(spacedWeiXin);
    ASSERT_EQ(db.AddYuTang(buyer(QStringLiteral("tb_a"))), 1);
    CYuTang twice = buyer(QStringLiteral("tb_a"));
    twice.YuTangId = storeStraight(twice);

    // Each update is given the later row of its pair. Matching by name would reach the earlier row
    // too, and change both or the wrong one.
    EXPECT_EQ(db.UpdateDianPu(spaced, QStringLiteral("新店")), 1);
    CGuiShuWeiXin weixin = spacedWeiXin;
    weixin.WeiXin = QStringLiteral("大号");
    EXPECT_EQ(db.UpdateWeiXin(spacedWeiXin, weixin), 1);
    CYuTang changed = twice;
    changed.XingMing = QStringLiteral("王五");
    EXPECT_EQ(db.UpdateYuTang(twice, changed), 1);

    // Ordering by id puts the row stored first ahead of its twin, so each expected pair reads:
    // first row untouched, second row changed. Without the order the database could return them
    // either way round.
    const struct {
        QString select;
        QStringList rows;
    } cases[] = {
        {QStringLiteral("SELECT DianPu FROM DianPu ORDER BY DianPuId"),
         {QStringLiteral("店铺2"), QStringLiteral("新店")}},
        {QStringLiteral("SELECT WeiXin FROM WeiXin ORDER BY WeiXinId"),
         {QStringLiteral("小号"), QStringLiteral("大号")}},
        {QStringLiteral("SELECT XingMing FROM YuTang ORDER BY YuTangId"),
         {QStringLiteral("张三"), QStringLiteral("王五")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select.toStdString());
        EXPECT_EQ(sql(c.select), c.rows);
    }
}

TEST_P(ChangeTest, EveryUpdateSetsItsColumnsAndAnnouncesItsMessage)
{
    CShuJuKu db;
    CDianPu shop;
    shop.DianPu = QStringLiteral("店");
    // The shop and the buyer are stored straight and leave no announcement, so the recorder holds
    // the WeiXin at 0, the item at 1, the keyword at 2 and the task at 3.
    const qint32 shopId = storeStraight(shop);
    ASSERT_EQ(db.AddWeiXin(QStringLiteral("小号")), 1);
    ASSERT_EQ(db.AddHuoHao(item(shopId, QStringLiteral("H1"))), 1);
    CGuanJianZi keyword;
    keyword.HuoHaoId = mainWindow.first<CHuoHao>(1).HuoHaoId;
    keyword.GuanJianZi = QStringLiteral("旧词");
    ASSERT_EQ(db.AddGuanJianZi(keyword), 1);
    const qint32 buyerId = storeStraight(buyer(QStringLiteral("下单人")));
    CRenWu stored = task(shopId, buyerId, 2018, 1, 1);
    stored.GuanJianZiId = mainWindow.first<CGuanJianZi>(2).GuanJianZiId;
    ASSERT_EQ(db.AddRenWu(stored), 1);
    // These copies are taken before the recorder is cleared. They come from the announcements and
    // so carry the ids that the updates need.
    const auto weixin = mainWindow.first<CGuiShuWeiXin>(0);
    const auto oldItem = mainWindow.first<CHuoHao>(1);
    const auto oldKeyword = mainWindow.first<CGuanJianZi>(2);
    const auto oldTask = mainWindow.first<CRenWu>(3);
    mainWindow.clear();

    CGuiShuWeiXin newWeixin = weixin;
    newWeixin.WeiXin = QStringLiteral("大号");
    EXPECT_EQ(db.UpdateWeiXin(weixin, newWeixin), 1);
    CHuoHao newItem = oldItem;
    newItem.HuoHao = QStringLiteral("H2");
    newItem.BenJin = 7;
    newItem.DianPuId = 42; // an item keeps its shop
    EXPECT_EQ(db.UpdateHuoHao(oldItem, newItem), 1);
    EXPECT_EQ(db.UpdateGuanJianZi(oldKeyword, QStringLiteral("新词")), 1);
    CRenWu newTask = oldTask;
    newTask.YuMiaoId = 77; // a task keeps its buyer
    newTask.Nian = 2019;
    newTask.YongJin = 9;
    EXPECT_EQ(db.UpdateRenWu(oldTask, newTask), 1);

    const std::vector<int> messages{WM_WEIXIN_UPDATE, WM_HUOHAO_UPDATE, WM_GUANJIANZI_UPDATE, WM_RENWU_UPDATE};
    ASSERT_EQ(mainWindow.entries().size(), messages.size());
    for (size_t i = 0; i < messages.size(); ++i)
        EXPECT_EQ(mainWindow.entries()[i].message, messages[i]);
    EXPECT_EQ(mainWindow.second<CGuiShuWeiXin>(0).WeiXin, QStringLiteral("大号"));
    EXPECT_EQ(mainWindow.second<QString>(2), QStringLiteral("新词"));
    EXPECT_EQ(mainWindow.first<CRenWu>(3).Nian, 2018);

    EXPECT_EQ(sql(QStringLiteral("SELECT WeiXin FROM WeiXin")), QStringList{QStringLiteral("大号")});
    // The three columns are joined into one text. H2:7 followed by the original shop id shows in
    // one comparison that HuoHao and BenJin changed while the 42 handed to the update was ignored.
    EXPECT_EQ(sql(QStringLiteral("SELECT HuoHao || ':' || BenJin || ':' || DianPuId FROM HuoHao")),
              QStringList{QStringLiteral("H2:7:%1").arg(shopId)});
    EXPECT_EQ(sql(QStringLiteral("SELECT GuanJianZi FROM GuanJianZi")), QStringList{QStringLiteral("新词")});
    EXPECT_EQ(sql(QStringLiteral("SELECT Nian || ':' || YongJin || ':' || YuMiaoId FROM RenWu")),
              QStringList{QStringLiteral("2019:9:%1").arg(buyerId)});
    EXPECT_TRUE(prompter.shown().isEmpty());
}

// An update given a record whose every field differs writes every column but the id and
// those the record keeps; a new field is written unless it is named kept here.
TEST_P(ChangeTest, AnUpdateWritesEveryFieldButTheIdAndThoseItKeeps)
{
    const CGuiShuWeiXin owner = storedAccount(QStringLiteral("小号"));
    const CGuiShuWeiXin otherOwner = storedAccount(QStringLiteral("大号"));
    CGuanJianZi keyword;
    keyword.HuoHaoId = 3;
    keyword.GuanJianZi = QStringLiteral("新词");
    keyword.GuanJianZiId = storeStraight(keyword);
    CHuoHao oldItem = item(1, QStringLiteral("H1"));
    oldItem.HuoHaoId = storeStraight(oldItem);
    CRenWu oldTask = task(1, 5, 2018, 1, 1);
    oldTask.RenWuId = storeStraight(oldTask);
    CYuTang oldBuyer = buyer(QStringLiteral("tb_a"));
    oldBuyer.WeiXinId = owner.WeiXinId;
    oldBuyer.YuTangId = storeStraight(oldBuyer);

    // What a task or a buyer names must be there.
    CRenWu newTask = everyFieldChanged(oldTask);
    newTask.GuanJianZiId = keyword.GuanJianZiId;
    CYuTang newBuyer = everyFieldChanged(oldBuyer);
    newBuyer.WeiXinId = otherOwner.WeiXinId;
    const CGuiShuWeiXin newOwner = everyFieldChanged(owner);
    const CHuoHao newItem = everyFieldChanged(oldItem);

    CShuJuKu db;
    EXPECT_EQ(db.UpdateWeiXin(owner, newOwner), 1);
    EXPECT_EQ(db.UpdateHuoHao(oldItem, newItem), 1);
    EXPECT_EQ(db.UpdateRenWu(oldTask, newTask), 1);
    EXPECT_EQ(db.UpdateYuTang(oldBuyer, newBuyer), 1);

    expectWritten(owner, newOwner, {});
    expectWritten(oldItem, newItem, {QStringLiteral("DianPuId")});
    expectWritten(oldTask, newTask, {QStringLiteral("YuMiaoId")});
    expectWritten(oldBuyer, newBuyer, {QStringLiteral("WangWang")});
}

TEST_P(ChangeTest, EachDeleteRemovesExactlyItsRowOfThisAccount)
{
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("店")), 1);
    ASSERT_EQ(db.AddWeiXin(QStringLiteral("小号")), 1);
    // Positions in the recorder for the rest of the setup: shop 0, WeiXin 1, item 2, keyword 3,
    // buyer 4, task 5, group 6, phrase 7. Another add placed in this chain shifts the later ones.
    const qint32 shopId = mainWindow.first<CDianPu>(0).DianPuId;
    ASSERT_EQ(db.AddHuoHao(item(shopId, QStringLiteral("H1"))), 1);
    CGuanJianZi keyword;
    keyword.HuoHaoId = mainWindow.first<CHuoHao>(2).HuoHaoId;
    keyword.GuanJianZi = QStringLiteral("词");
    ASSERT_EQ(db.AddGuanJianZi(keyword), 1);
    ASSERT_EQ(db.AddYuTang(buyer(QStringLiteral("b"))), 1);
    CRenWu itsTask = task(shopId, mainWindow.first<CYuTang>(4).YuTangId, 2018, 1, 1);
    itsTask.GuanJianZiId = mainWindow.first<CGuanJianZi>(3).GuanJianZiId;
    ASSERT_EQ(db.AddRenWu(itsTask), 1);
    ASSERT_EQ(db.AddFenZu(QStringLiteral("组")), 1);
    CDuanYu phrase;
    phrase.FenZuId = mainWindow.first<CFenZu>(6).FenZuId;
    phrase.DuanYu = QStringLiteral("语");
    ASSERT_EQ(db.AddDuanYu(phrase), 1);
    // The captures named r below take their own copy of the record while the list is being built,
    // so clearing the recorder before each delete does not take the record away.
    const RecordingMainWindow& w = mainWindow;
    // Each record goes before what it names: a named record is refused while in use.
    const std::vector<std::pair<std::function<int()>, int>> deletes = {
        {[&, r = w.first<CRenWu>(5)] { return db.DeleteRenWu(r); }, WM_RENWU_DELETE},
        {[&, r = w.first<CGuanJianZi>(3)] { return db.DeleteGuanJianZi(r); }, WM_GUANJIANZI_DELETE},
        {[&, r = w.first<CHuoHao>(2)] { return db.DeleteHuoHao(r); }, WM_HUOHAO_DELETE},
        {[&, r = w.first<CDianPu>(0)] { return db.DeleteDianPu(r); }, WM_DIANPU_DELETE},
        {[&, r = w.first<CYuTang>(4)] { return db.DeleteYuTang(r); }, WM_YUTANG_DELETE},
        {[&, r = w.first<CGuiShuWeiXin>(1)] { return db.DeleteWeiXin(r); }, WM_WEIXIN_DELETE},
        {[&, r = w.first<CDuanYu>(7)] { return db.DeleteDuanYu(r); }, WM_DUANYU_DELETE},
        {[&, r = w.first<CFenZu>(6)] { return db.DeleteFenZu(r); }, WM_FENZU_DELETE},
    };
    // The other account's copy of every row, each of which must survive.
    const int otherRows = asOther([&] {
        CShuJuKu other;
        return other.AddDianPu(QStringLiteral("店")) + other.AddYuTang(buyer(QStringLiteral("b")));
    });
    ASSERT_EQ(otherRows, 2);
    mainWindow.clear();

    for (const auto& [remove, message] : deletes) {
        SCOPED_TRACE(message);
        mainWindow.clear();
        EXPECT_EQ(remove(), 1);
        ASSERT_EQ(mainWindow.entries().size(), 1u);
        EXPECT_EQ(mainWindow.entries()[0].message, message);
        // A delete has no new value, so the second part is a plain int 0. std::any_cast throws
        // when another type was stored, which fails the test as well.
        EXPECT_EQ(std::any_cast<int>(mainWindow.entries()[0].second), 0);
    }
    for (const QString& table :
         {QStringLiteral("DianPu"), QStringLiteral("WeiXin"), QStringLiteral("HuoHao"), QStringLiteral("GuanJianZi"),
          QStringLiteral("RenWu"), QStringLiteral("YuTang"), QStringLiteral("FenZu"), QStringLiteral("DuanYu")})
        EXPECT_EQ(count(table, kOwner), 0) << table.toStdString();
    EXPECT_EQ(count(QStringLiteral("DianPu"), kOther), 1);
    EXPECT_EQ(count(QStringLiteral("YuTang"), kOther), 1);
}

TEST_P(ChangeTest, AnotherAccountsRowCannotBeChangedOrDeletedByItsId)
{
    // The record is read while still acting as the other account, so theirs is a true copy of a
    // row that exists, id included. Only the account asking for the change differs.
    const CYuTang theirs = asOther([this] {
        CShuJuKu db;
        db.AddYuTang(buyer(QStringLiteral("tb_x")));
        return mainWindow.first<CYuTang>(0);
    });
    CYuTang changed = theirs;
    changed.XingMing = QStringLiteral("篡改");
    CShuJuKu db;
    // The account is part of finding the row. For this account there is no such row, so the answer
    // is the same one a stale copy gets, and the row keeps 张三.
    EXPECT_EQ(db.UpdateYuTang(theirs, changed), CShuJuKu::kChangedElsewhere);
    EXPECT_EQ(db.DeleteYuTang(theirs), CShuJuKu::kChangedElsewhere);
    EXPECT_EQ(sql(QStringLiteral("SELECT XingMing FROM YuTang WHERE YuTangId = ?"), {theirs.YuTangId}),
              QStringList{QStringLiteral("张三")});
}

// Texts the prompter is expected to show. The first shares its name with the answer
// CShuJuKu::kChangedElsewhere, but that answer is returned for changed and deleted rows alike; the
// text and the announced message are what tell the two apart.
const QString kChangedElsewhere = QStringLiteral("该记录已被其他客户端修改,已为您更新为最新内容");
const QString kDeletedElsewhere = QStringLiteral("该记录已被其他客户端删除,已为您从列表中移除");

TEST_P(ChangeTest, AChangeOfARowAnotherClientChangedOrDeletedWritesNothingAndCorrectsTheCopies)
{
    CShuJuKu db;
    const auto [shop, old] = addShopAndBuyer();
    CYuTang mine = old;
    mine.XingMing = QStringLiteral("王五");
    const struct {
        const char* name;
        // SQL that plays the other client: it runs after this client's copies were made and before
        // its change.
        QString elsewhere;
        std::function<int()> change;
        // The announcement follows what happened to the row, not what was asked for: deleting a
        // changed buyer gives WM_YUTANG_UPDATE, and renaming a deleted shop gives
        // WM_DIANPU_DELETE.
        int message;
        QString told;
        QString select;
        // The single value that select must return afterwards. 张三别人改的 is the old name joined with
        // the other client's note: 王五 is not merged in, although it was meant for a different
        // column.
        QString stays;
    } cases[] = {
        {"rename of a renamed shop", QStringLiteral("UPDATE DianPu SET DianPu = 'Y店'"),
         [&] { return db.UpdateDianPu(shop, QStringLiteral("Z店")); }, WM_DIANPU_UPDATE, kChangedElsewhere,
         QStringLiteral("SELECT DianPu FROM DianPu"), QStringLiteral("Y店")},
        {"stale buyer written back", QStringLiteral("UPDATE YuTang SET BeiZhu = '别人改的'"),
         [&] { return db.UpdateYuTang(old, mine); }, WM_YUTANG_UPDATE, kChangedElsewhere,
         QStringLiteral("SELECT XingMing || BeiZhu FROM YuTang"), QStringLiteral("张三别人改的")},
        {"delete of a changed buyer", QStringLiteral("UPDATE YuTang SET BeiZhu = '别人改的'"),
         [&] { return db.DeleteYuTang(old); }, WM_YUTANG_UPDATE, kChangedElsewhere,
         QStringLiteral("SELECT BeiZhu FROM YuTang"), QStringLiteral("别人改的")},
        {"rename of a deleted shop", QStringLiteral("DELETE FROM DianPu"),
         [&] { return db.UpdateDianPu(shop, QStringLiteral("Z店")); }, WM_DIANPU_DELETE, kDeletedElsewhere,
         QStringLiteral("SELECT count(*) FROM DianPu"), QStringLiteral("0")},
        {"delete of a deleted buyer", QStringLiteral("DELETE FROM YuTang"), [&] { return db.DeleteYuTang(old); },
         WM_YUTANG_DELETE, kDeletedElsewhere, QStringLiteral("SELECT count(*) FROM YuTang"), QStringLiteral("0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the same two rows. Rows stored anew may get other ids than
        // the copies hold, so the ids are set back below; otherwise a changed row would be taken
        // for a deleted one. The updates have no WHERE and rely on each table holding a single
        // row.
        sql(QStringLiteral("DELETE FROM DianPu"));
        sql(QStringLiteral("DELETE FROM YuTang"));
        storeStraight(shop);
        storeStraight(old);
        sql(QStringLiteral("UPDATE DianPu SET DianPuId = ?"), {shop.DianPuId});
        sql(QStringLiteral("UPDATE YuTang SET YuTangId = ?"), {old.YuTangId});
        sql(c.elsewhere);
        mainWindow.clear();
        prompter.clear();

        EXPECT_EQ(c.change(), CShuJuKu::kChangedElsewhere);
        EXPECT_EQ(sql(c.select), QStringList{c.stays});
        EXPECT_EQ(prompter.shown(), QStringList{c.told});
        // This client's windows alone are handed the row as it is now, or its deletion.
        ASSERT_EQ(mainWindow.entries().size(), 1u);
        EXPECT_EQ(mainWindow.entries()[0].message, c.message);
    }
}

TEST_P(ChangeTest, TheCorrectionCarriesTheCopyAsItWasAndTheRowAsStored)
{
    CShuJuKu db;
    const auto [shop, old] = addShopAndBuyer();
    sql(QStringLiteral("UPDATE DianPu SET DianPu = 'Y店'"));
    sql(QStringLiteral("UPDATE YuTang SET XinYu = 12"));
    mainWindow.clear();

    EXPECT_EQ(db.UpdateDianPu(shop, QStringLiteral("Z店")), CShuJuKu::kChangedElsewhere);
    CYuTang mine = old;
    mine.BeiZhu = QStringLiteral("我改的");
    EXPECT_EQ(db.UpdateYuTang(old, mine), CShuJuKu::kChangedElsewhere);

    ASSERT_EQ(mainWindow.entries().size(), 2u);
    EXPECT_EQ(mainWindow.first<CDianPu>(0).DianPu, QStringLiteral("X店"));
    EXPECT_EQ(mainWindow.second<QString>(0), QStringLiteral("Y店"));
    EXPECT_TRUE(mainWindow.first<CYuTang>(1) == old);
    EXPECT_EQ(mainWindow.second<CYuTang>(1).XinYu, 12);
    // Only the other client's XinYu arrives with the correction. If 我改的 from the refused update
    // came along, the window would show a note that was never stored.
    EXPECT_EQ(mainWindow.second<CYuTang>(1).BeiZhu, old.BeiZhu);
}

TEST_P(ChangeTest, TheAccountsRulesHoldAgainstRowsItsCopiesLack)
{
    // What other clients stored or deleted behind this client's copies: ten shops, the
    // first with an item, whose keyword a task of a buyer owned by a WeChat account uses;
    // a second item and a second task; a phrase group with a phrase.
    CShuJuKu db;
    CDianPu first;
    for (int i = 1; i <= kShopPositions; ++i) {
        CDianPu shop;
        shop.DianPu = QStringLiteral("店%1").arg(i);
        shop.DianPuId = storeStraight(shop);
        if (i == 1)
            first = shop;
    }
    CHuoHao usedItem = item(first.DianPuId, QStringLiteral("货1"));
    usedItem.HuoHaoId = storeStraight(usedItem);
    CHuoHao otherItem = item(first.DianPuId, QStringLiteral("货2"));
    otherItem.HuoHaoId = storeStraight(otherItem);
    const CGuiShuWeiXin owner = storedAccount(QStringLiteral("大号"));
    const CGuiShuWeiXin otherOwner = storedAccount(QStringLiteral("小号"));
    CYuTang withTasks = buyer(QStringLiteral("有任务"));
    withTasks.WeiXinId = owner.WeiXinId;
    withTasks.YuTangId = storeStraight(withTasks);
    CGuanJianZi keyword;
    keyword.HuoHaoId = usedItem.HuoHaoId;
    keyword.GuanJianZi = QStringLiteral("有任务的词");
    keyword.GuanJianZiId = storeStraight(keyword);
    CRenWu used = task(first.DianPuId, withTasks.YuTangId, 2018, 1, 1);
    used.HuoHaoId = usedItem.HuoHaoId;
    used.GuanJianZiId = keyword.GuanJianZiId;
    used.RenWuId = storeStraight(used);
    CRenWu nextDay = used;
    nextDay.Ri = 2;
    nextDay.RenWuId = storeStraight(nextDay);
    CFenZu group;
    group.FenZu = QStringLiteral("开场白");
    group.FenZuId = storeStraight(group);
    CDuanYu phrase;
    phrase.FenZuId = group.FenZuId;
    phrase.DuanYu = QStringLiteral("亲,在吗");
    phrase.DuanYuId = storeStraight(phrase);

    CRenWu ofGoneBuyer = used;
    ofGoneBuyer.YuMiaoId = withTasks.YuTangId + 100;
    CRenWu ofGoneKeyword = used;
    ofGoneKeyword.GuanJianZiId = keyword.GuanJianZiId + 100;
    CHuoHao renumbered = otherItem;
    renumbered.HuoHao = QStringLiteral("货1");
    CGuiShuWeiXin renamed = otherOwner;
    renamed.WeiXin = QStringLiteral("大号");
    CGuanJianZi sameKeyword = keyword;
    sameKeyword.GuanJianZi = QStringLiteral("有任务的词 ");
    CDuanYu samePhrase = phrase;
    CYuTang namedLikeAWeChat = buyer(QStringLiteral("新人"));
    namedLikeAWeChat.WeiXin = QStringLiteral("有任务");
    CGuanJianZi ofGoneItem = keyword;
    ofGoneItem.HuoHaoId = usedItem.HuoHaoId + 100;
    ofGoneItem.GuanJianZi = QStringLiteral("新词");
    CDuanYu ofGoneGroup = phrase;
    ofGoneGroup.FenZuId = group.FenZuId + 100;
    CYuTang ofGoneOwner = buyer(QStringLiteral("新人"));
    ofGoneOwner.WeiXinId = owner.WeiXinId + 100;
    CYuTang movedToGoneOwner = withTasks;
    movedToGoneOwner.WeiXinId = owner.WeiXinId + 100;
    CRenWu sameDay = nextDay;
    sameDay.Ri = 1;
    sameDay.BenJin = 99;
    const QString tables[] = {QStringLiteral("DianPu"), QStringLiteral("HuoHao"), QStringLiteral("GuanJianZi"),
                              QStringLiteral("WeiXin"), QStringLiteral("YuTang"), QStringLiteral("RenWu"),
                              QStringLiteral("FenZu"),  QStringLiteral("DuanYu")};
    const auto everyRow = [&] {
        QStringList rows;
        for (const QString& table : tables) {
            const QString allColumns = Schema::table(table).columnNames().join(QStringLiteral(" || '|' || "));
            rows << sql(QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(allColumns, table));
        }
        return rows;
    };
    const QStringList before = everyRow();

    const struct {
        const char* name;
        std::function<int()> change;
        int answer;
    } cases[] = {
        {"an eleventh shop", [&] { return db.AddDianPu(QStringLiteral("新店")); }, CShuJuKu::kRefusedTenShops},
        {"a shop's name taken", [&] { return db.UpdateDianPu(first, QStringLiteral("店2 ")); },
         CShuJuKu::kRefusedTaken},
        {"an item number its shop has", [&] { return db.AddHuoHao(item(first.DianPuId, QStringLiteral("货1 "))); },
         CShuJuKu::kRefusedTaken},
        {"an item renumbered to another's", [&] { return db.UpdateHuoHao(otherItem, renumbered); },
         CShuJuKu::kRefusedTaken},
        {"a keyword its item has", [&] { return db.AddGuanJianZi(sameKeyword); }, CShuJuKu::kRefusedTaken},
        {"a WeChat name taken", [&] { return db.AddWeiXin(QStringLiteral("大号")); }, CShuJuKu::kRefusedTaken},
        {"a WeChat renamed to another's", [&] { return db.UpdateWeiXin(otherOwner, renamed); },
         CShuJuKu::kRefusedTaken},
        {"a group name taken", [&] { return db.AddFenZu(QStringLiteral("开场白")); }, CShuJuKu::kRefusedTaken},
        {"a phrase its group has", [&] { return db.AddDuanYu(samePhrase); }, CShuJuKu::kRefusedTaken},
        {"a WeChat number that is a WangWang", [&] { return db.AddYuTang(namedLikeAWeChat); }, CShuJuKu::kRefusedTaken},
        {"a buyer's WangWang taken", [&] { return db.AddYuTang(buyer(QStringLiteral("有任务"))); },
         CShuJuKu::kRefusedTaken},
        {"a second task of a day", [&] { return db.AddRenWu(used); }, CShuJuKu::kRefusedTaken},
        {"a task moved onto a day done", [&] { return db.UpdateRenWu(nextDay, sameDay); }, CShuJuKu::kRefusedTaken},
        {"a shop with items", [&] { return db.DeleteDianPu(first); }, CShuJuKu::kRefusedInUse},
        {"an item with keywords", [&] { return db.DeleteHuoHao(usedItem); }, CShuJuKu::kRefusedInUse},
        {"a keyword with tasks", [&] { return db.DeleteGuanJianZi(keyword); }, CShuJuKu::kRefusedInUse},
        {"a WeChat that owns buyers", [&] { return db.DeleteWeiXin(owner); }, CShuJuKu::kRefusedInUse},
        {"a buyer with tasks", [&] { return db.DeleteYuTang(withTasks); }, CShuJuKu::kRefusedInUse},
        {"a group with phrases", [&] { return db.DeleteFenZu(group); }, CShuJuKu::kRefusedInUse},
        {"an item of a deleted shop", [&] { return db.AddHuoHao(item(first.DianPuId + 100, QStringLiteral("新货"))); },
         CShuJuKu::kRefusedGone},
        {"a keyword of a deleted item", [&] { return db.AddGuanJianZi(ofGoneItem); }, CShuJuKu::kRefusedGone},
        {"a phrase of a deleted group", [&] { return db.AddDuanYu(ofGoneGroup); }, CShuJuKu::kRefusedGone},
        {"a buyer of a deleted WeChat account", [&] { return db.AddYuTang(ofGoneOwner); }, CShuJuKu::kRefusedGone},
        {"a buyer moved to a deleted WeChat account", [&] { return db.UpdateYuTang(withTasks, movedToGoneOwner); },
         CShuJuKu::kRefusedGone},
        {"a task of a deleted buyer", [&] { return db.AddRenWu(ofGoneBuyer); }, CShuJuKu::kRefusedNoBuyer},
        {"a task of a deleted keyword", [&] { return db.AddRenWu(ofGoneKeyword); }, CShuJuKu::kRefusedNoKeyword},
        {"a task changed to a deleted keyword", [&] { return db.UpdateRenWu(used, ofGoneKeyword); },
         CShuJuKu::kRefusedNoKeyword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.change(), c.answer);
    }
    // The window tells the rule in its own words; nothing was written or announced.
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_TRUE(mainWindow.entries().empty());
    EXPECT_EQ(everyRow(), before);
}

TEST_P(ChangeTest, ARuleIsCheckedOnlyOnceTheAccountsWriteUnderWayHasCommitted)
{
    // Another client's write stores the row a rule depends on and has not committed yet
    // when this client's change runs. Looking before that commit, the change would pass.
    for (int i = 1; i < kShopPositions; ++i) {
        CDianPu shop;
        shop.DianPu = QStringLiteral("店%1").arg(i);
        storeStraight(shop);
    }
    CDianPu first;
    first.DianPu = QStringLiteral("店1");
    first.DianPuId =
        sql(QStringLiteral("SELECT DianPuId FROM DianPu WHERE DianPu = ?"), {first.DianPu.str()}).value(0).toInt();
    CYuTang buyerWithoutTasks = buyer(QStringLiteral("tb_a"));
    buyerWithoutTasks.YuTangId = storeStraight(buyerWithoutTasks);

    const struct {
        const char* name;
        QString othersWrite; // binds the account, then othersValue
        QVariant othersValue;
        std::function<int()> change;
        int answer;
        QString table;
        int rowsAfter; // of the account in the table
    } cases[] = {
        {"the tenth shop beside an added one", QStringLiteral("INSERT INTO DianPu (SortId, DianPu) VALUES (?, ?)"),
         QStringLiteral("店10"), [] { return CShuJuKu().AddDianPu(QStringLiteral("新店")); },
         CShuJuKu::kRefusedTenShops, QStringLiteral("DianPu"), kShopPositions},
        {"a task of a buyer being deleted", QStringLiteral("INSERT INTO RenWu (SortId, YuMiaoId) VALUES (?, ?)"),
         buyerWithoutTasks.YuTangId, [&] { return CShuJuKu().DeleteYuTang(buyerWithoutTasks); },
         CShuJuKu::kRefusedInUse, QStringLiteral("YuTang"), 1},
        {"the name a shop is being renamed to",
         QStringLiteral("UPDATE DianPu SET DianPu = '店11' WHERE SortId = ? AND DianPu = ?"), QStringLiteral("店9"),
         [&] { return CShuJuKu().UpdateDianPu(first, QStringLiteral("店11")); }, CShuJuKu::kRefusedTaken,
         QStringLiteral("DianPu"), kShopPositions},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CShuJuKu other;
        PublishedChange writing(other.connection());
        {
            QSqlQuery write(other.connection().database());
            write.prepare(c.othersWrite);
            write.addBindValue(kOwner);
            write.addBindValue(c.othersValue);
            ASSERT_TRUE(write.exec()) << write.lastError().text().toStdString();
        }
        std::future<int> changing = std::async(std::launch::async, c.change);
        // Never done before the other write commits, however long it waits.
        EXPECT_EQ(changing.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        ASSERT_TRUE(writing.commit(std::nullopt));
        EXPECT_EQ(changing.get(), c.answer);
        EXPECT_EQ(count(c.table, kOwner), c.rowsAfter);
    }
    EXPECT_TRUE(mainWindow.entries().empty());
}

TEST_P(ChangeTest, TheRulesLetThroughWhatTheyDoNotName)
{
    // Near misses of the rules above, which the windows let through as well.
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("店1")), 1);
    const CDianPu shop = mainWindow.first<CDianPu>(0);
    ASSERT_EQ(db.AddDianPu(QStringLiteral("店2")), 1);
    const qint32 otherShop = mainWindow.first<CDianPu>(1).DianPuId;
    ASSERT_EQ(db.AddHuoHao(item(shop.DianPuId, QStringLiteral("货1"))), 1);
    const CHuoHao number = mainWindow.first<CHuoHao>(2);
    CGuanJianZi keyword;
    keyword.HuoHaoId = number.HuoHaoId;
    keyword.GuanJianZi = QStringLiteral("词");
    ASSERT_EQ(db.AddGuanJianZi(keyword), 1);
    keyword = mainWindow.first<CGuanJianZi>(3);
    ASSERT_EQ(db.AddYuTang(buyer(QStringLiteral("甲"))), 1);
    const qint32 buyerId = mainWindow.first<CYuTang>(4).YuTangId;
    CRenWu first = task(shop.DianPuId, buyerId, 2018, 1, 1);
    first.HuoHaoId = number.HuoHaoId;
    first.GuanJianZiId = keyword.GuanJianZiId;
    ASSERT_EQ(db.AddRenWu(first), 1);
    first = mainWindow.first<CRenWu>(5);
    mainWindow.clear();

    CRenWu changedMoney = first;
    changedMoney.BenJin = 88;
    CYuTang sharingAWeChat = buyer(QStringLiteral("乙"));
    sharingAWeChat.WeiXin = QStringLiteral("wx_甲");
    const struct {
        const char* name;
        std::function<int()> change;
    } cases[] = {
        {"a shop renamed to its own name", [&] { return db.UpdateDianPu(shop, QStringLiteral("店1")); }},
        {"an item number of another shop", [&] { return db.AddHuoHao(item(otherShop, QStringLiteral("货1"))); }},
        {"a task's money changed on its own day", [&] { return db.UpdateRenWu(first, changedMoney); }},
        {"the next day's task",
         [&] {
             CRenWu next = first;
             next.Ri = 2;
             return db.AddRenWu(next);
         }},
        {"a buyer sharing another's WeChat number", [&] { return db.AddYuTang(sharingAWeChat); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.change(), CShuJuKu::kDone);
    }
}

TEST_P(ChangeTest, FailedChangeReportsTheDatabaseAndAnnouncesNothing)
{
    const auto shop = addForBoth<CDianPu>([](CShuJuKu& db) { return db.AddDianPu(QStringLiteral("店")); });
    // Without the table the database itself fails, which is a different path from a stale or
    // refused change: the answer is 0, and a message is shown for each of the two attempts.
    sql(QStringLiteral("DROP TABLE DianPu"));
    CShuJuKu db;
    EXPECT_EQ(db.UpdateDianPu(shop, QStringLiteral("新店")), 0);
    EXPECT_EQ(db.DeleteDianPu(shop), 0);
    EXPECT_EQ(prompter.shown().size(), 2);
    EXPECT_FALSE(prompter.shown()[0].isEmpty());
    EXPECT_TRUE(mainWindow.entries().empty());
}

// The TEST_P bodies run once for each parameter supplied here, so SQL written into these tests has
// to be understood by every backend, including the joining of columns with two bars.
QUORVANE_ON_EVERY_BACKEND(ChangeTest);

} // namespace
