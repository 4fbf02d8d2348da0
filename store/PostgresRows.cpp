#include "store/PostgresRows.h"

#include <QSqlDriver>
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
    // The variant stores the pointer itself, so constData gives the address of a PGconn* and is
    // dereferenced once.
    return *static_cast<PGconn* const*>(handle.constData());
}

namespace {

// COPY takes no parameters: the values travel as settings of the session, bound as
// parameters of set_config, and the copied query reads them back where it had "?".
constexpr const char* kValueSetting = "quorvane.load_value_";

// For two values this gives SELECT set_config('quorvane.load_value_1', $1, false),
// set_config('quorvane.load_value_2', $2, false). The false makes the settings last beyond this
// statement's transaction, so the COPY that follows can read them.
QByteArray setValuesSql(qsizetype count)
{
    QByteArray sql = "SELECT ";
    for (qsizetype n = 1; n <= count; ++n)
        sql += (n > 1 ? ", " : "") + QByteArray("set_config('") + kValueSetting + QByteArray::number(n) + "', $" +
               QByteArray::number(n) + ", false)";
    return sql;
}

// The store's statements write no "?" inside a literal.
QByteArray copySql(const QString& sql)
{
    QByteArray copy = "COPY (";
    int next = 0;
    for (const char c : sql.toUtf8()) {
        if (c == '?')
            copy += "CAST(current_setting('" + QByteArray(kValueSetting) + QByteArray::number(++next) +
                    "') AS INTEGER)";
        else
            copy += c;
    }
    return copy + ") TO STDOUT";
}

} // namespace

PostgresRows::PostgresRows(PGconn* connection, const QString& sql, const QList<qint32>& values)
    : m_connection(connection)
{
    // texts owns the digits that parameters points to, so it has to live until PQexecParams
    // returns.
    std::vector<QByteArray> texts;
    std::vector<const char*> parameters;
    texts.reserve(size_t(values.size()));
    for (const qint32 value : values) {
        texts.push_back(QByteArray::number(value));
        parameters.push_back(texts.back().constData());
    }
    if (!values.isEmpty()) {
        PGresult* set = PQexecParams(m_connection, setValuesSql(values.size()).constData(), int(parameters.size()),
                                     nullptr, parameters.data(), nullptr, nullptr, 0);
        const bool done = PQresultStatus(set) == PGRES_TUPLES_OK;
        if (!done)
            fail(QString::fromUtf8(set ? PQresultErrorMessage(set) : PQerrorMessage(m_connection)));
        // The error text belongs to the result, so it is copied into m_error before the result is
        // cleared.
        PQclear(set);
        if (!done)
            return;
    }
    PGresult* copy = PQexec(m_connection, copySql(sql).constData());
    m_copying = PQresultStatus(copy) == PGRES_COPY_OUT;
    if (!m_copying)
        fail(QString::fromUtf8(copy ? PQresultErrorMessage(copy) : PQerrorMessage(m_connection)));
    PQclear(copy);
}

PostgresRows::PostgresRows(PGconn* connection, Begun)
    : m_connection(connection)
    , m_ownsQuery(false)
    , m_copying(true)
{
}

PostgresRows::~PostgresRows()
{
    // A row that failed to parse leaves m_copying set, so this loop goes on taking messages until
    // finish clears it.
    while (m_copying)
        nextRow();
    PQfreemem(m_message);
}

void PostgresRows::fail(const QString& why)
{
    // Later errors are often consequences of the first, so the first one stays.
    if (m_error.isEmpty())
        m_error = why.trimmed();
}

bool PostgresRows::nextRow()
{
    for (;;) {
        PQfreemem(m_message);
        m_message = nullptr;
        if (!m_copying)
            return false;
        const int size = PQgetCopyData(m_connection, &m_message, 0);
        if (size < 0) {
            finish();
            return false;
        }
        if (!m_error.isEmpty())
            continue; // the rest of a failed read is only drained
        if (m_row.read(m_message, size) == TextCopyFields::Message::Row)
            return true;
        fail(QStringLiteral("the server sent a row that cannot be read"));
        return false;
    }
}

void PostgresRows::finish()
{
    m_copying = false;
    // The COPY's own verdict comes first; the query's end, or its next statement, after it.
    PGresult* verdict = PQgetResult(m_connection);
    if (PQresultStatus(verdict) != PGRES_COMMAND_OK)
        fail(QString::fromUtf8(verdict ? PQresultErrorMessage(verdict) : PQerrorMessage(m_connection)));
    PQclear(verdict);
    while (m_ownsQuery && verdict) {
        verdict = PQgetResult(m_connection);
        PQclear(verdict);
    }
}
