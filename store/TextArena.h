#pragma once

#include <QString>
#include <algorithm>
#include <cstring>

// Keeps the texts of many records in a few large shared blocks instead of one heap block
// per text: a text it makes is an ordinary QString whose characters sit in the arena's
// current block, which it holds a reference to. A block lives as long as any text made in
// it; a text that is changed gets storage of its own, as any shared QString does. Each text
// is followed by a terminating zero, so utf16() needs no copy.
class TextArena {
public:
    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // The n code units at s as a text of the arena; a null text when n is 0.
    QString text(const char16_t* s, qsizetype n)
    {
        if (n <= 0)
            return QString();
        if (m_used + n + 1 > m_block.size)
            startBlock(n + 1);
        char16_t* at = m_block.ptr + m_used;
        std::memcpy(at, s, size_t(n) * sizeof(char16_t));
        at[n] = u'\0';
        m_used += n + 1;
        m_block.d->ref();
        return QString(QString::DataPointer(m_block.d, at, n));
    }

    // Code units per block: large enough that the per-block header is nothing, small
    // enough to stay below malloc's mmap threshold.
    static constexpr qsizetype kBlockUnits = 32 * 1024 - 64;

private:
    void startBlock(qsizetype atLeast)
    {
        const qsizetype units = std::max(kBlockUnits, atLeast);
        // The block's size is its capacity here: the arena alone writes into it.
        m_block = QString::DataPointer(QTypedArrayData<char16_t>::allocate(units), units);
        m_used = 0;
    }

    QString::DataPointer m_block;
    qsizetype m_used = 0;
};
