#include "store/ServerChange.h"

#include "store/PublishedChange.h"
#include "store/SqlPlaceholders.h"

#include <libpq-fe.h>
#include <memory>

namespace {

// How long a change waits for another client of the account to finish its own.
const char* const kLockWait = "SET LOCAL lock_timeout = '5s'";
const char* const kLockNotAvailable = "55P03";

struct ResultFree {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// libpq numbers its placeholders.
QByteArray numbered(const QString& sql)
{
    return rewritePlaceholders(sql, [](qsizetype position) { return u'$' + QString::number(position + 1); }).toUtf8();
}

// The values as libpq takes them: texts in the connection's UTF-8, integers in decimal.
struct Parameters {
    explicit Parameters(const QVariantList& values)
    {
        for (const QVariant& v : values)
            texts.push_back(v.isNull()                         ? QByteArray()
                            : v.typeId() == QMetaType::QString ? v.toString().toUtf8()
                                                               : v.toString().toLatin1());
        for (qsizetype i = 0; i < values.size(); ++i)
            pointers.push_back(values[i].isNull() ? nullptr : texts[size_t(i)].constData());
    }
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;
};

bool send(PGconn* connection, const QByteArray& sql, const QVariantList& values = {})
{
    const Parameters p(values);
    return PQsendQueryParams(connection, sql.constData(), int(p.pointers.size()), nullptr, p.pointers.data(), nullptr,
                             nullptr, 0) == 1;
}

QString serverWords(PGconn* connection, const PGresult* result)
{
    QString words = QString::fromUtf8(result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr);
    if (words.isEmpty())
        words = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
    return words;
}

// The verdict of the rules, in their order: the answer of the first that finds a row.
QString verdictSql(const std::vector<ServerChange::Rule>& rules, QVariantList* values)
{
    if (rules.empty())
        return QStringLiteral("SELECT 1 AS answer");
    QString sql = QStringLiteral("SELECT CASE");
    for (const ServerChange::Rule& rule : rules) {
        sql += QStringLiteral(" WHEN EXISTS (%1) THEN %2").arg(rule.breach).arg(rule.answer);
        *values += rule.values;
    }
    return sql + QStringLiteral(" ELSE 1 END AS answer");
}

} // namespace

ServerChange::Outcome ServerChange::run(PGconn* connection, const std::vector<Rule>& rules, const QString& write,
                                        const QVariantList& values, const std::optional<Notice>& notice)
{
    QVariantList bound;
    QString sql = QStringLiteral("WITH verdict AS (%1), written AS (%2)").arg(verdictSql(rules, &bound), write);
    bound += values;
    QString told = QStringLiteral("0");
    if (notice) {
        sql += QStringLiteral(", told AS (SELECT pg_notify(CAST(? AS text), '{\"xid\":\"' || "
                              "CAST(txid_current() AS text) || '\",\"id\":' || CAST(written.%1 AS text) || ',' || "
                              "CAST(? AS text)) FROM written)")
                   .arg(notice->idColumn);
        bound << notice->channel << QString::fromUtf8(notice->rest.mid(1));
        told = QStringLiteral("(SELECT count(*) FROM told)");
    }
    sql += QStringLiteral(" SELECT verdict.answer, %1, written.* FROM verdict LEFT JOIN written ON true").arg(told);
    const PublishedChange::Lock lock = PublishedChange::accountLock();

    Outcome outcome;
    if (PQenterPipelineMode(connection) != 1) {
        outcome.failure = serverWords(connection, nullptr);
        return outcome;
    }
    const bool sent = send(connection, "BEGIN") && send(connection, kLockWait) &&
                      send(connection, numbered(lock.sql), lock.values) && send(connection, numbered(sql), bound) &&
                      send(connection, "COMMIT") && PQpipelineSync(connection) == 1;
    // Every statement answers with its result and an empty one; the sync ends the pipeline.
    Result change;
    for (int statement = 0; sent && statement < 5; ++statement) {
        Result result(PQgetResult(connection));
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_FATAL_ERROR && !outcome.failure) {
            outcome.busy = QByteArray(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE)) == kLockNotAvailable;
            outcome.failure = serverWords(connection, result.get());
        }
        if (!result)
            break;
        while (PGresult* end = PQgetResult(connection))
            PQclear(end);
        if (statement == 3)
            change = std::move(result);
    }
    while (sent) {
        Result result(PQgetResult(connection));
        if (!result || PQresultStatus(result.get()) == PGRES_PIPELINE_SYNC)
            break;
    }
    if (!sent)
        outcome.failure = serverWords(connection, nullptr);
    PQexitPipelineMode(connection);
    if (PQtransactionStatus(connection) == PQTRANS_INERROR || PQtransactionStatus(connection) == PQTRANS_INTRANS)
        PQclear(PQexec(connection, "ROLLBACK"));
    if (outcome.failure)
        return outcome;
    if (!change || PQresultStatus(change.get()) != PGRES_TUPLES_OK || PQntuples(change.get()) != 1) {
        outcome.failure = serverWords(connection, change.get());
        return outcome;
    }
    outcome.answer = QByteArray(PQgetvalue(change.get(), 0, 0)).toInt();
    if (!PQgetisnull(change.get(), 0, 2)) {
        QList<QByteArray> columns;
        for (int c = 2; c < PQnfields(change.get()); ++c)
            columns << QByteArray(PQgetvalue(change.get(), 0, c), PQgetlength(change.get(), 0, c));
        outcome.written = columns;
    }
    return outcome;
}
