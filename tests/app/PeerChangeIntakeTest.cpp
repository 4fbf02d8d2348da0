#include "app/PeerChangeIntake.h"

#include "store/ChangeMessages.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// A main window that writes down what reaches it, as "add 7" or "delete 7".
class RecordingSink final : public ChangeSink {
public:
    void take(const ChangeMessage& change) override
    {
        const auto& shop = std::get<Change<CDianPu>>(change);
        taken << QStringLiteral("%1 %2")
                     .arg(shop.kind == ChangeKind::Added ? QStringLiteral("add") : QStringLiteral("delete"))
                     .arg(shop.record.DianPuId);
        if (onTake)
            std::exchange(onTake, {})();
    }

    QStringList taken;
    std::function<void()> onTake;
};

PeerChange::Received shopChange(ChangeKind kind, qint32 id, quint64 xid)
{
    CDianPu shop;
    shop.DianPuId = id;
    shop.DianPu = QStringLiteral("店");
    const Change<CDianPu> change =
        kind == ChangeKind::Added ? Change<CDianPu>::added(shop) : Change<CDianPu>::deleted(shop);
    return {PeerChange::Received::Change, ChangeMessage(change), xid};
}

TEST(PeerChangeIntakeTest, ChangesHeardFromTheLoadsStartToItsEndAreDeliveredInOrderUnlessTheLoadSawThem)
{
    const struct {
        const char* what;
        const char* asOf; // the load's moment; empty when it has none
        QStringList delivered;
    } cases[] = {
        {"the load saw neither", "10:10:", {"add 7", "delete 7"}},
        {"the load saw the add only", "11:11:", {"delete 7"}},
        {"the load saw both", "12:12:", {}},
        {"no moment: every change", "", {"add 7", "delete 7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSink sink;
        PeerChangeIntake intake(sink);
        intake.loading();
        intake.take(shopChange(ChangeKind::Added, 7, 10));
        // Heard after the loader finished but before the GUI thread knew: still kept.
        intake.take(shopChange(ChangeKind::Deleted, 7, 11));
        EXPECT_TRUE(sink.taken.isEmpty());
        const QString asOf = QString::fromUtf8(c.asOf);
        intake.loaded(asOf.isEmpty() ? std::nullopt : LoadMoment::parse(asOf));
        EXPECT_EQ(sink.taken, c.delivered);
        intake.take(shopChange(ChangeKind::Added, 8, 13));
        EXPECT_EQ(sink.taken.last(), QStringLiteral("add 8"));
    }
}

TEST(PeerChangeIntakeTest, AChangeTheLoadSawIsDroppedAlsoWhenHeardAfterTheGuiThreadKnewTheLoadEnded)
{
    RecordingSink sink;
    PeerChangeIntake intake(sink);
    intake.loading();
    intake.loaded(LoadMoment::parse(QStringLiteral("11:13:12")));
    // The listener's thread was slow to hand these over; the load saw 10 only.
    intake.take(shopChange(ChangeKind::Added, 7, 10));
    intake.take(shopChange(ChangeKind::Added, 8, 12));
    intake.take(shopChange(ChangeKind::Added, 9, 13));
    EXPECT_EQ(sink.taken, (QStringList{"add 8", "add 9"}));
    // A later load replaces the moment.
    intake.loading();
    intake.loaded(std::nullopt);
    intake.take(shopChange(ChangeKind::Added, 7, 10));
    EXPECT_EQ(sink.taken.last(), QStringLiteral("add 7"));
}

TEST(PeerChangeIntakeTest, AChangeHeardWhileTheKeptOnesAreDeliveredComesAfterThem)
{
    RecordingSink sink;
    PeerChangeIntake intake(sink);
    intake.loading();
    intake.take(shopChange(ChangeKind::Added, 7, 10));
    intake.take(shopChange(ChangeKind::Added, 8, 11));
    // The first delivery opens a box, under which the next change is heard.
    sink.onTake = [&] { intake.take(shopChange(ChangeKind::Deleted, 7, 12)); };
    intake.loaded(std::nullopt);
    EXPECT_EQ(sink.taken, (QStringList{"add 7", "add 8", "delete 7"}));
}

} // namespace
