/*
 * Tests the server-side separation of logins: a lobby that checks the schema and registers
 * accounts, a role for each account that works on that account's rows only, and the owner that
 * installs and upgrades. Most tests create the lobby, register accounts through it, log in and
 * then try permitted and forbidden statements. The login in ConnectionSettings::current() is
 * shared state: logIn() and setCurrent() change it, and asCurrent() runs under it, answering rows
 * and an error text. Once a login has replaced it, database.makeCurrent() must bring back the
 * owner before sql() is used.
 */
#include "store/AccessControl.h"
#include "store/PasswordHashes.h"
#include "store/PeerChange.h"
#include "store/SchemaCheck.h"
#include "store/SchemaVersion.h"
#include "tests/support/AccountRolesFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/OpenTransaction.h"

#include <QSqlDriver>

namespace {

// The lobby passes the start's checks, yet it may not read a single table, not even to count its
// rows. The refusal expected is the server's own error text, so the client's code plays no part in
// it.
TEST_P(AccountRolesTest, TheLobbyStartsAndRegistersButReadsNoTable)
{
    const ConnectionSettings lobby = createLobby();
    {
        // The start's schema check only looks the tables up; it writes nothing.
        CShuJuKu db(lobby);
        ASSERT_TRUE(db.IsOpen());
        EXPECT_TRUE(SchemaCheck::run(db.connection(), QStringLiteral("2018.11.09.03")));
        EXPECT_EQ(db.QueryVersion(), 0);
        EXPECT_EQ(db.szLatestVersion.str(), QStringLiteral("2018.11.09.03"));
    }
    ConnectionSettings::setCurrent(lobby);
    // AccountRole is named by hand and the other tables are taken from the schema, so a table
    // added there is covered without changing this test.
    QStringList tables{QStringLiteral("AccountRole")};
    for (const Schema::Table& table : Schema::tables())
        tables << table.name;
    for (const QString& table : tables) {
        SCOPED_TRACE(table.toStdString());
        // The table names come from the schema.
        EXPECT_TRUE(asCurrent(QStringLiteral("SELECT count(*) FROM %1").arg(table)).second.contains(
            QLatin1String("permission denied")));
    }
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'\n').toStdString();
}

TEST_P(AccountRolesTest, AnAccountLogsInAsItsRoleAndWorksOnItsRows)
{
    const ConnectionSettings lobby = createLobby();
    const qint32 id = registerThrough(lobby, QStringLiteral("zhang01"));
    // The expected results are -1 for a name that does not exist, 0 for a refused password and 1
    // for a login. A name with a trailing space gives 0, not -1. The successful case has to stay
    // last, because everything after the loop works as the account it logs in.
    const struct {
        const char* what;
        QString account;
        QString password;
        int result;
    } cases[] = {
        {"unknown name", QStringLiteral("nobody1"), kPassword, -1},
        {"wrong password", QStringLiteral("zhang01"), QStringLiteral("Secret2"), 0},
        {"name with trailing space", QStringLiteral("zhang01 "), kPassword, 0},
        {"right", QStringLiteral("zhang01"), kPassword, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(logIn(lobby, c.account, c.password), c.result);
        // A failed attempt must leave the account id at 0, so no earlier or half-finished login
        // remains in force.
        EXPECT_EQ(g_nSortId, c.result == 1 ? id : 0);
    }
    // Logging in replaces the lobby in the current settings by the account's own role, and the
    // CShuJuKu opened next without settings uses that role.
    EXPECT_NE(ConnectionSettings::current().loginName, lobby.loginName);

    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("旗舰店")), 1);
    const CDianPu shop = mainWindow.first<CDianPu>();
    EXPECT_EQ(db.UpdateDianPu(shop, QStringLiteral("专卖店")), 1);
    // Loading everything again makes the checks look at what the database holds after the update,
    // not at the copy taken from mainWindow.
    db.LoadAll();
    ASSERT_EQ(db.account.arrDianPu.size(), 1);
    EXPECT_EQ(db.account.arrDianPu[0].DianPu, QStringLiteral("专卖店"));
    EXPECT_EQ(db.DeleteDianPu(db.account.arrDianPu[0]), 1);
    EXPECT_EQ(db.QueryAccountInfo(), 0);
    EXPECT_EQ(db.szAccountName.str(), QStringLiteral("zhang01"));
    EXPECT_EQ(db.QueryNotices(), 0); // no announcement yet
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'\n').toStdString();
}

// Both accounts get one row in each table owned by an account. The first account's role then tries
// to read, change, delete, lock, add and hand over rows. Two kinds of refusal have to be told
// apart: row filtering, which raises no error and finds nothing, and a missing right, which raises
// one.
TEST_P(AccountRolesTest, ARoleNeitherSeesNorChangesAnotherAccountsRows)
{
    const ConnectionSettings lobby = createLobby();
    const qint32 mine = registerThrough(lobby, QStringLiteral("zhang01"));
    const qint32 theirs = registerThrough(lobby, QStringLiteral("lisi02"));
    // One row of each data table for each account, stored by the owner.
    QStringList dataTables;
    for (const Schema::Table& table : Schema::tables()) {
        if (!table.ownedByAccount)
            continue;
        dataTables << table.name;
        for (const qint32 account : {mine, theirs})
            sql(QStringLiteral("INSERT INTO %1 (SortId) VALUES (?)").arg(table.name), {account});
    }
    ASSERT_EQ(logIn(lobby, QStringLiteral("zhang01"), kPassword), 1);

    for (const QString& table : dataTables) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(asCurrent(QStringLiteral("SELECT SortId FROM %1").arg(table)).first,
                  QStringList{QString::number(mine)});
        // The column after SortId, which every data table has; the names come from the schema.
        const QString column = Schema::table(table).columns[1].name;
        // The column is set to its own value, so the statement would be harmless if it got
        // through. It meets no error: the other account's row is invisible to the role, so the
        // count of changed rows is 0.
        EXPECT_EQ(asCurrent(QStringLiteral("UPDATE %1 SET %2 = %2 WHERE SortId = ?").arg(table, column), {theirs})
                      .first,
                  QStringList{QStringLiteral("0")});
        // Deletes go through the owner's function, which keeps to the caller's account
        // whatever account it is told.
        EXPECT_TRUE(asCurrent(QStringLiteral("DELETE FROM %1 WHERE SortId = ?").arg(table), {theirs})
                        .second.contains(QLatin1String("permission denied")));
        // The other account's id is passed both as the key to delete by and as the account. An
        // empty answer shows that neither argument lets the caller reach beyond its own rows.
        EXPECT_EQ(asCurrent(QStringLiteral("SELECT count(*) FROM quorvane_delete(?, ARRAY['SortId'], "
                                           "ARRAY[CAST(? AS text)], ?, true)"),
                            {table, theirs, theirs})
                      .first,
                  QStringList{QStringLiteral("0")});
        // No right on the whole table, so no lock on it that would hold up every account.
        for (const char* mode : {"ACCESS SHARE", "ROW EXCLUSIVE", "SHARE", "ACCESS EXCLUSIVE"}) {
            SCOPED_TRACE(mode);
            // PostgreSQL refuses LOCK TABLE outside a transaction block. Inside a DO block it is
            // accepted, so the error seen here is about rights and not about the missing
            // transaction.
            const QString refusal =
                asCurrent(QStringLiteral("DO $do$ BEGIN LOCK TABLE %1 IN %2 MODE; END $do$").arg(table, QLatin1String(mode)))
                    .second;
            EXPECT_TRUE(refusal.contains(QLatin1String("permission denied"))) << refusal.toStdString();
        }
        // The expected error differs from the others: the role may insert into the table, and it
        // is the row policy that rejects a foreign SortId.
        EXPECT_TRUE(asCurrent(QStringLiteral("INSERT INTO %1 (SortId) VALUES (?)").arg(table), {theirs})
                        .second.contains(QLatin1String("row-level security")));
        // Nor can one of its own rows be handed over to the other account: the owner
        // column is not the operators' to change (and the policy would refuse the row).
        EXPECT_TRUE(asCurrent(QStringLiteral("UPDATE %1 SET SortId = ? WHERE SortId = ?").arg(table), {theirs, mine})
                        .second.contains(QLatin1String("permission denied")));
    }
    // Of the accounts' own table the role sees just its own row, and from that row it may not read
    // the three secret columns. Rights on this table are therefore given by column, and a query
    // naming a column without a grant fails as a whole.
    EXPECT_EQ(asCurrent(QStringLiteral("SELECT ZhangHao FROM YongHu")).first, QStringList{QStringLiteral("zhang01")});
    for (const char* secret : {"MiMa", "AnQuanMa", "MiBaoDa"}) {
        SCOPED_TRACE(secret);
        EXPECT_TRUE(asCurrent(QStringLiteral("SELECT %1 FROM YongHu").arg(QLatin1String(secret)))
                        .second.contains(QLatin1String("permission denied")));
    }
    EXPECT_TRUE(asCurrent(QStringLiteral("UPDATE YongHu SET XingMing = 'x'")).second.contains(
        QLatin1String("permission denied")));
    // Nothing of its own beside the tables, where the owner's functions would find it.
    EXPECT_TRUE(asCurrent(QStringLiteral("CREATE TABLE Extra (x integer)")).second.contains(
        QLatin1String("permission denied")));

    database.makeCurrent();
    for (const QString& table : dataTables) {
        SCOPED_TRACE(table.toStdString());
        // Counted as the owner, who sees all rows: the other account's row is still there after
        // every attempt above.
        EXPECT_EQ(count(table, theirs), 1);
    }
}

// LoginAsOwnRole() derives the role's name from the catalog and the account name and connects as
// that role directly. It turns to the lobby only when this does not succeed. A lobby with a wrong
// password therefore tells the two paths apart: a login that succeeds through it cannot have used
// the lobby.
TEST_P(AccountRolesTest, AnAccountLogsInStraightAsItsRoleWhateverWasDoneToTheLobby)
{
    const ConnectionSettings lobby = createLobby();
    const qint32 id = registerThrough(lobby, QStringLiteral("zhang01"));
    registerThrough(lobby, QStringLiteral("lisi02"));
    // What an operator machine could do with the lobby's password: change it.
    ConnectionSettings brokenLobby = lobby;
    brokenLobby.password = QStringLiteral("changed-by-someone");
    // Each attempt starts from the given lobby and from account id 0, because an earlier success
    // leaves both the role and its id behind.
    const auto logInOwn = [](const ConnectionSettings& through, const QString& account, const QString& password) {
        ConnectionSettings::setCurrent(through);
        g_nSortId = 0;
        return CShuJuKu::LoginAsOwnRole(account, password);
    };
    ASSERT_EQ(logInOwn(brokenLobby, QStringLiteral("zhang01"), kPassword), CShuJuKu::kLoggedIn);
    EXPECT_EQ(g_nSortId, id);
    EXPECT_EQ(ConnectionSettings::current().loginName,
              AccessControl::roleNameOf(lobby.catalog, QStringLiteral("zhang01")));
    EXPECT_EQ(CShuJuKu().AddFenZu(QStringLiteral("分组一")), CShuJuKu::kDone);
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'\n').toStdString();

    // What the role cannot prove, the lobby answers as before.
    const struct {
        QString account;
        QString password;
        int result;
    } cases[] = {
        {QStringLiteral("zhang01"), QStringLiteral("Wrong99"), CShuJuKu::kWrongPassword},
        {QStringLiteral("zhang01 "), kPassword, CShuJuKu::kWrongPassword},
        {QStringLiteral("wangwu03"), kPassword, CShuJuKu::kNoSuchAccount},
        {QStringLiteral("lisi02"), kPassword, CShuJuKu::kLoggedIn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account.toStdString());
        EXPECT_EQ(logInOwn(lobby, c.account, c.password), c.result);
    }
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'\n').toStdString();

    // A role named as older installs named it logs in through the lobby, and the next
    // create-tables gives it the name the clients look for.
    database.makeCurrent();
    // The older name is the prefix, an underscore and the account's id, so a client that knows
    // only the account name cannot work it out.
    const QString old = sql(QStringLiteral("SELECT quorvane_role_prefix() || '_' || ?"), {id}).value(0);
    const QString now = AccessControl::roleNameOf(lobby.catalog, QStringLiteral("zhang01"));
    // Role names are identifiers and cannot be bound as parameters, so they are placed in the
    // statement's text. The AccountRole row has to be changed along with the role, since the
    // lobby's login finds the role by it.
    sql(QStringLiteral("ALTER ROLE %1 RENAME TO %2").arg(now, old));
    sql(QStringLiteral("UPDATE AccountRole SET RoleName = ? WHERE SortId = ?"), {old, id});
    EXPECT_EQ(logInOwn(lobby, QStringLiteral("zhang01"), kPassword), CShuJuKu::kLoggedIn);
    EXPECT_EQ(ConnectionSettings::current().loginName, old);
    database.makeCurrent();
    // Installing again as the owner renames the role to the name derived from the account. The
    // login through the broken lobby then succeeds once more, which it could do only by the direct
    // way.
    ASSERT_EQ(AccessControl::install(CShuJuKu().connection()), std::nullopt);
    EXPECT_EQ(logInOwn(brokenLobby, QStringLiteral("zhang01"), kPassword), CShuJuKu::kLoggedIn);
    EXPECT_EQ(ConnectionSettings::current().loginName, now);
}

TEST_P(AccountRolesTest, NoOtherLoginCanHoldAnAccountsTurnToChange)
{
    const auto [lobby, mine, theirs] = twoAccounts();
    // The account's own lock row exists.
    ASSERT_EQ(CShuJuKu().AddFenZu(QStringLiteral("分组一")), CShuJuKu::kDone);

    // Everything each login may try on the lock, in one transaction it keeps open while
    // the account changes something.
    for (const ConnectionSettings& login : {theirs, lobby}) {
        SCOPED_TRACE(login.loginName.toStdString());
        OpenTransaction open(login);
        ASSERT_EQ(open.error(), QString());
        QSqlDatabase& holder = open.database();
        // Runs one statement with the account's id bound and answers the number of rows, or -1 if
        // the server refused it. An error would make PostgreSQL reject everything that follows in
        // the transaction, so each attempt has its own savepoint: a failure is rolled back to it,
        // a success is released into the transaction.
        const auto attempt = [&](const QString& statement) {
            QSqlQuery query(holder);
            query.exec(QStringLiteral("SAVEPOINT attempt"));
            query.prepare(statement);
            query.addBindValue(mine);
            const bool ok = query.exec();
            int rows = 0;
            while (query.next())
                ++rows;
            QSqlQuery(holder).exec(ok ? QStringLiteral("RELEASE attempt") : QStringLiteral("ROLLBACK TO attempt"));
            return ok ? rows : -1;
        };
        // The lobby has no right on the table and gets an error. The other account may query the
        // table, but the row is hidden from it, so it finds 0 rows and locks nothing.
        EXPECT_EQ(attempt(QStringLiteral("SELECT SortId FROM AccountLock WHERE SortId = ? FOR UPDATE")),
                  login.loginName == lobby.loginName ? -1 : 0);
        EXPECT_EQ(attempt(QStringLiteral("INSERT INTO AccountLock (SortId) VALUES (?) "
                                         "ON CONFLICT (SortId) DO UPDATE SET SortId = EXCLUDED.SortId")),
                  -1);
        // An advisory lock needs no right on a table, so both logins get it and the call returns
        // its one row.
        EXPECT_EQ(attempt(QStringLiteral("SELECT pg_advisory_xact_lock(1366651762, ?)")), 1);
        QSqlQuery whole(holder);
        EXPECT_FALSE(whole.exec(QStringLiteral("LOCK TABLE AccountLock IN ACCESS EXCLUSIVE MODE")));

        ASSERT_EQ(logIn(lobby, QStringLiteral("zhang01"), kPassword), 1);
        EXPECT_EQ(CShuJuKu().AddFenZu(QStringLiteral("分组") + login.loginName), CShuJuKu::kDone);
    }
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'\n').toStdString();
}

// First the account's own connection learns its channel, which proves that the lookup works. Then
// the other account and the lobby must get no answer to the same question, and hear nothing on
// names they can build from the account's id.
TEST_P(AccountRolesTest, NoOtherLoginLearnsOrHearsAnAccountsNotices)
{
    const auto [lobby, mine, theirs] = twoAccounts();
    std::optional<QString> channel = PeerChange::channelOf(CShuJuKu().connection(), mine);
    ASSERT_TRUE(channel);

    // Another account's role and the lobby read no channel but their own, and listen on
    // every name they could make of the account; the account's changes reach none of them.
    for (const ConnectionSettings& login : {theirs, lobby}) {
        SCOPED_TRACE(login.loginName.toStdString());
        ConnectionSettings::setCurrent(login);
        // This connection is opened while the other login is current and keeps that login, even
        // though logIn() below makes the first account current.
        CShuJuKu eavesdropper;
        EXPECT_EQ(PeerChange::channelOf(eavesdropper.connection(), mine), std::nullopt);
        QSqlDriver* driver = eavesdropper.connection().database().driver();
        int heard = 0;
        QObject context;
        QObject::connect(driver, &QSqlDriver::notification, &context,
                         [&](const QString&, QSqlDriver::NotificationSource, const QVariant&) { ++heard; });
        // Subscribing itself is allowed, since PostgreSQL lets a login listen on a channel of any
        // name. What protects the notices is that the real name is none of these.
        for (const QString& name : {QStringLiteral("quorvane_changes_%1").arg(mine), QStringLiteral("quorvane_%1").arg(mine),
                                    QStringLiteral("quorvane")})
            ASSERT_TRUE(driver->subscribeToNotification(name));
        ASSERT_EQ(logIn(lobby, QStringLiteral("zhang01"), kPassword), 1);
        // The login's name is part of the group's name, so the two passes add different groups and
        // neither can fail as a duplicate.
        ASSERT_EQ(CShuJuKu().AddFenZu(QStringLiteral("分组") + login.loginName), CShuJuKu::kDone);
        // Notifications reach the driver's signal through the event loop, so it has to run for a
        // while before a count of 0 means anything.
        processEventsFor(300);
        EXPECT_EQ(heard, 0);
    }
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'\n').toStdString();
}

// The older server is imitated by dropping the lock table and recording schema version 1. The
// upgrade is then run from the version that find() reports. Logging in and adding a group as the
// account afterwards shows that the role's rights were restored together with the table.
TEST_P(AccountRolesTest, AServerFromBeforeTheLockRowsTakesThemAtItsUpgrade)
{
    const ConnectionSettings lobby = createLobby();
    registerThrough(lobby, QStringLiteral("zhang01"));
    sql(QStringLiteral("DROP TABLE AccountLock"));
    {
        // The owner's connection lives in its own block and is closed before the account logs in.
        DatabaseConnection owner(database.settings());
        ASSERT_EQ(SchemaVersion::record(owner, 1), std::nullopt);
        QString error;
        const std::optional<SchemaVersion::Found> found = SchemaVersion::find(owner, &error);
        ASSERT_TRUE(found);
        EXPECT_EQ(SchemaVersion::upgrade(owner, *found, SchemaVersion::steps(), SchemaVersion::Upgrader::Administrator,
                                         nullptr)
                      .refusal,
                  std::nullopt);
    }
    ASSERT_EQ(logIn(lobby, QStringLiteral("zhang01"), kPassword), 1);
    EXPECT_EQ(CShuJuKu().AddFenZu(QStringLiteral("分组一")), CShuJuKu::kDone);
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'\n').toStdString();
}

TEST_P(AccountRolesTest, AnAccountFromBeforeTheRolesKeepsItsPasswordAndItsRows)
{
    // A database as older versions left it: no roles, secrets hashed by the client or, from
    // the oldest clients, in clear text, which any copy of the database gives away; and a
    // hash of an empty password, which anybody could claim.
    const std::optional<QString> hashed = PasswordHashes::hash(QStringLiteral("hashed-pass"));
    const std::optional<QString> empty = PasswordHashes::hash(QString());
    ASSERT_TRUE(hashed && empty);
    // An account is claimable if its stored value is a hash of a password that is not empty. Its
    // user can then prove the old password once and go on with it. Clear text and the hash of an
    // empty password prove nothing, so those two accounts need a new password.
    const struct {
        QString account;
        QString stored;
        QString password;
        bool claimable;
    } accounts[] = {
        {QStringLiteral("laoyonghu"), *hashed, QStringLiteral("hashed-pass"), true},
        {QStringLiteral("gulao01"), QStringLiteral("clear-pass"), QStringLiteral("clear-pass"), false},
        {QStringLiteral("kongmima"), *empty, QString(), false},
    };
    for (const auto& a : accounts) {
        // The two other secrets are stored in clear text for all three accounts, so the check on
        // argon2id values further down proves that giving the roles hashed them.
        sql(QStringLiteral("INSERT INTO YongHu (ZhangHao, MiMa, AnQuanMa, MiBaoDa) VALUES (?, ?, 'code123', '答案答案')"),
            {a.account, a.stored});
        const qint32 id = sql(QStringLiteral("SELECT SortId FROM YongHu WHERE ZhangHao = ?"), {a.account})[0].toInt();
        CDianPu shop;
        shop.DianPu = a.account + QStringLiteral("的店");
        storeStraight(shop, id);
    }

    {
        CShuJuKu owner;
        QString error;
        // All three accounts get a role, but only the two that cannot be claimed are reported as
        // needing a new password. The lists are compared in order, which is the order in which the
        // accounts were inserted.
        const AccessControl::GivenRoles given = AccessControl::giveAccountsRoles(owner.connection(), &error);
        EXPECT_EQ(given.roles,
                  (QStringList{QStringLiteral("laoyonghu"), QStringLiteral("gulao01"), QStringLiteral("kongmima")}));
        EXPECT_EQ(given.needNewPassword, (QStringList{QStringLiteral("gulao01"), QStringLiteral("kongmima")}));
        EXPECT_EQ(error, QString());
        // Run again, it finds nobody without a role, and nobody left to claim but the one
        // whose password somebody chose.
        const AccessControl::GivenRoles again = AccessControl::giveAccountsRoles(owner.connection(), &error);
        EXPECT_EQ(again.roles, QStringList());
        EXPECT_EQ(again.needNewPassword, QStringList());
    }
    // This counts the accounts that still hold a secret in another form, so 0 is the good answer.
    // An empty MiMa is allowed, as an account that cannot be claimed has no password left to
    // prove.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM YongHu WHERE AnQuanMa NOT LIKE '$argon2id$%' OR "
                                 "MiBaoDa NOT LIKE '$argon2id$%' OR (MiMa <> '' AND MiMa NOT LIKE '$argon2id$%')")),
              QStringList{QStringLiteral("0")});

    const ConnectionSettings lobby = createLobby();
    for (const auto& a : accounts) {
        SCOPED_TRACE(a.account.toStdString());
        EXPECT_EQ(logIn(lobby, a.account, QStringLiteral("wrong-pass")), 0);
        if (a.claimable) {
            // What a copy of the database now holds of the hash claims nothing.
            database.makeCurrent();
            const QString copied = sql(QStringLiteral("SELECT MiMa FROM YongHu WHERE ZhangHao = ?"), {a.account})[0];
            EXPECT_NE(copied, a.stored);
            // The answer of the claim is not looked at here. The proof is the login that follows:
            // the password the claim tried to set must be refused.
            asLogin(lobby, QStringLiteral("SELECT quorvane_claim(?, ?, ?)"),
                    {a.account, copied, scramOf(QStringLiteral("Taken99"))});
            EXPECT_EQ(logIn(lobby, a.account, QStringLiteral("Taken99")), 0);
        }
        // The account with the empty password is left out of this attempt. For the other two the
        // old password opens only the claimable account, and that login is also what claims it.
        if (!a.password.isEmpty())
            EXPECT_EQ(logIn(lobby, a.account, a.password), a.claimable ? 1 : 0);
        // The order matters: the claim with the old hash has to be refused while the account is
        // still without a password, before the administrator's new one opens it.
        if (!a.claimable) {
            // Not even with the old hash itself, as a copy of the database gives it away.
            EXPECT_EQ(asLogin(lobby, QStringLiteral("SELECT quorvane_claim(?, ?, ?)"),
                              {a.account, a.stored, scramOf(QStringLiteral("Taken99"))})
                          .first,
                      QStringList{QStringLiteral("false")});
            // Only the administrator's new password opens it.
            database.makeCurrent();
            CShuJuKu owner;
            const qint32 id = sql(QStringLiteral("SELECT SortId FROM YongHu WHERE ZhangHao = ?"), {a.account})[0].toInt();
            ASSERT_EQ(AccessControl::setPassword(owner.connection(), id, QStringLiteral("Newpass9")), std::nullopt);
            EXPECT_EQ(logIn(lobby, a.account, QStringLiteral("Newpass9")), 1);
        }
        // By now both branches have logged in as the account, so this query runs as its role. It
        // finds the shop stored before there were any roles, and only that one.
        EXPECT_EQ(asCurrent(QStringLiteral("SELECT DianPu FROM DianPu")).first,
                  QStringList{a.account + QStringLiteral("的店")});
        // The old hash is gone; the role's password is the one that logs in from now on.
        database.makeCurrent();
        EXPECT_EQ(sql(QStringLiteral("SELECT MiMa FROM YongHu WHERE ZhangHao = ?"), {a.account}),
                  QStringList{QString()});
        EXPECT_EQ(logIn(lobby, a.account, QStringLiteral("wrong-pass")), 0);
    }
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'\n').toStdString();
}

TEST_P(AccountRolesTest, ANewPasswordFromTheAdministratorReplacesTheOldOne)
{
    const ConnectionSettings lobby = createLobby();
    const qint32 id = registerThrough(lobby, QStringLiteral("zhang01"));
    {
        // Setting a password needs the owner's connection and not the account's old password. The
        // account keeps a role, and the logins below show that only the new password opens it.
        CShuJuKu owner;
        EXPECT_EQ(AccessControl::setPassword(owner.connection(), id, QStringLiteral("Newpass9")), std::nullopt);
        EXPECT_EQ(AccessControl::roleOf(owner.connection(), id).value_or(QString()).isEmpty(), false);
    }
    EXPECT_EQ(logIn(lobby, QStringLiteral("zhang01"), kPassword), 0);
    EXPECT_EQ(logIn(lobby, QStringLiteral("zhang01"), QStringLiteral("Newpass9")), 1);
}

// Compares three things for each function: the table below, the rights recorded in the server's
// catalog, and what happens when a login really calls it. The account's settings are taken from a
// real login, while the plain role is one made here without grants and serves to find rights that
// were given to everybody.
TEST_P(AccountRolesTest, EachFunctionMayBeCalledByTheLoginsThatNeedItAndNobodyElse)
{
    const ConnectionSettings owner = database.settings();
    const ConnectionSettings lobby = createLobby();
    const qint32 id = registerThrough(lobby, QStringLiteral("zhang01"));
    m_plain = createRole("plain");
    ASSERT_EQ(logIn(lobby, QStringLiteral("zhang01"), kPassword), 1);
    const ConnectionSettings account = ConnectionSettings::current();
    ConnectionSettings plain = database.settings();
    plain.loginName = m_plain;
    plain.password = QStringLiteral("plain-secret");
    database.makeCurrent();
    {
        CShuJuKu db;
        ASSERT_EQ(AccessControl::roleOf(db.connection(), id).value_or(QString()), account.loginName);
    }
    // The order is fixed: owner, lobby, account, plain. The lists in the may column are read by
    // the same index.
    const QList<ConnectionSettings> logins{owner, lobby, account, plain};
    // Per function: a call of it, whether the owner, the lobby, an account's role and a role
    // with no grants may make it, and the refusal of its values a call that may be made
    // meets (registering without hashes), if any.
    const struct {
        QString function;
        QString call;
        QList<bool> may;
        QString failsWith;
    } functions[] = {
        {QStringLiteral("quorvane_account()"), QStringLiteral("SELECT quorvane_account()"), {true, false, true, false}},
        {QStringLiteral("quorvane_check_registration(text,text,text,text,text,text,text)"),
         QStringLiteral("SELECT quorvane_check_registration('zhang02', '', '', '', '', '', NULL)"),
         {true, false, false, false},
         QStringLiteral("registration refused")},
        {QStringLiteral("quorvane_claim(text,text,text)"),
         QStringLiteral("SELECT quorvane_claim('zhang01', 'x', 'y')"),
         {true, true, false, false}},
        {QStringLiteral("quorvane_delete(text,text[],text[],integer,boolean)"),
         QStringLiteral("SELECT count(*) FROM quorvane_delete('DianPu', ARRAY['DianPuId'], ARRAY['-1'], 0, true)"),
         {true, false, true, false}},
        // Numbers the change log's entries as a trigger, which nobody calls.
        {QStringLiteral("quorvane_log_position()"),
         QStringLiteral("SELECT quorvane_log_position()"),
         {true, false, false, false}},
        {QStringLiteral("quorvane_login_role(text)"),
         QStringLiteral("SELECT SortId FROM quorvane_login_role('zhang01')"),
         {true, true, false, false}},
        {QStringLiteral("quorvane_make_role(integer,text)"),
         QStringLiteral("SELECT quorvane_make_role(-1, NULL)"),
         {true, false, false, false}},
        {QStringLiteral("quorvane_notice()"),
         QStringLiteral("SELECT * FROM quorvane_notice()"),
         {true, true, true, false}},
        {QStringLiteral("quorvane_register(text,text,text,text,text,text,text)"),
         QStringLiteral("SELECT quorvane_register('zhang02', '', '', '', '', '', NULL)"),
         {true, true, false, false},
         QStringLiteral("secrets must arrive as hashes")},
        {QStringLiteral("quorvane_role_name(character)"),
         QStringLiteral("SELECT quorvane_role_name('zhang01')"),
         {true, false, false, false}},
        {QStringLiteral("quorvane_role_prefix()"),
         QStringLiteral("SELECT quorvane_role_prefix()"),
         {true, false, false, false}},
        {QStringLiteral("quorvane_units(text)"), QStringLiteral("SELECT quorvane_units('x')"),
         {true, false, false, false}},
        {QStringLiteral("quorvane_version()"),
         QStringLiteral("SELECT * FROM quorvane_version()"),
         {true, true, true, false}},
        {QStringLiteral("quorvane_width(text)"), QStringLiteral("SELECT quorvane_width('x')"),
         {true, false, false, false}},
    };
    // Every function the schema installs is in the table, so a new one cannot slip by, and
    // each belongs to the login that installed it.
    const QString installed = QStringLiteral(
        "SELECT p.oid::regprocedure::text || ' ' || pg_catalog.pg_get_userbyid(p.proowner) FROM pg_catalog.pg_proc p "
        "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = current_schema()");
    QStringList listed;
    for (const auto& f : functions)
        listed << f.function + u' ' + owner.loginName;
    QStringList functionsThere = sql(installed);
    functionsThere.sort();
    // Joining each list into one text makes a single comparison show a missing function, an extra
    // one and a wrong owner alike.
    EXPECT_EQ(functionsThere.join(u'\n').toStdString(), listed.join(u'\n').toStdString());

    for (const auto& f : functions) {
        for (qsizetype r = 0; r < logins.size(); ++r) {
            SCOPED_TRACE((f.function + u' ' + logins[r].loginName).toStdString());
            database.makeCurrent();
            // The catalog is asked as the owner on each pass, since the end of the previous pass
            // left another login current.
            EXPECT_EQ(sql(QStringLiteral("SELECT has_function_privilege(?, CAST(? AS regprocedure), 'EXECUTE')"),
                          {logins[r].loginName, f.function}),
                      QStringList{f.may[r] ? QStringLiteral("true") : QStringLiteral("false")});
            // The owner's calls would change the accounts; its right is the one above.
            if (r == 0)
                continue;
            // And the server says so to a login that calls it.
            ConnectionSettings::setCurrent(logins[r]);
            const QString refusal = asCurrent(f.call).second;
            // The server's message gives the name without its arguments, so the signature is cut
            // at the parenthesis: quorvane_claim(text,text,text) becomes quorvane_claim.
            const QString denied =
                QStringLiteral("permission denied for function ") + f.function.left(f.function.indexOf(u'('));
            // There are three outcomes. A login without the right must be refused by name, a
            // permitted call must end without an error, and a permitted call with unusable values
            // must fail with the function's own message, which proves that it was entered.
            if (!f.may[r])
                EXPECT_TRUE(refusal.contains(denied)) << refusal.toStdString();
            else if (f.failsWith.isEmpty())
                EXPECT_EQ(refusal.toStdString(), "");
            else
                EXPECT_TRUE(refusal.contains(f.failsWith)) << refusal.toStdString();
        }
    }
    database.makeCurrent();
    // The permitted calls of quorvane_register() were refused for their values, so zhang01 must
    // still be the only account.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM YongHu")), QStringList{QStringLiteral("1")});
}

QUORVANE_ON_EVERY_BACKEND(AccountRolesTest);

} // namespace
