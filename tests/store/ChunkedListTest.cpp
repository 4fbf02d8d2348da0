/*
 * Checks ChunkedList<int> against a QList that is put through the same edits, and checks by
 * element address that a copy keeps sharing the chunks neither side has touched. numbered() builds
 * a list whose values equal their indexes, the tests edit list and model side by side, and
 * expectSame() compares the two through indexing, iteration in both directions and iterator
 * arithmetic. Positions are mostly given relative to kChunk, so the cases stay at chunk borders
 * whatever the chunk size is.
 */
#include "store/ChunkedList.h"

#include <QList>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

constexpr qsizetype kChunk = ChunkedList<int>::kChunkSize;

ChunkedList<int> numbered(qsizetype n)
{
    ChunkedList<int> list;
    for (int i = 0; i < n; ++i)
        list.append(i);
    return list;
}

// Everything a reader can ask of the list answers as the QList it stands in for.
void expectSame(const ChunkedList<int>& list, const QList<int>& model)
{
    // A wrong size has to end the comparison here, since the loops below index the list up to the
    // model's size. ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(list.size(), model.size());
    for (qsizetype i = 0; i < model.size(); ++i)
        ASSERT_EQ(list.at(i), model.at(i)) << "at " << i;
    EXPECT_TRUE(std::equal(list.cbegin(), list.cend(), model.cbegin(), model.cend()));
    EXPECT_TRUE(std::equal(list.crbegin(), list.crend(), model.crbegin(), model.crend()));
    EXPECT_EQ(list.cend() - list.cbegin(), model.size());
    // Jumps of one element, just under a chunk, exactly a chunk and a little over one. The start
    // drifts through the chunks: with a step of kChunk it is 0, kChunk + 13, 2 * kChunk + 26.
    for (const qsizetype step : {qsizetype(1), kChunk - 1, kChunk, kChunk + 7}) {
        for (qsizetype i = 0; i + step < model.size(); i += step + 13) {
            ASSERT_EQ(*(list.cbegin() + i), model.at(i));
            ASSERT_EQ(*(list.cbegin() + i + step), model.at(i + step));
            ASSERT_EQ((list.cbegin() + i + step) - (list.cbegin() + i), step);
        }
    }
    if (!model.isEmpty()) {
        EXPECT_EQ(list.first(), model.first());
        EXPECT_EQ(list.last(), model.last());
        EXPECT_EQ(list.indexOf(model.last()), model.indexOf(model.last()));
    }
}

TEST(ChunkedListTest, ACopySharesEveryChunkUntilOneOfThemChangesAndThenOnlyThatChunk)
{
    const ChunkedList<int> loaded = numbered(5 * kChunk);
    ChunkedList<int> window = loaded;
    for (qsizetype i : {qsizetype(0), 3 * kChunk, 5 * kChunk - 1})
        EXPECT_EQ(&window.at(i), &loaded.at(i));

    window[3 * kChunk + 5] = -1;
    window.append(-2);
    window.removeAt(kChunk + 1);

    EXPECT_EQ(loaded, numbered(5 * kChunk));
    // Untouched chunks are still the loaded ones; past the removal, a record is one place up.
    EXPECT_EQ(&window.at(0), &loaded.at(0));
    EXPECT_EQ(&window.at(2 * kChunk - 1), &loaded.at(2 * kChunk));
    // This is the element set to -1, at 3 * kChunk + 5 before the removal and one lower after it.
    // The write gave window its own copy of that chunk, so the addresses differ.
    EXPECT_NE(&window.at(3 * kChunk + 4), &loaded.at(3 * kChunk + 5));
    QList<int> model;
    for (int i = 0; i < 5 * kChunk; ++i)
        model << i;
    model[3 * kChunk + 5] = -1;
    model << -2;
    model.removeAt(kChunk + 1);
    expectSame(window, model);
}

TEST(ChunkedListTest, ReadsAsAQListThroughAdditionsRemovalsAndChangesAnywhere)
{
    std::mt19937 random(7);
    ChunkedList<int> list;
    QList<int> model;
    const ChunkedList<int> before = list;
    for (int round = 0; round < 6000; ++round) {
        // About six rounds in ten append, three remove and one overwrites, so the list grows by
        // some 1800 elements. The fixed seed repeats the same sequence on every run.
        const unsigned action = random() % 10;
        if (action < 6 || model.isEmpty()) {
            list.append(round);
            model.append(round);
        } else if (action < 9) {
            const qsizetype at = qsizetype(random() % model.size());
            list.removeAt(at);
            model.removeAt(at);
        } else {
            const qsizetype at = qsizetype(random() % model.size());
            list[at] = -round;
            model[at] = -round;
        }
    }
    expectSame(list, model);
    // Emptied to the last record and filled again.
    while (!model.isEmpty()) {
        list.removeAt(0);
        model.removeAt(0);
    }
    expectSame(list, model);
    list.append(1);
    model.append(1);
    expectSame(list, model);
    EXPECT_TRUE(before.isEmpty());
}

TEST(ChunkedListTest, AWritingWalkLeavesTheCopiesItSharedWithAsTheyWere)
{
    ChunkedList<int> list = numbered(3 * kChunk + 10);
    list.removeAt(kChunk / 2); // one short chunk in the middle
    const ChunkedList<int> copy = list;
    std::sort(list.begin(), list.end(), std::greater<>());
    EXPECT_TRUE(std::is_sorted(list.cbegin(), list.cend(), std::greater<>()));
    EXPECT_TRUE(std::is_sorted(copy.cbegin(), copy.cend()));
    EXPECT_EQ(list.size(), copy.size());
    // Sorted downwards the list starts at 3 * kChunk + 9, so skipping two elements leads to 3 *
    // kChunk + 7.
    EXPECT_EQ(list.mid(2, 3), (ChunkedList<int>{int(3 * kChunk + 7), int(3 * kChunk + 6), int(3 * kChunk + 5)}));
}

} // namespace
