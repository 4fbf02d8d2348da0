#pragma once

#include "store/Records.h"

#include <QString>
#include <vector>

// Finds the buyers whose WangWang or WeChat number contains a text in one pass of a string
// search over all their texts laid end to end, instead of two searches per buyer: a
// hundred thousand buyers are searched in a few milliseconds. Follows the buyer copy it
// was made over; it is laid out on the first search, and again on the next search after
// the copy changed other than at its end.
class BuyerTextIndex {
public:
    explicit BuyerTextIndex(const YuTangList& buyers);

    // The copy has one more buyer at its end.
    void appended();
    // A buyer of the copy changed or left.
    void changed() { m_fresh = false; }

    // The position of the first buyer containing text, or -1; -1 for an empty text.
    qsizetype firstContaining(const QString& text) const;
    // The positions of every buyer containing text, in collection order.
    QList<qsizetype> allContaining(const QString& text) const;
    // The position of the last buyer whose WangWang is exactly wangWang, or -1.
    qsizetype lastWithWangWang(const QString& wangWang) const;

private:
    void layOut() const;
    void add(const CYuTang& buyer) const;
    // Hands found() each buyer containing text, in order, until it answers false.
    template <typename Found>
    void search(const QString& text, Found found) const;

    const YuTangList& m_buyers;
    // Each buyer's WangWang and WeChat number, each followed by a NUL, which no search text
    // holds, so that no match runs from one text into the next.
    mutable QString m_texts;
    mutable std::vector<qsizetype> m_starts; // where each buyer's texts begin
    mutable bool m_fresh = false;
};
