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

} // namespace

namespace NameRules {

QString entered(const QString& typed)
{
    return chopped(typed, [](QChar c) { return c.isSpace(); }).toString();
}

bool same(const QString& a, const QString& b)
{
    const auto space = [](QChar c) { return c == u' '; };
    return chopped(a, space) == chopped(b, space);
}

} // namespace NameRules
