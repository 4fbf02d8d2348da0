#pragma once

#include <QChar>
#include <algorithm>
#include <QString>

// How many of the size UTF-16 code units at text to keep so that at most length remain:
// one fewer where the cut would split a surrogate pair, so that a cut text never ends in
// half a character.
inline qsizetype keptLength(const char16_t* text, qsizetype size, qsizetype length)
{
    if (size <= length)
        return size;
    qsizetype keep = std::max<qsizetype>(length, 0);
    if (keep > 0 && QChar::isHighSurrogate(text[keep - 1]))
        --keep;
    return keep;
}

// The first length UTF-16 code units of text, cut as keptLength says.
inline QString cutToLength(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    return text.left(keptLength(reinterpret_cast<const char16_t*>(text.constData()), text.size(), length));
}
