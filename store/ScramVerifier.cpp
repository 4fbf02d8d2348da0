#include "store/ScramVerifier.h"

#include "store/DatabaseConnection.h"

#include <QSqlDriver>
#include <QVariant>
#include <cstring>
#include <libpq-fe.h>

std::optional<QString> scramVerifier(DatabaseConnection& connection, const QString& password)
{
    if (connection.backend() != Backend::Postgres || !connection.isOpen())
        return std::nullopt;
    const QVariant handle = connection.database().driver()->handle();
    // Qt names the handle's type by libpq's struct.
    if (!handle.isValid() || (std::strcmp(handle.typeName(), "pg_conn*") != 0 &&
                              std::strcmp(handle.typeName(), "PGconn*") != 0))
        return std::nullopt;
    PGconn* pg = *static_cast<PGconn* const*>(handle.constData());
    // The user name goes into MD5 verifiers only; SCRAM's salt is random.
    char* verifier = PQencryptPasswordConn(pg, password.toUtf8().constData(), "", "scram-sha-256");
    if (!verifier)
        return std::nullopt;
    const QString text = QString::fromLatin1(verifier);
    PQfreemem(verifier);
    return text;
}
