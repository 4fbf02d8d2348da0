#pragma once

#include "platform/TextCut.h"

#include <QString>

// A text field of a record. Capacity counts the terminator of the fixed buffers the
// records were designed around, so a field holds at most Capacity - 1 UTF-16 code units;
// every assignment cuts longer text there. A cut never splits a surrogate pair, so no
// stored text ever ends in half a character.
template <int Capacity>
class FixedText {
    static_assert(Capacity > 1);

public:
    static constexpr int capacity = Capacity;
    static constexpr int maxLength = Capacity - 1;

    FixedText() = default;
    FixedText(const QString& text)
        : m_text(cut(text))
    {
    } // NOLINT: records take plain QStrings
    FixedText& operator=(const QString& text)
    {
        m_text = cut(text);
        return *this;
    }
    FixedText& operator=(QString&& text)
    {
        if (text.size() > maxLength)
            m_text = cut(text);
        else
            m_text = std::move(text);
        return *this;
    }

    const QString& str() const { return m_text; }
    operator const QString&() const { return m_text; } // NOLINT: reads like the QString it holds
    bool isEmpty() const { return m_text.isEmpty(); }
    friend bool operator==(const FixedText&, const FixedText&) = default;
    friend bool operator==(const FixedText& a, const QString& b) { return a.m_text == b; }

    static QString cut(const QString& text) { return cutToLength(text, maxLength); }

private:
    QString m_text;
};
