#include "app/DatabaseSetup.h"

#include "store/CShuJuKu.h"
#include "store/ConnectionOptions.h"
#include "store/SchemaCheck.h"

#include <QCommandLineParser>
#include <QSettings>
#include <QTextStream>

namespace DatabaseSetup {

QString settingsPath()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvane"), QStringLiteral("Quorvane"))
        .fileName();
}

bool prepareDatabase(const QString& programVersion)
{
    CShuJuKu db;
    // The connection failure has been shown; the login reports it again and stays, so the
    // operator can retry once the server is back.
    if (!db.IsOpen()) {
        SchemaCheck::deferToNextConnection(programVersion);
        return true;
    }
    return SchemaCheck::run(db.connection(), programVersion);
}

int configureFromCommandLine(const QStringList& arguments, QTextStream& in, QTextStream& out, QSettings& settings)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stores the database connection that Quorvane uses."));
    parser.addHelpOption();
    const QCommandLineOption configure(QStringLiteral("configure-database"),
                                       QStringLiteral("Store connection settings."));
    const ConnectionOptions connection;
    parser.addOption(configure);
    parser.addOptions(connection.all());
    if (!parser.parse(arguments)) {
        out << parser.errorText() << '\n';
        return 2;
    }

    const ConnectionSettings s = connection.settings(parser, in);
    if (const std::optional<QString> unusable = unusableDriverText(s)) {
        out << *unusable << '\n';
        return 1;
    }
    if (!s.save(settings)) {
        out << "Could not write " << settings.fileName() << '\n';
        return 1;
    }
    out << "Connection settings stored in " << settings.fileName() << '\n';
    return 0;
}

} // namespace DatabaseSetup
