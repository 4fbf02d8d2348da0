/*
 * Copies SQL text while numbering its unquoted question marks from 0, left to right.
 */
#include "store/SqlPlaceholders.h"

QString rewritePlaceholders(const QString& sql, const std::function<QString(qsizetype position)>& replacement)
{
    QString rewritten;
    rewritten.reserve(sql.size() + 32);
    QChar quote;
    qsizetype position = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            // A doubled quote closes and reopens the literal at once, so a mark in 'it''s ?'
            // stays.
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            rewritten += replacement(position++);
            continue;
        }
        rewritten += c;
    }
    return rewritten;
}
