#pragma once

#include <QString>

// The first length UTF-16 code units of text, one fewer where the cut would split a
// surrogate pair, so that a cut text never ends in half a character.
inline QString cutToLength(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    qsizetype keep = std::max<qsizetype>(length, 0);
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep);
}
