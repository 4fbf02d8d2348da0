#include "store/ServerChange.h"

#include "store/CShuJuKu.h"
#include "store/ChangeLog.h"
#include "store/LibpqStatements.h"
#include "store/PeerChange.h"
#include "store/PublishedChange.h"

namespace {

// How long a change waits for another client of the account to finish its own.
const char* const kLockWait = "SET LOCAL lock_timeout = '5s'";
const char* const kLockNotAvailable = "55P03";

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
                                        const QVariantList& values, const QString& idColumn,
                                        const std::optional<LogEntry>& entry)
{
    QVariantList bound;
    QString sql = QStringLiteral("WITH verdict AS (%1), written AS (%2)").arg(verdictSql(rules, &bound), write);
    bound += values;
    Outcome outcome;
    // A data-modifying WITH query runs whether the statement reads it or not.
    if (entry) {
        LogEntry named = *entry;
        named.operation = outcome.operation = PeerChange::newOperation();
        sql += QStringLiteral(", logged AS (%1)").arg(ChangeLog::appendForWritten(named, idColumn, &bound));
    }
    sql += QStringLiteral(" SELECT verdict.answer, written.* FROM verdict LEFT JOIN written ON true");
    const PublishedChange::Lock lock = PublishedChange::accountLock();

    std::vector<PipelinedStatement> statements{{QStringLiteral("BEGIN"), {}},
                                               {QLatin1String(kLockWait), {}},
                                               {lock.sql, lock.values},
                                               {sql, bound},
                                               {QStringLiteral("COMMIT"), {}}};
    // Whatever becomes of the wake-up, the change stands: its result is not looked at.
    const size_t ofTheChange = statements.size();
    if (entry)
        statements.push_back({PeerChange::kWakeUp, {g_nSortId}});
    const std::optional<std::vector<LibpqResult>> results = runPipeline(connection, statements);
    if (!results) {
        outcome.failure = serverWords(connection, nullptr);
        return outcome;
    }
    for (size_t at = 0; at < ofTheChange; ++at) {
        const LibpqResult& result = (*results)[at];
        // A statement after a failed one is only aborted; a missing answer is the link's.
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_FATAL_ERROR && !outcome.failure) {
            outcome.busy = QByteArray(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE)) == kLockNotAvailable;
            outcome.failure = serverWords(connection, result.get());
        }
    }
    const LibpqResult& change = (*results)[3];
    const bool committed = (*results)[4] && PQresultStatus((*results)[4].get()) == PGRES_COMMAND_OK;
    // Whatever went out may have reached the server and committed there.
    outcome.unknown = !committed && PQstatus(connection) == CONNECTION_BAD;
    if (outcome.unknown && !outcome.failure)
        outcome.failure = serverWords(connection, nullptr);
    if (PQtransactionStatus(connection) == PQTRANS_INERROR || PQtransactionStatus(connection) == PQTRANS_INTRANS)
        PQclear(PQexec(connection, "ROLLBACK"));
    if (outcome.failure)
        return outcome;
    if (!change || PQresultStatus(change.get()) != PGRES_TUPLES_OK || PQntuples(change.get()) != 1) {
        outcome.failure = serverWords(connection, change.get());
        return outcome;
    }
    outcome.answer = QByteArray(PQgetvalue(change.get(), 0, 0)).toInt();
    if (!PQgetisnull(change.get(), 0, 1)) {
        QList<QByteArray> columns;
        for (int c = 1; c < PQnfields(change.get()); ++c)
            columns << QByteArray(PQgetvalue(change.get(), 0, c), PQgetlength(change.get(), 0, c));
        outcome.written = columns;
    }
    return outcome;
}
