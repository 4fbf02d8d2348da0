/*
 * Turns one command line into one administrator's action and its exit code. runAdminCommand
 * installs a prompter that sends messages to the error stream, then run parses the options, finds
 * the command in the table built by commands, and checks its arguments and the connection options.
 * Only after that is a password read and the database opened, so a bad command line is refused
 * without touching either. The connection's password and an account's new password come from the
 * same input stream, in that order.
 */
#include "admin/AdminCommand.h"

#include "admin/AccountAccess.h"
#include "admin/AccountList.h"
#include "admin/BuyerTransfer.h"
#include "admin/ExitCode.h"
#include "admin/History.h"
#include "admin/Publication.h"
#include "admin/SqliteBackup.h"
#include "admin/TableCreation.h"
#include "admin/TerminalText.h"
#include "platform/Prompter.h"
#include "store/ConnectionOptions.h"
#include "store/DatabaseConnection.h"

#include <QCommandLineParser>
#include <QTextStream>
#include <functional>
#include <optional>
#include <termios.h>
#include <unistd.h>

namespace {

const QString kProgram = QStringLiteral("quorvane-admin");

// Refusals and failures, from the actions and from the store, go to the error stream.
class TerminalPrompter final : public Prompter {
public:
    // install hands back the prompter that was active, which is kept for the destructor. m_err is
    // declared first and so is already bound when this object becomes reachable through prompt.
    explicit TerminalPrompter(QTextStream& err)
        : m_err(err)
        , m_previous(Prompter::install(this))
    {
    }
    // Puts the earlier prompter back, so that prompt does not go on using a destroyed object.
    // Nested prompters have to end in the reverse order of their creation.
    ~TerminalPrompter() override { Prompter::install(m_previous); }
    TerminalPrompter(const TerminalPrompter&) = delete;
    TerminalPrompter& operator=(const TerminalPrompter&) = delete;

    void inform(const QString& text) override
    {
        // Written as "quorvane-admin: text" and flushed at once, so a message does not wait in the
        // buffer while the action goes on.
        m_err << kProgram << ": " << text << '\n';
        m_err.flush();
    }
    // The first argument is dropped; a terminal line has room only for the text itself.
    void inform(const QString&, const QString& text) override { inform(text); }
    // The question is printed but nobody is asked: the answer is no, so an action that wants
    // consent does not go ahead here.
    bool confirm(const QString&, const QString& text) override
    {
        inform(text);
        return false;
    }

private:
    QTextStream& m_err;
    Prompter* m_previous;
};

// Keeps a typed password off the screen while it is read from the terminal.
class EchoOff {
public:
    // tcgetattr fails when standard input is not a terminal. m_active is then false, and both the
    // constructor and the destructor leave the input alone.
    EchoOff()
        : m_active(tcgetattr(STDIN_FILENO, &m_saved) == 0)
    {
        if (!m_active)
            return;
        // Works on a copy, because m_saved must keep the settings the destructor restores.
        termios quiet = m_saved;
        // Only the echo flag is cleared, so line editing such as backspace still works. TCSAFLUSH
        // also discards input typed but not yet read, so keys pressed before the prompt do not end
        // up in the password.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~EchoOff()
    {
        if (m_active)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    // A copy would restore the terminal a second time, possibly while the other object still needs
    // the echo off.
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    // Must stay declared before m_active. Members are initialised in this order, and the tcgetattr
    // call in m_active's initialiser fills m_saved; the other way round, the {} would wipe the
    // saved settings.
    termios m_saved{};
    bool m_active;
};

// One command: its name, its arguments, what it does, the check of its arguments before
// anything is opened, and the action.
struct Command {
    QString name;
    // Placeholders for the usage text. Their number is also the exact number of arguments run
    // demands, which is what makes a[0] and a[1] valid in check and in the actions.
    QStringList arguments;
    QString description;
    // Must be set, with noCheck where there is nothing to test, because run calls it
    // unconditionally and an empty std::function throws when called. It answers the reason for a
    // refusal, or nothing.
    std::function<std::optional<QString>(const QStringList&)> check;
    // Actions that need a connection get an open one; the backup names its own files.
    std::function<int(DatabaseConnection&, const QStringList&, QTextStream&)> onConnection;
    // A command sets either this or onConnection and leaves the other null. run looks at this one
    // first and calls onConnection without a test when it is null.
    std::function<int(const ConnectionSettings&, const QStringList&, QTextStream&)> onSettings;
};

std::optional<QString> noCheck(const QStringList&)
{
    return std::nullopt;
}

// A new password from standard input: asked for twice without echo on a terminal, else
// the next line.
std::optional<QString> newPassword(AdminTerminal& terminal)
{
    // Piped input is taken as it is, without a second reading. At the end of the input readLine
    // gives an empty string, which the length check in AccountAccess later refuses.
    if (!terminal.interactive)
        return terminal.in.readLine();
    // Stays in scope to the end of the function, so both readings are covered and the echo returns
    // on either way out.
    const EchoOff quiet;
    // The questions go to the error stream, which keeps them out of a redirected report. Having no
    // line end, they need the flush to appear before readLine waits.
    terminal.err << "New password: ";
    terminal.err.flush();
    const QString first = terminal.in.readLine();
    terminal.err << "\nAgain: ";
    terminal.err.flush();
    const QString second = terminal.in.readLine();
    // The Enter key was not echoed either, so the line is ended here before anything else is
    // printed.
    terminal.err << '\n';
    if (first != second) {
        prompt(QStringLiteral("The two passwords differ; nothing was changed."));
        return std::nullopt;
    }
    return first;
}

// Builds the table anew for each run, since some actions carry option values. Those are captured
// by copy, but terminal by reference, so it has to outlive the table. The entries follow the field
// order of Command: name, arguments, description, check, onConnection, onSettings.
std::vector<Command> commands(const QString& programVersion, const QString& sheet, const QString& since, bool onlyTeam,
                              AdminTerminal& terminal)
{
    return {
        {QStringLiteral("create-tables"),
         {},
         QStringLiteral("Create the tables an empty database lacks; on PostgreSQL also install, or install\n"
                        "      again, what keeps accounts apart (a login role per account, row-level security,\n"
                        "      the login functions), give existing accounts their roles and reset what a lobby\n"
                        "      set for itself. Idempotent. Run with the login that owns the tables, with the\n"
                        "      right to create roles. Before PostgreSQL 16 such an owner may change every role\n"
                        "      of the server: it refuses beside other databases' account roles unless\n"
                        "      --only-team says that every database on the server is this team's."),
         noCheck,
         [programVersion, onlyTeam](DatabaseConnection& c, const QStringList&, QTextStream& out) {
             // Asked before createTables, so that a refusal leaves the database without new
             // tables.
             if (const std::optional<int> refused = AccountAccess::refuseBesideOtherTeams(c, onlyTeam))
                 return *refused;
             const int created = createTables(c, programVersion, out);
             // The access rules are installed only once the tables are there; any other code from
             // createTables is passed on and ends the command.
             return created == kDone ? AccountAccess::install(c, out) : created;
         },
         nullptr},
        {QStringLiteral("create-lobby"),
         {QStringLiteral("ROLE")},
         QStringLiteral("Give an existing PostgreSQL login the lobby's rights: what the login window needs\n"
                        "      before an account logs in, and no table. Operator machines store this login."),
         [](const QStringList& a) { return AccountAccess::roleNameProblem(a[0]); },
         [](DatabaseConnection& c, const QStringList& a, QTextStream& out) {
             return AccountAccess::createLobby(c, a[0], out);
         },
         nullptr},
        {QStringLiteral("check-lobby"),
         {},
         QStringLiteral("Reset the session defaults a lobby gave itself (ALTER ROLE ... SET), which every\n"
                        "      operator's login would run with, and say what they were."),
         noCheck,
         [](DatabaseConnection& c, const QStringList&, QTextStream& out) {
             return AccountAccess::repairLobbies(c, out);
         },
         nullptr},
        {QStringLiteral("registration"),
         {QStringLiteral("on|off")},
         QStringLiteral("Open or close registration through the lobby; add-account makes accounts either way."),
         [](const QStringList& a) {
             return a[0] == u"on" || a[0] == u"off"
                        ? std::nullopt
                        : std::optional(QStringLiteral("Refused: registration is switched \"on\" or \"off\"."));
         },
         [](DatabaseConnection& c, const QStringList& a, QTextStream& out) {
             return AccountAccess::setRegistration(c, a[0], out);
         },
         nullptr},
        {QStringLiteral("add-account"),
         {QStringLiteral("ACCOUNT")},
         QStringLiteral("Add the account ACCOUNT (6 to 50 characters), whose password is read as\n"
                        "      reset-password reads it (from a file of mode 0600: < FILE)."),
         noCheck,
         [&terminal](DatabaseConnection& c, const QStringList& a, QTextStream& out) {
             // Runs with the connection already open, so a database that cannot be reached is
             // reported before anyone types a password. Two differing entries give no password and
             // end as kRefused.
             const std::optional<QString> password = newPassword(terminal);
             return password ? AccountAccess::addAccount(c, a[0], *password, out) : int(kRefused);
         },
         nullptr},
        {QStringLiteral("reset-password"),
         {QStringLiteral("ACCOUNT")},
         QStringLiteral("Set the password of ACCOUNT (a name or an id), read from standard input (after the\n"
                        "      connection's own password when --password-stdin is given too)."),
         noCheck,
         [&terminal](DatabaseConnection& c, const QStringList& a, QTextStream& out) {
             const std::optional<QString> password = newPassword(terminal);
             return password ? AccountAccess::resetPassword(c, a[0], *password, out) : int(kRefused);
         },
         nullptr},
        {QStringLiteral("publish-announcement"),
         {QStringLiteral("TEXT")},
         QStringLiteral("Publish the announcement the personal centre shows (at most 499 characters)."),
         [](const QStringList& a) { return Publication::announcementProblem(a[0]); },
         [](DatabaseConnection& c, const QStringList& a, QTextStream& out) {
             return Publication::publishAnnouncement(c, a[0], out);
         },
         nullptr},
        {QStringLiteral("publish-version"),
         {QStringLiteral("VERSION"), QStringLiteral("ADDRESS")},
         QStringLiteral("Name the program version that may start and where to download it;\n"
                        "      clients of any other version show the update reminder and end."),
         [](const QStringList& a) { return Publication::versionProblem(a[0], a[1]); },
         [](DatabaseConnection& c, const QStringList& a, QTextStream& out) {
             return Publication::publishVersion(c, a[0], a[1], out);
         },
         nullptr},
        {QStringLiteral("list-accounts"),
         {},
         QStringLiteral("List the accounts with their ids, login roles and row counts (tab-separated; no secrets)."),
         noCheck,
         [](DatabaseConnection& c, const QStringList&, QTextStream& out) { return listAccounts(c, out); },
         nullptr},
        {QStringLiteral("import-buyers"),
         {QStringLiteral("ACCOUNT"), QStringLiteral("FILE")},
         QStringLiteral("Store the buyers of a .xlsx or .csv file in the pool of ACCOUNT (a name or an id),\n"
                        "      by the add-buyer dialog's rules; the first row names the columns (旺旺名, 微信号,\n"
                        "      …); --sheet chooses a sheet of a workbook. Prints the stored, duplicate and\n"
                        "      refused counts and every row not stored with its number and reason."),
         noCheck,
         [sheet](DatabaseConnection& c, const QStringList& a, QTextStream& out) {
             return importBuyers(c, a[0], a[1], sheet, out);
         },
         nullptr},
        {QStringLiteral("export-buyers"),
         {QStringLiteral("ACCOUNT"), QStringLiteral("FILE")},
         QStringLiteral("Write the whole pool of ACCOUNT to a .xlsx or .csv file (UTF-8) under the\n"
                        "      headers import-buyers reads, so that the file imports again unchanged."),
         noCheck,
         [](DatabaseConnection& c, const QStringList& a, QTextStream& out) { return exportBuyers(c, a[0], a[1], out); },
         nullptr},
        {QStringLiteral("history"),
         {QStringLiteral("ACCOUNT")},
         QStringLiteral("Print the change log of ACCOUNT (a name or an id), oldest first, tab-separated:\n"
                        "      position, time, kind, table, row ids, client, machine and what changed;\n"
                        "      --since DATE (YYYY-MM-DD) starts at that day."),
         [since](const QStringList&) {
             // An empty value means that --since was not given, which is allowed. Otherwise the
             // day must parse here, before the database is opened.
             return since.isEmpty() || History::sinceDay(since)
                        ? std::nullopt
                        : std::optional(QStringLiteral("Refused: --since takes a day as YYYY-MM-DD, not \"%1\".")
                                            .arg(printable(since)));
         },
         [since](DatabaseConnection& c, const QStringList& a, QTextStream& out) {
             // Dereferencing sinceDay relies on the check above having accepted the same text.
             // Without --since the log starts at the epoch, 1970-01-01 UTC.
             return History::print(c, a[0],
                                   since.isEmpty() ? QDateTime::fromSecsSinceEpoch(0) : *History::sinceDay(since), out);
         },
         nullptr},
        {QStringLiteral("prune-history"),
         {},
         QStringLiteral("Remove the change log entries older than 90 days beyond each account's newest\n"
                        "      1,000,000 (create-tables does it too)."),
         noCheck,
         [](DatabaseConnection& c, const QStringList&, QTextStream& out) { return History::prune(c, out); },
         nullptr},
        {QStringLiteral("backup"),
         {QStringLiteral("FILE")},
         QStringLiteral("Copy an embedded SQLite database to FILE while clients use it;\n"
                        "      for PostgreSQL, say how to back it up with pg_dump."),
         noCheck,
         nullptr,
         [](const ConnectionSettings& s, const QStringList& a, QTextStream& out) {
             // Only SQLite is copied here. For PostgreSQL the advice is printed and the answer is
             // kRefused, so a script does not mistake it for a finished backup.
             if (s.backend() == Backend::Sqlite)
                 return backUpSqlite(s.resolved().catalog, a[0], out);
             prompt(postgresBackupAdvice(s, a[0]));
             return int(kRefused);
         }},
    };
}

// Lists the commands from the same table run searches, so a new entry shows up in the help by
// itself. An entry starts like "  publish-version VERSION ADDRESS", with its description indented
// below.
QString helpText(const std::vector<Command>& all, const QCommandLineParser& parser)
{
    QString text;
    QTextStream help(&text);
    help << "Usage: " << kProgram << " COMMAND [ARGUMENTS] [OPTIONS]\n"
         << "Looks after the database Quorvane's clients share.\n\nCommands:\n";
    for (const Command& c : all)
        help << "  " << (QStringList{c.name} + c.arguments).join(u' ') << "\n      " << c.description << '\n';
    // Qt's help text begins with a usage line of its own, which the one above replaces, so only
    // the part from the "Options:" heading on is kept.
    const QString options = parser.helpText();
    help << '\n'
         << options.mid(options.indexOf(QLatin1String("Options:")))
         << "\nWithout --driver the connection is the embedded database of this user, or the\n"
            "SQLite file --catalog names. The password is read from a file only its owner\n"
            "may read with --password-file, or from standard input with --password-stdin\n"
            "(asked for without echo on a terminal); PostgreSQL's ~/.pgpass works too. It\n"
            "is never printed. A server beyond this machine is reached only by TLS, its\n"
            "certificate verified against --ca-file.\n\n"
            "Exit codes: 0 done, 1 the database or a file failed, 2 refused (bad command line\n"
            "or input; nothing was changed).\n";
    return text;
}

ConnectionSettings connectionSettings(const ConnectionOptions& options, const QCommandLineParser& parser,
                                      AdminTerminal& terminal)
{
    // With no password to read, or with piped input, there is nothing to ask for and no echo to
    // hide: the settings are read straight from the stream.
    if (!options.readsPassword(parser) || !terminal.interactive)
        return options.settings(parser, terminal.in);
    terminal.err << "Password: ";
    terminal.err.flush();
    // Has to exist before settings() reads the password. It ends with this function, so the echo
    // is back when the command itself starts, and newPassword switches it off again for its own
    // questions.
    const EchoOff quiet;
    ConnectionSettings s = options.settings(parser, terminal.in);
    terminal.err << '\n';
    return s;
}

int run(const QStringList& arguments, const QString& programVersion, AdminTerminal& terminal)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the program version."));
    const ConnectionOptions connection;
    parser.addOption(help);
    parser.addOption(version);
    parser.addOptions(connection.all());
    const QCommandLineOption sheet(QStringLiteral("sheet"),
                                   QStringLiteral("The sheet of a workbook import-buyers reads (the first by default)."),
                                   QStringLiteral("NAME"));
    parser.addOption(sheet);
    const QCommandLineOption since(QStringLiteral("since"),
                                   QStringLiteral("history: the first day to print (YYYY-MM-DD)."),
                                   QStringLiteral("DATE"));
    parser.addOption(since);
    const QCommandLineOption onlyTeam(QStringLiteral("only-team"),
                                      QStringLiteral("create-tables: every database on this PostgreSQL server is this "
                                                     "team's, so its owner may create roles beside them."));
    parser.addOption(onlyTeam);
    // parse() only reports a mistake, whereas process() would print it and end the program itself,
    // bypassing the prompter and these exit codes.
    if (!parser.parse(arguments)) {
        prompt(parser.errorText() + QStringLiteral(" (see --help)"));
        return kRefused;
    }
    // Needs the parsed option values, so it comes after parse(), and before the help, which lists
    // the table.
    const std::vector<Command> all =
        commands(programVersion, parser.value(sheet), parser.value(since), parser.isSet(onlyTeam), terminal);
    // Help and version are answered before a command is demanded, so "--help" works alone. With
    // both options given, help wins.
    if (parser.isSet(help)) {
        terminal.out << helpText(all, parser);
        return kDone;
    }
    if (parser.isSet(version)) {
        terminal.out << kProgram << ' ' << programVersion << '\n';
        return kDone;
    }

    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        prompt(QStringLiteral("No command given (see --help)."));
        return kRefused;
    }
    // Taking the name off leaves just the command's own arguments, so index 0 below is the first
    // of them.
    const QString name = positional.takeFirst();
    const auto command = std::find_if(all.begin(), all.end(), [&](const Command& c) { return c.name == name; });
    if (command == all.end()) {
        prompt(QStringLiteral("Unknown command \"%1\" (see --help).").arg(name));
        return kRefused;
    }
    // The count must match exactly: "publish-version 2.0" has one argument where two are needed
    // and gets the usage line. This has to precede check, which indexes the list without testing
    // its size.
    if (positional.size() != command->arguments.size()) {
        prompt(QStringLiteral("Usage: %1 %2 [OPTIONS]")
                   .arg(kProgram, (QStringList{command->name} + command->arguments).join(u' ')));
        return kRefused;
    }
    if (const std::optional<QString> problem = command->check(positional)) {
        prompt(*problem);
        return kRefused;
    }
    // Mistakes in the connection options are found before the password is asked for.
    if (const std::optional<QString> mistake = connection.mistakeIn(parser)) {
        prompt(*mistake);
        return kRefused;
    }

    // May wait for the connection's password. It takes its input before the action starts, so a
    // new password for an account comes after it in the stream.
    const ConnectionSettings settings = connectionSettings(connection, parser, terminal);
    if (const std::optional<QString> unusable = unusableDriverText(settings)) {
        prompt(*unusable);
        return kRefused;
    }
    // Decided before a DatabaseConnection exists, so the backup command does not open one here.
    if (command->onSettings)
        return command->onSettings(settings, positional, terminal.out);
    DatabaseConnection database(settings);
    // A connection that did not open counts as a failure of the database, exit code 1, not as a
    // refusal.
    if (!database.isOpen()) // the reason has been printed
        return kFailed;
    return command->onConnection(database, positional, terminal.out);
}

} // namespace

int runAdminCommand(const QStringList& arguments, const QString& programVersion, AdminTerminal& terminal)
{
    // Must come before run and stay in scope throughout, since the refusals in run and in the
    // actions are printed through it.
    const TerminalPrompter prompter(terminal.err);
    const int code = run(arguments, programVersion, terminal);
    // The report may still be in the stream's buffer; flushing it here means it is written before
    // the caller acts on the exit code.
    terminal.out.flush();
    return code;
}
