/*
 * Answers the command line in two passes, each with a freshly built Options. answer() runs first
 * and handles help, version and storing the connection; it lets an argument it does not know pass
 * unless --configure-database is set. mistakeIn() parses what is left later and is strict: an
 * unknown option, a stray word or a connection option on its own becomes an error text.
 */
#include "app/CommandLine.h"

#include "app/DatabaseSetup.h"
#include "store/ConnectionOptions.h"
#include "version/ProgramVersion.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>
#include <QTextStream>

namespace CommandLine {

namespace {

// Every option of the program, in the order --help lists them.
class Options {
public:
    Options()
    {
        parser.setApplicationDescription(
            QStringLiteral("Quorvane keeps an online-shop operator's buyer pool, catalogue and tasks.\n"
                           "Without options it starts the program. --configure-database stores the\n"
                           "database connection it uses and ends; without further options it returns to\n"
                           "the embedded database."));
        parser.addOption(configure);
        parser.addOptions(connection.all());
    }

    // A configuration option given without --configure-database.
    std::optional<QString> strayOption() const
    {
        for (const QCommandLineOption& o : connection.all()) {
            if (parser.isSet(o))
                return o.names().constFirst();
        }
        return std::nullopt;
    }

    // Must stay first: help and version below are initialised by calls on this parser, and members
    // are built in declaration order.
    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption configure{
        QStringLiteral("configure-database"),
        QStringLiteral("Store the database connection given by the options below, then end.")};
    const ConnectionOptions connection;
};

} // namespace

std::optional<int> answer(const QStringList& arguments, QTextStream& in, QTextStream& out, const QString& settingsFile)
{
    Options o;
    const bool parsed = o.parser.parse(arguments);
    // Looked at before the parse result, so help is shown even beside an unknown option.
    // addHelpOption() registers help-all as an option of its own, which the help member does not
    // cover.
    if (o.parser.isSet(o.help) || o.parser.isSet(QStringLiteral("help-all"))) {
        out << o.parser.helpText();
        return 0;
    }
    if (o.parser.isSet(o.version)) {
        out << QCoreApplication::applicationName() << ' ' << programVersion() << '\n';
        return 0;
    }
    if (!o.parser.isSet(o.configure))
        return std::nullopt;
    // The connection options are judged only after a parse that succeeded; otherwise the parser's
    // own error is reported.
    const std::optional<QString> mistake = parsed ? o.connection.mistakeIn(o.parser) : o.parser.errorText();
    if (mistake) {
        out << *mistake << '\n';
        // 2 stands for wrong arguments; configure() answers 1 when it refuses or cannot store the
        // settings.
        return 2;
    }
    QSettings settings(settingsFile, QSettings::IniFormat);
    return DatabaseSetup::configure(o.connection.settings(o.parser, in), out, settings);
}

std::optional<QString> mistakeIn(const QStringList& arguments)
{
    Options o;
    if (!o.parser.parse(arguments))
        return o.parser.errorText();
    // The parser accepts plain words without complaint, so they are refused here.
    if (!o.parser.positionalArguments().isEmpty())
        return QStringLiteral("Unexpected argument '%1'.").arg(o.parser.positionalArguments().constFirst());
    if (const std::optional<QString> stray = o.strayOption())
        return QStringLiteral("--%1 goes with --configure-database.").arg(*stray);
    return std::nullopt;
}

} // namespace CommandLine
