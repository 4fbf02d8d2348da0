// Writes the synthetic benchmark accounts into an SQLite file or a PostgreSQL database:
// the main account at the chosen scale and a second one a tenth of its size beside it.
#include "bench/AccountGenerator.h"
#include "store/CShuJuKu.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

// Answers 1 when the database does not open or an account cannot be made, and 0 otherwise. Each
// account is reported as soon as it is made, so on a failure the output shows which ones came
// before it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Generates the synthetic accounts the benchmarks read."));
    parser.addHelpOption();
    const AccountScale defaults;
    struct CountOption {
        QCommandLineOption option;
        // A pointer to the member lets one table serve twice: the options are declared from it,
        // and after parsing the same rows say where each number goes. A new count needs a row here
        // and nothing more in main.
        int AccountScale::*field;
    };
    // The default texts come from a default-built AccountScale, so the help shows the very numbers
    // an omitted option leads to.
    const CountOption counts[] = {
        {{QStringLiteral("buyers"), QStringLiteral("Buyers."), QStringLiteral("n"), QString::number(defaults.buyers)},
         &AccountScale::buyers},
        {{QStringLiteral("tasks"), QStringLiteral("Tasks."), QStringLiteral("n"), QString::number(defaults.tasks)},
         &AccountScale::tasks},
        {{QStringLiteral("shops"), QStringLiteral("Shops (at most 10)."), QStringLiteral("n"),
          QString::number(defaults.shops)},
         &AccountScale::shops},
        {{QStringLiteral("items"), QStringLiteral("Items."), QStringLiteral("n"), QString::number(defaults.items)},
         &AccountScale::items},
        {{QStringLiteral("keywords"), QStringLiteral("Keywords."), QStringLiteral("n"),
          QString::number(defaults.keywords)},
         &AccountScale::keywords},
        {{QStringLiteral("weixin"), QStringLiteral("Own WeChat accounts."), QStringLiteral("n"),
          QString::number(defaults.weixin)},
         &AccountScale::weixin},
        {{QStringLiteral("phrases"), QStringLiteral("Phrases."), QStringLiteral("n"),
          QString::number(defaults.phrases)},
         &AccountScale::phrases},
        {{QStringLiteral("groups"), QStringLiteral("Phrase groups."), QStringLiteral("n"),
          QString::number(defaults.groups)},
         &AccountScale::groups},
    };
    for (const CountOption& c : counts)
        parser.addOption(c.option);
    const QCommandLineOption driver(QStringLiteral("driver"), QStringLiteral("QSQLITE or QPSQL."),
                                    QStringLiteral("driver"), QStringLiteral("QSQLITE"));
    const QCommandLineOption catalog(QStringLiteral("catalog"), QStringLiteral("SQLite file or database name."),
                                     QStringLiteral("name"), QStringLiteral("bench-account.db"));
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("host:port of PostgreSQL."),
                                    QStringLiteral("address"));
    const QCommandLineOption login(QStringLiteral("login"), QStringLiteral("Login name."), QStringLiteral("name"));
    const QCommandLineOption account(QStringLiteral("account"), QStringLiteral("Name of the main account."),
                                     QStringLiteral("name"), QStringLiteral("bench"));
    // A switch without a value, so it is asked for with isSet below.
    const QCommandLineOption untilToday(
        QStringLiteral("until-today"),
        QStringLiteral("Date the tasks over the last year up to today, in the order they are stored, a few entered "
                       "late (otherwise at random in 2017 to 2019)."));
    parser.addOptions({driver, catalog, server, login, account, untilToday});
    // Ends the program itself on --help or an unknown option, before any database is opened.
    parser.process(app);

    // Every count is overwritten: an option not given yields its default text, and a text that is
    // not a number yields 0.
    AccountScale scale;
    for (const CountOption& c : counts)
        scale.*c.field = parser.value(c.option).toInt();

    ConnectionSettings settings;
    settings.driver = parser.value(driver);
    settings.catalog = parser.value(catalog);
    settings.server = parser.value(server);
    settings.loginName = parser.value(login);
    // The password has no option of its own; it comes from the environment, which keeps it out of
    // the command line. It is empty when the variable is not set.
    settings.password = qEnvironmentVariable("PGPASSWORD");

    QTextStream out(stdout);
    CShuJuKu db(settings);
    if (!db.IsOpen())
        return 1;
    QElapsedTimer timer;
    timer.start();
    AccountGenerator generator(db);
    const QString mainName = parser.value(account);
    // With the default options this makes "bench" at full scale, then "bench-other" from
    // dividedBy(10).
    for (const auto& [name, size] :
         {std::pair{mainName, scale}, std::pair{mainName + QStringLiteral("-other"), scale.dividedBy(10)}}) {
        // Without --until-today an invalid QDate is passed, which stands for the random dates the
        // option's help describes.
        const GeneratedAccount made =
            generator.generate(name, size, parser.isSet(untilToday) ? QDate::currentDate() : QDate());
        // A SortId of 0 marks a failed account. The loop ends at once, so a failed main account
        // means the second is not tried.
        if (made.sortId == 0) {
            out << "failed: " << made.name << '\n';
            return 1;
        }
        out << "account " << name << " SortId " << made.sortId << ": " << size.buyers << " buyers, " << size.tasks
            << " tasks\n";
    }
    // The timer started after the database was opened, so the time covers both accounts but not
    // the connecting; 1500 ms prints as 1.5 s.
    out << "generated in " << timer.elapsed() / 1000.0 << " s; every account logs in with the password "
        << AccountGenerator::kAccountPassword << '\n';
    return 0;
}
