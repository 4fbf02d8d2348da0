/*
 * Checks that RowKeys keeps a lasting key for each row while row numbers shift, by comparing it
 * with a vector of keys that is appended to and erased from in step.
 */
#include "buyers/RowKeys.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

TEST(RowKeysTest, KeysFollowTheirRowsAsEarlierRowsGo)
{
    RowKeys keys;
    std::vector<RowKeys::Key> rows; // the key of each row, by walking
    std::mt19937 random(7);
    for (int step = 0; step < 3000; ++step) {
        // Three draws in five append, so the list tends to grow and removals hit varied positions.
        if (rows.empty() || random() % 5 < 3) {
            rows.push_back(keys.append());
        } else {
            const size_t row = random() % rows.size();
            keys.remove(rows[row]);
            rows.erase(rows.begin() + qsizetype(row));
        }
        ASSERT_EQ(keys.size(), qsizetype(rows.size()));
        for (size_t row = 0; row < rows.size(); ++row) {
            ASSERT_EQ(keys.keyAt(qsizetype(row)), rows[row]) << "step " << step << ", row " << row;
            ASSERT_EQ(keys.rowOf(rows[row]), qsizetype(row)) << "step " << step << ", key " << rows[row];
        }
    }
    // Later rows hold larger keys, and removals must not disturb that order.
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
}

} // namespace
