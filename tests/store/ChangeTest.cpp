#include "tests/support/OperationsFixture.h"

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
        const Record mine = mainWindow.first<Record>(mainWindow.entries().size() - 1);
        mainWindow.clear();
        return mine;
    }
};

TEST_P(ChangeTest, RenamingAShopTouchesOnlyThisAccountAndAnnouncesOldRecordAndNewName)
{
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
    // Rows whose names the database takes for one: a trailing space, or a buyer that
    // another client stored twice.
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("店铺2")), 1);
    ASSERT_EQ(db.AddDianPu(QStringLiteral("店铺2 ")), 1);
    ASSERT_EQ(db.AddWeiXin(QStringLiteral("小号")), 1);
    ASSERT_EQ(db.AddWeiXin(QStringLiteral("小号 ")), 1);
    ASSERT_EQ(db.AddYuTang(buyer(QStringLiteral("tb_a"))), 1);
    ASSERT_EQ(db.AddYuTang(buyer(QStringLiteral("tb_a"))), 1);

    EXPECT_EQ(db.UpdateDianPu(mainWindow.first<CDianPu>(1), QStringLiteral("新店")), 1);
    CGuiShuWeiXin weixin = mainWindow.first<CGuiShuWeiXin>(3);
    weixin.WeiXin = QStringLiteral("大号");
    EXPECT_EQ(db.UpdateWeiXin(mainWindow.first<CGuiShuWeiXin>(3), weixin), 1);
    CYuTang changed = mainWindow.first<CYuTang>(5);
    changed.XingMing = QStringLiteral("王五");
    EXPECT_EQ(db.UpdateYuTang(mainWindow.first<CYuTang>(5), changed), 1);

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
    ASSERT_EQ(db.AddWeiXin(QStringLiteral("小号")), 1);
    ASSERT_EQ(db.AddHuoHao(item(1, QStringLiteral("H1"))), 1);
    CGuanJianZi keyword;
    keyword.HuoHaoId = 1;
    keyword.GuanJianZi = QStringLiteral("旧词");
    ASSERT_EQ(db.AddGuanJianZi(keyword), 1);
    ASSERT_EQ(db.AddRenWu(task(1, 2, 2018, 1, 1)), 1);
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
    EXPECT_EQ(sql(QStringLiteral("SELECT HuoHao || ':' || BenJin || ':' || DianPuId FROM HuoHao")),
              QStringList{QStringLiteral("H2:7:1")});
    EXPECT_EQ(sql(QStringLiteral("SELECT GuanJianZi FROM GuanJianZi")), QStringList{QStringLiteral("新词")});
    EXPECT_EQ(sql(QStringLiteral("SELECT Nian || ':' || YongJin || ':' || YuMiaoId FROM RenWu")),
              QStringList{QStringLiteral("2019:9:2")});
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(ChangeTest, EachDeleteRemovesExactlyItsRowOfThisAccount)
{
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("店")), 1);
    ASSERT_EQ(db.AddWeiXin(QStringLiteral("小号")), 1);
    ASSERT_EQ(db.AddHuoHao(item(1, QStringLiteral("H1"))), 1);
    CGuanJianZi keyword;
    keyword.GuanJianZi = QStringLiteral("词");
    ASSERT_EQ(db.AddGuanJianZi(keyword), 1);
    ASSERT_EQ(db.AddRenWu(task(1, 2, 2018, 1, 1)), 1);
    ASSERT_EQ(db.AddYuTang(buyer(QStringLiteral("b"))), 1);
    ASSERT_EQ(db.AddFenZu(QStringLiteral("组")), 1);
    CDuanYu phrase;
    phrase.DuanYu = QStringLiteral("语");
    ASSERT_EQ(db.AddDuanYu(phrase), 1);
    const RecordingMainWindow& w = mainWindow;
    const std::vector<std::pair<std::function<int()>, int>> deletes = {
        {[&, r = w.first<CDianPu>(0)] { return db.DeleteDianPu(r); }, WM_DIANPU_DELETE},
        {[&, r = w.first<CGuiShuWeiXin>(1)] { return db.DeleteWeiXin(r); }, WM_WEIXIN_DELETE},
        {[&, r = w.first<CHuoHao>(2)] { return db.DeleteHuoHao(r); }, WM_HUOHAO_DELETE},
        {[&, r = w.first<CGuanJianZi>(3)] { return db.DeleteGuanJianZi(r); }, WM_GUANJIANZI_DELETE},
        {[&, r = w.first<CRenWu>(4)] { return db.DeleteRenWu(r); }, WM_RENWU_DELETE},
        {[&, r = w.first<CYuTang>(5)] { return db.DeleteYuTang(r); }, WM_YUTANG_DELETE},
        {[&, r = w.first<CFenZu>(6)] { return db.DeleteFenZu(r); }, WM_FENZU_DELETE},
        {[&, r = w.first<CDuanYu>(7)] { return db.DeleteDuanYu(r); }, WM_DUANYU_DELETE},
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
    const CYuTang theirs = asOther([this] {
        CShuJuKu db;
        db.AddYuTang(buyer(QStringLiteral("tb_x")));
        return mainWindow.first<CYuTang>(0);
    });
    CYuTang changed = theirs;
    changed.XingMing = QStringLiteral("篡改");
    CShuJuKu db;
    EXPECT_EQ(db.UpdateYuTang(theirs, changed), 1);
    EXPECT_EQ(db.DeleteYuTang(theirs), 1);
    EXPECT_EQ(sql(QStringLiteral("SELECT XingMing FROM YuTang WHERE YuTangId = ?"), {theirs.YuTangId}),
              QStringList{QStringLiteral("张三")});
}

TEST_P(ChangeTest, ChangingARowDeletedMeanwhileStillSucceedsAndAnnounces)
{
    const auto shop = addForBoth<CDianPu>([](CShuJuKu& db) { return db.AddDianPu(QStringLiteral("店")); });
    sql(QStringLiteral("DELETE FROM DianPu WHERE DianPuId = ?"), {shop.DianPuId});
    CShuJuKu db;
    EXPECT_EQ(db.UpdateDianPu(shop, QStringLiteral("新店")), 1);
    EXPECT_EQ(db.DeleteDianPu(shop), 1);
    ASSERT_EQ(mainWindow.entries().size(), 2u);
    EXPECT_EQ(mainWindow.entries()[1].message, WM_DIANPU_DELETE);
}

TEST_P(ChangeTest, FailedChangeReportsTheDatabaseAndAnnouncesNothing)
{
    const auto shop = addForBoth<CDianPu>([](CShuJuKu& db) { return db.AddDianPu(QStringLiteral("店")); });
    sql(QStringLiteral("DROP TABLE DianPu"));
    CShuJuKu db;
    EXPECT_EQ(db.UpdateDianPu(shop, QStringLiteral("新店")), 0);
    EXPECT_EQ(db.DeleteDianPu(shop), 0);
    EXPECT_EQ(prompter.shown().size(), 2);
    EXPECT_FALSE(prompter.shown()[0].isEmpty());
    EXPECT_TRUE(mainWindow.entries().empty());
}

QUORVANE_ON_EVERY_BACKEND(ChangeTest);

} // namespace
