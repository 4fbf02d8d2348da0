#include "store/PostgresRows.h"

#include <QSqlDriver>
#include <QStringDecoder>
#include <QVariant>
#include <cstring>

PGconn* postgresHandle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    // Qt names the handle's type by libpq's struct.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() ||
        (std::strcmp(handle.typeName(), "pg_conn*") != 0 && std::strcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

namespace {

// libpq numbers its placeholders ($1, $2, ...) where the store's statements write "?";
// the statements are the store's own, with no "?" inside a literal.
QByteArray numberedPlaceholders(const QString& sql)
{
    QByteArray numbered;
    int next = 0;
    for (const char c : sql.toUtf8()) {
        if (c == '?')
            numbered += '$' + QByteArray::number(++next);
        else
            numbered += c;
    }
    return numbered;
}

} // namespace

PostgresRows::PostgresRows(PGconn* connection, const QString& sql, const QList<qint32>& values)
    : m_connection(connection)
{
    std::vector<QByteArray> texts;
    std::vector<const char*> parameters;
    texts.reserve(size_t(values.size()));
    for (const qint32 value : values) {
        texts.push_back(QByteArray::number(value));
        parameters.push_back(texts.back().constData());
    }
    // Parameters in text, results in binary: integers arrive as four bytes, texts as their
    // UTF-8 bytes.
    m_sent = PQsendQueryParams(m_connection, numberedPlaceholders(sql).constData(), int(parameters.size()), nullptr,
                               parameters.data(), nullptr, nullptr, 1) == 1 &&
             PQsetSingleRowMode(m_connection) == 1;
    if (!m_sent)
        m_error = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
}

PostgresRows::~PostgresRows()
{
    PQclear(m_row);
    if (!m_sent)
        return;
    while (PGresult* rest = PQgetResult(m_connection))
        PQclear(rest);
}

PGresult* PostgresRows::nextRow()
{
    PQclear(m_row);
    m_row = nullptr;
    if (!m_sent || !m_error.isEmpty())
        return nullptr;
    PGresult* result = PQgetResult(m_connection);
    if (!result)
        return nullptr;
    switch (PQresultStatus(result)) {
    case PGRES_SINGLE_TUPLE:
        m_row = result;
        return m_row;
    case PGRES_TUPLES_OK: // the end of the rows
        PQclear(result);
        return nullptr;
    default:
        m_error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        PQclear(result);
        return nullptr;
    }
}

qint64 PostgresRows::firstInteger()
{
    PGresult* row = nextRow();
    if (!row || PQgetisnull(row, 0, 0) || PQgetlength(row, 0, 0) != 8)
        return 0;
    return qFromBigEndian<qint64>(PQgetvalue(row, 0, 0));
}

void PostgresRows::appendText(const char* utf8, int bytes)
{
    // The decoder may use all the room it asks for, which is more than the UTF-16 result.
    QStringDecoder decoder(QStringDecoder::Utf8);
    m_utf16.resize(size_t(decoder.requiredSpace(bytes)));
    const QChar* end = decoder.appendToBuffer(reinterpret_cast<QChar*>(m_utf16.data()), QByteArrayView(utf8, bytes));
    m_utf16.resize(size_t(end - reinterpret_cast<const QChar*>(m_utf16.data())));
}
