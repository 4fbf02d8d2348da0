/*
 * Checks BuyerSearchIndex against a plain top-down walk over the same rows. A seeded random run
 * applies each append, rewrite or removal to the walked list and to the index alike, then compares
 * the row count and both lookups for a fixed set of texts. The walk defines the right answer, so
 * the two must take the same changes in the same order, or later row numbers stop meaning the same
 * row.
 */
#include "buyers/BuyerSearchIndex.h"

#include <gtest/gtest.h>
#include <random>

namespace {

CYuTang buyer(const QString& wangWang, const QString& weiXin)
{
    CYuTang b;
    b.WangWang = wangWang;
    b.WeiXin = weiXin;
    return b;
}

// The list as the page shows it, searched by walking its rows from the top.
class WalkedRows {
public:
    void append(const CYuTang& b) { m_rows.append(b); }
    void rewrite(qsizetype row, const CYuTang& b) { m_rows[row] = b; }
    void remove(qsizetype row) { m_rows.removeAt(row); }
    qsizetype size() const { return m_rows.size(); }
    const YuTangList& rows() const { return m_rows; }

    // The lowest row matching in either column wins. With rows (wx_1, tb_1) and (tb_1, wx_2),
    // searching tb_1 gives row 0 through WeiXin, while findWangWang gives row 1.
    qsizetype find(const QString& text) const
    {
        for (qsizetype row = 0; row < m_rows.size(); ++row)
            if (m_rows[row].WangWang == text || m_rows[row].WeiXin == text)
                return row;
        return -1;
    }

    qsizetype findWangWang(const QString& text) const
    {
        for (qsizetype row = 0; row < m_rows.size(); ++row)
            if (m_rows[row].WangWang == text)
                return row;
        return -1;
    }

private:
    YuTangList m_rows;
};

// A few texts shared between both columns, so rows often share a text and a text is often
// found in the other column first; one differs from another only in letter case.
const QStringList kTexts = {
    QStringLiteral("tb_1"), QStringLiteral("tb_2"), QStringLiteral("tb_3"), QStringLiteral("TB_1"),
    QStringLiteral("wx_1"), QStringLiteral("wx_2"), QStringLiteral("鱼苗"), QStringLiteral(""),
};

// The row count is compared first, since a lost or extra row would shift the answers after it. The
// step in each message tells which change made the two part; -1 stands for the state before any
// change.
void expectSameAnswers(const BuyerSearchIndex& index, const WalkedRows& walked, int step)
{
    ASSERT_EQ(index.rowCount(), walked.size()) << "step " << step;
    for (const QString& text : kTexts) {
        ASSERT_EQ(index.find(text), walked.find(text)) << "step " << step << ", text " << text.toStdString();
        ASSERT_EQ(index.findWangWang(text), walked.findWangWang(text))
            << "step " << step << ", text " << text.toStdString();
    }
    ASSERT_EQ(index.find(QStringLiteral("absent")), -1);
}

TEST(BuyerSearchIndexTest, FindsWhatWalkingTheRowsFindsThroughAddsChangesAndRemovals)
{
    // A fixed seed replays the same changes on each run, so a reported step can be reached again.
    std::mt19937 random(20240611);
    const auto anyText = [&] { return kTexts.at(qsizetype(random() % kTexts.size())); };

    WalkedRows walked;
    for (int i = 0; i < 40; ++i)
        walked.append(buyer(anyText(), anyText()));
    BuyerSearchIndex index(walked.rows());
    expectSameAnswers(index, walked, -1);

    for (int step = 0; step < 20000; ++step) {
        const unsigned change = random() % 3;
        // An empty list has no row to pick, so it always gets an append; this also keeps the
        // modulo by size() in the other branches from dividing by zero.
        if (change == 0 || walked.size() == 0) {
            const CYuTang added = buyer(anyText(), anyText());
            walked.append(added);
            index.append(added);
        } else if (change == 1) {
            const qsizetype row = qsizetype(random() % walked.size());
            const CYuTang changed = buyer(anyText(), anyText());
            walked.rewrite(row, changed);
            index.rewrite(row, changed);
        } else {
            const qsizetype row = qsizetype(random() % walked.size());
            walked.remove(row);
            index.remove(row);
        }
        expectSameAnswers(index, walked, step);
    }
}

TEST(BuyerSearchIndexTest, AnEmptyListFindsNothing)
{
    const BuyerSearchIndex index;
    EXPECT_EQ(index.rowCount(), 0);
    EXPECT_EQ(index.find(QStringLiteral("tb_1")), -1);
    EXPECT_EQ(index.findWangWang(QStringLiteral("tb_1")), -1);
}

} // namespace
