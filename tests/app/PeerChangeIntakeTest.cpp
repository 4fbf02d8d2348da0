#include "app/PeerChangeIntake.h"

#include "store/ChangeMessages.h"
#include "store/Upkeep.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// A main window whose copy of the shops is the reference, and that writes down what
// reaches it, as "add 7", "rename 7 新名" or "delete 7".
class RecordingSink final : public ChangeSink {
public:
    void take(const ChangeMessage& change) override
    {
        const auto& shop = std::get<Change<CDianPu>>(change);
        static const char* const names[] = {"add", "rename", "delete"};
        QString line = QStringLiteral("%1 %2").arg(QLatin1String(names[int(shop.kind)])).arg(shop.record.DianPuId);
        if (shop.kind == ChangeKind::Updated)
            line += u' ' + shop.now.DianPu.str();
        taken << line;
        Upkeep::apply(reference(), shop);
        if (onTake)
            std::exchange(onTake, {})();
    }

    KeptCopies reference() { return {.dianPu = &shops}; }

    DianPuList shops;
    QStringList taken;
    std::function<void()> onTake;
};

CDianPu shop(qint32 id, const QString& name = QStringLiteral("店"))
{
    CDianPu s;
    s.DianPuId = id;
    s.DianPu = name;
    return s;
}

// The shop with id as read back after a change: present (named name) or gone.
// The shop with id as read back after the change logged at position: present (named name)
// or gone.
PeerRow shopRow(qint32 id, qint64 position, const std::optional<QString>& name = QStringLiteral("店"))
{
    return {RowNow<CDianPu>{id, name ? std::optional<CDianPu>(shop(id, *name)) : std::nullopt}, position};
}
PeerRow shopGone(qint32 id, qint64 position)
{
    return shopRow(id, position, std::nullopt);
}

TEST(PeerChangeIntakeTest, ChangesHeardFromTheLoadsStartToItsEndAreDeliveredInOrderUnlessTheLoadSawThem)
{
    const struct {
        const char* what;
        std::optional<qint64> asOf; // the load's position in the log
        DianPuList loaded;
        QStringList delivered;
    } cases[] = {
        {"the load saw neither", 9, {}, {"add 7", "delete 7"}},
        {"the load saw the add only", 10, {shop(7)}, {"delete 7"}},
        {"the load saw both", 11, {}, {}},
        {"no moment: every change the copies need", std::nullopt, {}, {"add 7", "delete 7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSink sink;
        PeerChangeIntake intake(sink, sink.reference());
        intake.loading();
        intake.take(shopRow(7, 10));
        // Heard after the loader finished but before the GUI thread knew: still kept.
        intake.take(shopGone(7, 11));
        EXPECT_TRUE(sink.taken.isEmpty());
        sink.shops = c.loaded;
        intake.loaded(c.asOf ? std::optional<LoadMoment>(LoadMoment(*c.asOf)) : std::nullopt);
        EXPECT_EQ(sink.taken, c.delivered);
        intake.take(shopRow(8, 13));
        EXPECT_EQ(sink.taken.last(), QStringLiteral("add 8"));
    }
}

TEST(PeerChangeIntakeTest, AChangeTheLoadSawIsDroppedAlsoWhenHeardAfterTheGuiThreadKnewTheLoadEnded)
{
    RecordingSink sink;
    PeerChangeIntake intake(sink, sink.reference());
    intake.loading();
    intake.loaded(LoadMoment(10));
    // The listener's thread was slow to hand these over; the load saw 10 only.
    intake.take(shopRow(7, 10));
    intake.take(shopRow(8, 12));
    intake.take(shopRow(9, 13));
    EXPECT_EQ(sink.taken, (QStringList{"add 8", "add 9"}));
    // A later load replaces the moment.
    intake.loading();
    intake.loaded(std::nullopt);
    intake.take(shopRow(7, 10));
    EXPECT_EQ(sink.taken.last(), QStringLiteral("add 7"));
}

TEST(PeerChangeIntakeTest, AChangeHeardWhileTheKeptOnesAreDeliveredComesAfterThem)
{
    RecordingSink sink;
    PeerChangeIntake intake(sink, sink.reference());
    intake.loading();
    intake.take(shopRow(7, 10));
    intake.take(shopRow(8, 11));
    // The first delivery opens a box, under which the next change is heard.
    sink.onTake = [&] { intake.take(shopGone(7, 12)); };
    intake.loaded(std::nullopt);
    EXPECT_EQ(sink.taken, (QStringList{"add 7", "add 8", "delete 7"}));
}

TEST(PeerChangeIntakeTest, AKeptChangeIsComparedWithTheCopiesAsLoadedWhenItIsDelivered)
{
    RecordingSink sink;
    PeerChangeIntake intake(sink, sink.reference());
    sink.shops = {shop(6, QStringLiteral("旧"))};
    intake.loading();
    // Read back while the account loaded; the load has no moment to tell what it saw.
    intake.take(shopRow(7, 10, QStringLiteral("甲")));
    intake.take(shopRow(8, 11, QStringLiteral("乙新")));
    intake.take(shopGone(6, 12));
    sink.shops = {shop(7, QStringLiteral("甲")), shop(8, QStringLiteral("乙"))};
    intake.loaded(std::nullopt);
    // The load read 7 already and 8 under its old name; 6 it no longer read.
    EXPECT_EQ(sink.taken, (QStringList{"rename 8 乙新"}));
    EXPECT_EQ(sink.shops.size(), 2);
}

} // namespace
