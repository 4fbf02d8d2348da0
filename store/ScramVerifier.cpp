#include "store/ScramVerifier.h"

#include "store/DatabaseConnection.h"
#include "store/PostgresRows.h"

std::optional<QString> scramVerifier(DatabaseConnection& connection, const QString& password)
{
    PGconn* pg = connection.backend() == Backend::Postgres ? postgresHandle(connection.database()) : nullptr;
    if (!pg)
        return std::nullopt;
    // The user name goes into MD5 verifiers only; SCRAM's salt is random.
    char* verifier = PQencryptPasswordConn(pg, password.toUtf8().constData(), "", "scram-sha-256");
    if (!verifier)
        return std::nullopt;
    const QString text = QString::fromLatin1(verifier);
    PQfreemem(verifier);
    return text;
}
