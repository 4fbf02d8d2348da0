/*
 * Answers text queries about buyers from one long string holding their texts in collection order,
 * with m_starts marking where each buyer begins. The three public queries differ in the callback
 * they give search, which maps a match position back to a buyer. m_fresh says whether the string
 * still fits the buyer copy; search lays it out again when it does not.
 */
#include "tasks/BuyerTextIndex.h"

namespace {

constexpr QChar kEnd(u'\0');

} // namespace

BuyerTextIndex::BuyerTextIndex(const YuTangList& buyers)
    : m_buyers(buyers)
{
}

void BuyerTextIndex::appended()
{
    // The new buyer must already be in the copy. With 5 buyers laid out and 6 in the copy, the
    // last is added; with 7, one was missed and the next search lays out everything.
    if (m_fresh && qsizetype(m_starts.size()) + 1 == m_buyers.size())
        add(m_buyers.last());
    else
        m_fresh = false;
}

void BuyerTextIndex::layOut() const
{
    m_texts.clear();
    m_starts.clear();
    m_starts.reserve(size_t(m_buyers.size()));
    for (const CYuTang& buyer : m_buyers)
        add(buyer);
    m_fresh = true;
}

void BuyerTextIndex::add(const CYuTang& buyer) const
{
    m_starts.push_back(m_texts.size());
    m_texts += buyer.WangWang.str();
    m_texts += kEnd;
    m_texts += buyer.WeiXin.str();
    m_texts += kEnd;
}

template <typename Found>
void BuyerTextIndex::search(const QString& text, Found found) const
{
    if (text.isEmpty())
        return;
    if (text.contains(kEnd)) { // could span two texts: ask each buyer
        for (qsizetype i = 0; i < m_buyers.size(); ++i) {
            const CYuTang& b = m_buyers[i];
            if ((b.WangWang.str().contains(text) || b.WeiXin.str().contains(text)) && !found(i))
                return;
        }
        return;
    }
    if (!m_fresh)
        layOut();
    const QStringView all(m_texts);
    const size_t buyers = m_starts.size();
    size_t buyer = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = all.indexOf(text, from);
        if (at < 0)
            return;
        // Matches come in ascending order, so buyer moves forward and never back. With starts 0, 9
        // and 15, a match at 10 belongs to buyer 1.
        while (buyer + 1 < buyers && m_starts[buyer + 1] <= at)
            ++buyer;
        if (!found(qsizetype(buyer)))
            return;
        if (buyer + 1 >= buyers)
            return;
        // Skipping to the next buyer's start reports a buyer once, even if both texts match.
        from = m_starts[buyer + 1];
    }
}

qsizetype BuyerTextIndex::firstContaining(const QString& text) const
{
    qsizetype first = -1;
    search(text, [&](qsizetype buyer) {
        first = buyer;
        return false;
    });
    return first;
}

QList<qsizetype> BuyerTextIndex::allContaining(const QString& text) const
{
    QList<qsizetype> found;
    search(text, [&](qsizetype buyer) {
        found.append(buyer);
        return true;
    });
    return found;
}

qsizetype BuyerTextIndex::lastWithWangWang(const QString& wangWang) const
{
    qsizetype last = -1;
    search(wangWang, [&](qsizetype buyer) {
        // Containing is not enough: a search for "li" also hits "lily".
        if (m_buyers[buyer].WangWang == wangWang)
            last = buyer;
        return true;
    });
    return last;
}
