// What a login of an operator machine can still try on a shared server, holding the
// lobby's password or one account's role, and what comes of it: refused, slowed, or
// harmless.
#include "store/BuyerBatch.h"
#include "store/PasswordHashes.h"
#include "tests/support/AccountRolesFixture.h"

#include <QElapsedTimer>

namespace {

// Holds two sets of connection settings side by side: the lobby's, and the role an account gets by
// logging in. Statements go out under either through asLogin, while sql does the setup and reads
// the results. A login leaves other settings current, which is why the tests call
// database.makeCurrent() before they inspect tables.
class HostileLoginTest : public AccountRolesTest {
protected:
    // Registers two accounts through the lobby and logs the first one in.
    void twoAccountsFirstLoggedIn()
    {
        // The lobby has to exist first, because both registrations and the login go through it.
        lobby = createLobby();
        mine = registerThrough(lobby, QStringLiteral("zhang01"));
        theirs = registerThrough(lobby, QStringLiteral("lisi02"));
        ASSERT_EQ(logIn(lobby, QStringLiteral("zhang01"), kPassword), 1);
        // A successful login leaves the account's own role as the current settings. They are
        // copied here, before makeCurrent() on the next line replaces them.
        role = ConnectionSettings::current();
        database.makeCurrent();
    }

    ConnectionSettings lobby;
    ConnectionSettings role;
    qint32 mine = 0;
    qint32 theirs = 0;
};

TEST_P(HostileLoginTest, NoAccountChoosesAnIdOnInsertOrChangesOneOnUpdate)
{
    twoAccountsFirstLoggedIn();
    // The loop follows the schema, so a table added later and marked ownedByAccount is tested
    // without a change here. Such a table must accept a row that gives only SortId, which means
    // that its other columns need defaults or must allow null.
    for (const Schema::Table& table : Schema::tables()) {
        if (!table.ownedByAccount)
            continue;
        SCOPED_TRACE(table.name.toStdString());
        sql(QStringLiteral("INSERT INTO %1 (SortId) VALUES (?)").arg(table.name), {mine});
        // An id far ahead, where another account's next insert would collide with it.
        const auto chosen =
            asLogin(role, QStringLiteral("INSERT INTO %1 (%2, SortId) VALUES (?, ?)").arg(table.name, table.idColumn),
                    {1000000, mine});
        // asLogin answers with a pair: the rows in first and the error text in second, which stays
        // empty when the statement succeeds.
        EXPECT_TRUE(chosen.second.contains(QLatin1String("permission denied"))) << chosen.second.toStdString();
        // The WHERE names only the account's own rows, so a refusal here comes from the id column
        // and not from touching somebody else's data.
        const auto changed = asLogin(
            role, QStringLiteral("UPDATE %1 SET %2 = %2 + 1000000 WHERE SortId = ?").arg(table.name, table.idColumn),
            {mine});
        EXPECT_TRUE(changed.second.contains(QLatin1String("permission denied"))) << changed.second.toStdString();
        // What the program writes, every column but the id, goes on.
        const auto own = asLogin(
            role, QStringLiteral("INSERT INTO %1 (SortId) VALUES (?) RETURNING %2").arg(table.name, table.idColumn),
            {mine});
        // RETURNING also shows that the role may read the id it is not allowed to write.
        EXPECT_EQ(own.second, QString());
        // Counts the rows of all accounts, outside the role. Ids handed out by the database start
        // far below 1000000, so a single hit would mean that one of the refused statements had
        // left its mark.
        EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 >= 1000000").arg(table.name, table.idColumn)),
                  QStringList{QStringLiteral("0")});
    }
}

// Runs the program's writes in order of dependency: an item needs its shop's id, a keyword its
// item's, a task the ids of shop, buyer, item and keyword. Updates and deletes follow on the same
// rows. The role has to be made current before db is constructed, so that db connects with it.
TEST_P(HostileLoginTest, EveryWriteOfTheProgramWorksAsAnAccountsRole)
{
    twoAccountsFirstLoggedIn();
    ConnectionSettings::setCurrent(role);
    // The program takes the account it works for from this global. It is set back to kOwner at the
    // end, because it outlives the test.
    g_nSortId = mine;
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("旗舰店")), CShuJuKu::kDone);
    // The argument of first is the position among the entries the window received, counted from 0.
    // The adds arrive in order: shop 0, item 1, keyword 2, weixin 3, buyer 4, task 5, group 6. An
    // add put in between shifts the later positions.
    const CDianPu shop = mainWindow.first<CDianPu>();
    ASSERT_EQ(db.AddHuoHao(Sample::item(shop.DianPuId, QStringLiteral("A-01"))), CShuJuKu::kDone);
    const CHuoHao item = mainWindow.first<CHuoHao>(1);
    CGuanJianZi keyword;
    keyword.HuoHaoId = item.HuoHaoId;
    keyword.GuanJianZi = QStringLiteral("连衣裙");
    ASSERT_EQ(db.AddGuanJianZi(keyword), CShuJuKu::kDone);
    ASSERT_EQ(db.AddWeiXin(QStringLiteral("wx_shop")), CShuJuKu::kDone);
    ASSERT_EQ(db.AddYuTang(Sample::buyer(QStringLiteral("tb_1"))), CShuJuKu::kDone);
    const CYuTang buyer = mainWindow.first<CYuTang>(4);
    CRenWu newTask = Sample::task(shop.DianPuId, buyer.YuTangId, 2018, 11, 9);
    newTask.HuoHaoId = item.HuoHaoId;
    newTask.GuanJianZiId = mainWindow.first<CGuanJianZi>(2).GuanJianZiId;
    ASSERT_EQ(db.AddRenWu(newTask), CShuJuKu::kDone);
    ASSERT_EQ(db.AddFenZu(QStringLiteral("问候")), CShuJuKu::kDone);
    CDuanYu phrase;
    phrase.FenZuId = mainWindow.first<CFenZu>(6).FenZuId;
    phrase.DuanYu = QStringLiteral("亲,在吗?");
    ASSERT_EQ(db.AddDuanYu(phrase), CShuJuKu::kDone);

    EXPECT_EQ(db.UpdateDianPu(shop, QStringLiteral("专卖店")), CShuJuKu::kDone);
    CHuoHao renamed = item;
    renamed.HuoHao = QStringLiteral("A-02");
    EXPECT_EQ(db.UpdateHuoHao(item, renamed), CShuJuKu::kDone);
    EXPECT_EQ(db.UpdateGuanJianZi(mainWindow.first<CGuanJianZi>(2), QStringLiteral("长裙")), CShuJuKu::kDone);
    CGuiShuWeiXin weixin = mainWindow.first<CGuiShuWeiXin>(3);
    // An update takes the row as it was and as it should become, so the old state is copied before
    // the field changes.
    const CGuiShuWeiXin oldWeixin = weixin;
    weixin.WeiXin = QStringLiteral("wx_shop2");
    EXPECT_EQ(db.UpdateWeiXin(oldWeixin, weixin), CShuJuKu::kDone);
    CYuTang changedBuyer = buyer;
    changedBuyer.BeiZhu = QStringLiteral("新客户");
    EXPECT_EQ(db.UpdateYuTang(buyer, changedBuyer), CShuJuKu::kDone);
    const CRenWu task = mainWindow.first<CRenWu>(5);
    CRenWu changedTask = task;
    changedTask.YongJin = 9;
    EXPECT_EQ(db.UpdateRenWu(task, changedTask), CShuJuKu::kDone);
    // The import's batches.
    const BuyerBatch::Outcome batch = BuyerBatch::store(
        db.connection(), YuTangList{Sample::buyer(QStringLiteral("tb_2")), Sample::buyer(QStringLiteral("tb_3"))});
    EXPECT_TRUE(batch.stored) << batch.failure.toStdString();
    EXPECT_EQ(batch.buyers.size(), 2);
    // The deletes pass the changed copies, since those are what the rows hold after the updates.
    // The task goes before the buyer it refers to.
    EXPECT_EQ(db.DeleteRenWu(changedTask), CShuJuKu::kDone);
    EXPECT_EQ(db.DeleteYuTang(changedBuyer), CShuJuKu::kDone);
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'\n').toStdString();
    g_nSortId = kOwner;
}

// Follows the miss counter of one account through its stages: counted, slowed, refused, cleared.
// The counter and its time are set by SQL, which spares the test ten real guesses and an hour's
// wait.
TEST_P(HostileLoginTest, GuessesAtAnOlderAccountAreSlowedAndAfterTenRefusedForAnHour)
{
    const std::optional<QString> hashed = PasswordHashes::hash(QStringLiteral("old-pass1"));
    ASSERT_TRUE(hashed);
    // The row is written directly with its password hash, so unlike a registration it brings no
    // role along. The step below has to come after this insert to find the account.
    sql(QStringLiteral("INSERT INTO YongHu (ZhangHao, MiMa) VALUES ('laoyonghu', ?)"), {*hashed});
    const qint32 id = sql(QStringLiteral("SELECT SortId FROM YongHu WHERE ZhangHao = 'laoyonghu'"))[0].toInt();
    {
        CShuJuKu owner;
        QString error;
        AccessControl::giveAccountsRoles(owner.connection(), &error);
        ASSERT_EQ(error, QString());
    }
    lobby = createLobby();
    // max() returns a row even when nothing matches, and coalesce turns its null into 0. An
    // account without a recorded miss therefore reads as 0, and taking element [0] is always
    // possible.
    const auto misses = [&] {
        return sql(QStringLiteral("SELECT coalesce(max(Misses), 0) FROM ClaimMiss WHERE SortId = ?"), {id})[0].toInt();
    };

    EXPECT_EQ(logIn(lobby, QStringLiteral("laoyonghu"), QStringLiteral("guess-1")), 0);
    // Put back after each login attempt, so that misses() reads under the database's own settings
    // and not under what the attempt left current.
    database.makeCurrent();
    EXPECT_EQ(misses(), 1);
    // The answer is the same whether the attempt fitted or not: only the role's login after
    // the commit tells, and a client that drops its connection before the commit undoes its
    // miss but learns nothing.
    const QString attempt =
        PasswordHashes::withSaltOf(PasswordHashes::parametersAndSalt(*hashed), QStringLiteral("guess-2")).value();
    // Calls the server function directly, without the program's login around it. The attempt is
    // the guess hashed with the stored hash's own parameters and salt, which makes the two
    // comparable; the last argument is a verifier for the same guess.
    EXPECT_EQ(asLogin(lobby, QStringLiteral("SELECT quorvane_claim('laoyonghu', ?, ?)"),
                      {attempt, scramOf(QStringLiteral("guess-2"))})
                  .first,
              QStringList{QStringLiteral("true")});
    EXPECT_EQ(misses(), 2);

    // With three misses behind it, the next attempt waits at least a second and a half.
    sql(QStringLiteral("UPDATE ClaimMiss SET Misses = 3 WHERE SortId = ?"), {id});
    QElapsedTimer waited;
    // Started after the UPDATE, so that only the login is timed. The check below is a lower bound
    // alone, and a slow machine cannot fail it.
    waited.start();
    EXPECT_EQ(logIn(lobby, QStringLiteral("laoyonghu"), QStringLiteral("guess-4")), 0);
    EXPECT_GE(waited.elapsed(), 1500);
    database.makeCurrent();
    // The slowed attempt still counts: 3 becomes 4.
    EXPECT_EQ(misses(), 4);

    // After ten, not even the right password claims it, until an hour has passed.
    sql(QStringLiteral("UPDATE ClaimMiss SET Misses = 10, LastMiss = clock_timestamp() WHERE SortId = ?"), {id});
    EXPECT_EQ(logIn(lobby, QStringLiteral("laoyonghu"), QStringLiteral("old-pass1")), 0);
    database.makeCurrent();
    // An attempt refused at the limit is not counted, so the number stays at 10.
    EXPECT_EQ(misses(), 10);
    // Only the time is moved, to just past the hour, and the count is still 10. The login that now
    // succeeds is therefore let in by the elapsed time alone, and success sets the count to 0.
    sql(QStringLiteral("UPDATE ClaimMiss SET LastMiss = clock_timestamp() - interval '61 minutes' WHERE SortId = ?"),
        {id});
    EXPECT_EQ(logIn(lobby, QStringLiteral("laoyonghu"), QStringLiteral("old-pass1")), 1);
    database.makeCurrent();
    EXPECT_EQ(misses(), 0);
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'\n').toStdString();
}

// Sends each registration straight to the server function, past the checks of the program's own
// window. A case replaces one field of a valid registration and names a piece of the expected
// error, so it shows which check answered.
TEST_P(HostileLoginTest, ARegistrationThroughTheLobbyIsCheckedFieldByField)
{
    lobby = createLobby();
    const QString hash = PasswordHashes::hash(QStringLiteral("code123")).value();
    const QString verifier = scramOf(kPassword);
    // The positions are the function's arguments and the field numbers used by the cases: 0
    // account, 1 name, 2 phone, 3 hashed code, 4 question, 5 hashed answer, 6 verifier.
    const QVariantList valid{QStringLiteral("wang0001"),
                             QStringLiteral("王五"),
                             QStringLiteral("13800138000"),
                             hash,
                             QStringLiteral("我的小学叫什么"),
                             hash,
                             verifier};
    // Most lengths sit right beside a bound. The five characters of wang5 are refused, for
    // example, while the six of lisi02 register in other tests.
    const struct {
        const char* what;
        int field;
        QVariant value;
        const char* refusal; // empty: registered
    } cases[] = {
        {"valid", 0, QStringLiteral("wang0002"), ""},
        {"a name with direction marks, which the window takes too", 1, QStringLiteral("王\u202e五\u200f"), ""},
        {"a surrogate pair counts twice", 0, QStringLiteral("wang😀1"), ""},
        {"account of 5", 0, QStringLiteral("wang5"), "account name"},
        {"account of 51", 0, QString(51, u'a'), "account name"},
        {"account of 3000", 0, QString(3000, u'a'), "account name"},
        {"account of 41 MB", 0, QString(41 * 1024 * 1024, u'a'), "account name"},
        {"empty account", 0, QString(), "account name"},
        {"no account", 0, QVariant(QMetaType(QMetaType::QString)), "account name"},
        {"name of 1", 1, QStringLiteral("王"), "name"},
        {"name of 201", 1, QString(201, u'王'), "name"},
        {"phone of 10 digits", 2, QStringLiteral("1380013800"), "phone"},
        {"phone of 12 digits", 2, QStringLiteral("138001380001"), "phone"},
        {"phone with a letter", 2, QStringLiteral("1380013800a"), "phone"},
        {"phone with full-width digits", 2, QStringLiteral("１３８００１３８０００"), "phone"},
        {"question of one Chinese character", 4, QStringLiteral("问"), "question"},
        {"question of 51", 4, QString(51, u'q'), "question"},
        {"code that is no hash", 3, QStringLiteral("$argon2id$plain"), "security code"},
        {"answer hash of 300", 5, hash + QString(300, u'A'), "answer"},
        {"verifier that is no verifier", 6, QStringLiteral("SCRAM-SHA-256$x"), "password"},
        {"verifier of another kind", 6, QStringLiteral("md5abc"), "secrets must arrive"},
        {"verifier with a tail", 6, verifier + QStringLiteral("; x"), "password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QVariantList values = valid;
        values[c.field] = c.value;
        // Cases about other fields get an account name of their own from their position in the
        // array, so none stumbles over a name registered earlier. The case at position 1 becomes
        // wang1001.
        if (c.field != 0)
            values[0] = QStringLiteral("wang%1").arg(&c - cases + 1000);
        const auto answer = asLogin(lobby, QStringLiteral("SELECT quorvane_register(?, ?, ?, ?, ?, ?, ?)"), values);
        if (*c.refusal == 0) {
            EXPECT_EQ(answer.first, QStringList{QStringLiteral("0")}) << answer.second.toStdString();
        } else {
            EXPECT_TRUE(answer.second.contains(QLatin1String(c.refusal))) << answer.second.toStdString();
        }
    }
    // Three cases have an empty refusal, and only those may have left an account.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM YongHu")), QStringList{QStringLiteral("3")});
}

// Each registration opens a connection of its own, so the bound has to hold across sessions and
// cannot be a matter of one connection.
TEST_P(HostileLoginTest, AFloodOfRegistrationsThroughTheLobbyMakesOnlyAFewRolesAMinute)
{
    lobby = createLobby();
    // Pads the number to two digits, as in zhang07, and gives each attempt a different name. The
    // numbers 90 and 91 are used further down, so the bound per minute must not exceed 90, or
    // zhang90 would already be taken.
    const auto registration = [&](int i) {
        CShuJuKu db(lobby);
        return db.Register(QStringLiteral("zhang%1").arg(i, 2, 10, QLatin1Char('0')), kPassword,
                           QStringLiteral("张三"), QStringLiteral("13800138000"), QStringLiteral("code123"),
                           QStringLiteral("我的小学叫什么"), QStringLiteral("第一小学"));
    };
    for (int i = 0; i < AccessControl::kRegistrationsPerMinute; ++i)
        ASSERT_EQ(registration(i), CShuJuKu::kRegistered);
    for (int i = AccessControl::kRegistrationsPerMinute; i < AccessControl::kRegistrationsPerMinute + 5; ++i)
        EXPECT_EQ(registration(i), CShuJuKu::kRegistrationsTooMany);
    database.makeCurrent();
    const QString made = QString::number(AccessControl::kRegistrationsPerMinute);
    // Accounts and roles are counted separately: a refused registration may leave neither behind.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM YongHu")), QStringList{made});
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM AccountRole")), QStringList{made});
    // A minute later the lobby registers again; the day's bound holds as well.
    sql(QStringLiteral("UPDATE Registration SET At = At - interval '2 minutes'"));
    EXPECT_EQ(registration(90), CShuJuKu::kRegistered);
    // These rows are an hour old, outside the minute but inside the day. Only registration 90
    // falls within the current minute, so the refusal that follows comes from the day's bound.
    sql(QStringLiteral("INSERT INTO Registration (At) SELECT now() - interval '1 hour' FROM generate_series(1, ?)"),
        {AccessControl::kRegistrationsPerDay});
    EXPECT_EQ(registration(91), CShuJuKu::kRegistrationsTooMany);
}

TEST_P(HostileLoginTest, WhileRegistrationIsClosedTheLobbyRegistersNobody)
{
    lobby = createLobby();
    {
        CShuJuKu owner;
        ASSERT_EQ(AccessControl::setRegistrationOpen(owner.connection(), false), std::nullopt);
    }
    // The answer has to stay kRegistrationClosed for all twenty attempts and must not turn into
    // kRegistrationsTooMany as they pile up.
    for (int i = 0; i < 20; ++i) {
        CShuJuKu db(lobby);
        ASSERT_EQ(db.Register(QStringLiteral("zhang%1").arg(i, 2, 10, QLatin1Char('0')), kPassword,
                              QStringLiteral("张三"), QStringLiteral("13800138000"), QStringLiteral("code123"),
                              QStringLiteral("我的小学叫什么"), QStringLiteral("第一小学")),
                  CShuJuKu::kRegistrationClosed);
    }
    database.makeCurrent();
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM YongHu")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM AccountRole")), QStringList{QStringLiteral("0")});
    {
        CShuJuKu owner;
        ASSERT_EQ(AccessControl::setRegistrationOpen(owner.connection(), true), std::nullopt);
    }
    // The same lobby settings work again once registration is open. A count of 1 also confirms
    // that the closed attempts left no rows.
    registerThrough(lobby, QStringLiteral("zhang01"));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM YongHu")), QStringList{QStringLiteral("1")});
}

TEST_P(HostileLoginTest, NeitherTheLobbyNorAnAccountMakesTemporaryTablesOrLiftsItsSessionLimit)
{
    twoAccountsFirstLoggedIn();
    // false sorts before true, so ordering by the comparison with the lobby's name puts the
    // account's role first with 20 sessions and the lobby second with 50.
    EXPECT_EQ(sql(QStringLiteral("SELECT rolconnlimit FROM pg_roles WHERE rolname IN (?, ?) ORDER BY rolname = ?"),
                  {lobby.loginName, role.loginName, lobby.loginName}),
              (QStringList{QStringLiteral("20"), QStringLiteral("50")}));
    for (const ConnectionSettings& login : {lobby, role}) {
        SCOPED_TRACE(login.loginName.toStdString());
        // PostgreSQL grants TEMPORARY on a new database to everyone by default, so this refusal
        // depends on that grant having been withdrawn.
        EXPECT_TRUE(asLogin(login, QStringLiteral("CREATE TEMPORARY TABLE filler (x text)"))
                        .second.contains(QLatin1String("permission denied")));
        EXPECT_TRUE(asLogin(login, QStringLiteral("ALTER ROLE CURRENT_USER CONNECTION LIMIT -1"))
                        .second.contains(QLatin1String("permission denied")));
        // PostgreSQL does not let an ordinary role change this setting, so a session cannot lift
        // its own bound on temporary files.
        EXPECT_TRUE(asLogin(login, QStringLiteral("SET temp_file_limit = -1"))
                        .second.contains(QLatin1String("permission denied")));
    }
}

QUORVANE_ON_EVERY_BACKEND(HostileLoginTest);

} // namespace
