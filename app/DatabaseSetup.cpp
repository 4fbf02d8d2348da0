#include "app/DatabaseSetup.h"

#include "store/CShuJuKu.h"
#include "store/ConnectionOptions.h"
#include "store/SchemaCheck.h"
#include "store/SqliteFiles.h"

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
    // An embedded database made by an older version, or copied in, may be readable by
    // every user of the machine; from now on only its owner reads it.
    const ConnectionSettings settings = ConnectionSettings::current().resolved();
    if (settings.backend() == Backend::Sqlite)
        SqliteFiles::restrict(settings.catalog);
    CShuJuKu db;
    // The connection failure has been shown; the login reports it again and stays, so the
    // operator can retry once the server is back.
    if (!db.IsOpen()) {
        SchemaCheck::deferToNextConnection(programVersion);
        return true;
    }
    return SchemaCheck::run(db.connection(), programVersion);
}

int configure(const ConnectionSettings& s, QTextStream& out, QSettings& settings)
{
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
