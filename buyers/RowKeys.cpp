/*
 * Keeps a growing Fenwick tree in which a key's node is the key plus one. append() and rowOf()
 * both rest on the prefix sum in liveAmongFirst(), while keyAt() walks the same tree downwards to
 * invert rowOf(). Removed keys keep their nodes, so the tree never shrinks.
 */
#include "buyers/RowKeys.h"

#include <bit>

namespace {

qsizetype lowestBit(qsizetype i)
{
    return i & -i;
}

} // namespace

RowKeys::RowKeys()
    : m_tree(1, 0)
{
}

RowKeys::Key RowKeys::append()
{
    const qsizetype node = qsizetype(m_tree.size());
    // The new node also covers earlier keys. Node 6 has lowest bit 2 and covers keys 4 and 5, so
    // it gets 1 for key 5 plus liveAmongFirst(5) - liveAmongFirst(4), which is 1 if key 4 is live.
    m_tree.push_back(1 + liveAmongFirst(node - 1) - liveAmongFirst(node - lowestBit(node)));
    ++m_live;
    return node - 1;
}

// The key must still be live: a second removal would lower the counts again and shift every later
// row.
void RowKeys::remove(Key key)
{
    for (qsizetype node = key + 1; node < qsizetype(m_tree.size()); node += lowestBit(node))
        --m_tree[size_t(node)];
    --m_live;
}

qsizetype RowKeys::rowOf(Key key) const
{
    return liveAmongFirst(key);
}

RowKeys::Key RowKeys::keyAt(qsizetype row) const
{
    // Finds the longest run of first keys that holds no more than row live keys; the key
    // right after it is the row's.
    const qsizetype nodes = qsizetype(m_tree.size()) - 1;
    qsizetype run = 0;
    qsizetype passed = 0;
    for (qsizetype step = qsizetype(std::bit_floor(size_t(nodes))); step > 0; step /= 2) {
        const qsizetype node = run + step;
        if (node <= nodes && passed + m_tree[size_t(node)] <= row) {
            run = node;
            passed += m_tree[size_t(node)];
        }
    }
    return run;
}

qsizetype RowKeys::liveAmongFirst(qsizetype count) const
{
    qsizetype live = 0;
    for (qsizetype node = count; node > 0; node -= lowestBit(node))
        live += m_tree[size_t(node)];
    return live;
}
