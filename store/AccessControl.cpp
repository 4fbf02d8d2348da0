#include "store/AccessControl.h"

#include "store/ChangeLog.h"
#include "store/DatabaseConnection.h"
#include "store/PasswordHashes.h"
#include "store/PeerChange.h"
#include "store/Schema.h"
#include "store/ScramVerifier.h"
#include "store/SqlText.h"
#include "store/Statement.h"
#include "store/StatementScript.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>

namespace AccessControl {
namespace {

// The account table's columns an operator may read: none of the secrets.
const QString kReadableAccountColumns = QStringLiteral("SortId, ZhangHao, XingMing, ShouJi, MiBaoWen");

// The functions, with the arguments that name them in GRANT and REVOKE.
const QStringList kOperatorFunctions = {QStringLiteral("quorvane_account()"), QStringLiteral("quorvane_version()"),
                                        QStringLiteral("quorvane_notice()"),
                                        QStringLiteral("quorvane_delete(text, text[], text[], integer, boolean)")};
const QStringList kLobbyFunctions = {QStringLiteral("quorvane_version()"), QStringLiteral("quorvane_notice()"),
                                     QStringLiteral("quorvane_login_role(text)"),
                                     QStringLiteral("quorvane_register(text, text, text, text, text, text, text)"),
                                     QStringLiteral("quorvane_claim(text, text, text)")};
const QStringList kOwnerFunctions = {
    QStringLiteral("quorvane_role_prefix()"), QStringLiteral("quorvane_role_name(bpchar)"),
    QStringLiteral("quorvane_make_role(integer, text)"),
    QStringLiteral("quorvane_units(text)"), QStringLiteral("quorvane_width(text)"),
    QStringLiteral("quorvane_check_registration(text, text, text, text, text, text, text)")};

// Misses after which an older account's claim is refused for an hour, and the wait
// before each answer per miss so far, in seconds, up to its bound.
constexpr int kClaimMisses = 10;
constexpr double kClaimWaitPerMiss = 0.5;
constexpr double kClaimWaitLongest = 4;

// The forms a registration's secrets arrive in: libsodium's argon2id string and libpq's
// SCRAM verifier. Dollar signs in brackets, so that no escape setting changes them.
const QString kHashForm = QStringLiteral(
    "'^[$]argon2id[$]v=19[$]m=[0-9]+,t=[0-9]+,p=[0-9]+[$][A-Za-z0-9+/]+[$][A-Za-z0-9+/]+$'");
const QString kVerifierForm =
    QStringLiteral("'^SCRAM-SHA-256[$][0-9]+:[A-Za-z0-9+/=]+[$][A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$'");

// What registration accepts of each field, as the registration window allows it, and the
// refusal otherwise. Each condition is an SQL expression over the function's arguments;
// the byte lengths come first so that a huge text is refused before it is counted.
struct FieldRule {
    QString acceptable;
    QString refusal;
};
const std::vector<FieldRule>& registrationRules()
{
    static const std::vector<FieldRule> all = {
        {QStringLiteral("octet_length(account) <= 200 AND quorvane_units(account) BETWEEN 6 AND 50"),
         QStringLiteral("the account name needs 6 to 50 characters")},
        // The window sets no longest name; nobody's name is longer than this.
        {QStringLiteral("octet_length(name) <= 800 AND quorvane_units(name) BETWEEN 2 AND 200"),
         QStringLiteral("the name needs 2 to 200 characters")},
        {QStringLiteral("phone ~ '^[0-9]{11}$'"), QStringLiteral("the phone number needs 11 digits")},
        {QStringLiteral("octet_length(question) <= 200 AND quorvane_width(question) >= 6 "
                        "AND quorvane_units(question) <= 50"),
         QStringLiteral("the question needs 6 characters or 3 Chinese ones, and at most 50")},
        {QStringLiteral("length(code_hash) <= 200 AND code_hash ~ %1").arg(kHashForm),
         QStringLiteral("the security code must arrive as an argon2id hash")},
        {QStringLiteral("length(answer_hash) <= 200 AND answer_hash ~ %1").arg(kHashForm),
         QStringLiteral("the answer must arrive as an argon2id hash")},
        {QStringLiteral("length(verifier) <= 300 AND verifier ~ %1").arg(kVerifierForm),
         QStringLiteral("the password must arrive as a SCRAM verifier")},
    };
    return all;
}

QString registrationChecks()
{
    QString body;
    for (const FieldRule& rule : registrationRules())
        body += QStringLiteral("IF (%1) IS NOT TRUE THEN RAISE EXCEPTION USING ERRCODE = '22023', "
                               "MESSAGE = 'registration refused: %2'; END IF; ")
                    .arg(rule.acceptable, rule.refusal);
    return body;
}

// What the account table keeps of an older account's password hash until its first
// login: the hash's parameters and salt, and a digest of the whole hash. A copy of the
// table (a backup) then holds nothing a claim would take for the password: the claim
// needs the hash itself, which only the password gives.
const QString kDigestMark = QStringLiteral("$sha256-");
QString storedDigestOf(const QString& hash)
{
    return QStringLiteral("regexp_replace(%1, '[$][^$]*$', '') || '%2' || encode(sha256(convert_to(%1, 'UTF8')), 'hex')")
        .arg(hash, kDigestMark);
}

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
    // No row and an SQL NULL both answer nothing with error left as it was. Callers that start
    // with an empty error can thus tell "not found" from a failed query.
    if (!statement.query().next() || statement.query().isNull(0))
        return std::nullopt;
    return statement.query().value(0).toString();
}

QStringList functionStatements(const QString& schema)
{
    // pg_temp last: a caller's temporary objects never stand in for the tables.
    const QString definer = QStringLiteral(" SECURITY DEFINER SET search_path = %1, pg_temp ").arg(schema);
    QStringList accountTables;
    for (const Schema::Table& table : Schema::tables()) {
        if (table.ownedByAccount)
            accountTables << u'\'' + table.name.toLower() + u'\'';
    }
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
        // An account's login role is named after the database and the account's name as
        // stored, so a client finds it from what the operator typed and logs in without the
        // lobby; the lengths keep two databases' names apart.
        QStringLiteral("CREATE OR REPLACE FUNCTION quorvane_role_name(account bpchar) RETURNS text "
                       "LANGUAGE sql STABLE AS $fn$ SELECT 'qv_' || substr(encode(sha256("
                       "convert_to(octet_length(pg_catalog.current_database()) || ':' || "
                       "pg_catalog.current_database(), 'UTF8') || bpcharsend(account)), 'hex'), 1, 40) $fn$"),
        // An operator's delete: the rows of one of the account's tables whose columns hold
        // the values given, of the caller's account only (the owner's tools name theirs),
        // and only when go; answers the ids deleted. The columns are looked up in the
        // table, each value compared as its column's type.
        QStringLiteral("CREATE OR REPLACE FUNCTION quorvane_delete(tab text, columns text[], vals text[], "
                       "account integer, go boolean) RETURNS SETOF integer LANGUAGE plpgsql") +
            definer +
            QStringLiteral("AS $fn$ DECLARE t regclass; cond text := ''; c text; ty text; n integer := 0; "
                           "id text; BEGIN "
                           "IF NOT go THEN RETURN; END IF; "
                           "IF lower(tab) NOT IN (%1) OR cardinality(columns) IS DISTINCT FROM cardinality(vals) "
                           "THEN RAISE EXCEPTION 'not a delete of an account''s rows'; END IF; "
                           "t := lower(tab)::regclass; "
                           "SELECT a.attname INTO id FROM pg_catalog.pg_attribute a WHERE a.attrelid = t "
                           "AND a.attnum = 1; "
                           "FOREACH c IN ARRAY columns LOOP n := n + 1; ty := NULL; "
                           "SELECT pg_catalog.format_type(a.atttypid, a.atttypmod) INTO ty FROM "
                           "pg_catalog.pg_attribute a WHERE a.attrelid = t AND a.attname = lower(c) "
                           "AND a.attnum > 0 AND NOT a.attisdropped; "
                           "IF ty IS NULL OR vals[n] IS NULL THEN RAISE EXCEPTION 'not a delete of an account''s rows'; "
                           "END IF; "
                           "cond := cond || format(' AND %I = CAST($1[%s] AS %s)', lower(c), n, ty); END LOOP; "
                           "RETURN QUERY EXECUTE format('DELETE FROM %s WHERE SortId = $2%s RETURNING %I', t, cond, id) "
                           "USING vals, COALESCE(quorvane_account(), CASE WHEN pg_catalog.pg_has_role(session_user, "
                           "(SELECT relowner FROM pg_catalog.pg_class WHERE oid = t), 'USAGE') THEN account END); "
                           "END $fn$")
                .arg(accountTables.join(QStringLiteral(", "))),
        // Gives an account its login role, a member of the operator group; without a
        // verifier the role has no password until the account's first login sets it.
        QStringLiteral("CREATE OR REPLACE FUNCTION quorvane_make_role(account integer, verifier text) RETURNS text "
                       "LANGUAGE plpgsql") +
            definer +
            QStringLiteral("AS $fn$ DECLARE r text := quorvane_role_name((SELECT ZhangHao FROM YongHu "
                           "WHERE SortId = account)); BEGIN "
                           "IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = r) THEN "
                           "EXECUTE format('CREATE ROLE %I LOGIN', r); END IF; "
                           "EXECUTE format('ALTER ROLE %I LOGIN CONNECTION LIMIT %s PASSWORD %L', r, %1, verifier); ")
                .arg(kAccountConnections) +
            QStringLiteral("EXECUTE format('GRANT %I TO %I', quorvane_role_prefix() || '_operators', r); "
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
        // Lengths as the client counts them, in UTF-16 code units, and the registration
        // window's width, in which a character beyond ASCII counts twice.
        QStringLiteral("CREATE OR REPLACE FUNCTION quorvane_units(t text) RETURNS integer LANGUAGE sql IMMUTABLE "
                       "AS $fn$ SELECT char_length(t) + (SELECT count(*) FROM regexp_split_to_table(t, '') c "
                       "WHERE ascii(c) > 65535)::integer $fn$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION quorvane_width(t text) RETURNS integer LANGUAGE sql IMMUTABLE "
                       "AS $fn$ SELECT char_length(t) + (SELECT count(*) FROM regexp_split_to_table(t, '') c "
                       "WHERE ascii(c) > 127)::integer $fn$"),
        // A client of the lobby may be anybody's program: what the registration window
        // refuses is refused here too.
        QStringLiteral("CREATE OR REPLACE FUNCTION quorvane_check_registration(account text, name text, phone text, "
                       "code_hash text, question text, answer_hash text, verifier text) RETURNS void "
                       "LANGUAGE plpgsql") +
            definer + QStringLiteral("AS $fn$ BEGIN ") + registrationChecks() + QStringLiteral("END $fn$"),
        // Registration: -1 when the name is taken, -3 while the administrator keeps
        // registration closed, 0 when the account and its role exist. The secrets arrive
        // as hashes and the password as a SCRAM verifier only. The administrator's own
        // tools, logged in as the owner, add accounts whatever the setting.
        QStringLiteral("CREATE OR REPLACE FUNCTION quorvane_register(account text, name text, phone text, "
                       "code_hash text, question text, answer_hash text, verifier text) RETURNS integer "
                       "LANGUAGE plpgsql") +
            definer +
            QStringLiteral("AS $fn$ DECLARE id integer; BEGIN "
                           "IF verifier IS NULL OR verifier NOT LIKE 'SCRAM-SHA-256$%' "
                           "OR code_hash NOT LIKE '$argon2%' OR answer_hash NOT LIKE '$argon2%' THEN "
                           "RAISE EXCEPTION 'secrets must arrive as hashes and a SCRAM verifier'; END IF; "
                           "IF session_user <> current_user THEN "
                           "IF EXISTS (SELECT 1 FROM ServerSetting s WHERE s.Setting = 'registration' AND s.Value = 'off') "
                           "THEN RETURN -3; END IF; "
                           "PERFORM quorvane_check_registration(account, name, phone, code_hash, question, "
                           "answer_hash, verifier); "
                           // Each registration makes a role of the whole server: through the lobby at
                           // most a few a minute, and a day's worth, are made.
                           "LOCK TABLE Registration IN EXCLUSIVE MODE; "
                           "DELETE FROM Registration WHERE At < now() - interval '1 day'; "
                           "IF (SELECT count(*) FROM Registration WHERE At > now() - interval '1 minute') >= %1 "
                           "OR (SELECT count(*) FROM Registration) >= %2 THEN RETURN -4; END IF; "
                           "INSERT INTO Registration (At) VALUES (now()); END IF; ")
                .arg(kRegistrationsPerMinute)
                .arg(kRegistrationsPerDay) +
            QStringLiteral(
                           "BEGIN INSERT INTO YongHu (ZhangHao, MiMa, XingMing, ShouJi, AnQuanMa, MiBaoWen, MiBaoDa) "
                           "VALUES (account, '', name, phone, code_hash, question, answer_hash) "
                           "RETURNING SortId INTO id; "
                           "EXCEPTION WHEN unique_violation THEN RETURN -1; END; "
                           "PERFORM quorvane_make_role(id, verifier); RETURN 0; END $fn$"),
        // The first login of an account made before the roles: the client proves the old
        // password by the hash it makes with the stored salt; the role then takes the
        // verifier and the stored hash goes. Misses are counted, each later attempt waits
        // longer before anything is compared (a parallel one waits for the row), and after
        // enough of them the account is refused for an hour. The answer only says whether
        // the attempt was compared at all, never whether it fitted: a client that read it
        // before the transaction ends could drop the connection and have its miss undone.
        // The role's connection after the commit is the proof.
        QStringLiteral("CREATE OR REPLACE FUNCTION quorvane_claim(account text, attempt text, verifier text) "
                       "RETURNS boolean LANGUAGE plpgsql") +
            definer +
            QStringLiteral("AS $fn$ DECLARE id integer; stored text; r text; missed integer; since timestamptz; BEGIN "
                           "IF verifier IS NULL OR length(verifier) > 300 OR verifier !~ %1 "
                           "OR attempt IS NULL OR length(attempt) > 200 THEN RETURN false; END IF; "
                           "SELECT y.SortId, y.MiMa, a.RoleName INTO id, stored, r FROM YongHu y "
                           "JOIN AccountRole a ON a.SortId = y.SortId WHERE y.ZhangHao = CAST(account AS bpchar) "
                           "FOR UPDATE OF y; "
                           "IF NOT FOUND OR stored NOT LIKE '$argon2%' THEN RETURN false; END IF; "
                           "SELECT c.Misses, c.LastMiss INTO missed, since FROM ClaimMiss c WHERE c.SortId = id; "
                           "IF NOT FOUND OR since < clock_timestamp() - interval '1 hour' THEN missed := 0; END IF; "
                           "IF missed >= %2 THEN RETURN false; END IF; "
                           "PERFORM pg_sleep(least(missed * %3, %4)); "
                           "IF stored IS DISTINCT FROM %5 THEN "
                           "INSERT INTO ClaimMiss (SortId, Misses, LastMiss) VALUES (id, missed + 1, clock_timestamp()) "
                           "ON CONFLICT (SortId) DO UPDATE SET Misses = EXCLUDED.Misses, LastMiss = EXCLUDED.LastMiss; "
                           "RETURN true; END IF; "
                           "EXECUTE format('ALTER ROLE %I PASSWORD %L', r, verifier); "
                           "UPDATE YongHu SET MiMa = '' WHERE SortId = id; "
                           "DELETE FROM ClaimMiss WHERE SortId = id; RETURN true; END $fn$")
                .arg(kVerifierForm)
                .arg(kClaimMisses)
                .arg(kClaimWaitPerMiss)
                .arg(kClaimWaitLongest)
                .arg(storedDigestOf(QStringLiteral("attempt"))),
    };
}

QStringList policyStatements()
{
    QStringList statements;
    for (const Schema::Table& table : Schema::tables()) {
        // Tables without an account's rows are skipped. A table that is not marked as owned but
        // has SortId as its id column still gets the policy, so that an account sees only its own
        // entry there.
        if (!table.ownedByAccount && table.idColumn != QLatin1String("SortId"))
            continue;
        // The scalar subquery lets the planner call the function once per statement instead of
        // once per row. A session whose user is not in AccountRole gets NULL, which matches no row
        // and lets no write through. Row security is not forced on the owner, so the functions
        // running as owner still see every row.
        const QString own = QStringLiteral("SortId = (SELECT quorvane_account())");
        statements << QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(table.name)
                   << QStringLiteral("DROP POLICY IF EXISTS account_rows ON %1").arg(table.name)
                   << QStringLiteral("CREATE POLICY account_rows ON %1 USING (%2) WITH CHECK (%2)").arg(table.name, own);
    }
    return statements;
}

// Ids are the server's: an operator inserts every column but the id and changes every
// column but the id and the owner. An id chosen ahead would make another account's next
// insert fail on a duplicate key; row-level security keeps SortId within the account
// anyway, and no write of the program moves a row to another account.
QString rowRights(const Schema::Table& table)
{
    QStringList changed = table.columnNames();
    changed.removeAll(QStringLiteral("SortId"));
    // Rights on columns only, and no right to delete: any right on the whole table lets a
    // login LOCK TABLE it, and with it every account's reads and writes of it; the
    // operators delete through quorvane_delete.
    return QStringLiteral("EXECUTE format('REVOKE ALL ON TABLE %1 FROM %I', g); "
                          "EXECUTE format('GRANT SELECT (%4, %2), INSERT (%2), UPDATE (%3) ON TABLE %1 TO %I', g); ")
        .arg(table.name, table.columnNames().join(QStringLiteral(", ")), changed.join(QStringLiteral(", ")),
             table.idColumn);
}

QStringList grantStatements(const QString& schema)
{
    QString dataRights;
    for (const Schema::Table& table : Schema::tables()) {
        if (table.ownedByAccount)
            dataRights += rowRights(table);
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
            QStringLiteral("', g); ") + dataRights +
            QStringLiteral("EXECUTE format('REVOKE ALL ON TABLE YongHu, AccountRole FROM %I', g); "
                           "EXECUTE format('GRANT SELECT (%s) ON TABLE YongHu TO %I', '") +
            kReadableAccountColumns +
            QStringLiteral("', g); "
                           "EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO %I', '") +
            kOperatorFunctions.join(QStringLiteral(", ")) + QStringLiteral("', g); END $do$"),
        // Roles of older installs were named after the account's number; a rename keeps
        // the role's password.
        QStringLiteral("DO $do$ DECLARE a record; n text; BEGIN FOR a IN SELECT r.SortId, r.RoleName, y.ZhangHao "
                       "FROM AccountRole r JOIN YongHu y ON y.SortId = r.SortId LOOP "
                       "n := quorvane_role_name(a.ZhangHao); IF n <> a.RoleName THEN "
                       "EXECUTE format('ALTER ROLE %I RENAME TO %I', a.RoleName, n); "
                       "UPDATE AccountRole SET RoleName = n WHERE SortId = a.SortId; END IF; END LOOP; END $do$"),
        QStringLiteral("DO $do$ DECLARE r text; BEGIN FOR r IN SELECT RoleName FROM AccountRole LOOP "
                       "EXECUTE format('ALTER ROLE %I CONNECTION LIMIT %s', r, %1); END LOOP; END $do$")
            .arg(kAccountConnections),
        // Neither the program nor the lobby makes temporary tables, and without the right
        // nobody fills the server's disk with them: temp_file_limit is a superuser's.
        QStringLiteral("DO $do$ BEGIN EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', "
                       "pg_catalog.current_database()); END $do$"),
    };
}

} // namespace

QString roleNameOf(const QString& catalog, const QString& account)
{
    const QByteArray database = catalog.toUtf8();
    const QByteArray named = QByteArray::number(database.size()) + ':' + database + account.toUtf8();
    return QStringLiteral("qv_") +
           QString::fromLatin1(QCryptographicHash::hash(named, QCryptographicHash::Sha256).toHex().left(40));
}

QStringList accountLockStatements()
{
    // Rights on the column only: LOCK TABLE asks for rights on the table, so no login can
    // take the whole table and with it every account's turn.
    const QString own = QStringLiteral("SortId = (SELECT quorvane_account())");
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS AccountLock (SortId integer PRIMARY KEY, "
                       "LastPosition bigint NOT NULL DEFAULT 0, Channel text NOT NULL DEFAULT ") +
            PeerChange::kNewChannel + u')',
        QStringLiteral("REVOKE ALL ON TABLE AccountLock FROM PUBLIC"),
        QStringLiteral("ALTER TABLE AccountLock ENABLE ROW LEVEL SECURITY"),
        QStringLiteral("DO $do$ BEGIN IF to_regprocedure('quorvane_account()') IS NOT NULL THEN "
                       "DROP POLICY IF EXISTS account_rows ON AccountLock; "
                       "CREATE POLICY account_rows ON AccountLock USING (%1) WITH CHECK (%1); "
                       "EXECUTE format('GRANT SELECT (SortId, Channel), INSERT (SortId), UPDATE (SortId) "
                       "ON TABLE AccountLock TO %I', "
                       "quorvane_role_prefix() || '_operators'); END IF; END $do$")
            .arg(own),
    };
}

QStringList ownerTables()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS ClaimMiss (SortId integer PRIMARY KEY, Misses integer NOT NULL, "
                       "LastMiss timestamptz NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS ServerSetting (Setting text PRIMARY KEY, Value text NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS LobbyRole (RoleName text PRIMARY KEY)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS Registration (At timestamptz NOT NULL)"),
        QStringLiteral("REVOKE ALL ON TABLE ClaimMiss, ServerSetting, LobbyRole, Registration FROM PUBLIC"),
    };
}

bool installed(DatabaseConnection& connection)
{
    QString error;
    return serverValue(connection,
                       QStringLiteral("SELECT 1 FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n "
                                      "ON n.oid = p.pronamespace WHERE p.proname = 'quorvane_delete' "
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
    QStringList statements = ownerTables();
    statements << QStringList{
        QStringLiteral("CREATE TABLE IF NOT EXISTS AccountRole (SortId integer PRIMARY KEY, RoleName text NOT NULL "
                       "UNIQUE)"),
        QStringLiteral("REVOKE ALL ON TABLE AccountRole FROM PUBLIC"),
        // Objects an operator could create beside the tables would be found by the
        // functions that run as the owner.
        QStringLiteral("REVOKE CREATE ON SCHEMA %1 FROM PUBLIC").arg(*schema),
    };
    statements << functionStatements(*schema) << policyStatements() << grantStatements(*schema)
               << accountLockStatements() << ChangeLog::accessStatements();
    return inTransaction(connection, statements);
}

GivenRoles giveAccountsRoles(DatabaseConnection& connection, QString* error)
{
    // Also the accounts whose role still waits for its first login, in case an older
    // version hashed an empty password for them.
    Statement waiting(connection,
                      QStringLiteral("SELECT y.SortId, y.ZhangHao, y.MiMa, y.AnQuanMa, y.MiBaoDa, a.SortId IS NULL "
                                     "FROM YongHu y LEFT JOIN AccountRole a ON a.SortId = y.SortId "
                                     "WHERE a.SortId IS NULL OR y.MiMa <> '' ORDER BY y.SortId"),
                      {});
    if (!waiting.exec()) {
        *error = waiting.description();
        return {};
    }
    struct Account {
        qint32 id;
        QString name;
        QString password;
        QStringList otherSecrets;
        bool withoutRole;
    };
    std::vector<Account> accounts;
    while (waiting.query().next()) {
        const QSqlQuery& row = waiting.query();
        accounts.push_back({row.value(0).toInt(), row.value(1).toString(), row.value(2).toString(),
                            {row.value(3).toString(), row.value(4).toString()}, row.value(5).toBool()});
    }
    GivenRoles given;
    for (const Account& account : accounts) {
        // Kept as its digest by an earlier run: claimable, and nothing more to do.
        if (account.password.contains(kDigestMark))
            continue;
        // Only the hash of a password somebody chose can be claimed.
        const bool claimable =
            PasswordHashes::isHash(account.password) && !PasswordHashes::matches(account.password, QString());
        if (!claimable)
            given.needNewPassword << account.name;
        if (!account.withoutRole) {
            Statement unclaimable(connection, QStringLiteral("UPDATE YongHu SET MiMa = '' WHERE SortId = ?"),
                                  {account.id});
            if (!claimable && !unclaimable.exec()) {
                *error = unclaimable.description();
                return given;
            }
            continue;
        }
        QVariantList secrets{sqlText(claimable ? account.password : QString())};
        for (const QString& secret : account.otherSecrets) {
            const std::optional<QString> h = PasswordHashes::isHash(secret) ? secret : PasswordHashes::hash(secret);
            if (!h) {
                *error = QStringLiteral("hashing a secret failed");
                return given;
            }
            secrets << sqlText(*h);
        }
        Statement rewrite(connection,
                          QStringLiteral("UPDATE YongHu SET MiMa = ?, AnQuanMa = ?, MiBaoDa = ? WHERE SortId = ?"),
                          secrets + QVariantList{account.id});
        Statement role(connection, QStringLiteral("SELECT quorvane_make_role(?, NULL)"), {account.id});
        if (!rewrite.exec() || !role.exec()) {
            *error = rewrite.description().isEmpty() ? role.description() : rewrite.description();
            return given;
        }
        given.roles << account.name;
    }
    Statement digested(connection,
                       QStringLiteral("UPDATE YongHu SET MiMa = %1 WHERE MiMa LIKE '$argon2%' AND strpos(MiMa, '%2') = 0")
                           .arg(storedDigestOf(QStringLiteral("MiMa")), kDigestMark),
                       {});
    if (!digested.exec())
        *error = digested.description();
    return given;
}

std::optional<QString> otherTeamsAtRisk(DatabaseConnection& connection, QString* error)
{
    const std::optional<QString> others = serverValue(
        connection,
        // Every account's role is a member of its database's operator group.
        QStringLiteral("SELECT count(DISTINCT m.member) FROM pg_catalog.pg_auth_members m "
                       "JOIN pg_catalog.pg_roles g ON g.oid = m.roleid WHERE g.rolname ~ '^qv[0-9]+_operators$' "
                       "AND g.rolname <> (SELECT 'qv' || oid || '_operators' FROM pg_catalog.pg_database "
                       "WHERE datname = pg_catalog.current_database()) "
                       "AND pg_catalog.current_setting('server_version_num')::integer < 160000 "
                       "AND NOT (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = current_user) "
                       "HAVING count(*) > 0"),
        {}, error);
    if (!others)
        return std::nullopt;
    return QStringLiteral("This server holds %1 login role(s) of other databases' accounts, and before "
                          "PostgreSQL 16 an owner that may create roles may change every role of the server: "
                          "this team's owner could take over another team's accounts, and theirs this team's. "
                          "Give each team a server of its own or PostgreSQL 16 or later, or pass --only-team "
                          "when every database on this server is this team's.")
        .arg(*others);
}

namespace {

// What makes a role unfit to be the lobby, the login every operator machine stores: a
// condition on the role r of pg_roles, and how the refusal says it.
struct LobbyUnfit {
    QString condition;
    QString words;
};
const std::vector<LobbyUnfit>& lobbyUnfit()
{
    static const std::vector<LobbyUnfit> all = {
        {QStringLiteral("NOT r.rolcanlogin"), QStringLiteral("it cannot log in")},
        {QStringLiteral("r.rolsuper"), QStringLiteral("it is a superuser")},
        {QStringLiteral("r.rolcreaterole"), QStringLiteral("it may create roles")},
        {QStringLiteral("r.rolcreatedb"), QStringLiteral("it may create databases")},
        {QStringLiteral("r.rolreplication"), QStringLiteral("it may replicate")},
        {QStringLiteral("r.rolbypassrls"), QStringLiteral("it bypasses row-level security")},
        {QStringLiteral("left(r.rolname, 3) = 'pg_'"), QStringLiteral("it is one of the server's own roles")},
        {QStringLiteral("r.rolname ~ '^qv([0-9]+)?_' OR EXISTS (SELECT 1 FROM AccountRole a WHERE a.RoleName = "
                        "r.rolname)"),
         QStringLiteral("it is an account's role or a group of accounts")},
        {QStringLiteral("r.rolname = current_user OR r.oid = (SELECT datdba FROM pg_catalog.pg_database "
                        "WHERE datname = pg_catalog.current_database())"),
         QStringLiteral("it owns the database")},
        {QStringLiteral("EXISTS (SELECT 1 FROM pg_catalog.pg_auth_members m WHERE m.member = r.oid OR m.roleid = "
                        "r.oid)"),
         QStringLiteral("it is a member of a role, or has members")},
        {QStringLiteral("EXISTS (SELECT 1 FROM pg_catalog.pg_shdepend d WHERE d.refclassid = "
                        "'pg_catalog.pg_authid'::regclass AND d.refobjid = r.oid AND d.deptype = 'o')"),
         QStringLiteral("it owns objects")},
    };
    return all;
}

// The session defaults a role has in this database, as "name=value".
QStringList sessionDefaults(DatabaseConnection& connection, const QString& role, QString* error)
{
    Statement defaults(connection,
                       QStringLiteral("SELECT unnest(s.setconfig) FROM pg_catalog.pg_db_role_setting s "
                                      "JOIN pg_catalog.pg_roles r ON r.oid = s.setrole WHERE r.rolname = ? AND "
                                      "s.setdatabase IN (0, (SELECT oid FROM pg_catalog.pg_database "
                                      "WHERE datname = pg_catalog.current_database())) ORDER BY 1"),
                       {role});
    QStringList found;
    if (!defaults.exec()) {
        *error = defaults.description();
        return found;
    }
    while (defaults.query().next())
        found << defaults.query().value(0).toString();
    return found;
}

// Resets what the role could set for itself, in this database and everywhere: the
// settings any user may make. What only a superuser may set stays as the server's
// administrator made it, whoever runs this.
std::optional<QString> resetDefaults(DatabaseConnection& connection, const QString& role)
{
    Statement resets(connection,
                     QStringLiteral("SELECT CASE WHEN s.setdatabase = 0 THEN format('ALTER ROLE %I RESET %I', "
                                    "r.rolname, split_part(c, '=', 1)) ELSE format('ALTER ROLE %I IN DATABASE %I "
                                    "RESET %I', r.rolname, pg_catalog.current_database(), split_part(c, '=', 1)) END "
                                    "FROM pg_catalog.pg_db_role_setting s JOIN pg_catalog.pg_roles r "
                                    "ON r.oid = s.setrole CROSS JOIN LATERAL unnest(s.setconfig) c "
                                    "WHERE r.rolname = ? AND s.setdatabase IN (0, (SELECT oid FROM "
                                    "pg_catalog.pg_database WHERE datname = pg_catalog.current_database())) "
                                    "AND coalesce((SELECT p.context FROM pg_catalog.pg_settings p "
                                    "WHERE p.name = split_part(c, '=', 1)), 'user') = 'user'"),
                     {role});
    if (!resets.exec())
        return resets.description();
    QStringList statements;
    while (resets.query().next())
        statements << resets.query().value(0).toString();
    if (statements.isEmpty())
        return std::nullopt;
    return inTransaction(connection, statements);
}

} // namespace

std::optional<QString> grantLobby(DatabaseConnection& connection, const QString& role)
{
    QStringList reasons;
    for (const LobbyUnfit& unfit : lobbyUnfit())
        reasons << QStringLiteral("CASE WHEN %1 THEN '%2' END")
                       .arg(unfit.condition, QString(unfit.words).replace(u'\'', QStringLiteral("''")));
    Statement look(connection,
                   QStringLiteral("SELECT quote_ident(r.rolname), array_to_string(ARRAY[%1], '; '), "
                                  "quote_ident(current_database()), quote_ident(current_schema()) "
                                  "FROM pg_catalog.pg_roles r WHERE r.rolname = ?")
                       .arg(reasons.join(QStringLiteral(", "))),
                   {role});
    if (!look.exec())
        return look.description();
    if (!look.query().next())
        return QStringLiteral("There is no role \"%1\" on this server: create it first "
                              "(CREATE ROLE %1 LOGIN PASSWORD '...').")
            .arg(role);
    const QString quoted = look.query().value(0).toString();
    const QString unfit = look.query().value(1).toString();
    const QString database = look.query().value(2).toString();
    const QString schema = look.query().value(3).toString();
    look.query().finish();
    if (!unfit.isEmpty())
        return QStringLiteral("Refused lobby \"%1\": %2. The lobby must be a plain login role made for it alone "
                              "(CREATE ROLE %1 LOGIN PASSWORD '...').")
            .arg(role, unfit);
    if (const std::optional<QString> failed = inTransaction(
            connection, {QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(database, quoted),
                         QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, quoted),
                         QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2")
                             .arg(kLobbyFunctions.join(QStringLiteral(", ")), quoted),
                         QStringLiteral("ALTER ROLE %1 CONNECTION LIMIT %2").arg(quoted).arg(kLobbyConnections)}))
        return failed;
    Statement remember(connection,
                       QStringLiteral("INSERT INTO LobbyRole (RoleName) VALUES (?) ON CONFLICT (RoleName) DO NOTHING"),
                       {role});
    if (!remember.exec())
        return remember.description();
    return resetDefaults(connection, role);
}

std::vector<LobbySettings> repairLobbies(DatabaseConnection& connection, QString* error)
{
    Statement lobbies(connection,
                      QStringLiteral("SELECT RoleName FROM LobbyRole l WHERE EXISTS (SELECT 1 FROM "
                                     "pg_catalog.pg_roles r WHERE r.rolname = l.RoleName) ORDER BY RoleName"),
                      {});
    std::vector<LobbySettings> repaired;
    if (!lobbies.exec()) {
        *error = lobbies.description();
        return repaired;
    }
    QStringList roles;
    while (lobbies.query().next())
        roles << lobbies.query().value(0).toString();
    for (const QString& role : roles) {
        const QStringList before = sessionDefaults(connection, role, error);
        if (!error->isEmpty())
            return repaired;
        if (before.isEmpty())
            continue;
        if (const std::optional<QString> failed = resetDefaults(connection, role)) {
            *error = *failed;
            return repaired;
        }
        LobbySettings lobby{role, {}, sessionDefaults(connection, role, error)};
        for (const QString& setting : before) {
            if (!lobby.kept.contains(setting))
                lobby.reset << setting;
        }
        repaired.push_back(lobby);
    }
    return repaired;
}

std::optional<QString> setRegistrationOpen(DatabaseConnection& connection, bool open)
{
    Statement setting(connection,
                      QStringLiteral("INSERT INTO ServerSetting (Setting, Value) VALUES ('registration', ?) "
                                     "ON CONFLICT (Setting) DO UPDATE SET Value = EXCLUDED.Value"),
                      {open ? QStringLiteral("on") : QStringLiteral("off")});
    if (!setting.exec())
        return setting.description();
    return std::nullopt;
}

// Answers nothing both when the account has no role and when the query fails.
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
