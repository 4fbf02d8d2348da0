/*
 * Checks the local socket through which a later start asks the running copy to show itself.
 * ShowRequests::send() plays the later start, and the listening object turns a valid request into
 * the showRequested signal. Whatever else a peer does, be it sending other bytes or staying
 * silent, must end with the connection closed and no signal. Listener and peers share one thread,
 * so the tests run the event loop to let either side proceed.
 */
#include "platform/ShowRequests.h"

#include "tests/support/EventLoop.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ShowRequestsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // What a crashed copy leaves behind is replaced.
        QFile leftOver(path);
        // A plain file at the path would make an ordinary bind fail, so listen() has to clear it
        // away first.
        ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
        leftOver.close();
        ASSERT_TRUE(requests.listen(path));
    }

    // Sends bytes as a peer would; true when the running copy hung up on it.
    bool hungUpAfter(const QByteArray& bytes)
    {
        QLocalSocket peer;
        peer.connectToServer(path);
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        EXPECT_TRUE(peer.waitForConnected(2000));
        peer.write(bytes);
        peer.flush();
        return processEventsUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; });
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("NoRepeat.socket"));
    ShowRequests requests;
    // Declared after requests, which it must be able to observe from its construction on.
    QSignalSpy shown{&requests, &ShowRequests::showRequested};
};

TEST_F(ShowRequestsTest, TheRequestOfALaterStartIsTakenOnce)
{
    EXPECT_TRUE(ShowRequests::send(path));
    ASSERT_TRUE(processEventsUntil([&] { return shown.count() == 1; }));
    // A second request must raise the count to 2, so the listener still serves after its first
    // peer.
    EXPECT_TRUE(ShowRequests::send(path));
    ASSERT_TRUE(processEventsUntil([&] { return shown.count() == 2; }));
}

TEST_F(ShowRequestsTest, AnythingButTheRequestIsHungUpOnAndDoesNothing)
{
    // Two inputs begin with "show", so comparing only the start of the message would not be
    // enough; the last is 64 KiB without a line end.
    for (const QByteArray& bytes :
         {QByteArray("quit\n"), QByteArray("show\nquit\n"), QByteArray("shower"), QByteArray(64 * 1024, 'x')}) {
        SCOPED_TRACE(bytes.left(16).toStdString());
        EXPECT_TRUE(hungUpAfter(bytes));
    }
    // Allows a late signal to arrive before the count is checked.
    processEventsFor(100);
    EXPECT_EQ(shown.count(), 0);
}

TEST_F(ShowRequestsTest, APeerThatSaysNothingIsHungUpOn)
{
    QLocalSocket peer;
    peer.connectToServer(path);
    ASSERT_TRUE(peer.waitForConnected(2000));
    // Nothing was sent, so the listener has to give up by itself, and sooner than
    // processEventsUntil() does.
    EXPECT_TRUE(processEventsUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(shown.count(), 0);
}

TEST(ShowRequestsSendTest, NobodyAnsweringIsNotADelivery)
{
    QTemporaryDir dir;
    EXPECT_FALSE(ShowRequests::send(dir.filePath(QStringLiteral("NoRepeat.socket"))));
}

} // namespace
