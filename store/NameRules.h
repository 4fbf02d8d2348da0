#pragma once

#include <QString>

// How the catalogue dialogs take and compare the names they keep unique (shops, WeChat
// accounts, item numbers, keywords, phrase groups): as the database compares texts, which
// ignores trailing spaces. A name the database would take for an existing one is refused.
namespace NameRules {

// A name as typed or pasted, without the spaces, tabs and line breaks at its end, which
// nobody means as part of a name.
QString entered(const QString& typed);

// Whether the database takes two names for one.
bool same(const QString& a, const QString& b);

// What of a text the database compares: the text without its trailing spaces. Two texts
// are the same to the database when these are equal, so they serve as keys of a set.
QString compared(const QString& text);

} // namespace NameRules
