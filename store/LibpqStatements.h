#pragma once

#include <QString>
#include <QVariantList>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <vector>

// Statements sent straight through libpq, where the Qt driver would wait for each answer
// or prepare each statement in a trip of its own.

struct LibpqResultFree {
    void operator()(PGresult* r) const { PQclear(r); }
};
using LibpqResult = std::unique_ptr<PGresult, LibpqResultFree>;

// Sends one statement with its values, the store's "?" marks numbered as libpq takes
// them; texts travel as UTF-8, other values as their decimal text. False when libpq
// refused to send it.
bool sendStatement(PGconn* connection, const QString& sql, const QVariantList& values = {});

// The server's words for why result failed, or libpq's when there is no result.
QString serverWords(PGconn* connection, const PGresult* result);

// One statement of a pipeline, its "?" marks numbered as sendStatement numbers them. A
// named one runs as the connection's prepared statement of that name, which the same
// pipeline prepares first when prepare is set: a statement the server has planned once
// costs it only its run.
struct PipelinedStatement {
    QString sql;
    QVariantList values;
    QByteArray name;
    bool prepare = false;
};

// Sends the statements as one pipeline closed by one sync, all in one round trip, and
// answers each statement's result in order (a preparation's own answer is not among them,
// and when it fails its statement's is an aborted one): null where none came (libpq could not send
// it, or the link went before its answer). Nothing, and nothing sent, when the connection
// could not enter pipeline mode. The connection leaves pipeline mode again; a transaction
// the statements left open is the caller's.
std::optional<std::vector<LibpqResult>> runPipeline(PGconn* connection,
                                                    const std::vector<PipelinedStatement>& statements);
