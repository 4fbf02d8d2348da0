#include "store/AccessControl.h"

#include "store/DatabaseConnection.h"
#include "store/PasswordHashes.h"
#include "store/Schema.h"
#include "store/ScramVerifier.h"
#include "store/SqlText.h"
#include "store/Statement.h"
#include "store/StatementScript.h"

#include <QSqlError>
#include <QSqlQuery>

namespace AccessControl {
namespace {

// The account table's columns an operator may read: none of the secrets.
const QString kReadableAccountColumns = QStringLiteral("SortId, ZhangHao, XingMing, ShouJi, MiBaoWen");

// The functions, with the arguments that name them in GRANT and REVOKE.
const QStringList kOperatorFunctions = {QStringLiteral("quorvane_account()"), QStringLiteral("quorvane_version()"),
                                        QStringLiteral("quorvane_notice()")};
const QStringList kLobbyFunctions = {QStringLiteral("quorvane_version()"), QStringLiteral("quorvane_notice()"),
                                     QStringLiteral("quorvane_login_role(text)"),
                                     QStringLiteral("quorvane_register(text, text, text, text, text, text, text)"),
                                     QStringLiteral("quorvane_claim(text, text, text)")};
const QStringList kOwnerFunctions = {QStringLiteral("quorvane_role_prefix()"),
                                     QStringLiteral("quorvane_make_role(integer, text)")};

std::optional<QString> inTransaction(DatabaseConnection& connection, const QStringList& statements)
{
    QSqlDatabase& db = connection.database();
    if (!db.transaction())
        return db.lastError().text();
    QSqlQuery query(db);
    QString error;
    // "Skipping" notices of the idempotent drops are no news to anyone.
    if (runStatements(query, QStringList{QStringLiteral("SET LOCAL client_min_messages = warning")} + statements,
                      &error) &&
        db.commit())
        return std::nullopt;
    if (error.isEmpty())
        error = db.lastError().text();
    db.rollback();
    return error;
}

// One value the server computes, such as a name it quotes itself.
std::optional<QString> serverValue(DatabaseConnection& connection, const QString& sql, const QVariantList& values,
                                   QString* error)
{
    Statement statement(connection, sql, values);
    if (!statement.exec()) {
        *error = statement.description();
        return std::nullopt;
    }
    if (!statement.query().next() || statement.query().isNull(0))
        return std::nullopt;
    return statement.query().value(0).toString();
}

QStringList functionStatements(const QString& schema)
{
    // pg_temp last: a caller's temporary objects never stand in for the tables.
    const QString definer = QStringLiteral(" SECURITY DEFINER SET search_path = %1, pg_temp ").arg(schema);
    return {
        // Roles belong to the whole server: the database's object id keeps the names of
        // two databases' accounts apart.
        QStringLiteral("CREATE OR REPLACE FUNCTION quorvane_role_prefix() RETURNS text LANGUAGE sql STABLE AS "
                       "$fn$ SELECT 'qv' || oid FROM pg_catalog.pg_database "
                       "WHERE datname = pg_catalog.current_database() $fn$"),
        // The logged-in account: the policies compare every row's SortId with it.
        QStringLiteral("CREATE OR REPLACE FUNCTION quorvane_account() RETURNS integer LANGUAGE sql STABLE") +
            definer + QStringLiteral("AS $fn$ SELECT SortId FROM AccountRole WHERE RoleName = session_user $fn$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION quorvane_version() RETURNS TABLE (BanBen bpchar, DiZhi bpchar) "
                       "LANGUAGE sql STABLE") +
            definer + QStringLiteral("AS $fn$ SELECT BanBen, DiZhi FROM GengXin $fn$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION quorvane_notice() RETURNS TABLE (GongGao bpchar) "
                       "LANGUAGE sql STABLE") +
            definer + QStringLiteral("AS $fn$ SELECT GongGao FROM GongGao $fn$"),
        // Gives an account its login role, a member of the operator group; without a
        // verifier the role has no password until the account's first login sets it.
        QStringLiteral("CREATE OR REPLACE FUNCTION quorvane_make_role(account integer, verifier text) RETURNS text "
                       "LANGUAGE plpgsql") +
            definer +
            QStringLiteral("AS $fn$ DECLARE r text := quorvane_role_prefix() || '_' || account; BEGIN "
                           "IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = r) THEN "
                           "EXECUTE format('CREATE ROLE %I LOGIN', r); END IF; "
                           "EXECUTE format('ALTER ROLE %I LOGIN PASSWORD %L', r, verifier); "
                           "EXECUTE format('GRANT %I TO %I', quorvane_role_prefix() || '_operators', r); "
                           "INSERT INTO AccountRole (SortId, RoleName) VALUES (account, r) "
                           "ON CONFLICT (SortId) DO UPDATE SET RoleName = EXCLUDED.RoleName; "
                           "RETURN r; END $fn$"),
        // The login window's look-up: the account's id, its name as stored (the window
        // compares it exactly), its role, and for an account from before the roles the
        // parameters and salt of its stored hash, which are no secret.
        QStringLiteral("CREATE OR REPLACE FUNCTION quorvane_login_role(account text) "
                       "RETURNS TABLE (SortId integer, ZhangHao bpchar, RoleName text, Legacy text) "
                       "LANGUAGE sql STABLE") +
            definer +
            QStringLiteral("AS $fn$ SELECT y.SortId, y.ZhangHao, a.RoleName, "
                           "CASE WHEN y.MiMa LIKE '$argon2%' THEN regexp_replace(y.MiMa, '[$][^$]*$', '') END "
                           "FROM YongHu y LEFT JOIN AccountRole a ON a.SortId = y.SortId "
                           "WHERE y.ZhangHao = CAST(account AS bpchar) $fn$"),
        // Registration: -1 when the name is taken, 0 when the account and its role exist.
        // The secrets arrive as hashes and the password as a SCRAM verifier only.
        QStringLiteral("CREATE OR REPLACE FUNCTION quorvane_register(account text, name text, phone text, "
                       "code_hash text, question text, answer_hash text, verifier text) RETURNS integer "
                       "LANGUAGE plpgsql") +
            definer +
            QStringLiteral("AS $fn$ DECLARE id integer; BEGIN "
                           "IF verifier IS NULL OR verifier NOT LIKE 'SCRAM-SHA-256$%' "
                           "OR code_hash NOT LIKE '$argon2%' OR answer_hash NOT LIKE '$argon2%' THEN "
                           "RAISE EXCEPTION 'secrets must arrive as hashes and a SCRAM verifier'; END IF; "
                           "BEGIN INSERT INTO YongHu (ZhangHao, MiMa, XingMing, ShouJi, AnQuanMa, MiBaoWen, MiBaoDa) "
                           "VALUES (account, '', name, phone, code_hash, question, answer_hash) "
                           "RETURNING SortId INTO id; "
                           "EXCEPTION WHEN unique_violation THEN RETURN -1; END; "
                           "PERFORM quorvane_make_role(id, verifier); RETURN 0; END $fn$"),
        // The first login of an account from before the roles: the client proves the old
        // password by the hash it makes with the stored salt; the role then takes the
        // verifier and the stored hash goes.
        QStringLiteral("CREATE OR REPLACE FUNCTION quorvane_claim(account text, attempt text, verifier text) "
                       "RETURNS boolean LANGUAGE plpgsql") +
            definer +
            QStringLiteral("AS $fn$ DECLARE id integer; stored text; r text; BEGIN "
                           "IF verifier IS NULL OR verifier NOT LIKE 'SCRAM-SHA-256$%' THEN RETURN false; END IF; "
                           "SELECT y.SortId, y.MiMa, a.RoleName INTO id, stored, r FROM YongHu y "
                           "JOIN AccountRole a ON a.SortId = y.SortId WHERE y.ZhangHao = CAST(account AS bpchar) FOR UPDATE OF y; "
                           "IF NOT FOUND OR stored NOT LIKE '$argon2%' OR stored IS DISTINCT FROM attempt THEN "
                           "RETURN false; END IF; "
                           "EXECUTE format('ALTER ROLE %I PASSWORD %L', r, verifier); "
                           "UPDATE YongHu SET MiMa = '' WHERE SortId = id; RETURN true; END $fn$"),
    };
}

QStringList policyStatements()
{
    QStringList statements;
    for (const Schema::Table& table : Schema::tables()) {
        if (!table.ownedByAccount && table.idColumn != QLatin1String("SortId"))
            continue;
        const QString own = QStringLiteral("SortId = (SELECT quorvane_account())");
        statements << QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(table.name)
                   << QStringLiteral("DROP POLICY IF EXISTS account_rows ON %1").arg(table.name)
                   << QStringLiteral("CREATE POLICY account_rows ON %1 USING (%2) WITH CHECK (%2)").arg(table.name, own);
    }
    return statements;
}

QStringList grantStatements(const QString& schema)
{
    QStringList dataTables;
    for (const Schema::Table& table : Schema::tables()) {
        if (table.ownedByAccount)
            dataTables << table.name;
    }
    QStringList all = kOperatorFunctions + kLobbyFunctions + kOwnerFunctions;
    all.removeDuplicates();
    // The operator group's name is the server's to quote, so the grants run as one block.
    return {
        QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM PUBLIC").arg(all.join(QStringLiteral(", "))),
        QStringLiteral("DO $do$ DECLARE g text := quorvane_role_prefix() || '_operators'; BEGIN "
                       "IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = g) THEN "
                       "EXECUTE format('CREATE ROLE %I NOLOGIN', g); END IF; "
                       "EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I', pg_catalog.current_database(), g); "
                       "EXECUTE format('GRANT USAGE ON SCHEMA %s TO %I', '") +
            QString(schema).replace(u'\'', QStringLiteral("''")) +
            QStringLiteral("', g); "
                           "EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE %s TO %I', '") +
            dataTables.join(QStringLiteral(", ")) +
            QStringLiteral("', g); "
                           "EXECUTE format('REVOKE ALL ON TABLE YongHu, AccountRole FROM %I', g); "
                           "EXECUTE format('GRANT SELECT (%s) ON TABLE YongHu TO %I', '") +
            kReadableAccountColumns +
            QStringLiteral("', g); "
                           "EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO %I', '") +
            kOperatorFunctions.join(QStringLiteral(", ")) + QStringLiteral("', g); END $do$"),
    };
}

} // namespace

bool installed(DatabaseConnection& connection)
{
    QString error;
    return serverValue(connection,
                       QStringLiteral("SELECT 1 FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n "
                                      "ON n.oid = p.pronamespace WHERE p.proname = 'quorvane_claim' "
                                      "AND n.nspname = current_schema()"),
                       {}, &error)
        .has_value();
}

std::optional<QString> install(DatabaseConnection& connection)
{
    QString error;
    const std::optional<QString> schema =
        serverValue(connection, QStringLiteral("SELECT quote_ident(current_schema())"), {}, &error);
    if (!schema)
        return error.isEmpty() ? QStringLiteral("no current schema") : error;
    QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS AccountRole (SortId integer PRIMARY KEY, RoleName text NOT NULL "
                       "UNIQUE)"),
        QStringLiteral("REVOKE ALL ON TABLE AccountRole FROM PUBLIC"),
        // Objects an operator could create beside the tables would be found by the
        // functions that run as the owner.
        QStringLiteral("REVOKE CREATE ON SCHEMA %1 FROM PUBLIC").arg(*schema),
    };
    statements << functionStatements(*schema) << policyStatements() << grantStatements(*schema);
    return inTransaction(connection, statements);
}

QStringList giveAccountsRoles(DatabaseConnection& connection, QString* error)
{
    Statement without(connection,
                      QStringLiteral("SELECT y.SortId, y.ZhangHao, y.MiMa, y.AnQuanMa, y.MiBaoDa FROM YongHu y "
                                     "WHERE NOT EXISTS (SELECT 1 FROM AccountRole a WHERE a.SortId = y.SortId) "
                                     "ORDER BY y.SortId"),
                      {});
    if (!without.exec()) {
        *error = without.description();
        return {};
    }
    struct Account {
        qint32 id;
        QString name;
        QStringList secrets;
    };
    std::vector<Account> accounts;
    while (without.query().next()) {
        const QSqlQuery& row = without.query();
        accounts.push_back({row.value(0).toInt(), row.value(1).toString(),
                            {row.value(2).toString(), row.value(3).toString(), row.value(4).toString()}});
    }
    QStringList named;
    for (const Account& account : accounts) {
        QVariantList hashed;
        for (const QString& secret : account.secrets) {
            const std::optional<QString> h = PasswordHashes::isHash(secret) ? secret : PasswordHashes::hash(secret);
            if (!h) {
                *error = QStringLiteral("hashing a secret failed");
                return named;
            }
            hashed << sqlText(*h);
        }
        Statement rewrite(connection,
                          QStringLiteral("UPDATE YongHu SET MiMa = ?, AnQuanMa = ?, MiBaoDa = ? WHERE SortId = ?"),
                          hashed + QVariantList{account.id});
        Statement role(connection, QStringLiteral("SELECT quorvane_make_role(?, NULL)"), {account.id});
        if (!rewrite.exec() || !role.exec()) {
            *error = rewrite.description().isEmpty() ? role.description() : rewrite.description();
            return named;
        }
        named << account.name;
    }
    return named;
}

std::optional<QString> grantLobby(DatabaseConnection& connection, const QString& role)
{
    QString error;
    const std::optional<QString> quoted = serverValue(
        connection, QStringLiteral("SELECT quote_ident(rolname) FROM pg_catalog.pg_roles WHERE rolname = ?"), {role},
        &error);
    if (!quoted)
        return error.isEmpty() ? QStringLiteral("There is no role \"%1\" on this server: create it first "
                                                "(CREATE ROLE %1 LOGIN PASSWORD '...').")
                                     .arg(role)
                               : error;
    const std::optional<QString> names = serverValue(
        connection, QStringLiteral("SELECT quote_ident(current_database()) || ' ' || quote_ident(current_schema())"),
        {}, &error);
    if (!names)
        return error;
    const QString database = names->section(u' ', 0, 0);
    const QString schema = names->section(u' ', 1);
    return inTransaction(connection,
                         {QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(database, *quoted),
                          QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, *quoted),
                          QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2")
                              .arg(kLobbyFunctions.join(QStringLiteral(", ")), *quoted)});
}

std::optional<QString> roleOf(DatabaseConnection& connection, qint32 account)
{
    QString error;
    return serverValue(connection, QStringLiteral("SELECT RoleName FROM AccountRole WHERE SortId = ?"), {account},
                       &error);
}

namespace {

// A server that logs DDL (log_statement=ddl) would keep an ALTER ROLE ... PASSWORD sent as
// a statement, verifier and all. The verifier goes as a bound value to a function of this
// session instead, whose ALTER ROLE no log keeps; its failure is raised again without the
// statement it came from, which names the verifier.
std::optional<QString> setVerifier(DatabaseConnection& connection, qint32 account, const QString& verifier)
{
    QSqlQuery query(connection.database());
    QString error;
    if (!runStatements(query,
                       {QStringLiteral("CREATE FUNCTION pg_temp.quorvane_set_verifier(account integer, verifier text) "
                                       "RETURNS boolean LANGUAGE plpgsql AS $fn$ DECLARE r text; BEGIN "
                                       "SELECT RoleName INTO r FROM AccountRole WHERE SortId = account; "
                                       "IF NOT FOUND THEN RETURN false; END IF; "
                                       "EXECUTE format('ALTER ROLE %I PASSWORD %L', r, verifier); RETURN true; "
                                       "EXCEPTION WHEN OTHERS THEN "
                                       "RAISE EXCEPTION USING ERRCODE = SQLSTATE, MESSAGE = SQLERRM; END $fn$")},
                       &error))
        return error;
    Statement set(connection, QStringLiteral("SELECT pg_temp.quorvane_set_verifier(?, ?)"), {account, verifier});
    if (!set.exec() || !set.query().next())
        return set.description();
    if (!set.query().value(0).toBool())
        return QStringLiteral("The account has no login role yet: run create-tables first.");
    if (!runStatements(query, {QStringLiteral("DROP FUNCTION pg_temp.quorvane_set_verifier(integer, text)")}, &error))
        return error;
    // The hash of an account from before the roles would otherwise still log in once.
    Statement clearOld(connection, QStringLiteral("UPDATE YongHu SET MiMa = '' WHERE SortId = ?"), {account});
    if (!clearOld.exec())
        return clearOld.description();
    return std::nullopt;
}

} // namespace

std::optional<QString> setPassword(DatabaseConnection& connection, qint32 account, const QString& password)
{
    const std::optional<QString> verifier = scramVerifier(connection, password);
    if (!verifier)
        return QStringLiteral("libpq could not make the password's verifier");
    QSqlDatabase& db = connection.database();
    if (!db.transaction())
        return db.lastError().text();
    std::optional<QString> failure = setVerifier(connection, account, *verifier);
    if (!failure && !db.commit())
        failure = db.lastError().text();
    if (failure)
        db.rollback();
    return failure;
}

} // namespace AccessControl
