/*
 * Finds the first row that shows a text through hash lookups instead of a walk over the list. A
 * buyer's key from m_rows is filed under its two texts, one KeysByText per column, and m_texts
 * remembers those texts so they can be withdrawn later. Callers use row numbers, which become keys
 * on the way in and rows again on the way out. Changes to the list must be reported here in the
 * order they happen, or the row numbers drift apart.
 */
#include "buyers/BuyerSearchIndex.h"

#include <algorithm>

void KeysByText::insert(const QString& text, RowKeys::Key key)
{
    std::vector<RowKeys::Key>& keys = m_keys[text];
    keys.insert(std::lower_bound(keys.begin(), keys.end(), key), key);
}

void KeysByText::erase(const QString& text, RowKeys::Key key)
{
    const auto found = m_keys.find(text);
    Q_ASSERT(found != m_keys.end());
    std::vector<RowKeys::Key>& keys = found.value();
    keys.erase(std::lower_bound(keys.begin(), keys.end(), key));
    // An emptied text must leave the hash, because first() takes front() of whatever vector it
    // finds.
    if (keys.empty())
        m_keys.erase(found);
}

std::optional<RowKeys::Key> KeysByText::first(const QString& text) const
{
    const auto found = m_keys.constFind(text);
    if (found == m_keys.cend())
        return std::nullopt;
    return found->front();
}

BuyerSearchIndex::BuyerSearchIndex(const YuTangList& buyers)
{
    m_texts.reserve(size_t(buyers.size()));
    for (const CYuTang& buyer : buyers)
        append(buyer);
}

void BuyerSearchIndex::append(const CYuTang& buyer)
{
    const RowKeys::Key key = m_rows.append();
    m_texts.emplace_back();
    enter(key, buyer);
}

void BuyerSearchIndex::rewrite(qsizetype row, const CYuTang& buyer)
{
    const RowKeys::Key key = m_rows.keyAt(row);
    // The old texts are read from m_texts, so they are withdrawn before enter() overwrites them.
    forget(key);
    enter(key, buyer);
}

void BuyerSearchIndex::remove(qsizetype row)
{
    const RowKeys::Key key = m_rows.keyAt(row);
    forget(key);
    m_rows.remove(key);
}

qsizetype BuyerSearchIndex::find(const QString& text) const
{
    const std::optional<RowKeys::Key> inWangWang = m_wangWang.first(text);
    const std::optional<RowKeys::Key> inWeiXin = m_weiXin.first(text);
    // Keys grow down the list, so with key 7 in column 0 and key 3 in column 1 the row of key 3
    // comes first.
    if (inWangWang && inWeiXin)
        return rowOf(std::min(*inWangWang, *inWeiXin));
    return rowOf(inWangWang ? inWangWang : inWeiXin);
}

qsizetype BuyerSearchIndex::findWangWang(const QString& wangWang) const
{
    return rowOf(m_wangWang.first(wangWang));
}

void BuyerSearchIndex::enter(RowKeys::Key key, const CYuTang& buyer)
{
    RowTexts& texts = m_texts[size_t(key)];
    texts = {buyer.WangWang.str(), buyer.WeiXin.str()};
    m_wangWang.insert(texts.wangWang, key);
    m_weiXin.insert(texts.weiXin, key);
}

void BuyerSearchIndex::forget(RowKeys::Key key)
{
    RowTexts& texts = m_texts[size_t(key)];
    m_wangWang.erase(texts.wangWang, key);
    m_weiXin.erase(texts.weiXin, key);
    texts = {};
}

qsizetype BuyerSearchIndex::rowOf(std::optional<RowKeys::Key> key) const
{
    return key ? m_rows.rowOf(*key) : -1;
}
