/*
 * Tests ModelChecks by letting it watch a small list model and collecting the test failures it
 * raises. NumberList can change its rows with the proper signals or in ways that break Qt's rules.
 * reportedWhile runs one such act while gtest's failures are caught, and hands them back. One test
 * expects none, the other expects every fault to be reported in the right words.
 */
#include "tests/support/ModelCheck.h"

#include <QAbstractListModel>
#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A list of numbers that breaks the rules of announcing its rows on request, the way a
// model written in a hurry does.
class NumberList final : public QAbstractListModel {
public:
    // A list has no rows below its rows, so any valid parent gets 0.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(numbers.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        return numbers.at(index.row());
    }

    void append(int number)
    {
        // First and last row are both inclusive, so one new row at the end is announced with the
        // same number twice, before the list grows.
        beginInsertRows({}, rowCount(), rowCount());
        numbers << number;
        endInsertRows();
    }
    void removeFirst()
    {
        beginRemoveRows({}, 0, 0);
        numbers.removeFirst();
        endRemoveRows();
    }
    void replaceAll(QList<int> now)
    {
        beginResetModel();
        numbers = std::move(now);
        endResetModel();
    }
    void change(int row, int number)
    {
        numbers[row] = number;
        emit dataChanged(index(row), index(row));
    }

    void appendAnnouncingTwo(int number)
    {
        // With three rows this announces rows 3 and 4, but only row 3 arrives.
        beginInsertRows({}, rowCount(), rowCount() + 1);
        numbers << number;
        endInsertRows();
    }
    void removeFirstThenAnnounce()
    {
        // By the time the removal is announced the row is already gone, so a count taken at that
        // signal finds 2 rows instead of 3.
        numbers.removeFirst();
        beginRemoveRows({}, 0, 0);
        endRemoveRows();
    }
    // Rows count from 0, so rowCount() is one past the last row and gives an invalid index.
    void changePastTheEnd() { emit dataChanged(index(0), index(rowCount())); }
    void replaceAllThenReset(QList<int> now)
    {
        numbers = std::move(now);
        beginResetModel();
        endResetModel();
    }

    // Open to the tests so that they can change it without any signal. The three numbers are the 3
    // that the expected messages speak of.
    QList<int> numbers{1, 2, 3};
};

// What a test reports while the list is watched and acted on.
std::vector<testing::TestPartResult> reportedWhile(const std::function<void(NumberList&)>& act)
{
    testing::TestPartResultArray intercepted;
    {
        // Catches failures only while it lives. The order in this block matters: checks is
        // destroyed first, while the list still exists and the catching still goes on, so what it
        // reports at the end is collected too.
        const testing::ScopedFakeTestPartResultReporter intercept(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &intercepted);
        NumberList list;
        ModelChecks checks;
        checks.watch(&list, QStringLiteral("the numbers"));
        act(list);
    }
    std::vector<testing::TestPartResult> reported;
    for (int i = 0; i < intercepted.size(); ++i)
        reported.push_back(intercepted.GetTestPartResult(i));
    return reported;
}

TEST(ModelChecksTest, AModelThatAnnouncesEveryChangeAsItHappensPasses)
{
    // The row count goes 3, 4, 3, 2, 0 and 1, so the list is also emptied and filled again.
    const std::vector<testing::TestPartResult> reported = reportedWhile([](NumberList& list) {
        list.append(4);
        list.change(0, 10);
        list.removeFirst();
        list.replaceAll({7, 8});
        list.replaceAll({});
        list.append(9);
    });
    // The catching is over by now, so these failures count for this test.
    for (const testing::TestPartResult& result : reported)
        ADD_FAILURE() << result.message();
}

TEST(ModelChecksTest, EachFaultInAnnouncingRowsFailsTheTest)
{
    const struct {
        const char* fault;
        std::function<void(NumberList&)> act;
        const char* said;
    } cases[] = {
        {"a row comes without a word", [](NumberList& list) { list.numbers << 4; },
         "the numbers holds 4 rows where its signals announced 3 (at the end of the test)"},
        {"a row comes without a word before a cell changes",
         [](NumberList& list) {
             list.numbers << 4;
             // The proper signal gives the check a moment to notice the fourth row before the end,
             // hence the different words.
             list.change(0, 10);
         },
         "(when cells changed)"},
        {"an insert announces two rows and adds one", [](NumberList& list) { list.appendAnnouncingTwo(4); }, "FAIL!"},
        {"a row goes before its removal is announced", [](NumberList& list) { list.removeFirstThenAnnounce(); },
         "(before rows went)"},
        {"cells change past the last row", [](NumberList& list) { list.changePastTheEnd(); }, "FAIL!"},
        {"the rows change before the reset begins", [](NumberList& list) { list.replaceAllThenReset({5}); },
         "(before the model was reset)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::vector<testing::TestPartResult> reported = reportedWhile(c.act);
        // The last line of the loop calls front(), which needs at least one result.
        ASSERT_FALSE(reported.empty());
        bool said = false;
        for (const testing::TestPartResult& result : reported) {
            EXPECT_TRUE(result.nonfatally_failed());
            // One fault may raise several failures; it is enough that one of them holds the
            // expected words.
            said = said || std::string(result.message()).find(c.said) != std::string::npos;
        }
        EXPECT_TRUE(said) << reported.front().message();
    }
}

} // namespace
