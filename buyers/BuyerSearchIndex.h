#pragma once

#include "buyers/RowKeys.h"
#include "store/Records.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

// The rows of one list column by their text: each text keeps the sorted keys of the rows
// that show it, usually one.
class KeysByText {
public:
    void insert(const QString& text, RowKeys::Key key);
    // A key inserted under text, and not erased since.
    void erase(const QString& text, RowKeys::Key key);
    // The key of the first row showing text.
    std::optional<RowKeys::Key> first(const QString& text) const;

private:
    QHash<QString, std::vector<RowKeys::Key>> m_keys;
};

// Finds rows of the buyer pool list by text as walking the rows from the top would: the
// first row whose WangWang (column 0) or WeChat number (column 1) is exactly the text.
// Rows are kept by stable key, so appending, rewriting or removing a row touches only
// that row's texts plus a few logarithmic steps, never the rows after it.
class BuyerSearchIndex {
public:
    BuyerSearchIndex() = default;
    // One row per buyer, in collection order.
    explicit BuyerSearchIndex(const YuTangList& buyers);

    void append(const CYuTang& buyer);
    void rewrite(qsizetype row, const CYuTang& buyer);
    // The rows after it move up one place.
    void remove(qsizetype row);

    qsizetype rowCount() const { return m_rows.size(); }
    // The first row with text in column 0 or column 1, or -1.
    qsizetype find(const QString& text) const;
    // The first row with wangWang in column 0, or -1.
    qsizetype findWangWang(const QString& wangWang) const;

private:
    struct RowTexts {
        QString wangWang;
        QString weiXin;
    };

    void enter(RowKeys::Key key, const CYuTang& buyer);
    void forget(RowKeys::Key key);
    qsizetype rowOf(std::optional<RowKeys::Key> key) const;

    RowKeys m_rows;
    std::vector<RowTexts> m_texts; // by key; a removed row's are empty
    KeysByText m_wangWang;
    KeysByText m_weiXin;
};
