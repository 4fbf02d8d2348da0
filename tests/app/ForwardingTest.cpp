/*
 * Pins down which windows learn of a change of the data, and in what order. Receivers that write
 * into one shared log are attached to a ChangeForwarder routed by ChangeRoutes; a test forwards a
 * change and compares the log with the expected order. Other tests compare the routes themselves
 * with the order for handing over loaded data and with the kinds each window keeps. The last one
 * checks that a blocking call from a background thread returns only when the main thread has run
 * it.
 */
#include "app/ChangeRoutes.h"
#include "app/ChildWindows.h"
#include "platform/BlockingCall.h"
#include "store/ChangeForwarder.h"
#include "store/LoadHandOver.h"
#include "store/RecordTables.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using R = Receiver;

struct Delivery {
    Receiver receiver;
    int message;
    qint32 id; // the id of the record the change named
};

// A receiver that logs what it got into a log shared by all receivers.
class LoggingReceiver final : public ChangeReceiver {
public:
    LoggingReceiver(Receiver who, std::vector<Delivery>& log)
        : m_who(who)
        , m_log(log)
    {
    }
    void receive(const Change<CYuTang>& c) override { log(c, c.record.YuTangId); }
    void receive(const Change<CGuiShuWeiXin>& c) override { log(c, c.record.WeiXinId); }
    void receive(const Change<CDianPu>& c) override { log(c, c.record.DianPuId); }
    void receive(const Change<CHuoHao>& c) override { log(c, c.record.HuoHaoId); }
    void receive(const Change<CGuanJianZi>& c) override { log(c, c.record.GuanJianZiId); }
    void receive(const Change<CRenWu>& c) override { log(c, c.record.RenWuId); }
    void receive(const Change<CFenZu>& c) override { log(c, c.record.FenZuId); }
    void receive(const Change<CDuanYu>& c) override { log(c, c.record.DuanYuId); }

private:
    template <typename Record>
    void log(const Change<Record>& change, qint32 id)
    {
        m_log.push_back({m_who, messageOf(change), id});
    }

    Receiver m_who;
    std::vector<Delivery>& m_log;
};

// The fixture makes one logging receiver for each entry. A receiver named in kGroups but absent
// here would leave the log too short and fail the size check.
constexpr Receiver kEveryReceiver[] = {R::YuLanYuMiao, R::RenWuZhuShou,  R::YuLanRenWu,   R::ADDRenWu,
                                       R::ADDYuMiao,   R::ZhuShouRenWu,  R::ADDWeiXin,    R::ADDDianPu,
                                       R::ADDHuoHao,   R::ADDGuanJianZi, R::ZhuShouDuanYu};

// Messages that share one list of receivers. Kinds of change may differ in theirs: adding or
// deleting a WM_FENZU record also reaches ZhuShouDuanYu, updating one does not.
struct Group {
    std::vector<int> messages;
    std::vector<Receiver> receivers;
};

// Every forwarded message and its receivers in the order the windows must learn of it.
const Group kGroups[] = {
    {{WM_YUTANG_ADD, WM_YUTANG_UPDATE, WM_YUTANG_DELETE},
     {R::YuLanYuMiao, R::RenWuZhuShou, R::YuLanRenWu, R::ADDRenWu, R::ADDYuMiao, R::ZhuShouRenWu, R::ADDWeiXin}},
    {{WM_WEIXIN_ADD, WM_WEIXIN_UPDATE, WM_WEIXIN_DELETE},
     {R::YuLanYuMiao, R::ADDYuMiao, R::RenWuZhuShou, R::ADDWeiXin}},
    {{WM_DIANPU_ADD, WM_DIANPU_UPDATE, WM_DIANPU_DELETE},
     {R::ADDDianPu, R::ADDRenWu, R::RenWuZhuShou, R::YuLanRenWu, R::ADDHuoHao, R::ADDGuanJianZi, R::ZhuShouRenWu,
      R::YuLanYuMiao}},
    {{WM_HUOHAO_ADD, WM_HUOHAO_UPDATE, WM_HUOHAO_DELETE},
     {R::ADDDianPu, R::RenWuZhuShou, R::YuLanRenWu, R::ADDRenWu, R::ADDGuanJianZi, R::ZhuShouRenWu, R::ADDHuoHao}},
    {{WM_GUANJIANZI_ADD, WM_GUANJIANZI_UPDATE, WM_GUANJIANZI_DELETE},
     {R::YuLanRenWu, R::RenWuZhuShou, R::ADDRenWu, R::ZhuShouRenWu, R::ADDGuanJianZi, R::ADDHuoHao}},
    {{WM_RENWU_ADD, WM_RENWU_UPDATE, WM_RENWU_DELETE},
     {R::RenWuZhuShou, R::YuLanRenWu, R::ADDRenWu, R::ZhuShouRenWu, R::YuLanYuMiao, R::ADDGuanJianZi}},
    {{WM_FENZU_ADD, WM_FENZU_DELETE, WM_DUANYU_ADD, WM_DUANYU_DELETE}, {R::RenWuZhuShou, R::ZhuShouDuanYu}},
    {{WM_FENZU_UPDATE, WM_DUANYU_UPDATE}, {R::RenWuZhuShou}},
};

// A change of the message's kind and kind of change, naming a record with id 7.
template <size_t I = 0>
ChangeMessage changeOf(int message)
{
    // The last alternative, a batch of buyers, has a number of its own.
    if constexpr (I + 2 < std::variant_size_v<ChangeMessage>) {
        if (message >= WM_YUTANG_ADD + 3 * int(I + 1))
            return changeOf<I + 1>(message);
    }
    using C = std::variant_alternative_t<I, ChangeMessage>;
    const RecordTable<typename C::RecordType>& table = recordTable<typename C::RecordType>();
    typename C::RecordType record;
    // The table's id column finds the id field, whatever the record type calls it, and read writes
    // 7 into it.
    table.field(table.idColumn).read(record, 7);
    const auto kind = ChangeKind(message - (WM_YUTANG_ADD + 3 * int(I)));
    return C{kind, record, record};
}

class ForwardingTest : public ::testing::Test {
protected:
    ForwardingTest()
    {
        for (Receiver r : kEveryReceiver)
            receivers.emplace(r, std::make_unique<LoggingReceiver>(r, log));
    }

    // Declared before receivers, so that it is destroyed after them; they hold references to it.
    std::vector<Delivery> log;
    std::map<Receiver, std::unique_ptr<LoggingReceiver>> receivers;
};

TEST_F(ForwardingTest, EveryChangeReachesItsReceiversInOrderAsItsOwnMessage)
{
    ChangeForwarder<Receiver> forwarder(&ChangeRoutes::receiversOf);
    for (const auto& [r, receiver] : receivers)
        forwarder.attach(r, receiver.get());
    for (const Group& group : kGroups) {
        for (int message : group.messages) {
            SCOPED_TRACE(message);
            const ChangeMessage change = changeOf(message);
            ASSERT_EQ(messageOf(change), message);
            log.clear();
            forwarder.forward(change);
            ASSERT_EQ(log.size(), group.receivers.size());
            for (size_t i = 0; i < log.size(); ++i) {
                EXPECT_EQ(log[i].receiver, group.receivers[i]) << "position " << i;
                EXPECT_EQ(log[i].message, message);
                EXPECT_EQ(log[i].id, 7);
            }
        }
    }
}

TEST_F(ForwardingTest, ABatchOfBuyersReachesTheBuyersReceiversInTheirOrderEachBuyerInTurn)
{
    ChangeForwarder<Receiver> forwarder(&ChangeRoutes::receiversOf);
    for (const auto& [r, receiver] : receivers)
        forwarder.attach(r, receiver.get());
    CYuTang first;
    first.YuTangId = 7;
    CYuTang second;
    second.YuTangId = 8;
    const ChangeMessage batch = BuyersAdded{{first, second}};
    ASSERT_EQ(messageOf(batch), WM_YUTANG_ADD_BATCH);
    forwarder.forward(batch);
    const std::vector<Receiver>& order = kGroups[0].receivers;
    // Each receiver gets both buyers before the next one gets any, so receiver i has entries 2i
    // and 2i + 1: with seven receivers, 14 entries, the first two carrying ids 7 and 8. The buyers
    // arrive as single WM_YUTANG_ADD changes, not under the batch's number.
    ASSERT_EQ(log.size(), size_t(2 * order.size()));
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(log[2 * i].receiver, order[i]);
        EXPECT_EQ(log[2 * i].id, 7);
        EXPECT_EQ(log[2 * i + 1].id, 8);
        EXPECT_EQ(log[2 * i].message, WM_YUTANG_ADD);
    }
}

TEST_F(ForwardingTest, ReceiversWhoseWindowDoesNotExistYetOrAnyMoreAreSkipped)
{
    ChangeForwarder<Receiver> forwarder(&ChangeRoutes::receiversOf);
    // Attached in an order other than the route's, so the log shows that the route decides:
    // ADDDianPu is told first although ADDGuanJianZi was attached before it.
    forwarder.attach(R::ADDGuanJianZi, receivers[R::ADDGuanJianZi].get());
    forwarder.attach(R::ADDDianPu, receivers[R::ADDDianPu].get());
    forwarder.attach(R::ADDHuoHao, receivers[R::ADDHuoHao].get());
    // Attaching nullptr takes the receiver out again, as when its window is gone, leaving two of
    // the three.
    forwarder.attach(R::ADDHuoHao, nullptr);
    forwarder.forward(changeOf(WM_DIANPU_ADD));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].receiver, R::ADDDianPu);
    EXPECT_EQ(log[1].receiver, R::ADDGuanJianZi);
}

TEST(HandOverOrderTest, EachKindGoesToItsWindowsInItsOrder)
{
    using K = LoadHandOver::Kind;
    // Not always the order of single changes in kGroups: ADDDianPu comes first there for the
    // WM_HUOHAO and WM_DIANPU messages, but near the end here.
    const std::pair<K, std::vector<Receiver>> orders[] = {
        {K::WeiXin, {R::YuLanYuMiao, R::ADDYuMiao, R::RenWuZhuShou, R::ADDWeiXin}},
        {K::YuTang,
         {R::YuLanYuMiao, R::RenWuZhuShou, R::YuLanRenWu, R::ADDRenWu, R::ADDYuMiao, R::ZhuShouRenWu, R::ADDWeiXin}},
        {K::HuoHao,
         {R::RenWuZhuShou, R::YuLanRenWu, R::ADDRenWu, R::ADDGuanJianZi, R::ZhuShouRenWu, R::ADDHuoHao, R::ADDDianPu}},
        {K::DianPu,
         {R::RenWuZhuShou, R::YuLanRenWu, R::ADDRenWu, R::ADDHuoHao, R::ADDGuanJianZi, R::ZhuShouRenWu, R::ADDDianPu,
          R::YuLanYuMiao}},
        {K::Phrases, {R::RenWuZhuShou, R::ZhuShouDuanYu}},
        {K::GuanJianZi, {R::YuLanRenWu, R::RenWuZhuShou, R::ADDRenWu, R::ZhuShouRenWu, R::ADDGuanJianZi, R::ADDHuoHao}},
        {K::RenWu, {R::RenWuZhuShou, R::YuLanRenWu, R::ADDRenWu, R::ZhuShouRenWu, R::YuLanYuMiao, R::ADDGuanJianZi}},
    };
    for (const auto& [kind, order] : orders) {
        SCOPED_TRACE(int(kind));
        const QList<Receiver>& routed = ChangeRoutes::handOverOrder(kind);
        EXPECT_EQ(std::vector<Receiver>(routed.begin(), routed.end()), order);
    }
}

// Each window hears of the changes of the kinds it keeps, and of no other kind.
template <typename Record>
void expectRoutedAsKept(const std::map<Receiver, KeptCopies>& copies)
{
    const QList<Receiver>& routed = ChangeRoutes::routesOf<Record>();
    for (const auto& [window, kept] : copies) {
        SCOPED_TRACE(recordTable<Record>().table.toStdString() + " to window " + std::to_string(int(window)));
        // Fails both ways: for a window told of a kind it doesn't keep, and for one that keeps a
        // kind but isn't told.
        EXPECT_EQ(routed.contains(window), kept.template keeps<Record>());
    }
}

TEST(ChangeRoutesTest, EveryWindowIsToldOfExactlyTheKindsItKeeps)
{
    ChildWindowData windows;
    const std::map<Receiver, KeptCopies> copies = windows.copies();
    // Expands to one check for each index below kRecordKinds, so a kind added to that count is
    // checked without a change here.
    [&]<size_t... I>(std::index_sequence<I...>)
    {
        (expectRoutedAsKept<RecordOfKind<I>>(copies), ...);
    }
    (std::make_index_sequence<kRecordKinds>{});
}

TEST(NewNoticeTest, BackgroundThreadWaitsUntilTheWindowHasCopiedTheText)
{
    QObject page;
    QString notice;
    QThread* handledOn = nullptr;
    // Atomic because this thread polls it while the sender sets it. The plain strings need no
    // lock: the blocking call and wait() order their use.
    std::atomic<bool> returned{false};
    QString seenBySenderAfterReturn;
    QThread* sender = QThread::create([&] {
        const QString text = QStringLiteral("系统公告:今晚维护");
        callBlocking(&page, [&] {
            notice = text;
            handledOn = QThread::currentThread();
        });
        // Holds the text only if the call has already run by now; an early return could leave it
        // empty.
        seenBySenderAfterReturn = notice;
        returned = true;
    });
    sender->start();
    // The call is carried out by this thread's event loop, so going straight to wait() would leave
    // both threads waiting for each other.
    processEventsUntil([&] { return returned.load(); });
    // returned is set shortly before the thread ends, and a QThread must not be deleted while it
    // runs.
    sender->wait();
    delete sender;
    ASSERT_TRUE(returned);
    EXPECT_EQ(seenBySenderAfterReturn, QStringLiteral("系统公告:今晚维护"));
    EXPECT_EQ(notice, QStringLiteral("系统公告:今晚维护"));
    EXPECT_EQ(handledOn, QCoreApplication::instance()->thread());
}

} // namespace
