#include "store/SchemaCheck.h"
#include "tests/support/OperationsFixture.h"

#include <QCoreApplication>
#include <atomic>

namespace {

// A team's database is owned by its administrator; operators log in with a role that may
// only read and write rows. Roles belong to the whole server, so each test makes its own.
class OperatorLoginTest : public OperationsTest {
protected:
    void TearDown() override
    {
        if (!m_role.isEmpty()) {
            database.makeCurrent();
            sql(QStringLiteral("DROP OWNED BY %1").arg(m_role));
            sql(QStringLiteral("DROP ROLE %1").arg(m_role));
        }
        OperationsTest::TearDown();
    }

    // Creates the operator's role after the owner has created the tables, with what an
    // administrator grants it; answers the settings that log in as it.
    ConnectionSettings createOperator()
    {
        static std::atomic<int> counter{0};
        // The name is made here from a counter, never from input.
        m_role = QStringLiteral("quorvane_operator_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        const QString catalog = database.settings().catalog;
        sql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'operator-secret'").arg(m_role));
        // Servers before PostgreSQL 15 let everyone create tables in the public schema.
        sql(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"));
        for (const QString& grant : {
                 QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(catalog, m_role),
                 QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(m_role),
                 QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1")
                     .arg(m_role),
                 QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO %1").arg(m_role),
             })
            sql(grant);
        ConnectionSettings s = database.settings();
        s.loginName = m_role;
        s.password = QStringLiteral("operator-secret");
        return s;
    }

    QStringList relations()
    {
        return sql(QStringLiteral("SELECT relname FROM pg_catalog.pg_class WHERE relnamespace = "
                                  "'public'::regnamespace ORDER BY relname"));
    }

private:
    QString m_role;
};

TEST_P(OperatorLoginTest, ALoginWithRowRightsOnlyStartsAndChangesRows)
{
    if (GetParam() != Backend::Postgres)
        GTEST_SKIP() << "an embedded database has no logins";
    const ConnectionSettings operatorLogin = createOperator();
    const QStringList before = relations();
    {
        CShuJuKu db(operatorLogin);
        ASSERT_TRUE(db.IsOpen());
        EXPECT_TRUE(SchemaCheck::run(db.connection(), QStringLiteral("2018.11.09.03")));
    }
    EXPECT_EQ(relations(), before);

    ConnectionSettings::setCurrent(operatorLogin);
    CShuJuKu db;
    db.LoadAll();
    ASSERT_EQ(db.AddDianPu(QStringLiteral("旗舰店")), 1);
    const CDianPu shop = mainWindow.first<CDianPu>();
    EXPECT_EQ(db.UpdateDianPu(shop, QStringLiteral("专卖店")), 1);
    db.LoadAll();
    ASSERT_EQ(db.account.arrDianPu.size(), 1);
    EXPECT_EQ(db.account.arrDianPu[0].DianPu, QStringLiteral("专卖店"));
    EXPECT_EQ(db.DeleteDianPu(db.account.arrDianPu[0]), 1);
    EXPECT_EQ(count(QStringLiteral("DianPu"), kOwner), 0);
    EXPECT_EQ(mainWindow.entries().size(), 3u);
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'\n').toStdString();
}

QUORVANE_ON_EVERY_BACKEND(OperatorLoginTest);

} // namespace
