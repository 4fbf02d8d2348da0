/*
 * Cuts through cutToLength(), which gets only cutTo, never longestKept.
 */
#include "widgets/LengthRule.h"

#include "platform/TextCut.h"

QString LengthRule::cut(const QString& text) const
{
    return cutToLength(text, cutTo);
}
