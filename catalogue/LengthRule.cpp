#include "LengthRule.h"

QString LengthRule::cut(const QString& text) const
{
    qsizetype keep = std::min<qsizetype>(cutTo, text.size());
    if (keep > 0 && keep < text.size() && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep);
}
