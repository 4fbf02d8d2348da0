#pragma once

#include <QString>
#include <QVariant>

// The value to bind for a text column. Qt binds a null QString as SQL NULL, and every
// text column holds a text, so an empty field is bound as an empty, non-null text.
inline QVariant sqlText(const QString& text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}
