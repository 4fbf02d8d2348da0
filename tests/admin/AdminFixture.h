#pragma once

#include "admin/AdminCommand.h"
#include "store/DatabaseConnection.h"
#include "tests/support/BackendTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

// Runs the admin program's command on a fresh database of each backend, the way the
// administrator would, and looks at the database straight.
class AdminTest : public BackendTest {
protected:
    struct Result {
        int code;
        QString out;
        QString err;
    };

    // The connection options that name the test database, its password kept aside for
    // the environment.
    static QStringList connectionOptions(const ConnectionSettings& s)
    {
        QStringList options{QStringLiteral("--driver"), s.driver, QStringLiteral("--catalog"), s.catalog};
        if (!s.server.isEmpty())
            options << QStringLiteral("--server") << s.server;
        if (!s.loginName.isEmpty())
            options << QStringLiteral("--login") << s.loginName;
        return options;
    }

    // "quorvane-admin ARGS" on the test database, the password in the environment.
    Result admin(const QStringList& args) { return adminAs(database.settings(), args); }

    static Result adminAs(const ConnectionSettings& s, const QStringList& args, QString input = {})
    {
        Result r{0, {}, {}};
        QTextStream in(&input);
        QTextStream out(&r.out);
        QTextStream err(&r.err);
        AdminTerminal terminal{in, out, err, s.password, false};
        r.code = runAdminCommand(QStringList{QStringLiteral("quorvane-admin")} + args + connectionOptions(s),
                                 QStringLiteral("2018.11.09.03"), terminal);
        out.flush();
        err.flush();
        return r;
    }

    // Runs one statement straight on the database; returns the first column of each row.
    QStringList sql(const QString& statement, const QVariantList& values = {})
    {
        return sqlAs(database.settings(), statement, values);
    }

    static QStringList sqlAs(const ConnectionSettings& s, const QString& statement, const QVariantList& values = {},
                             QString* error = nullptr)
    {
        DatabaseConnection connection(s);
        QSqlQuery query(connection.database());
        bool ok = values.isEmpty() ? query.exec(statement) : query.prepare(statement);
        if (!values.isEmpty()) {
            for (const QVariant& v : values)
                query.addBindValue(v);
            ok = query.exec();
        }
        if (error)
            *error = ok ? QString() : query.lastError().text();
        else
            EXPECT_TRUE(ok) << statement.toStdString() << ": " << query.lastError().text().toStdString();
        QStringList rows;
        while (query.next())
            rows << query.value(0).toString();
        return rows;
    }
};
