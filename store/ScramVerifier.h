#pragma once

#include <QString>
#include <optional>

class DatabaseConnection;

// What a PostgreSQL server keeps of a login's password: the SCRAM-SHA-256 verifier, made
// here on the client, so the clear password never travels to the server nor reaches its
// logs. Nothing when the connection is no open PostgreSQL connection or libpq failed.
std::optional<QString> scramVerifier(DatabaseConnection& connection, const QString& password);
