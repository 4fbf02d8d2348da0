/*
 * Puts a LocalCopyKeeper over lists the fixture owns and reads the file back to see what a write
 * left there. A test alters a list, tells the keeper through loaded(), changed() or outOfStep(),
 * then asks for the write itself. The keeper holds pointers to the lists and a callback for the
 * position, so the test sets its input simply by assigning members.
 */
#include "app/LocalCopyKeeper.h"

#include "store/LocalCopyFile.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordFields.h"
#include "tests/support/SampleRecords.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The keeper over one window's copies, the position they hold every change up to set by
// the test; its timer never fires during a test.
class LocalCopyKeeperTest : public ::testing::Test {
protected:
    LocalCopyKeeperTest()
    {
        shops.append({7, QStringLiteral("旗舰店")});
        buyers.append(Sample::buyer(QStringLiteral("tb_甲")));
        tasks[0].append(Sample::task(7, 1, 2026, 5, 1));
    }

    std::optional<LocalCopy> written() const
    {
        // Anything but a readable copy becomes nullopt, so a file not yet written and one that
        // doesn't read look the same to the tests.
        LocalCopyFile::Read read = LocalCopyFile::read(place.path, place.origin);
        if (LocalCopy* copy = std::get_if<LocalCopy>(&read))
            return std::move(*copy);
        return std::nullopt;
    }
    // Writes and waits for the write to end; true when one was started.
    bool writeNow()
    {
        const bool started = keeper.write();
        EXPECT_TRUE(processEventsUntil([&] { return !keeper.writing(); }));
        return started;
    }

    QTemporaryDir dir;
    LocalCopyPlace place{dir.filePath(QStringLiteral("copies/a.copy")),
                         {QStringLiteral("db:5432"), QStringLiteral("team"), QStringLiteral("qv_a"), 3}};
    YuTangList buyers;
    WeiXinList weixins;
    DianPuList shops;
    HuoHaoList items;
    GuanJianZiList keywords;
    RenWuLists tasks;
    FenZuList groups;
    DuanYuList phrases;
    std::optional<qint64> position = 40;
    const QByteArray mark = QByteArray(LocalCopy::kMarkSize, 'm');
    // Declared last because members are built in order and destroyed in reverse: the place, lists
    // and position exist before the keeper points at them and outlive it.
    LocalCopyKeeper keeper{place,
                           {.yuTang = &buyers,
                            .weiXin = &weixins,
                            .dianPu = &shops,
                            .huoHao = &items,
                            .guanJianZi = &keywords,
                            .renWu = &tasks,
                            .fenZu = &groups,
                            .duanYu = &phrases},
                           [this] { return position; },
                           24h};
};

TEST_F(LocalCopyKeeperTest, WritesTheCopiesAtTheirPositionOnlyWhileTheyAreTheAccountsAndChanged)
{
    // The cases share one keeper and run in order, each starting from the state the one before
    // left behind.
    const struct {
        const char* name;
        std::function<void()> before;
        bool writes;
    } cases[] = {
        {"before a load handed the copies over", [this] { keeper.changed(); }, false},
        {"loaded and changed",
         [this] {
             keeper.loaded(mark);
             keeper.changed();
         },
         true},
        {"nothing changed since", [] {}, false},
        {"changed again", [this] { keeper.changed(); }, true},
        {"changes were missed",
         [this] {
             keeper.changed();
             keeper.outOfStep();
         },
         false},
        {"the server told no mark",
         [this] {
             keeper.loaded(std::nullopt);
             keeper.changed();
         },
         false},
        {"no position known",
         [this] {
             keeper.loaded(mark);
             position.reset();
         },
         false},
        {"a position known again, the change still to write",
         [this] {
             // No changed() here: the last one came two cases back and no write has started since,
             // so that change is still owed.
             position = 41;
             buyers.append(Sample::buyer(QStringLiteral("tb_乙")));
         },
         true},
    };
    qint64 lastWritten = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        EXPECT_EQ(writeNow(), c.writes);
        const std::optional<LocalCopy> copy = written();
        // A refused write leaves the earlier file in place. In the first case lastWritten is -1
        // and no file may exist; from the second on it is 40, so a copy must read even where no
        // write starts.
        ASSERT_EQ(copy.has_value(), lastWritten >= 0 || c.writes);
        if (!c.writes)
            continue;
        lastWritten = *position;
        EXPECT_EQ(copy->position, lastWritten);
        EXPECT_EQ(copy->mark, mark);
        AccountSnapshot held;
        held.arrYuTang = buyers;
        held.arrDianPu = shops;
        held.arrRenWu = tasks;
        EXPECT_EQ(accountLines(copy->account), accountLines(held));
    }
}

TEST_F(LocalCopyKeeperTest, TheEndWritesWhatChangedAndWaitsForIt)
{
    keeper.loaded(mark);
    keeper.changed();
    // Called directly, since writeNow() would wait until the write ended and leave none running
    // when the buyer is appended.
    ASSERT_TRUE(keeper.write());
    // A change while that write runs is written by the last one, which the end waits for.
    buyers.append(Sample::buyer(QStringLiteral("tb_最后")));
    keeper.changed();
    EXPECT_TRUE(keeper.finish(10s));
    ASSERT_TRUE(written());
    // The fixture gave one buyer and the test appended the second after write() returned, so a
    // size of 1 would mean the last write never happened.
    EXPECT_EQ(written()->account.arrYuTang.size(), 2);
    EXPECT_EQ(written()->account.arrYuTang[1].WangWang, QStringLiteral("tb_最后"));
}

} // namespace
