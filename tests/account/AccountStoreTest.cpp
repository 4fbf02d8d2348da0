/*
 * Runs the account calls of CShuJuKu against SQLite and PostgreSQL and compares both the answers
 * and the rows they leave behind. A test typically registers an account through the fixture or
 * inserts a row itself, calls the store, then reads the tables directly with sql(), so a wrong
 * answer and a wrong write show up separately. Login and QueryAccountInfo work through the global
 * g_nSortId, which the tests set or reset before the call. The prompter must stay empty unless a
 * statement fails, in which case it holds the one message of that call.
 */
#include "tests/support/AccountFixture.h"

#include <QTest>
#include <atomic>
#include <sodium.h>
#include <thread>

namespace {

class AccountStoreTest : public AccountTest {
protected:
    // True when hash is a libsodium password hash made from secret. The salt and cost are read out
    // of the hash, so two hashes of one secret differ as text and have to be checked this way.
    // Clear text is no valid hash string and gives false.
    static bool verifies(const QString& hash, const QString& secret)
    {
        const QByteArray h = hash.toLatin1();
        // The length passed below counts UTF-8 bytes, not characters: 第一小学 is 4 characters but 12
        // bytes.
        const QByteArray s = secret.toUtf8();
        // sodium_init() gives 0 the first time and 1 when it has already run, so only a negative
        // answer is a failure.
        return sodium_init() >= 0 &&
               crypto_pwhash_str_verify(h.constData(), s.constData(), static_cast<unsigned long long>(s.size())) == 0;
    }

    // The stored columns of an account, in table order after SortId.
    QStringList row(const QString& account)
    {
        QStringList columns;
        // The tests index the result by this order: MiMa is 1, AnQuanMa 4, MiBaoWen 5 and MiBaoDa
        // 6. Each column adds one entry, as value(0) falls back to an empty string when nothing
        // was read.
        for (const char* c : {"ZhangHao", "MiMa", "XingMing", "ShouJi", "AnQuanMa", "MiBaoWen", "MiBaoDa"})
            columns << sql(QStringLiteral("SELECT %1 FROM YongHu WHERE ZhangHao = ?").arg(QLatin1String(c)), {account})
                           .value(0);
        return columns;
    }

    // Goes around Register, which would hash the values, to get a row whose password, security
    // code and answer are still clear text.
    void insertClearTextAccount(const QString& account, const QString& password)
    {
        sql(QStringLiteral("INSERT INTO YongHu (ZhangHao, MiMa, XingMing, ShouJi, AnQuanMa, MiBaoWen, MiBaoDa) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {account, password, QStringLiteral("老用户"), QStringLiteral("13900139000"), QStringLiteral("oldcode"),
             QStringLiteral("老问题问题"), QStringLiteral("老答案答案")});
    }
};

TEST_P(AccountStoreTest, RegisterKeepsTheSecretsOnlyAsHashes)
{
    ASSERT_EQ(registerAccount(kAccount), 0);
    const QStringList stored = row(kAccount);
    EXPECT_EQ(stored[0], kAccount);
    EXPECT_EQ(stored[2], QStringLiteral("张三"));
    EXPECT_EQ(stored[3], QStringLiteral("13800138000"));
    EXPECT_EQ(stored[5], QStringLiteral("我的小学叫什么"));
    // Each pair is a row() index and the clear text its hash must verify against. The password
    // joins the list below where YongHu itself holds it.
    std::vector<std::pair<int, QString>> secrets = {{4, QStringLiteral("code123")}, {6, QStringLiteral("第一小学")}};
    if (GetParam() == Backend::Postgres) {
        // A shared server keeps the password as the account role's SCRAM verifier only.
        EXPECT_EQ(stored[1], QString());
        // The prefix is exactly 14 characters long, so the comparison sees the kind of verifier
        // but not its salt or keys. Reading pg_authid normally takes a superuser connection.
        EXPECT_EQ(sql(QStringLiteral("SELECT left(rolpassword, 14) FROM pg_authid JOIN AccountRole "
                                     "ON rolname = RoleName WHERE SortId = ?"),
                      {idOf(kAccount)}),
                  QStringList{QStringLiteral("SCRAM-SHA-256$")});
    } else {
        secrets.push_back({1, kPassword});
    }
    for (const auto& [column, secret] : secrets) {
        SCOPED_TRACE(column);
        // Checked besides verifies(), because libsodium also accepts hashes of the older argon2i
        // kind.
        EXPECT_TRUE(stored[column].startsWith(QStringLiteral("$argon2id$"))) << stored[column].toStdString();
        EXPECT_TRUE(verifies(stored[column], secret));
    }
    EXPECT_GT(idOf(kAccount), 0);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(AccountStoreTest, RegisterAnswersWhetherTheNameIsTaken)
{
    ASSERT_EQ(registerAccount(kAccount), 0);
    // The cases share one table, so accountsAfter carries over: two refusals leave the count at 1,
    // then ZHANG01 raises it to 2.
    const struct {
        QString name;
        int result;
        int accountsAfter;
    } cases[] = {
        {kAccount, -1, 1},
        {kAccount + QStringLiteral("  "), -1, 1}, // the database ignores trailing spaces
        {QStringLiteral("ZHANG01"), 0, 2},        // names are case-sensitive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(registerAccount(c.name), c.result);
        EXPECT_EQ(accounts(), c.accountsAfter);
    }
    EXPECT_TRUE(prompter.shown().isEmpty());
}

// Another client has inserted the same name and not yet committed: this registration
// waits for it and then loses, rather than storing a second row or claiming success.
TEST_P(AccountStoreTest, ConcurrentRegistrationOfOneNameStoresOneAccount)
{
    CShuJuKu other;
    QSqlQuery otherClient(other.connection().database());
    // BEGIN IMMEDIATE takes SQLite's write lock at once. PostgreSQL has no such form; there the
    // uncommitted insert of the same name is what makes the second one wait.
    ASSERT_TRUE(
        otherClient.exec(GetParam() == Backend::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")));
    otherClient.prepare(QStringLiteral("INSERT INTO YongHu (ZhangHao, MiMa) VALUES (?, ?)"));
    otherClient.addBindValue(kAccount);
    otherClient.addBindValue(QStringLiteral("x"));
    ASSERT_TRUE(otherClient.exec()) << otherClient.lastError().text().toStdString();

    // 99 is no expected answer, so a result that was not stored cannot pass for -1.
    std::atomic<int> result{99};
    std::atomic<bool> done{false};
    std::thread registration([&] {
        result = registerAccount(kAccount);
        done = true;
    });
    // PostgreSQL lists sessions that wait for a lock, so here the commit comes after the
    // registration is seen to be blocked. Committing earlier could let it meet an ordinary taken
    // name, which the test above covers already.
    if (GetParam() == Backend::Postgres) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return sql(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                          "AND wait_event_type = 'Lock'"))
                           .value(0)
                           .toInt() > 0;
            },
            30000));
    }
    // No answer may come yet: a rollback of the other insert would still leave the name free.
    EXPECT_FALSE(done);
    ASSERT_TRUE(otherClient.exec(QStringLiteral("COMMIT")));
    registration.join();

    EXPECT_EQ(result, -1);
    EXPECT_EQ(accounts(), 1);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(AccountStoreTest, LoginAnswersAndSetsTheAccountIdOnlyOnSuccess)
{
    ASSERT_EQ(registerAccount(kAccount), 0);
    // 0 means the name was found but the login is refused, -1 that no such name exists. With a
    // trailing space the row is found, since the database ignores such spaces, yet even the right
    // password gives 0.
    const struct {
        const char* what;
        QString account;
        QString password;
        int result;
    } cases[] = {
        {"wrong password", kAccount, QStringLiteral("Secret2"), 0},
        {"password in other case", kAccount, QStringLiteral("secret1"), 0},
        {"name with trailing space", kAccount + u' ', kPassword, 0},
        {"name in other case", QStringLiteral("Zhang01"), kPassword, -1},
        {"unknown name", QStringLiteral("nobody1"), kPassword, -1},
        {"right", kAccount, kPassword, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, so the check below sees what this call did and not an id left by an
        // earlier one.
        g_nSortId = 0;
        CShuJuKu db;
        EXPECT_EQ(db.Login(c.account, c.password), c.result);
        EXPECT_EQ(g_nSortId, c.result == 1 ? idOf(kAccount) : 0);
    }
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(AccountStoreTest, ClearTextRowLogsInOnceByExactComparisonAndIsThenHashed)
{
    if (GetParam() == Backend::Postgres)
        GTEST_SKIP() << "a shared server's older accounts move over by create-tables (AccountRolesTest)";
    insertClearTextAccount(QStringLiteral("laoyonghu"), QStringLiteral("old-pass"));
    const qint32 id = idOf(QStringLiteral("laoyonghu"));
    // Another old account with the same clear text, which only its own login may rewrite.
    insertClearTextAccount(QStringLiteral("laoyonghu2"), QStringLiteral("old-pass"));
    const QStringList neighbour = row(QStringLiteral("laoyonghu2"));

    // One capital letter differs. The refused login must also leave the clear text unhashed, or a
    // wrong attempt would change the row.
    EXPECT_EQ(CShuJuKu().Login(QStringLiteral("laoyonghu"), QStringLiteral("Old-pass")), 0);
    EXPECT_EQ(row(QStringLiteral("laoyonghu"))[1], QStringLiteral("old-pass"));

    EXPECT_EQ(CShuJuKu().Login(QStringLiteral("laoyonghu"), QStringLiteral("old-pass")), 1);
    EXPECT_EQ(g_nSortId, id);
    const QStringList stored = row(QStringLiteral("laoyonghu"));
    // The first successful login hashes all three secrets of the row, not just the password that
    // was typed. The security question stays readable.
    EXPECT_TRUE(verifies(stored[1], QStringLiteral("old-pass")));
    EXPECT_TRUE(verifies(stored[4], QStringLiteral("oldcode")));
    EXPECT_TRUE(verifies(stored[6], QStringLiteral("老答案答案")));
    EXPECT_EQ(stored[5], QStringLiteral("老问题问题"));
    // An update that picked rows by the clear text instead of the account would have changed this
    // row too.
    EXPECT_EQ(row(QStringLiteral("laoyonghu2")), neighbour);

    // The second login has to pass by way of the hash. The id is cleared first to show that this
    // login sets it again.
    g_nSortId = 0;
    EXPECT_EQ(CShuJuKu().Login(QStringLiteral("laoyonghu"), QStringLiteral("old-pass")), 1);
    EXPECT_EQ(g_nSortId, id);
    // A plain comparison with the stored column would accept this. The check after it shows that
    // neither the repeated login nor this refusal wrote a new hash.
    EXPECT_EQ(CShuJuKu().Login(QStringLiteral("laoyonghu"), stored[1]), 0) << "the hash itself must not log in";
    EXPECT_EQ(row(QStringLiteral("laoyonghu"))[1], stored[1]);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(AccountStoreTest, QueryVersionReadsTheFirstVersionRow)
{
    // 20 characters plus 400 make 420, of which the query hands back 299; of the 60 nines it hands
    // back 49.
    const QString longUrl = QStringLiteral("https://example.com/") + QString(400, u'x');
    const struct {
        const char* what;
        QList<QStringList> rows;
        int result;
        QString version;
        QString url;
    } cases[] = {
        {"empty table", {}, -1, {}, {}},
        {"one row",
         {{QStringLiteral("2019.01.01.01"), QStringLiteral("https://example.com/新版.zip")}},
         0,
         QStringLiteral("2019.01.01.01"),
         QStringLiteral("https://example.com/新版.zip")},
        {"over-long values are cut", {{QString(60, u'9'), longUrl}}, 0, QString(49, u'9'), longUrl.left(299)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so a row of the previous case cannot be the one read.
        sql(QStringLiteral("DELETE FROM GengXin"));
        for (const QStringList& r : c.rows)
            sql(QStringLiteral("INSERT INTO GengXin (BanBen, DiZhi) VALUES (?, ?)"), {r[0], r[1]});
        CShuJuKu db;
        EXPECT_EQ(db.QueryVersion(), c.result);
        EXPECT_EQ(db.szLatestVersion.str(), c.version);
        EXPECT_EQ(db.szDownloadUrl.str(), c.url);
    }
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(AccountStoreTest, QueryAccountInfoReadsTheLoggedInAccountsName)
{
    // The name has 50 characters, one more than szAccountName gives back. The table keeps all 50,
    // so idOf() must look for the full name.
    ASSERT_EQ(registerAccount(QString(50, u'帐')), 0);
    const qint32 id = idOf(QString(50, u'帐'));
    // The table holds one account, so id + 1000 matches no row: the answer is -1 and the name
    // stays empty.
    const struct {
        qint32 sortId;
        int result;
        QString name;
    } cases[] = {{id, 0, QString(49, u'帐')}, {id + 1000, -1, {}}};
    for (const auto& c : cases) {
        g_nSortId = c.sortId;
        CShuJuKu db;
        EXPECT_EQ(db.QueryAccountInfo(), c.result);
        EXPECT_EQ(db.szAccountName.str(), c.name);
    }
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(AccountStoreTest, QueryNoticesReadsTheAnnouncementOrKeepsTheTextItHas)
{
    // One object serves both calls, because an empty table must leave its former text standing.
    // Here 0 means that there was nothing to read and 1 that a text was read, unlike QueryVersion,
    // where 0 is success.
    CShuJuKu db;
    db.szNotice = QStringLiteral("上一条公告");
    EXPECT_EQ(db.QueryNotices(), 0);
    EXPECT_EQ(db.szNotice.str(), QStringLiteral("上一条公告"));

    sql(QStringLiteral("INSERT INTO GongGao (GongGao) VALUES (?)"), {QString(300, u'新') + QString(300, u'告')});
    EXPECT_EQ(db.QueryNotices(), 1);
    // 600 characters are cut to 499: all 300 of the first kind and 199 of the second.
    EXPECT_EQ(db.szNotice.str(), QString(300, u'新') + QString(199, u'告'));
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(AccountStoreTest, FailedStatementsShowTheDatabaseDescriptionAndAnswerFailure)
{
    // The connection stays good and just the tables are gone, so it is the statements that fail
    // and not the opening of the database.
    for (const char* table : {"YongHu", "GengXin", "GongGao"})
        sql(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
    // A value other than 0, so the last check can show that no failed call changed the logged-in
    // account.
    g_nSortId = 1;
    const struct {
        const char* what;
        std::function<int(CShuJuKu&)> run;
    } cases[] = {
        {"Login", [](CShuJuKu& db) { return db.Login(kAccount, kPassword); }},
        {"Register", [](CShuJuKu&) { return registerAccount(kAccount); }},
        {"QueryVersion", [](CShuJuKu& db) { return db.QueryVersion(); }},
        {"QueryAccountInfo", [](CShuJuKu& db) { return db.QueryAccountInfo(); }},
        {"QueryNotices", [](CShuJuKu& db) { return db.QueryNotices(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each call, so the count below stands for one failure giving exactly one
        // message.
        prompter.clear();
        CShuJuKu db;
        EXPECT_EQ(c.run(db), CShuJuKu::kQueryFailed);
        ASSERT_EQ(prompter.shown().size(), 1);
        EXPECT_FALSE(prompter.shown()[0].isEmpty());
    }
    EXPECT_EQ(g_nSortId, 1);
}

QUORVANE_ON_EVERY_BACKEND(AccountStoreTest);

} // namespace
