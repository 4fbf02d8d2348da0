#pragma once

#include "store/AccessControl.h"
#include "store/ScramVerifier.h"
#include "tests/support/OperationsFixture.h"

#include <QCoreApplication>
#include <atomic>

// On a shared server every account logs in as a role of its own and the server keeps the
// accounts apart. The test server lets its superuser in without a password and asks every
// other login for its password (SCRAM). Roles belong to the whole server: the lobby role is
// made per test and dropped after it.
class AccountRolesTest : public OperationsTest {
protected:
    static inline const QString kPassword = QStringLiteral("Secret1");

    void SetUp() override
    {
        if (GetParam() != Backend::Postgres)
            GTEST_SKIP() << "an embedded database has one user and no logins";
        OperationsTest::SetUp();
    }

    void TearDown() override
    {
        database.makeCurrent();
        for (const QString& role : {m_lobby, m_plain}) {
            if (role.isEmpty())
                continue;
            sql(QStringLiteral("DROP OWNED BY %1").arg(role));
            sql(QStringLiteral("DROP ROLE %1").arg(role));
        }
        OperationsTest::TearDown();
    }

    // A login role of the server's that nobody granted anything, named after what.
    QString createRole(const char* what)
    {
        static std::atomic<int> counter{0};
        // The name is made here from a counter, never from input.
        const QString role = QStringLiteral("quorvane_%1_%2_%3")
                                 .arg(QLatin1String(what))
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(++counter);
        sql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2-secret'").arg(role, QLatin1String(what)));
        return role;
    }

    // The lobby login an administrator creates and grants with create-lobby.
    ConnectionSettings createLobby()
    {
        m_lobby = createRole("lobby");
        CShuJuKu owner;
        EXPECT_EQ(AccessControl::grantLobby(owner.connection(), m_lobby), std::nullopt);
        ConnectionSettings s = database.settings();
        s.loginName = m_lobby;
        s.password = QStringLiteral("lobby-secret");
        return s;
    }

    // Registers an account through the lobby, as the registration window does.
    qint32 registerThrough(const ConnectionSettings& lobby, const QString& account)
    {
        CShuJuKu db(lobby);
        EXPECT_EQ(db.Register(account, kPassword, QStringLiteral("张三"), QStringLiteral("13800138000"),
                              QStringLiteral("code123"), QStringLiteral("我的小学叫什么"), QStringLiteral("第一小学")),
                  0);
        database.makeCurrent();
        return sql(QStringLiteral("SELECT SortId FROM YongHu WHERE ZhangHao = ?"), {account}).value(0).toInt();
    }

    // Logs in through the lobby; afterwards every connection of the process is the account's.
    int logIn(const ConnectionSettings& lobby, const QString& account, const QString& password)
    {
        ConnectionSettings::setCurrent(lobby);
        g_nSortId = 0;
        return CShuJuKu().Login(account, password);
    }

    // Runs one statement as the current login: the first column of each row, or the
    // server's refusal.
    static std::pair<QStringList, QString> asCurrent(const QString& statement, const QVariantList& values = {})
    {
        CShuJuKu db;
        QSqlQuery query(db.connection().database());
        // Statements without values run unprepared: PostgreSQL cannot prepare DDL.
        bool ok = values.isEmpty() && query.exec(statement);
        if (!values.isEmpty()) {
            query.prepare(statement);
            for (const QVariant& v : values)
                query.addBindValue(v);
            ok = query.exec();
        }
        if (!ok)
            return {{}, query.lastError().text()};
        QStringList rows;
        while (query.next())
            rows << query.value(0).toString();
        if (query.isActive() && rows.isEmpty() && !query.isSelect())
            rows << QString::number(query.numRowsAffected());
        return {rows, {}};
    }

    // The same as another login; the test database is current again afterwards.
    std::pair<QStringList, QString> asLogin(const ConnectionSettings& login, const QString& statement,
                                            const QVariantList& values = {})
    {
        ConnectionSettings::setCurrent(login);
        auto answer = asCurrent(statement, values);
        database.makeCurrent();
        return answer;
    }

    // A password's SCRAM verifier, as a client makes it.
    QString scramOf(const QString& password)
    {
        CShuJuKu owner(database.settings());
        return scramVerifier(owner.connection(), password).value_or(QString());
    }

    // Two accounts through the lobby, each logged in once, so that both roles have their
    // passwords; zhang01 ("mine") is logged in last, and theirs are lisi02's role's settings.
    struct TwoAccounts {
        ConnectionSettings lobby;
        qint32 mine = 0;
        ConnectionSettings theirs;
    };
    TwoAccounts twoAccounts()
    {
        TwoAccounts two;
        two.lobby = createLobby();
        two.mine = registerThrough(two.lobby, QStringLiteral("zhang01"));
        const qint32 other = registerThrough(two.lobby, QStringLiteral("lisi02"));
        two.theirs = two.lobby;
        two.theirs.loginName = AccessControl::roleOf(CShuJuKu().connection(), other).value_or(QString());
        two.theirs.password = kPassword;
        EXPECT_EQ(logIn(two.lobby, QStringLiteral("lisi02"), kPassword), 1);
        EXPECT_EQ(logIn(two.lobby, QStringLiteral("zhang01"), kPassword), 1);
        return two;
    }

    QString m_plain; // a role of the server's with no grants, dropped after the test

private:
    QString m_lobby;
};
