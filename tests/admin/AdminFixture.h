#pragma once

#include "admin/AdminCommand.h"
#include "store/DatabaseConnection.h"
#include "tests/support/BackendTest.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

// A login's password in a file only its owner reads, as the administrator keeps it for
// quorvane-admin --password-file; no option at all for a login without one.
class KeptPassword {
public:
    explicit KeptPassword(const QString& password)
    {
        if (password.isEmpty())
            return;
        QFile file(m_dir.filePath(QStringLiteral("password")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        file.write(password.toUtf8() + '\n');
        m_options = {QStringLiteral("--password-file"), file.fileName()};
    }
    const QStringList& options() const { return m_options; }

private:
    QTemporaryDir m_dir;
    QStringList m_options;
};

// Runs the admin program's command on a fresh database of each backend, the way the
// administrator would, and looks at the database straight.
class AdminTest : public BackendTest {
protected:
    struct Result {
        int code;
        QString out;
        QString err;
    };

    // The connection options that name the test database, its password kept aside.
    static QStringList connectionOptions(const ConnectionSettings& s)
    {
        QStringList options{QStringLiteral("--driver"), s.driver, QStringLiteral("--catalog"), s.catalog};
        if (!s.server.isEmpty())
            options << QStringLiteral("--server") << s.server;
        if (!s.loginName.isEmpty())
            options << QStringLiteral("--login") << s.loginName;
        if (!s.caFile.isEmpty())
            options << QStringLiteral("--ca-file") << s.caFile;
        return options;
    }

    // "quorvane-admin ARGS" on the test database, the password in a file of its own.
    Result admin(const QStringList& args) { return adminAs(database.settings(), args); }

    static Result adminAs(const ConnectionSettings& s, const QStringList& args, QString input = {})
    {
        Result r{0, {}, {}};
        QTextStream in(&input);
        QTextStream out(&r.out);
        QTextStream err(&r.err);
        AdminTerminal terminal{in, out, err, false};
        const KeptPassword password(s.password);
        r.code = runAdminCommand(QStringList{QStringLiteral("quorvane-admin")} + args + connectionOptions(s) +
                                     password.options(),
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
