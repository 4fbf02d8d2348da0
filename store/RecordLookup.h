#pragma once

#include <algorithm>
#include <optional>

// The position of the first record of list that match accepts, or -1.
template <typename List, typename Match>
qsizetype firstWhere(const List& list, Match match)
{
    const auto it = std::find_if(list.cbegin(), list.cend(), match);
    return it == list.cend() ? -1 : qsizetype(it - list.cbegin());
}

// A copy of the first record of list that match accepts, if any.
template <typename List, typename Match, typename T = typename List::value_type>
std::optional<T> firstMatching(const List& list, Match match)
{
    const qsizetype at = firstWhere(list, match);
    return at >= 0 ? std::optional<T>(list[at]) : std::nullopt;
}
