/*
 * Shortens a text by passing it to cutToLength with the rule's own limit.
 */
#include "LengthRule.h"

#include "TextCut.h"

QString LengthRule::cut(const QString& text) const
{
    return cutToLength(text, cutTo);
}
