#include "platform/WindowDirectory.h"
#include "store/ChangeMessages.h"
#include "store/MessageForwarder.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct Delivery {
    Receiver receiver;
    int message;
    quintptr first;
    quintptr second;
};

// A receiver that logs what it got into a log shared by all receivers.
class LoggingReceiver final : public MessageTarget {
public:
    LoggingReceiver(Receiver who, std::vector<Delivery>& log)
        : m_who(who)
        , m_log(log)
    {
    }
    qintptr handleMessage(int id, quintptr first, quintptr second) override
    {
        m_log.push_back({m_who, id, first, second});
        return 0;
    }

private:
    Receiver m_who;
    std::vector<Delivery>& m_log;
};

using R = Receiver;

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
    {{WM_NEW_NOTICE, WM_TRAY_NOTIFY, WM_USER + 2}, {}},
};

class ForwardingTest : public ::testing::Test {
protected:
    ForwardingTest()
    {
        for (int r = 0; r < int(Receiver::Count); ++r)
            receivers.push_back(std::make_unique<LoggingReceiver>(Receiver(r), log));
    }

    std::vector<Delivery> log;
    std::vector<std::unique_ptr<LoggingReceiver>> receivers;
};

TEST_F(ForwardingTest, EveryMessageReachesItsReceiversInOrderWithItsParameters)
{
    MessageForwarder forwarder;
    for (int r = 0; r < int(Receiver::Count); ++r)
        forwarder.attach(Receiver(r), receivers[r].get());
    for (const Group& group : kGroups) {
        for (int message : group.messages) {
            SCOPED_TRACE(message);
            log.clear();
            EXPECT_EQ(forwarder.forward(message, 0x1234, 0x5678), 0);
            ASSERT_EQ(log.size(), group.receivers.size());
            for (size_t i = 0; i < log.size(); ++i) {
                EXPECT_EQ(log[i].receiver, group.receivers[i]) << "position " << i;
                EXPECT_EQ(log[i].message, message);
                EXPECT_EQ(log[i].first, 0x1234u);
                EXPECT_EQ(log[i].second, 0x5678u);
            }
        }
    }
}

TEST_F(ForwardingTest, ReceiversWhoseWindowDoesNotExistYetAreSkipped)
{
    MessageForwarder forwarder;
    forwarder.attach(R::ADDGuanJianZi, receivers[int(R::ADDGuanJianZi)].get());
    forwarder.attach(R::ADDDianPu, receivers[int(R::ADDDianPu)].get());
    forwarder.forward(WM_DIANPU_ADD, 1, 0);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].receiver, R::ADDDianPu);
    EXPECT_EQ(log[1].receiver, R::ADDGuanJianZi);
}

// A window that takes the announcement text, as the personal centre page does.
class NoticeWindow final : public QWidget, public ChangeReceiver {
public:
    QString notice;
    QThread* handledOn = nullptr;

protected:
    void onNewNotice(const QString& text) override
    {
        notice = text;
        handledOn = QThread::currentThread();
    }
};

TEST(NewNoticeTest, BackgroundThreadWaitsUntilTheWindowHasCopiedTheText)
{
    NoticeWindow page;
    std::atomic<bool> returned{false};
    QString seenBySenderAfterReturn;
    QThread* sender = QThread::create([&] {
        const QString text = QStringLiteral("系统公告:今晚维护");
        WindowDirectory::sendBlocking(&page, page, WM_NEW_NOTICE, messageParam(text), 0);
        seenBySenderAfterReturn = page.notice;
        returned = true;
    });
    sender->start();
    processEventsUntil([&] { return returned.load(); });
    sender->wait();
    delete sender;
    ASSERT_TRUE(returned);
    EXPECT_EQ(seenBySenderAfterReturn, QStringLiteral("系统公告:今晚维护"));
    EXPECT_EQ(page.notice, QStringLiteral("系统公告:今晚维护"));
    EXPECT_EQ(page.handledOn, QCoreApplication::instance()->thread());
}

} // namespace
