#include "store/PeerChange.h"

#include "store/LoadMoment.h"
#include "tests/support/EventLoop.h"
#include "tests/support/OperationsFixture.h"

#include <QSqlDriver>
#include <functional>

namespace {

constexpr qint32 kAccount = 1;
const QString kOtherClient = QStringLiteral("another-client");

// Encodes as the logged-in account kAccount.
class PeerChangeTest : public ::testing::Test {
protected:
    void SetUp() override { g_nSortId = kAccount; }
    void TearDown() override { g_nSortId = 0; }

    // What a client other than the sender makes of a payload.
    static std::optional<PeerChange::Received> receive(const QByteArray& payload, QString* why = nullptr)
    {
        return PeerChange::decode(payload, kAccount, kOtherClient, why);
    }
};

CYuTang changedBuyer()
{
    CYuTang b = Sample::buyer(QStringLiteral("买家甲"));
    b.YuTangId = 41;
    b.XinYu = 12;
    b.BeiZhu = QStringLiteral("换了地址\n\"引号\" 和 \\ 反斜杠");
    return b;
}

TEST_F(PeerChangeTest, EveryChangeArrivesAsTheMessageItWasSentAsWithEveryField)
{
    CYuTang buyer = Sample::buyer(QStringLiteral("买家甲"));
    buyer.YuTangId = 41;
    CDianPu shop;
    shop.DianPuId = 7;
    shop.DianPu = QStringLiteral("旗舰店");
    CHuoHao item = Sample::item(7, QStringLiteral("A-100"));
    item.HuoHaoId = 9;
    CHuoHao repriced = item;
    repriced.BenJin = -3;
    CGuanJianZi keyword;
    keyword.GuanJianZiId = 11;
    keyword.HuoHaoId = 9;
    keyword.GuanJianZi = QStringLiteral("连衣裙 夏");
    CGuiShuWeiXin weixin;
    weixin.WeiXinId = 5;
    weixin.WeiXin = QStringLiteral("小号一");
    CGuiShuWeiXin renamed = weixin;
    renamed.WeiXin = QStringLiteral("小号二");
    CRenWu task = Sample::task(7, 41, 2024, 2, 29);
    task.RenWuId = 100;
    CRenWu moved = task;
    moved.DianPuId = 8;
    moved.YongJin = 2147483647;
    CFenZu group;
    group.FenZuId = 3;
    group.FenZu = QStringLiteral("催付");
    CDuanYu phrase;
    phrase.DuanYuId = 4;
    phrase.FenZuId = 3;
    phrase.DuanYu = QStringLiteral("亲，记得五星好评哦😊");
    const CYuTang changed = changedBuyer();

    CDianPu renamedShop = shop;
    renamedShop.DianPu = QStringLiteral("专卖店");
    CGuanJianZi renamedKeyword = keyword;
    renamedKeyword.GuanJianZi = QStringLiteral("新关键字");

    // Each change is re-encoded as the receiving window was handed it: the same text means
    // every field arrived as it was sent.
    const std::vector<ChangeMessage> changes = {
        Change<CYuTang>::added(buyer),
        Change<CYuTang>::updated(buyer, changed),
        Change<CYuTang>::deleted(buyer),
        Change<CGuiShuWeiXin>::added(weixin),
        Change<CGuiShuWeiXin>::updated(weixin, renamed),
        Change<CGuiShuWeiXin>::deleted(weixin),
        Change<CDianPu>::added(shop),
        Change<CDianPu>::updated(shop, renamedShop),
        Change<CDianPu>::deleted(shop),
        Change<CHuoHao>::added(item),
        Change<CHuoHao>::updated(item, repriced),
        Change<CHuoHao>::deleted(item),
        Change<CGuanJianZi>::added(keyword),
        Change<CGuanJianZi>::updated(keyword, renamedKeyword),
        Change<CGuanJianZi>::deleted(keyword),
        Change<CRenWu>::added(task),
        Change<CRenWu>::updated(task, moved),
        Change<CRenWu>::deleted(task),
        Change<CFenZu>::added(group),
        Change<CFenZu>::deleted(group),
        Change<CDuanYu>::added(phrase),
        Change<CDuanYu>::deleted(phrase),
    };
    for (const ChangeMessage& change : changes) {
        const QByteArray payload = PeerChange::encode(change);
        SCOPED_TRACE(payload.toStdString());
        QString why;
        const std::optional<PeerChange::Received> received = receive(payload, &why);
        ASSERT_TRUE(received) << why.toStdString();
        ASSERT_EQ(received->kind, PeerChange::Received::Change);
        ASSERT_TRUE(received->change);
        EXPECT_EQ(messageOf(*received->change), messageOf(change));
        EXPECT_EQ(PeerChange::encode(*received->change), payload);
    }
}

TEST_F(PeerChangeTest, ABuyerChangeKeepsEveryTextAndLevelAsSent)
{
    const CYuTang old = Sample::buyer(QStringLiteral("买家甲"));
    const CYuTang now = changedBuyer();
    RecordingMainWindow window;
    window.take(*receive(PeerChange::encode(Change<CYuTang>::updated(old, now)))->change);
    const CYuTang arrived = window.second<CYuTang>();
    EXPECT_TRUE(arrived == now);
    EXPECT_EQ(arrived.XinYu, 12); // the one field the buyer equality leaves out
    EXPECT_EQ(arrived.BeiZhu, now.BeiZhu);
    EXPECT_EQ(window.first<CYuTang>().WangWang, QStringLiteral("买家甲"));
}

TEST_F(PeerChangeTest, TextsLongerThanTheirFieldsAreCutOnArrival)
{
    const QString longName(100, u'店');
    const QByteArray payload = QStringLiteral(R"({"client":"x","account":1,"message":%1,)"
                                              R"("first":{"DianPu":"%2","DianPuId":3},"second":"%2"})")
                                   .arg(WM_DIANPU_UPDATE)
                                   .arg(longName)
                                   .toUtf8();
    RecordingMainWindow window;
    window.take(*receive(payload)->change);
    EXPECT_EQ(window.first<CDianPu>().DianPu.str(), QString(21, u'店'));
    EXPECT_EQ(window.second<QString>(), QString(21, u'店'));
}

TEST_F(PeerChangeTest, MalformedForeignAndReservedTextsAreRefused)
{
    CDianPu shop;
    shop.DianPuId = 7;
    shop.DianPu = QStringLiteral("旗舰店");
    const QByteArray good = PeerChange::encode(Change<CDianPu>::added(shop));
    ASSERT_TRUE(receive(good));
    auto edited = [&](const QString& from, const QString& to) {
        QByteArray text = good;
        return text.replace(from.toUtf8(), to.toUtf8());
    };
    const std::vector<std::pair<const char*, QByteArray>> refused = {
        {"not JSON", "{\"client\":"},
        {"an array", "[1,2]"},
        {"no client", edited(QStringLiteral("\"client\""), QStringLiteral("\"sender\""))},
        {"another account", edited(QStringLiteral("\"account\":1"), QStringLiteral("\"account\":2"))},
        {"account as text", edited(QStringLiteral("\"account\":1"), QStringLiteral("\"account\":\"1\""))},
        {"no message", edited(QStringLiteral("\"message\""), QStringLiteral("\"kind\""))},
        {"announcement", edited(QStringLiteral("\"message\":%1").arg(WM_DIANPU_ADD),
                                QStringLiteral("\"message\":%1").arg(WM_USER + 27))},
        {"reserved update", edited(QStringLiteral("\"message\":%1").arg(WM_DIANPU_ADD),
                                   QStringLiteral("\"message\":%1").arg(WM_FENZU_UPDATE))},
        {"update without new name", edited(QStringLiteral("\"message\":%1").arg(WM_DIANPU_ADD),
                                           QStringLiteral("\"message\":%1").arg(WM_DIANPU_UPDATE))},
        {"missing field", edited(QStringLiteral("\"DianPuId\":7"), QStringLiteral("\"Id\":7"))},
        {"id as text", edited(QStringLiteral("\"DianPuId\":7"), QStringLiteral("\"DianPuId\":\"7\""))},
        {"fractional id", edited(QStringLiteral("\"DianPuId\":7"), QStringLiteral("\"DianPuId\":7.5"))},
        {"id out of range", edited(QStringLiteral("\"DianPuId\":7"), QStringLiteral("\"DianPuId\":4294967296"))},
        {"name as number", edited(QStringLiteral("\"DianPu\":\"旗舰店\""), QStringLiteral("\"DianPu\":1"))},
        {"too long", good + QByteArray(PeerChange::kPayloadLimit, ' ')},
        {"transaction id no number", "{\"xid\":\"abc\"," + good.mid(1)},
    };
    for (const auto& [what, payload] : refused) {
        QString why;
        EXPECT_FALSE(receive(payload, &why)) << what;
        EXPECT_FALSE(why.isEmpty()) << what;
    }
}

TEST_F(PeerChangeTest, AClientKnowsItsOwnChangesAndOnesTooLargeToTravel)
{
    CDianPu shop;
    shop.DianPu = QStringLiteral("旗舰店");
    EXPECT_EQ(PeerChange::decode(PeerChange::encode(Change<CDianPu>::added(shop)), kAccount, PeerChange::thisClient(),
                                 nullptr)
                  ->kind,
              PeerChange::Received::OwnChange);

    // Control characters travel escaped six times over: a buyer full of them, old and new,
    // outgrows the limit.
    const QString c(300, QChar(1));
    CYuTang buyer;
    for (auto* text : {&buyer.XingMing, &buyer.ShouJi, &buyer.Sheng, &buyer.Shi, &buyer.Qu})
        *text = c;
    buyer.WangWang = c;
    buyer.WeiXin = c;
    buyer.XiangXi = c;
    buyer.BeiZhu = c;
    const QByteArray large = PeerChange::encode(Change<CYuTang>::updated(buyer, buyer));
    EXPECT_LE(large.size(), PeerChange::kPayloadLimit);
    EXPECT_EQ(receive(large)->kind, PeerChange::Received::Unfollowable);
    // Another account's such change is still another account's.
    EXPECT_FALSE(PeerChange::decode(large, kAccount + 1, kOtherClient, nullptr));
}

TEST(LoadMomentTest, ALoadSeesWhatFinishedBeforeItsSnapshotOnly)
{
    const std::optional<LoadMoment> moment = LoadMoment::parse(QStringLiteral("10:20:10,15"));
    ASSERT_TRUE(moment);
    const std::vector<std::pair<quint64, bool>> cases = {{5, true},  {10, false}, {12, true}, {15, false},
                                                         {19, true}, {20, false}, {25, false}};
    for (const auto& [xid, seen] : cases)
        EXPECT_EQ(moment->includes(xid), seen) << xid;
    EXPECT_FALSE(LoadMoment::parse(QStringLiteral("7:7:"))->includes(7));
    EXPECT_TRUE(LoadMoment::parse(QStringLiteral("7:7:"))->includes(6));
    for (const char* malformed : {"", "1:2", "a:2:", "5:3:", "1:2:x", "1:2:3:4"})
        EXPECT_FALSE(LoadMoment::parse(QString::fromLatin1(malformed))) << malformed;
}

TEST(PeerChannelTest, IsMadeOfTheAccountNumberOnly)
{
    EXPECT_EQ(PeerChange::channelOf(42), QStringLiteral("quorvane_changes_42"));
    EXPECT_EQ(PeerChange::channelOf(-7), QStringLiteral("quorvane_changes_-7"));
}

// What PostgreSQL hands a listener of the account's channel.
class PublishingTest : public OperationsTest {
protected:
    void SetUp() override
    {
        if (GetParam() != Backend::Postgres)
            GTEST_SKIP() << "only a shared server has other clients";
        OperationsTest::SetUp();
        listener = std::make_unique<CShuJuKu>();
        QSqlDriver* driver = listener->connection().database().driver();
        QObject::connect(driver, &QSqlDriver::notification, &context,
                         [this](const QString& channel, QSqlDriver::NotificationSource, const QVariant& payload) {
                             received.push_back({channel, payload.toString().toUtf8()});
                         });
        ASSERT_TRUE(driver->subscribeToNotification(PeerChange::channelOf(kOwner)));
        ASSERT_TRUE(driver->subscribeToNotification(PeerChange::channelOf(kOther)));
    }

    // Waits for the count-th publication and answers what another client of kOwner makes
    // of it, delivered to a window of its own.
    std::unique_ptr<RecordingMainWindow> arrived(size_t count)
    {
        EXPECT_TRUE(processEventsUntil([&] { return received.size() >= count; }));
        auto window = std::make_unique<RecordingMainWindow>(RecordingMainWindow::Installed::No);
        if (received.size() < count)
            return window;
        const std::optional<PeerChange::Received> change =
            PeerChange::decode(received[count - 1].second, kOwner, kOtherClient, nullptr);
        EXPECT_TRUE(change && change->kind == PeerChange::Received::Change);
        if (change && change->change)
            window->take(*change->change);
        return window;
    }

    QObject context;
    std::unique_ptr<CShuJuKu> listener;
    std::vector<std::pair<QString, QByteArray>> received;
};

TEST_P(PublishingTest, EveryChangeIsPublishedOnTheAccountsChannelAsItsLocalMessageCarriesIt)
{
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("旗舰店")), 1);
    const CDianPu shop = mainWindow.first<CDianPu>(0);
    auto added = arrived(1);
    EXPECT_EQ(received[0].first, PeerChange::channelOf(kOwner));
    EXPECT_TRUE(PeerChange::decode(received[0].second, kOwner, kOtherClient, nullptr)->xid);
    ASSERT_EQ(added->entries().size(), 1u);
    EXPECT_EQ(added->entries()[0].message, WM_DIANPU_ADD);
    EXPECT_EQ(added->first<CDianPu>().DianPuId, shop.DianPuId); // the id the server gave
    EXPECT_EQ(added->first<CDianPu>().DianPu, QStringLiteral("旗舰店"));

    ASSERT_EQ(db.UpdateDianPu(shop, QStringLiteral("专卖店")), 1);
    auto renamed = arrived(2);
    EXPECT_EQ(renamed->first<CDianPu>().DianPu, QStringLiteral("旗舰店"));
    EXPECT_EQ(renamed->second<QString>(), QStringLiteral("专卖店"));

    const CYuTang buyer = Sample::buyer(QStringLiteral("买家甲"));
    ASSERT_EQ(db.AddYuTang(buyer), 1);
    const CYuTang stored = mainWindow.first<CYuTang>(2);
    ASSERT_EQ(db.DeleteYuTang(stored), 1);
    auto deleted = arrived(4);
    EXPECT_EQ(deleted->entries()[0].message, WM_YUTANG_DELETE);
    EXPECT_EQ(deleted->first<CYuTang>().YuTangId, stored.YuTangId);
    EXPECT_TRUE(deleted->first<CYuTang>() == stored);
}

TEST_P(PublishingTest, AFailedChangePublishesNothingAndAnotherAccountsChangeGoesToItsOwnChannel)
{
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("旗舰店")), 1);
    ASSERT_TRUE(processEventsUntil([&] { return received.size() == 1; }));
    sql(QStringLiteral("ALTER TABLE DianPu ADD CONSTRAINT no_bad_name CHECK (DianPu <> '坏名')"));
    EXPECT_EQ(db.AddDianPu(QStringLiteral("坏名")), 0);
    asOther([] {
        CShuJuKu other;
        return other.AddDianPu(QStringLiteral("别家店"));
    });
    ASSERT_EQ(db.AddWeiXin(QStringLiteral("小号")), 1);
    ASSERT_TRUE(processEventsUntil([&] { return received.size() == 3; }));
    processEventsFor(100);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[1].first, PeerChange::channelOf(kOther));
    EXPECT_FALSE(PeerChange::decode(received[1].second, kOwner, kOtherClient, nullptr));
    EXPECT_EQ(arrived(3)->entries()[0].message, WM_WEIXIN_ADD);
    EXPECT_EQ(count(QStringLiteral("DianPu"), kOwner), 1);
}

TEST_P(PublishingTest, AChangeNearThePayloadLimitIsStoredAndPublishedWhetherOrNotItCanBeFollowed)
{
    // Control characters travel escaped six times over, plain letters once: the remark grows
    // until the change's text, before the publication adds its transaction's id, is one
    // byte too long to be followed.
    CYuTang old = Sample::buyer(QStringLiteral("买家甲"));
    const QChar control(1);
    for (auto* text : {&old.XingMing, &old.ShouJi, &old.Sheng, &old.Shi, &old.Qu})
        *text = QString(31, control);
    old.WangWang = QString(49, control);
    old.WeiXin = QString(29, control);
    old.XiangXi = QString(101, control);
    old.BeiZhu = QString(299, control);
    CShuJuKu db;
    ASSERT_EQ(db.AddYuTang(old), 1);
    old = mainWindow.first<CYuTang>(0);
    const auto followable = [&](const CYuTang& now) {
        return !PeerChange::encode(Change<CYuTang>::updated(old, now)).contains("\"unfollowable\"");
    };
    // The longest remark that is followed: escaped characters while one more fits, then letters.
    CYuTang fits = old;
    fits.BeiZhu = QString();
    for (const QChar c : {control, QChar(u'a')}) {
        for (CYuTang longer = fits; longer.BeiZhu.str().size() < decltype(old.BeiZhu)::maxLength && followable(longer);
             longer.BeiZhu = longer.BeiZhu + c)
            fits = longer;
    }
    CYuTang over = fits;
    over.BeiZhu = fits.BeiZhu + u'a';
    ASSERT_TRUE(followable(fits));
    ASSERT_FALSE(followable(over));

    EXPECT_EQ(db.UpdateYuTang(old, over), 1);
    ASSERT_TRUE(processEventsUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(PeerChange::decode(received[1].second, kOwner, kOtherClient, nullptr)->kind,
              PeerChange::Received::Unfollowable);

    sql(QStringLiteral("UPDATE YuTang SET BeiZhu = ?"), {old.BeiZhu.str()});
    EXPECT_EQ(db.UpdateYuTang(old, fits), 1);
    auto changed = arrived(3);
    ASSERT_EQ(changed->entries().size(), 1u);
    EXPECT_EQ(changed->second<CYuTang>().BeiZhu, fits.BeiZhu);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(PublishingTest, AChangeOfARowAnotherClientChangedIsNotPublished)
{
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("X店")), 1);
    const CDianPu shop = mainWindow.first<CDianPu>(0);
    ASSERT_TRUE(processEventsUntil([&] { return received.size() == 1; }));
    sql(QStringLiteral("UPDATE DianPu SET DianPu = 'Y店'"));
    EXPECT_EQ(db.UpdateDianPu(shop, QStringLiteral("Z店")), CShuJuKu::kChangedElsewhere);
    EXPECT_EQ(db.DeleteDianPu(shop), CShuJuKu::kChangedElsewhere);
    ASSERT_EQ(db.AddWeiXin(QStringLiteral("小号")), 1);
    ASSERT_TRUE(processEventsUntil([&] { return received.size() >= 2; }));
    processEventsFor(100);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(arrived(2)->entries()[0].message, WM_WEIXIN_ADD);
}

QUORVANE_ON_EVERY_BACKEND(PublishingTest);

} // namespace
