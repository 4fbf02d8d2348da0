#pragma once

#include <QtGlobal>
#include <vector>

// Stable keys for the rows of a list that grows at its end and loses rows anywhere, the
// later rows moving up. A key stays with its row, so keys keep the rows' order; keys
// count up from 0 and are never reused. A Fenwick tree counts the live keys, so a key
// becomes its current row, and a row its key, in a logarithmic number of steps rather
// than by walking the rows.
class RowKeys {
public:
    using Key = qsizetype;

    RowKeys();

    // The key of a new last row.
    Key append();
    // The row of a live key goes; the rows after it move up one place.
    void remove(Key key);

    qsizetype size() const { return m_live; }
    // The current row of a live key.
    qsizetype rowOf(Key key) const;
    // The key of a row, 0 <= row < size().
    Key keyAt(qsizetype row) const;

private:
    // How many of the first count keys are live.
    qsizetype liveAmongFirst(qsizetype count) const;

    // Fenwick tree, 1-based: node i counts the live keys among keys [i - lowbit(i), i).
    std::vector<qsizetype> m_tree;
    qsizetype m_live = 0;
};
