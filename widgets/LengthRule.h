#pragma once

#include <QString>

// How long a typed text may grow. A field keeps a text of up to longestKept code units
// whole; a longer one is cut to cutTo, one less than the field could hold, and the user
// is warned. Lengths count UTF-16 code units, one per Chinese character.
struct LengthRule {
    int longestKept;
    int cutTo;
    QString warning;

    // The rule for a record field: it keeps what the field holds and cuts one shorter.
    template <typename Field>
    static LengthRule forField(const QString& warning)
    {
        return {Field::maxLength, Field::maxLength - 1, warning};
    }

    bool exceeds(const QString& text) const { return text.size() > longestKept; }
    // The first cutTo code units, one fewer where the cut would split a surrogate pair.
    QString cut(const QString& text) const;
};
