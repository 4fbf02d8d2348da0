/*
 * Reads an account inside one read-only transaction whose snapshot serves every statement. The
 * constructor opens it through begin and sends all statements with the closing COMMIT as one
 * query; the caller then takes the results in order with next and finishes with committed. m_sent
 * says whether results may still be waiting on the connection, and m_error keeps the first
 * failure. Whatever the caller leaves unread, the destructor clears away.
 */
#include "store/MomentCopies.h"

#include "store/SqlPlaceholders.h"

#include <vector>

namespace {

// COPY takes no parameters: the account's id travels as a setting of the transaction,
// bound as a parameter of set_config, and each statement reads it back where it had "?".
const QString kAccountSetting = QStringLiteral("quorvane.load_account");

QByteArray oneQuery(const QStringList& statements)
{
    QStringList bound;
    for (const QString& statement : statements)
        bound << rewritePlaceholders(statement, [](qsizetype) {
            // "SortId = ?" thus becomes "SortId = CAST(current_setting('quorvane.load_account') AS
            // INTEGER)".
            return QStringLiteral("CAST(current_setting('%1') AS INTEGER)").arg(kAccountSetting);
        });
    bound << QStringLiteral("COMMIT");
    return bound.join(QStringLiteral(";\n")).toUtf8();
}

} // namespace

MomentCopies::MomentCopies(PGconn* connection, qint32 account, const QStringList& statements, const QString& count)
    : m_connection(connection)
{
    if (!begin(account, count))
        return;
    m_sent = PQsendQuery(m_connection, oneQuery(statements).constData()) == 1;
    if (!m_sent) {
        fail(nullptr);
        // Callers take an empty position for a load that did not start. The transaction begin
        // opened is still there and is ended by the destructor.
        m_position.reset();
    }
}

MomentCopies::~MomentCopies()
{
    // libpq accepts no new command until PQgetResult has answered null, and it keeps answering
    // PGRES_COPY_OUT until the stream's rows are read, hence the inner loop.
    while (m_sent) {
        LibpqResult rest = next();
        if (!rest)
            break;
        if (PQresultStatus(rest.get()) == PGRES_COPY_OUT) {
            char* row = nullptr;
            while (PQgetCopyData(m_connection, &row, 0) > 0)
                PQfreemem(row);
        }
    }
    // An error makes the server skip the rest of the query, COMMIT included, which leaves the
    // transaction open and failed.
    if (PQtransactionStatus(m_connection) != PQTRANS_IDLE)
        PQclear(PQexec(m_connection, "ROLLBACK"));
}

bool MomentCopies::begin(qint32 account, const QString& count)
{
    // The snapshot is taken by the transaction's first query, which is the second here: the
    // change log's newest position as of it tells which later changes the load missed.
    std::vector<PipelinedStatement> statements{
        {QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"), {}},
        {QStringLiteral("SELECT (SELECT coalesce(max(Position), 0) FROM ChangeLog WHERE SortId = CAST(? AS integer)), "
                        "set_config('%1', ?, true)")
             .arg(kAccountSetting),
         {account, account}},
    };
    // Two statements stand before the savepoint, so SAVEPOINT is index 2 and the count index 3.
    const size_t counting = statements.size() + 1;
    if (!count.isEmpty()) {
        statements.push_back({QStringLiteral("SAVEPOINT counting"), {}});
        statements.push_back({count, QVariantList(count.count(u'?'), account)});
        statements.push_back({QStringLiteral("RELEASE SAVEPOINT counting"), {}});
    }
    const std::optional<std::vector<LibpqResult>> results = runPipeline(m_connection, statements);
    if (!results) {
        fail(nullptr);
        return false;
    }
    bool countFailed = false;
    for (size_t statement = 0; statement < results->size(); ++statement) {
        const PGresult* result = (*results)[statement].get();
        const ExecStatusType status = PQresultStatus(result);
        if (statement == counting) {
            countFailed = status != PGRES_TUPLES_OK;
            if (!countFailed && PQntuples(result) == 1)
                m_counted = QByteArray(PQgetvalue(result, 0, 0)).toLongLong();
        } else if (statement == 1 && status == PGRES_TUPLES_OK && PQntuples(result) == 1) {
            bool ok = false;
            m_position = QByteArray(PQgetvalue(result, 0, 0)).toLongLong(&ok);
            // After a failed count the pipeline aborts the RELEASE behind it, which is no failure
            // of the load. An aborted statement without a failed count is one.
            if (!ok)
                m_position.reset();
        } else if (status != PGRES_COMMAND_OK && !(countFailed && status == PGRES_PIPELINE_ABORTED)) {
            fail(result);
        }
    }
    // A failed count costs one more trip, back to before it; the moment stays the same.
    if (m_error.isEmpty() && countFailed) {
        // The position and the account setting were made before the savepoint, so both outlast
        // this rollback.
        const LibpqResult back(PQexec(m_connection, "ROLLBACK TO SAVEPOINT counting"));
        if (PQresultStatus(back.get()) != PGRES_COMMAND_OK)
            fail(back.get());
    }
    if (m_error.isEmpty() && m_position)
        return true;
    m_position.reset();
    if (PQtransactionStatus(m_connection) != PQTRANS_IDLE)
        PQclear(PQexec(m_connection, "ROLLBACK"));
    return false;
}

// Null means that nothing was sent or everything was taken. A failed statement's result is
// recorded and still returned, so the caller has to look at its status.
LibpqResult MomentCopies::next()
{
    if (!m_sent)
        return nullptr;
    LibpqResult result(PQgetResult(m_connection));
    if (!result)
        m_sent = false;
    else if (PQresultStatus(result.get()) == PGRES_FATAL_ERROR)
        fail(result.get());
    return result;
}

// Takes whatever result comes next for the COMMIT's, so all others must be taken first, including
// the closing one libpq gives after a COPY stream.
bool MomentCopies::committed()
{
    const LibpqResult commit = next();
    if (!commit || PQresultStatus(commit.get()) != PGRES_COMMAND_OK) {
        if (m_error.isEmpty())
            fail(commit.get());
        return false;
    }
    return true;
}

void MomentCopies::fail(const PGresult* result)
{
    // Later failures mostly follow from the first, so its words are the ones kept.
    if (m_error.isEmpty())
        m_error = serverWords(m_connection, result);
}
