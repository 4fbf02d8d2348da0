/*
 * Adds one quote to a cell whose text, behind its leading quotes, begins as a formula, and takes
 * one off under the same test, so the two directions undo each other.
 */
#include "platform/FormulaGuard.h"

#include <QRegularExpression>

namespace FormulaGuard {

namespace {

// Behind its quotes, the cell begins as a formula does.
bool startsAsFormula(const QString& text, qsizetype quotes)
{
    static const QString starts = QStringLiteral("=+-@\t\r");
    return text.size() > quotes && starts.contains(text[quotes]);
}

qsizetype leadingQuotes(const QString& text)
{
    qsizetype n = 0;
    while (n < text.size() && text[n] == u'\'')
        ++n;
    return n;
}

bool isPlainNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^-[0-9]+(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}

} // namespace

QString guarded(const QString& text)
{
    if (!startsAsFormula(text, leadingQuotes(text)) || isPlainNumber(text))
        return text;
    return u'\'' + text;
}

// '=A1 was written as ''=A1 and loses one quote here; 'abc was never guarded and keeps its own.
QString unguarded(const QString& cell)
{
    const qsizetype quotes = leadingQuotes(cell);
    return quotes > 0 && startsAsFormula(cell, quotes) ? cell.mid(1) : cell;
}

} // namespace FormulaGuard
