#pragma once

#include <QList>
#include <algorithm>
#include <optional>

// The position of the first record of list that match accepts, or -1.
template <typename T, typename Match>
qsizetype firstWhere(const QList<T>& list, Match match)
{
    const auto it = std::find_if(list.cbegin(), list.cend(), match);
    return it == list.cend() ? -1 : qsizetype(it - list.cbegin());
}

// A copy of the first record of list that match accepts, if any.
template <typename T, typename Match>
std::optional<T> firstMatching(const QList<T>& list, Match match)
{
    const qsizetype at = firstWhere(list, match);
    return at >= 0 ? std::optional<T>(list[at]) : std::nullopt;
}
