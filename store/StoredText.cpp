#include "store/StoredText.h"

#include "store/Utf8Texts.h"

namespace StoredText {

QString asBytes(Backend backend, const QString& column)
{
    // A blank-padded text of PostgreSQL's that is cast to another text type loses its
    // trailing spaces; its own send function keeps them, in the connection's UTF-8.
    return backend == Backend::Postgres ? QStringLiteral("bpcharsend(%1) AS %1").arg(column)
                                        : QStringLiteral("CAST(%1 AS BLOB) AS %1").arg(column);
}

QString read(const QVariant& value)
{
    if (value.typeId() != QMetaType::QByteArray)
        return value.toString();
    const QByteArray bytes = value.toByteArray();
    Utf8Texts decoded;
    const std::u16string_view text = decoded.decode(bytes.constData(), bytes.size());
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

} // namespace StoredText
