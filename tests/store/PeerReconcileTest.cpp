/*
 * Turns database rows that were read again, or found to be gone, into the change a client's kept
 * lists need: an addition, an update, a deletion, a batch of additions or nothing at all. The
 * fixture builds linked sample records, copies them into lists and hands out pointers to those
 * lists as the reference. The main test walks a table of cases, passes the row and the reference
 * to PeerReconcile::changeFor and compares the result with the expected change as text. The second
 * test leaves most pointers out, to show that a list the client does not keep yields no change.
 */
#include "store/PeerReconcile.h"

#include "store/RecordTables.h"
#include "tests/support/RecordFields.h"
#include "tests/support/SampleRecords.h"

#include <gtest/gtest.h>

namespace {

// A change as one comparable line: its message, then every field of the record and of
// its new values; a batch lists its buyers' ids.
QString describe(const std::optional<ChangeMessage>& change)
{
    // An empty change gets a text of its own, so it compares like the other outcomes and a failure
    // prints it readably.
    if (!change)
        return QStringLiteral("nothing");
    // Comparing texts instead of records matters for buyers: their operator== ignores XinYu, so a
    // wrong credit level would pass unseen.
    return std::visit(
        [&](const auto& c) -> QString {
            // A batch has neither record nor kind, so the branch must be settled at compile time;
            // a plain if would not compile for BuyersAdded.
            if constexpr (std::is_same_v<std::decay_t<decltype(c)>, BuyersAdded>) {
                // The ids show which buyers were left over, in order: buyers 5, 50 and 52 read
                // against a copy holding 5 give "batch 50,52".
                QStringList ids;
                for (const CYuTang& b : c.buyers)
                    ids << QString::number(b.YuTangId);
                return QStringLiteral("batch %1").arg(ids.join(u','));
            } else {
                // messageOf takes the whole variant, not c. With the message in the line, an
                // addition and a deletion of the same record differ.
                QString line = QStringLiteral("%1 %2").arg(messageOf(*change)).arg(fieldsOf(c.record));
                // The new values count for an update alone; the other kinds are fully told by the
                // record itself.
                if (c.kind == ChangeKind::Updated)
                    line += QStringLiteral(" -> ") + fieldsOf(c.now);
                return line;
            }
        },
        *change);
}

// The id is passed beside the record and is not checked against it, so a case has to keep the two
// in step: present(50, newBuyer) goes with a YuTangId of 50.
template <typename Record>
PeerRowState present(qint32 id, const Record& row)
{
    return RowNow<Record>{id, row};
}

// No argument reveals the table, so the caller must name Record: absent<CYuTang>(5) and
// absent<CRenWu>(5) are different states.
template <typename Record>
PeerRowState absent(qint32 id)
{
    return RowNow<Record>{id, std::nullopt};
}

// Works on its own copy, so the fixture's record stays as it was and can serve as the old side of
// an expected update.
template <typename Record, typename Edit>
Record edited(Record record, Edit edit)
{
    edit(record);
    return record;
}

// The reference copy of one account: two shops with a task each, and one record of every
// other kind.
class PeerReconcileTest : public ::testing::Test {
protected:
    PeerReconcileTest()
    {
        // No two records here share an id, even across kinds, so a lookup in the wrong list cannot
        // succeed by chance.
        buyer = Sample::buyer(QStringLiteral("买家甲"));
        buyer.YuTangId = 5;
        buyer.XinYu = 3;
        weixin.WeiXinId = 3;
        weixin.WeiXin = QStringLiteral("小号");
        first.DianPuId = 1;
        first.DianPu = QStringLiteral("甲店");
        second.DianPuId = 2;
        second.DianPu = QStringLiteral("乙店");
        item = Sample::item(1, QStringLiteral("A-1"));
        item.HuoHaoId = 4;
        keyword.GuanJianZiId = 6;
        keyword.HuoHaoId = 4;
        keyword.GuanJianZi = QStringLiteral("连衣裙");
        firstTask = Sample::task(1, 5, 2024, 5, 1);
        firstTask.RenWuId = 10;
        secondTask = Sample::task(2, 5, 2024, 5, 2);
        secondTask.RenWuId = 11;
        group.FenZuId = 7;
        group.FenZu = QStringLiteral("催付");
        phrase.DuanYuId = 8;
        phrase.FenZuId = 7;
        phrase.DuanYu = QStringLiteral("记得好评");

        // The lists take copies, so the ids and texts must be set before this point; a later edit
        // of a member does not reach its list.
        buyers = {buyer};
        weixins = {weixin};
        shops = {first, second};
        items = {item};
        keywords = {keyword};
        // The tasks lie in separate lists. Task 11 is in the second one, so a search by id that
        // stopped after the first would report it as new.
        tasks[0] = {firstTask};
        tasks[1] = {secondTask};
        groups = {group};
        phrases = {phrase};
    }

    KeptCopies reference()
    {
        // The pointers are matched to the members of KeptCopies by position, and they stay valid
        // only as long as this fixture.
        return {&buyers, &weixins, &shops, &items, &keywords, &tasks, &groups, &phrases};
    }

    CYuTang buyer;
    CGuiShuWeiXin weixin;
    CDianPu first;
    CDianPu second;
    CHuoHao item;
    CGuanJianZi keyword;
    CRenWu firstTask;
    CRenWu secondTask;
    CFenZu group;
    CDuanYu phrase;

    YuTangList buyers;
    WeiXinList weixins;
    DianPuList shops;
    HuoHaoList items;
    GuanJianZiList keywords;
    RenWuLists tasks;
    FenZuList groups;
    DuanYuList phrases;
};

TEST_F(PeerReconcileTest, TheRowAsReadAgainstTheReferenceMakesTheChange)
{
    // Ids 50, 12 and 80 are in no list of the reference, which is what makes the rows that carry
    // them additions.
    const CYuTang newBuyer = edited(buyer, [](CYuTang& b) { b.YuTangId = 50; });
    // The two buyers are equal by operator==, yet an update is expected: the comparison has to
    // look at XinYu as well.
    const CYuTang rated = edited(buyer, [](CYuTang& b) { b.XinYu = 9; });
    const CDianPu renamed = edited(first, [](CDianPu& s) { s.DianPu = QStringLiteral("新甲店"); });
    const CGuanJianZi renamedKeyword = edited(keyword, [](CGuanJianZi& k) { k.GuanJianZi = QStringLiteral("新词"); });
    const CGuanJianZi movedKeyword = edited(keyword, [](CGuanJianZi& k) { k.HuoHaoId = 99; });
    const CHuoHao repriced = edited(item, [](CHuoHao& i) { i.BenJin = 120; });
    const CGuiShuWeiXin renamedWeixin = edited(weixin, [](CGuiShuWeiXin& w) { w.WeiXin = QStringLiteral("大号"); });
    // The kept task still lies in the first list while the row now names shop 2. One update is
    // expected, not a deletion and an addition, so the old copy must be found by RenWuId and not
    // by shop.
    const CRenWu moved = edited(firstTask, [](CRenWu& t) {
        t.DianPuId = 2;
        t.YongJin = 15;
    });
    const CRenWu newTask = edited(firstTask, [](CRenWu& t) { t.RenWuId = 12; });
    // Groups and phrases have messages for adding and deleting but none for an update, so a row
    // that differs under a kept id gives nothing.
    const CFenZu renamedGroup = edited(group, [](CFenZu& g) { g.FenZu = QStringLiteral("别的"); });
    const CDuanYu newPhrase = edited(phrase, [](CDuanYu& p) { p.DuanYuId = 80; });
    const CDuanYu changedPhrase = edited(phrase, [](CDuanYu& p) { p.DuanYu = QStringLiteral("改过的"); });

    const struct {
        const char* what;
        PeerRowState read;
        std::optional<ChangeMessage> expected;
    } cases[] = {
        {"a buyer the copy lacks", present(50, newBuyer), Change<CYuTang>::added(newBuyer)},
        {"a buyer as the copy holds it", present(5, buyer), std::nullopt},
        {"a buyer whose credit level alone changed", present(5, rated), Change<CYuTang>::updated(buyer, rated)},
        {"a buyer gone", absent<CYuTang>(5), Change<CYuTang>::deleted(buyer)},
        {"a buyer neither holds", absent<CYuTang>(51), std::nullopt},
        {"a WeChat account renamed", present(3, renamedWeixin),
         Change<CGuiShuWeiXin>::updated(weixin, renamedWeixin)},
        {"a WeChat account gone", absent<CGuiShuWeiXin>(3), Change<CGuiShuWeiXin>::deleted(weixin)},
        {"a shop renamed", present(1, renamed), Change<CDianPu>::updated(first, renamed)},
        {"a shop as the copy holds it", present(2, second), std::nullopt},
        {"a shop gone", absent<CDianPu>(2), Change<CDianPu>::deleted(second)},
        {"an item repriced", present(4, repriced), Change<CHuoHao>::updated(item, repriced)},
        {"an item gone", absent<CHuoHao>(4), Change<CHuoHao>::deleted(item)},
        {"a keyword renamed", present(6, renamedKeyword), Change<CGuanJianZi>::updated(keyword, renamedKeyword)},
        // The windows follow a keyword by its name: another item is no change of it.
        {"a keyword of another item under its name", present(6, movedKeyword), std::nullopt},
        {"a keyword gone", absent<CGuanJianZi>(6), Change<CGuanJianZi>::deleted(keyword)},
        {"a task moved to the other shop", present(10, moved), Change<CRenWu>::updated(firstTask, moved)},
        {"a task as the copy holds it", present(11, secondTask), std::nullopt},
        {"a task the copy lacks", present(12, newTask), Change<CRenWu>::added(newTask)},
        {"a task gone", absent<CRenWu>(11), Change<CRenWu>::deleted(secondTask)},
        {"a group the copy lacks", present(70, edited(group, [](CFenZu& g) { g.FenZuId = 70; })),
         Change<CFenZu>::added(edited(group, [](CFenZu& g) { g.FenZuId = 70; }))},
        {"a group renamed, which never happens", present(7, renamedGroup), std::nullopt},
        {"a group gone", absent<CFenZu>(7), Change<CFenZu>::deleted(group)},
        {"a phrase the copy lacks", present(80, newPhrase), Change<CDuanYu>::added(newPhrase)},
        {"a phrase changed, which never happens", present(8, changedPhrase), std::nullopt},
        {"a phrase gone", absent<CDuanYu>(8), Change<CDuanYu>::deleted(phrase)},
        {"a batch part of which the copy holds",
         BuyersNow{{buyer, newBuyer, edited(buyer, [](CYuTang& b) { b.YuTangId = 52; })}},
         BuyersAdded{{newBuyer, edited(buyer, [](CYuTang& b) { b.YuTangId = 52; })}}},
        {"a batch the copy holds", BuyersNow{{buyer}}, std::nullopt},
    };
    // The expected changes are not applied to the lists, so each case meets the same reference and
    // the order of the cases is free.
    for (const auto& c : cases)
        EXPECT_EQ(describe(PeerReconcile::changeFor(c.read, reference())), describe(c.expected)) << c.what;
}

TEST_F(PeerReconcileTest, AKindTheReferenceDoesNotKeepChangesNothing)
{
    // The pointers that are not named here are null, which stands for a list the client does not
    // keep.
    const KeptCopies shopsOnly{.dianPu = &shops};
    // Buyer 5 and task 10 are in the fixture's lists, so the full reference would give deletions
    // for both.
    EXPECT_FALSE(PeerReconcile::changeFor(absent<CYuTang>(5), shopsOnly));
    EXPECT_FALSE(PeerReconcile::changeFor(absent<CRenWu>(10), shopsOnly));
    // Without a buyer list, the batch must not be taken for one made up wholly of new buyers.
    EXPECT_FALSE(PeerReconcile::changeFor(BuyersNow{{buyer}}, shopsOnly));
    // The shop list is there, so its deletion still comes through: a null pointer silences its own
    // kind and not the others.
    EXPECT_TRUE(PeerReconcile::changeFor(absent<CDianPu>(1), shopsOnly));
}

} // namespace
