#include "store/PeerChange.h"

#include "store/BuyerBatch.h"
#include "store/LoadMoment.h"
#include "store/PeerRow.h"
#include "tests/support/EventLoop.h"
#include "tests/support/OperationsFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDriver>
#include <functional>
#include <map>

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

// A buyer whose every text is as long as its field allows, of characters JSON escapes.
CYuTang fullBuyer()
{
    CYuTang b;
    const auto fill = [](auto& text) { text = QString(std::decay_t<decltype(text)>::maxLength, QChar(1)); };
    fill(b.WangWang);
    fill(b.WeiXin);
    fill(b.XingMing);
    fill(b.ShouJi);
    fill(b.Sheng);
    fill(b.Shi);
    fill(b.Qu);
    fill(b.XiangXi);
    fill(b.BeiZhu);
    b.YuTangId = 41;
    return b;
}

TEST_F(PeerChangeTest, ANoticeNamesTheMessageAndTheRowAndCarriesNothingOfTheRecord)
{
    CYuTang buyer = fullBuyer();
    CDianPu shop;
    shop.DianPuId = 7;
    shop.DianPu = QStringLiteral("旗舰店");
    CDianPu renamedShop = shop;
    renamedShop.DianPu = QStringLiteral("专卖店");
    CHuoHao item = Sample::item(7, QStringLiteral("A-100"));
    item.HuoHaoId = 9;
    CGuanJianZi keyword;
    keyword.GuanJianZiId = 11;
    keyword.HuoHaoId = 9;
    keyword.GuanJianZi = QStringLiteral("连衣裙 夏");
    CGuiShuWeiXin weixin;
    weixin.WeiXinId = 5;
    weixin.WeiXin = QStringLiteral("小号一");
    CRenWu task = Sample::task(7, 41, 2024, 2, 29);
    task.RenWuId = 100;
    CRenWu moved = task;
    moved.DianPuId = 8;
    CFenZu group;
    group.FenZuId = 3;
    group.FenZu = QStringLiteral("催付");
    CDuanYu phrase;
    phrase.DuanYuId = 4;
    phrase.FenZuId = 3;
    phrase.DuanYu = QStringLiteral("亲，记得五星好评哦😊");

    const struct {
        ChangeMessage change;
        int message;
        qint32 id;
    } cases[] = {
        {Change<CYuTang>::added(buyer), WM_YUTANG_ADD, 41},
        {Change<CYuTang>::updated(buyer, Sample::buyer(QStringLiteral("买家甲"))), WM_YUTANG_UPDATE, 41},
        {Change<CYuTang>::deleted(buyer), WM_YUTANG_DELETE, 41},
        {Change<CGuiShuWeiXin>::added(weixin), WM_WEIXIN_ADD, 5},
        {Change<CGuiShuWeiXin>::updated(weixin, weixin), WM_WEIXIN_UPDATE, 5},
        {Change<CGuiShuWeiXin>::deleted(weixin), WM_WEIXIN_DELETE, 5},
        {Change<CDianPu>::added(shop), WM_DIANPU_ADD, 7},
        {Change<CDianPu>::updated(shop, renamedShop), WM_DIANPU_UPDATE, 7},
        {Change<CDianPu>::deleted(shop), WM_DIANPU_DELETE, 7},
        {Change<CHuoHao>::added(item), WM_HUOHAO_ADD, 9},
        {Change<CHuoHao>::updated(item, item), WM_HUOHAO_UPDATE, 9},
        {Change<CHuoHao>::deleted(item), WM_HUOHAO_DELETE, 9},
        {Change<CGuanJianZi>::added(keyword), WM_GUANJIANZI_ADD, 11},
        {Change<CGuanJianZi>::updated(keyword, keyword), WM_GUANJIANZI_UPDATE, 11},
        {Change<CGuanJianZi>::deleted(keyword), WM_GUANJIANZI_DELETE, 11},
        {Change<CRenWu>::added(task), WM_RENWU_ADD, 100},
        {Change<CRenWu>::updated(task, moved), WM_RENWU_UPDATE, 100},
        {Change<CRenWu>::deleted(task), WM_RENWU_DELETE, 100},
        {Change<CFenZu>::added(group), WM_FENZU_ADD, 3},
        {Change<CFenZu>::deleted(group), WM_FENZU_DELETE, 3},
        {Change<CDuanYu>::added(phrase), WM_DUANYU_ADD, 4},
        {Change<CDuanYu>::deleted(phrase), WM_DUANYU_DELETE, 4},
    };
    for (const auto& c : cases) {
        const QByteArray payload = PeerChange::encode(c.change);
        SCOPED_TRACE(payload.toStdString());
        const QJsonObject object = QJsonDocument::fromJson(payload).object();
        EXPECT_EQ(object.keys(), (QStringList{"account", "client", "id", "message"}));
        // Room for the transaction id the publication adds, however large the record.
        EXPECT_LT(payload.size(), 150);
        QString why;
        const std::optional<PeerChange::Received> received = receive(payload, &why);
        ASSERT_TRUE(received) << why.toStdString();
        EXPECT_EQ(received->kind, PeerChange::Received::Change);
        EXPECT_EQ(received->message, c.message);
        EXPECT_EQ(received->id, c.id);
        EXPECT_FALSE(received->buyers);
        EXPECT_FALSE(received->xid);
    }
}

TEST_F(PeerChangeTest, ABatchOfBuyersIsNamedByTheRangeOfItsIds)
{
    CYuTang first = fullBuyer();
    CYuTang last = first;
    last.YuTangId = 60;
    const QByteArray payload = PeerChange::encode(BuyersAdded{{first, last}});
    EXPECT_FALSE(payload.contains("\\u0001"));
    const std::optional<PeerChange::Received> received = receive(payload);
    ASSERT_TRUE(received && received->buyers);
    EXPECT_EQ(received->message, WM_YUTANG_ADD_BATCH);
    EXPECT_EQ(received->buyers->first, 41);
    EXPECT_EQ(received->buyers->last, 60);
}

TEST_F(PeerChangeTest, MalformedForeignAndUnknownNoticesAreRefused)
{
    const QByteArray good = QStringLiteral(R"({"client":"x","account":1,"message":%1,"id":7})").arg(WM_DIANPU_ADD).toUtf8();
    ASSERT_TRUE(receive(good));
    ASSERT_TRUE(receive("{\"xid\":\"123\"," + good.mid(1)));
    auto edited = [&](const QString& from, const QString& to) {
        QByteArray text = good;
        return text.replace(from.toUtf8(), to.toUtf8());
    };
    const auto withMessage = [&](int message) {
        return edited(QStringLiteral("\"message\":%1").arg(WM_DIANPU_ADD), QStringLiteral("\"message\":%1").arg(message));
    };
    const std::vector<std::pair<const char*, QByteArray>> refused = {
        {"not JSON", "{\"client\":"},
        {"an array", "[1,2]"},
        {"no client", edited(QStringLiteral("\"client\""), QStringLiteral("\"sender\""))},
        {"empty client", edited(QStringLiteral("\"x\""), QStringLiteral("\"\""))},
        {"another account", edited(QStringLiteral("\"account\":1"), QStringLiteral("\"account\":2"))},
        {"account as text", edited(QStringLiteral("\"account\":1"), QStringLiteral("\"account\":\"1\""))},
        {"no message", edited(QStringLiteral("\"message\""), QStringLiteral("\"kind\""))},
        {"message as text", edited(QStringLiteral("\"message\":%1").arg(WM_DIANPU_ADD),
                                   QStringLiteral("\"message\":\"%1\"").arg(WM_DIANPU_ADD))},
        {"announcement", withMessage(WM_USER + 27)},
        {"before the first change", withMessage(WM_YUTANG_ADD - 1)},
        {"after the last phrase change", withMessage(WM_DUANYU_DELETE + 1)},
        {"unknown message", withMessage(WM_USER + 99)},
        {"reserved group update", withMessage(WM_FENZU_UPDATE)},
        {"reserved phrase update", withMessage(WM_DUANYU_UPDATE)},
        {"no id", edited(QStringLiteral("\"id\""), QStringLiteral("\"row\""))},
        {"id as text", edited(QStringLiteral("\"id\":7"), QStringLiteral("\"id\":\"7\""))},
        {"fractional id", edited(QStringLiteral("\"id\":7"), QStringLiteral("\"id\":7.5"))},
        {"id out of range", edited(QStringLiteral("\"id\":7"), QStringLiteral("\"id\":4294967296"))},
        {"batch without range", withMessage(WM_YUTANG_ADD_BATCH)},
        {"batch without its last id",
         QStringLiteral(R"({"client":"x","account":1,"message":%1,"batch":{"first":1}})")
             .arg(WM_YUTANG_ADD_BATCH)
             .toUtf8()},
        {"too long", good + QByteArray(PeerChange::kPayloadLimit, ' ')},
        {"transaction id no number", "{\"xid\":\"abc\"," + good.mid(1)},
        {"transaction id negative", "{\"xid\":\"-5\"," + good.mid(1)},
    };
    for (const auto& [what, payload] : refused) {
        QString why;
        EXPECT_FALSE(receive(payload, &why)) << what;
        EXPECT_FALSE(why.isEmpty()) << what;
    }
}

TEST_F(PeerChangeTest, AClientKnowsItsOwnNotices)
{
    CDianPu shop;
    shop.DianPuId = 3;
    const QByteArray payload = PeerChange::encode(Change<CDianPu>::added(shop));
    EXPECT_EQ(PeerChange::decode(payload, kAccount, PeerChange::thisClient(), nullptr)->kind,
              PeerChange::Received::OwnChange);
    // Another account's notice is still another account's.
    EXPECT_FALSE(PeerChange::decode(payload, kAccount + 1, PeerChange::thisClient(), nullptr));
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
        for (const qint32 account : {kOwner, kOther}) {
            const std::optional<QString> channel = PeerChange::channelOf(listener->connection(), account);
            ASSERT_TRUE(channel);
            channels[account] = *channel;
            ASSERT_TRUE(driver->subscribeToNotification(*channel));
        }
        // Each account's channel is a name of its own.
        EXPECT_NE(channels[kOwner], channels[kOther]);
    }

    // Waits for the count-th publication and answers what another client of kOwner makes
    // of it.
    PeerChange::Received notice(size_t count)
    {
        EXPECT_TRUE(processEventsUntil([&] { return received.size() >= count; }));
        if (received.size() < count)
            return {};
        const std::optional<PeerChange::Received> notice =
            PeerChange::decode(received[count - 1].second, kOwner, kOtherClient, nullptr);
        EXPECT_TRUE(notice && notice->kind == PeerChange::Received::Change);
        return notice.value_or(PeerChange::Received{});
    }

    // The row the count-th notice names, as that client reads it on its connection.
    template <typename Record>
    std::optional<Record> readBack(size_t count)
    {
        const std::optional<PeerRow> row = PeerRows::read(listener->connection(), kOwner, notice(count));
        EXPECT_TRUE(row && std::holds_alternative<RowNow<Record>>(row->state));
        if (!row || !std::holds_alternative<RowNow<Record>>(row->state))
            return std::nullopt;
        return std::get<RowNow<Record>>(row->state).row;
    }

    // Publishes one more change and checks that its notice is the next after the count
    // published before: nothing else was published in between.
    void expectNothingPublishedSince(CShuJuKu& db, size_t published)
    {
        ASSERT_EQ(db.AddWeiXin(QStringLiteral("小号")), 1);
        ASSERT_TRUE(processEventsUntil([&] { return received.size() > published; }));
        processEventsFor(100);
        ASSERT_EQ(received.size(), published + 1);
        EXPECT_EQ(notice(published + 1).message, WM_WEIXIN_ADD);
    }

    QObject context;
    std::unique_ptr<CShuJuKu> listener;
    std::map<qint32, QString> channels;
    std::vector<std::pair<QString, QByteArray>> received;
};

TEST_P(PublishingTest, EveryChangeIsPublishedOnTheAccountsChannelAndItsRowIsReadBackAsStored)
{
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("旗舰店")), 1);
    const CDianPu shop = mainWindow.first<CDianPu>(0);
    const PeerChange::Received added = notice(1);
    EXPECT_EQ(received[0].first, channels[kOwner]);
    EXPECT_TRUE(added.xid);
    EXPECT_EQ(added.message, WM_DIANPU_ADD);
    EXPECT_EQ(added.id, shop.DianPuId); // the id the server gave
    EXPECT_EQ(readBack<CDianPu>(1)->DianPu, QStringLiteral("旗舰店"));

    ASSERT_EQ(db.UpdateDianPu(shop, QStringLiteral("专卖店")), 1);
    EXPECT_EQ(notice(2).message, WM_DIANPU_UPDATE);
    EXPECT_EQ(readBack<CDianPu>(2)->DianPu, QStringLiteral("专卖店"));

    const CYuTang buyer = Sample::buyer(QStringLiteral("买家甲"));
    ASSERT_EQ(db.AddYuTang(buyer), 1);
    const CYuTang stored = mainWindow.first<CYuTang>(2);
    ASSERT_EQ(db.DeleteYuTang(stored), 1);
    EXPECT_EQ(notice(4).message, WM_YUTANG_DELETE);
    EXPECT_EQ(notice(4).id, stored.YuTangId);
    EXPECT_FALSE(readBack<CYuTang>(4));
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
    EXPECT_EQ(received[1].first, channels[kOther]);
    EXPECT_FALSE(PeerChange::decode(received[1].second, kOwner, kOtherClient, nullptr));
    EXPECT_EQ(notice(3).message, WM_WEIXIN_ADD);
    EXPECT_EQ(count(QStringLiteral("DianPu"), kOwner), 1);
}

TEST_P(PublishingTest, AChangeOfTheLargestBuyerIsPublishedAndFollowedWhole)
{
    // Control characters travel escaped six times over: once, such a change was too large
    // to travel.
    CYuTang old = fullBuyer();
    CShuJuKu db;
    ASSERT_EQ(db.AddYuTang(old), 1);
    old = mainWindow.first<CYuTang>(0);
    CYuTang now = old;
    now.BeiZhu = QString(decltype(now.BeiZhu)::maxLength, QChar(2));
    now.XinYu = 7;
    ASSERT_EQ(db.UpdateYuTang(old, now), 1);
    EXPECT_LT(received.empty() ? 0 : received.back().second.size(), 200);
    const std::optional<CYuTang> arrived = readBack<CYuTang>(2);
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(*arrived == now);
    EXPECT_EQ(arrived->XinYu, 7); // the one field the buyer equality leaves out
    EXPECT_EQ(arrived->BeiZhu, now.BeiZhu);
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
    expectNothingPublishedSince(db, 1);
}

TEST_P(PublishingTest, AChangeTheServerRefusesAtCommitIsNeitherAnnouncedNorPublished)
{
    // A rule the server checks only when the transaction commits.
    sql(QStringLiteral("CREATE FUNCTION refuse_at_commit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "IF to_jsonb(NEW)::text LIKE '%坏%' THEN RAISE EXCEPTION 'refused at commit'; END IF; "
                       "RETURN NULL; END $$"));
    for (const QString& table : {QStringLiteral("DianPu"), QStringLiteral("YuTang")})
        sql(QStringLiteral("CREATE CONSTRAINT TRIGGER refused_at_commit AFTER INSERT OR UPDATE ON %1 DEFERRABLE "
                           "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse_at_commit()")
                .arg(table));
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("好店")), 1);
    const CDianPu shop = mainWindow.first<CDianPu>(0);
    ASSERT_TRUE(processEventsUntil([&] { return received.size() == 1; }));
    mainWindow.clear();
    prompter.clear();

    YuTangList batch{Sample::buyer(QStringLiteral("坏买家"))};
    const struct {
        const char* name;
        std::function<bool()> refused;
    } cases[] = {
        {"an insert", [&] { return db.AddDianPu(QStringLiteral("坏店")) == CShuJuKu::kFailed; }},
        {"an update", [&] { return db.UpdateDianPu(shop, QStringLiteral("坏店")) == CShuJuKu::kFailed; }},
        {"a batch", [&] {
             const BuyerBatch::Outcome outcome = BuyerBatch::store(db.connection(), batch);
             return !outcome.stored && outcome.buyers.isEmpty() && !outcome.failure.isEmpty();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.refused());
        EXPECT_TRUE(mainWindow.entries().empty());
    }
    EXPECT_EQ(prompter.shown().size(), 2); // the insert's and the update's; the import tells its own
    EXPECT_EQ(sql(QStringLiteral("SELECT DianPu FROM DianPu")), QStringList{QStringLiteral("好店")});
    EXPECT_EQ(count(QStringLiteral("YuTang"), kOwner), 0);
    expectNothingPublishedSince(db, 1);
}

TEST_P(PublishingTest, ABatchWhoseEveryBuyerWasRefusedPublishesNothing)
{
    CShuJuKu db;
    ASSERT_EQ(db.AddYuTang(Sample::buyer(QStringLiteral("tb_a"))), 1);
    ASSERT_TRUE(processEventsUntil([&] { return received.size() == 1; }));
    mainWindow.clear();
    const BuyerBatch::Outcome outcome =
        BuyerBatch::store(db.connection(), YuTangList{Sample::buyer(QStringLiteral("tb_a"))});
    EXPECT_TRUE(outcome.stored);
    EXPECT_EQ(outcome.taken, QList<qsizetype>{0});
    EXPECT_TRUE(mainWindow.entries().empty());
    expectNothingPublishedSince(db, 1);
}

QUORVANE_ON_EVERY_BACKEND(PublishingTest);

} // namespace
