/*
 * Cuts unwanted characters off the end of a name. entered drops any trailing whitespace, while
 * same and compared drop only the plain space, so to them a trailing tab still tells two names
 * apart.
 */
#include "store/NameRules.h"

namespace {

// The text without the characters at its end that match.
template <typename Trailing>
QStringView chopped(const QString& text, Trailing trailing)
{
    qsizetype end = text.size();
    while (end > 0 && trailing(text[end - 1]))
        --end;
    return QStringView(text).left(end);
}

bool isSpace(QChar c)
{
    return c == u' ';
}

} // namespace

namespace NameRules {

QString entered(const QString& typed)
{
    return chopped(typed, [](QChar c) { return c.isSpace(); }).toString();
}

bool same(const QString& a, const QString& b)
{
    return chopped(a, isSpace) == chopped(b, isSpace);
}

QString compared(const QString& text)
{
    return chopped(text, isSpace).toString();
}

} // namespace NameRules
