/*
 * Turns the store's SQL and QVariant values into libpq's asynchronous sends, one at a time or as a
 * pipeline. sendStatement leaves reading the answer to its caller, while runPipeline queues its
 * statements, adds a sync and reads the results back in the order sent. That reading must match
 * the sending, so answersOf counts a preparation as an answer of its own.
 */
#include "store/LibpqStatements.h"

#include "store/SqlPlaceholders.h"

#include <vector>

namespace {

struct Parameters {
    explicit Parameters(const QVariantList& values)
    {
        for (const QVariant& v : values)
            texts.push_back(v.isNull()                         ? QByteArray()
                            : v.typeId() == QMetaType::QString ? v.toString().toUtf8()
                                                               : v.toString().toLatin1());
        // A null pointer is SQL NULL. The others point into texts, so they hold only while this
        // object lives.
        for (qsizetype i = 0; i < values.size(); ++i)
            pointers.push_back(values[i].isNull() ? nullptr : texts[size_t(i)].constData());
    }
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;
};

QByteArray numbered(const QString& sql)
{
    // Positions count from 0 and libpq's from 1: the first mark becomes $1.
    return rewritePlaceholders(sql, [](qsizetype position) { return u'$' + QString::number(position + 1); }).toUtf8();
}

// The answers a statement gives in a pipeline: its preparation's, then its own.
int answersOf(const PipelinedStatement& statement)
{
    return statement.prepare ? 2 : 1;
}

bool sendPipelined(PGconn* connection, const PipelinedStatement& statement)
{
    if (statement.name.isEmpty())
        return sendStatement(connection, statement.sql, statement.values);
    const Parameters p(statement.values);
    if (statement.prepare && PQsendPrepare(connection, statement.name.constData(), numbered(statement.sql).constData(),
                                           int(p.pointers.size()), nullptr) != 1)
        return false;
    return PQsendQueryPrepared(connection, statement.name.constData(), int(p.pointers.size()), p.pointers.data(),
                               nullptr, nullptr, 0) == 1;
}

} // namespace

bool sendStatement(PGconn* connection, const QString& sql, const QVariantList& values)
{
    const Parameters p(values);
    // With no types given the server infers them; with no lengths or formats, values go as
    // null-terminated text.
    return PQsendQueryParams(connection, numbered(sql).constData(), int(p.pointers.size()), nullptr, p.pointers.data(),
                             nullptr, nullptr, 0) == 1;
}

QString serverWords(PGconn* connection, const PGresult* result)
{
    // A missing result or field gives an empty string, which leads to the connection's own
    // message.
    QString words = QString::fromUtf8(result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr);
    if (words.isEmpty())
        words = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
    return words;
}

std::optional<std::vector<LibpqResult>> runPipeline(PGconn* connection,
                                                    const std::vector<PipelinedStatement>& statements)
{
    if (PQenterPipelineMode(connection) != 1)
        return std::nullopt;
    bool sent = true;
    for (const PipelinedStatement& statement : statements)
        sent = sent && sendPipelined(connection, statement);
    sent = sent && PQpipelineSync(connection) == 1;
    std::vector<LibpqResult> results(statements.size());
    // Every answer is a result and an empty one; the sync ends the pipeline. Of a statement
    // prepared here the last answer is its own.
    for (size_t statement = 0; sent && statement < statements.size(); ++statement) {
        for (int answer = 0; answer < answersOf(statements[statement]); ++answer) {
            // With prepare set, the second pass frees the preparation's result and keeps the
            // statement's own.
            results[statement].reset(PQgetResult(connection));
            if (!results[statement])
                break;
            while (PGresult* end = PQgetResult(connection))
                PQclear(end);
        }
        if (!results[statement])
            break;
    }
    // Reads on through the sync, because libpq refuses to leave pipeline mode while results are
    // pending; a null result ends the loop too.
    while (sent) {
        const LibpqResult result(PQgetResult(connection));
        if (!result || PQresultStatus(result.get()) == PGRES_PIPELINE_SYNC)
            break;
    }
    PQexitPipelineMode(connection);
    return results;
}
