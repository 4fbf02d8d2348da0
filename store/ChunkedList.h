#pragma once

#include <QList>
#include <algorithm>
#include <compare>
#include <initializer_list>
#include <iterator>
#include <type_traits>

// A list kept in chunks that copies of it share until one of them changes a chunk. Every
// window keeps its own copy of the buyers; in one flat array the first change after a
// load made each window copy the whole pool, where now it copies one chunk. It reads like
// the QList it stands in for. Additions go to the last chunk; a removal leaves its chunk
// short, so a position is found through the positions the chunks start at.
template <typename T>
class ChunkedList {
    template <bool Const>
    class Iterator;

public:
    // Records per chunk: a change copies a few hundred kilobytes of buyers at most, and a
    // pool of a million has a thousand chunks to search a position among.
    static constexpr qsizetype kChunkSize = 1024;

    using value_type = T;
    using size_type = qsizetype;
    using difference_type = qsizetype;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    ChunkedList() = default;
    ChunkedList(std::initializer_list<T> records)
    {
        for (const T& record : records)
            append(record);
    }

    qsizetype size() const { return m_size; }
    qsizetype count() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    bool empty() const { return m_size == 0; }

    const T& at(qsizetype i) const
    {
        const qsizetype c = chunkOf(i);
        return m_chunks.at(c).at(i - m_starts.at(c));
    }
    const T& operator[](qsizetype i) const { return at(i); }
    // Copies the record's chunk first when another list shares it.
    T& operator[](qsizetype i)
    {
        const qsizetype c = chunkOf(i);
        return m_chunks[c][i - m_starts.at(c)];
    }
    const T& first() const { return at(0); }
    const T& last() const { return at(m_size - 1); }
    T& first() { return (*this)[0]; }
    T& last() { return (*this)[m_size - 1]; }
    const T& constFirst() const { return first(); }
    const T& constLast() const { return last(); }

    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_chunks.isEmpty() || m_chunks.constLast().size() == kChunkSize) {
            m_starts.append(m_size);
            m_chunks.emplace_back().reserve(kChunkSize);
        }
        ++m_size;
        return m_chunks.last().emplace_back(std::forward<Args>(args)...);
    }
    void append(const T& record) { emplace_back(record); }
    void append(T&& record) { emplace_back(std::move(record)); }
    ChunkedList& operator<<(const T& record)
    {
        emplace_back(record);
        return *this;
    }
    void push_back(const T& record) { emplace_back(record); }
    void push_back(T&& record) { emplace_back(std::move(record)); }

    void removeAt(qsizetype i)
    {
        qsizetype c = chunkOf(i);
        m_chunks[c].removeAt(i - m_starts.at(c));
        --m_size;
        if (m_chunks.at(c).isEmpty()) {
            m_chunks.removeAt(c);
            m_starts.removeAt(c);
        } else {
            ++c;
        }
        for (; c < m_starts.size(); ++c)
            --m_starts[c];
    }
    void removeFirst() { removeAt(0); }
    void clear()
    {
        m_chunks.clear();
        m_starts.clear();
        m_size = 0;
    }
    // Chunks are made at their full size, so only the lists of chunks are made ready.
    void reserve(qsizetype records)
    {
        m_chunks.reserve(records / kChunkSize + 1);
        m_starts.reserve(records / kChunkSize + 1);
    }
    void squeeze()
    {
        if (!m_chunks.isEmpty())
            m_chunks.last().squeeze();
        m_chunks.squeeze();
        m_starts.squeeze();
    }

    qsizetype indexOf(const T& record) const
    {
        const const_iterator found = std::find(cbegin(), cend(), record);
        return found == cend() ? -1 : found - cbegin();
    }
    bool contains(const T& record) const { return indexOf(record) >= 0; }
    // The records from pos on, length of them or all that follow.
    ChunkedList mid(qsizetype pos, qsizetype length = -1) const
    {
        const qsizetype end = length < 0 ? m_size : std::min(m_size, pos + length);
        ChunkedList part;
        for (qsizetype i = std::max<qsizetype>(pos, 0); i < end; ++i)
            part.append(at(i));
        return part;
    }

    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, m_chunks.size(), 0}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_reverse_iterator crbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator crend() const { return const_reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return crbegin(); }
    const_reverse_iterator rend() const { return crend(); }
    // A writing walk: copies every chunk that another list shares, as QList's would.
    iterator begin()
    {
        for (QList<T>& chunk : m_chunks)
            chunk.detach();
        return {this, 0, 0};
    }
    iterator end() { return {this, m_chunks.size(), 0}; }

    friend bool operator==(const ChunkedList& a, const ChunkedList& b)
    {
        return a.m_size == b.m_size && std::equal(a.cbegin(), a.cend(), b.cbegin());
    }
    ChunkedList& operator+=(const ChunkedList& other)
    {
        const ChunkedList added = other; // shares, and stays put when other is this list
        for (const T& record : added)
            append(record);
        return *this;
    }
    friend ChunkedList operator+(ChunkedList a, const ChunkedList& b) { return a += b; }

private:
    // The chunk that holds position i: the last one that starts at or before it.
    qsizetype chunkOf(qsizetype i) const
    {
        // Until a removal every chunk but the last is full.
        const qsizetype guess = i / kChunkSize;
        if (guess < m_starts.size() && m_starts.at(guess) == guess * kChunkSize &&
            i - m_starts.at(guess) < m_chunks.at(guess).size())
            return guess;
        return std::upper_bound(m_starts.cbegin(), m_starts.cend(), i) - m_starts.cbegin() - 1;
    }

    QList<QList<T>> m_chunks;  // none empty
    QList<qsizetype> m_starts; // the position of each chunk's first record
    qsizetype m_size = 0;
};

// Walks the records chunk by chunk; a position is a chunk and a place in it, and the end
// is the place past the last chunk.
template <typename T>
template <bool Const>
class ChunkedList<T>::Iterator {
    using List = std::conditional_t<Const, const ChunkedList, ChunkedList>;

public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = qsizetype;
    using reference = std::conditional_t<Const, const T&, T&>;
    using pointer = std::conditional_t<Const, const T*, T*>;

    Iterator() = default;
    Iterator(List* list, qsizetype chunk, qsizetype offset)
        : m_list(list)
        , m_chunk(chunk)
        , m_offset(offset)
    {
    }
    // A writing walk reads as well.
    operator Iterator<true>() const // NOLINT: as a QList's iterator converts
        requires(!Const)
    {
        return {m_list, m_chunk, m_offset};
    }

    reference operator*() const
    {
        if constexpr (Const)
            return m_list->m_chunks.at(m_chunk).at(m_offset);
        else
            return m_list->m_chunks[m_chunk][m_offset];
    }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }

    Iterator& operator++()
    {
        if (++m_offset == m_list->m_chunks.at(m_chunk).size()) {
            ++m_chunk;
            m_offset = 0;
        }
        return *this;
    }
    Iterator& operator--()
    {
        if (m_offset == 0)
            m_offset = m_list->m_chunks.at(--m_chunk).size();
        --m_offset;
        return *this;
    }
    Iterator operator++(int)
    {
        Iterator was = *this;
        ++*this;
        return was;
    }
    Iterator operator--(int)
    {
        Iterator was = *this;
        --*this;
        return was;
    }
    Iterator& operator+=(difference_type n)
    {
        const qsizetype to = position() + n;
        if (to >= m_list->m_size) {
            m_chunk = m_list->m_chunks.size();
            m_offset = 0;
        } else {
            m_chunk = m_list->chunkOf(to);
            m_offset = to - m_list->m_starts.at(m_chunk);
        }
        return *this;
    }
    Iterator& operator-=(difference_type n) { return *this += -n; }
    friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) { return a.position() - b.position(); }

    friend bool operator==(const Iterator& a, const Iterator& b)
    {
        return a.m_chunk == b.m_chunk && a.m_offset == b.m_offset;
    }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.position() <=> b.position(); }

private:
    qsizetype position() const
    {
        return m_chunk < m_list->m_starts.size() ? m_list->m_starts.at(m_chunk) + m_offset : m_list->m_size;
    }

    List* m_list = nullptr;
    qsizetype m_chunk = 0;
    qsizetype m_offset = 0;
};
