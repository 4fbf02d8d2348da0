// The soak: many clients of one account change it at random, at once, on a shared
// PostgreSQL server, while some of their listening connections are cut; in the end every
// client's copies must equal the database's rows, and the database must hold the account's
// rules. Each client is a process of its own (soak_client), a real client without windows.
//
//   eval "$(bash scripts/pg-throwaway.sh start)"
//   build/bench/soak/bench_soak --clients 20 --seconds 60 --kills 3 --restart --seed 1
//
// It prints the changes per second, the delay from a change's commit until another
// client's copies have it (median, 99th percentile, maximum) and how often clients were
// asked to load the account again. It answers 0 when the copies converged and the rules
// held, 1 when not, and 77 (skipped) when no test server is named (QUORVANE_TEST_PGHOST).
// With --failover it runs on a primary and its standby and kills the primary midway, then
// prints how long until every client stored changes again; it fails when an acknowledged
// change is missing, a client was asked to load again or told more than one thing.
#include "bench/soak/SoakDump.h"
#include "store/CShuJuKu.h"
#include "tests/support/TestDatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSkipped = 77;

struct Options {
    int clients = 20;
    int seconds = 60;
    int kills = 3;
    quint32 seed = 1;
    int pauseMs = 20;
    bool restart = false;
    bool failover = false;
    QString clientProgram;
};

void say(const QString& text)
{
    // Flushed line by line, since a redirected standard output is otherwise buffered and a long
    // run would show no progress.
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// A file that cannot be opened reads as no lines. A client that left no dump therefore compares as
// lacking every row, and the soak goes on to its report.
QStringList linesOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The clients, each a process talked to by lines on its standard input and output.
class Clients {
public:
    // Only starts the processes; the caller waits for them with allSay("ready"), so they all load
    // the account side by side.
    Clients(const Options& options, const QString& catalog, const QString& folder)
    {
        for (int i = 0; i < options.clients; ++i) {
            auto client = std::make_unique<QProcess>();
            // Errors of the clients go straight to the soak's own error output. Their standard
            // output stays reserved for the lines allSay reads.
            client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Every client needs a seed of its own, or they would draw the same numbers. With seed
            // 1 client 0 gets 1000 and client 19 gets 1019, while seed 2 starts at 2000, so up to
            // 1000 clients neighbouring runs share no seed.
            client->start(options.clientProgram,
                          {QStringLiteral("--catalog"), catalog, QStringLiteral("--seed"),
                           QString::number(options.seed * 1000 + quint32(i)), QStringLiteral("--pause-ms"),
                           QString::number(options.pauseMs), QStringLiteral("--out"), prefixOf(folder, i)});
            m_processes.push_back(std::move(client));
        }
    }

    // Clients still running, as after an early return from soak, are killed here so that none
    // outlives the run.
    ~Clients()
    {
        for (auto& client : m_processes) {
            if (client->state() != QProcess::NotRunning) {
                client->kill();
                client->waitForFinished(5000);
            }
        }
    }

    // The common start of a client's file names. The client gets it as --out, and the soak reads
    // the files with .summary, .events and .dump appended, so both sides must agree on these
    // endings.
    static QString prefixOf(const QString& folder, int i) { return folder + QStringLiteral("/client-%1").arg(i); }

    // Waits until every client has said the line; false after the timeout.
    bool allSay(const QByteArray& line, int timeoutMs)
    {
        // One deadline for all clients together, not one for each, so twenty slow clients cannot
        // stretch the wait twentyfold.
        const QDeadlineTimer deadline(timeoutMs);
        for (auto& client : m_processes) {
            // The buffer is looked at before the deadline and the process state, so a line that
            // has already been read in counts even if its client has ended since.
            while (!client->canReadLine()) {
                if (deadline.hasExpired() || client->state() == QProcess::NotRunning)
                    return false;
                client->waitForReadyRead(100);
            }
            // The very next line must be the expected one. Anything else a client prints on its
            // standard output in between makes the answer false, and the clients after it are not
            // looked at.
            if (client->readLine().trimmed() != line)
                return false;
        }
        return true;
    }

    void tellAll(const QByteArray& line)
    {
        // All the writes are queued before the first wait, so no client's message has to wait for
        // another's delivery. No event loop runs here, so the waits below see to it that the bytes
        // really go out.
        for (auto& client : m_processes)
            client->write(line + '\n');
        for (auto& client : m_processes)
            client->waitForBytesWritten(1000);
    }

    // How many clients ended with 0 before the timeout.
    int finishedWell(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        int well = 0;
        for (auto& client : m_processes) {
            // Once the deadline has passed each further client still gets 1 ms. The return value
            // is not used, because waitForFinished also answers false for a process that had
            // already ended; the state below decides.
            client->waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 1)));
            // The exit code means something only after a normal exit, so a crash is ruled out
            // first. The boolean adds 1 or 0.
            well += client->state() == QProcess::NotRunning && client->exitStatus() == QProcess::NormalExit &&
                    client->exitCode() == 0;
        }
        return well;
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// Cuts one listening connection of the database, the way a network or server outage
// would; answers the server process id cut, or 0 when none was found.
qint64 cutOneListener(CShuJuKu& db, const QString& catalog, std::mt19937& random)
{
    QSqlQuery find(db.connection().database());
    find.prepare(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = ? "
                                "AND application_name = 'quorvane listener'"));
    find.addBindValue(catalog);
    std::vector<qint64> listeners;
    if (find.exec()) {
        while (find.next())
            listeners.push_back(find.value(0).toLongLong());
    }
    if (listeners.empty())
        return 0;
    const qint64 pid = listeners[std::uniform_int_distribution<size_t>(0, listeners.size() - 1)(random)];
    QSqlQuery cut(db.connection().database());
    cut.prepare(QStringLiteral("SELECT pg_terminate_backend(?)"));
    cut.addBindValue(pid);
    return cut.exec() ? pid : 0;
}

// Restarts the throwaway server of scripts/pg-throwaway.sh the way an administrator would,
// with every session on it; false when there is none to restart or it did not come back.
bool restartServer()
{
    const QString dir = qEnvironmentVariable("QUORVANE_PG_DIR");
    const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (dir.isEmpty() || versions.isEmpty())
        return false;
    const QString pgCtl = QStringLiteral("/usr/lib/postgresql/%1/bin/pg_ctl").arg(versions.last());
    const QStringList arguments{QStringLiteral("-D"), dir + QStringLiteral("/data"), QStringLiteral("-l"),
                                dir + QStringLiteral("/server.log"), QStringLiteral("-m"), QStringLiteral("fast"),
                                QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                                QStringLiteral("restart")};
    QProcess restart;
    // Under root the cluster belongs to the postgres user, as the script makes it.
    if (geteuid() == 0)
        restart.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), pgCtl} +
                          arguments);
    else
        restart.start(pgCtl, arguments);
    return restart.waitForFinished(90000) && restart.exitStatus() == QProcess::NormalExit && restart.exitCode() == 0;
}

qint64 realtimeNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The throwaway cluster of scripts/pg-throwaway-cluster.sh, driven through the script:
// answers its output, or nothing when it failed.
std::optional<QString> cluster(const QStringList& arguments, int timeoutMs = 60000)
{
    QProcess script;
    script.start(QStringLiteral("bash"), QStringList{qEnvironmentVariable("QUORVANE_TEST_CLUSTER_SCRIPT"),
                                                     arguments.first(), qEnvironmentVariable("QUORVANE_CLUSTER_DIR")} +
                                             arguments.mid(1));
    if (!script.waitForFinished(timeoutMs) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        say(QStringLiteral("pg-throwaway-cluster.sh %1: %2")
                .arg(arguments.join(u' '), QString::fromUtf8(script.readAllStandardError()).trimmed()));
        return std::nullopt;
    }
    return QString::fromUtf8(script.readAllStandardOutput()).trimmed();
}

// How many of the changes the server acknowledged to the clients the account's change log
// lacks: each has its entry, written in the change's own transaction, and the log is
// never pruned during a soak.
qint64 acknowledgedMissing(CShuJuKu& db, const QString& folder, int clients)
{
    std::map<QString, qint64> acknowledged;
    for (int i = 0; i < clients; ++i) {
        for (const QString& line : linesOfFile(Clients::prefixOf(folder, i) + QStringLiteral(".acks")))
            ++acknowledged[line];
    }
    QSqlQuery logged(db.connection().database());
    logged.prepare(QStringLiteral("SELECT Kind, TableName, FirstId, LastId, count(*) FROM ChangeLog WHERE SortId = ? "
                                  "GROUP BY Kind, TableName, FirstId, LastId"));
    logged.addBindValue(g_nSortId);
    if (!logged.exec()) {
        say(QStringLiteral("the change log could not be read: ") + logged.lastError().text());
        return -1;
    }
    while (logged.next()) {
        const QString entry = QStringLiteral("%1 %2 %3 %4")
                                  .arg(logged.value(0).toString(), logged.value(1).toString())
                                  .arg(logged.value(2).toInt())
                                  .arg(logged.value(3).toInt());
        if (const auto found = acknowledged.find(entry); found != acknowledged.end())
            found->second -= logged.value(4).toLongLong();
    }
    qint64 missing = 0;
    for (const auto& [entry, count] : acknowledged)
        missing += std::max<qint64>(count, 0);
    return missing;
}

// After the kill: how long until each client stored a change again, at the most; nothing
// when some client never did.
std::optional<double> secondsUntilAllWriteAgain(const QString& folder, int clients, qint64 killedAt)
{
    double longest = 0;
    for (int i = 0; i < clients; ++i) {
        std::optional<qint64> first;
        for (const QString& line : linesOfFile(Clients::prefixOf(folder, i) + QStringLiteral(".events"))) {
            const QStringList parts = line.split(u' ');
            if (parts.size() == 3 && parts[0] == u'C' && parts[2].toLongLong() > killedAt)
                first = std::min(first.value_or(parts[2].toLongLong()), parts[2].toLongLong());
        }
        if (!first)
            return std::nullopt;
        longest = std::max(longest, double(*first - killedAt) / 1e9);
    }
    return longest;
}

// The clients' connections to the database as the server lists them, at their most.
struct ConnectionCount {
    qint64 most = 0;
    qint64 mostWork = 0;
    qint64 mostListening = 0;
    qint64 mostLongLived = 0;

    void look(CShuJuKu& db, const QString& catalog)
    {
        QSqlQuery count(db.connection().database());
        count.prepare(QStringLiteral(
            "SELECT count(*), count(*) FILTER (WHERE application_name = 'quorvane'), "
            "count(*) FILTER (WHERE application_name = 'quorvane listener'), "
            "count(*) FILTER (WHERE backend_start < now() - interval '5 seconds') "
            "FROM pg_stat_activity WHERE datname = ? AND pid <> pg_backend_pid() "
            "AND application_name IN ('quorvane', 'quorvane listener')"));
        count.addBindValue(catalog);
        if (!count.exec() || !count.next())
            return;
        most = std::max(most, count.value(0).toLongLong());
        mostWork = std::max(mostWork, count.value(1).toLongLong());
        mostListening = std::max(mostListening, count.value(2).toLongLong());
        mostLongLived = std::max(mostLongLived, count.value(3).toLongLong());
    }
};

// The account's rules, each as a query that counts the rows breaking it.
struct Rule {
    const char* name;
    // Takes the account's SortId as its single parameter and must answer one row with one number,
    // 0 when the rule holds.
    const char* breaches;
};

const Rule kRules[] = {
    {"at most ten shops", "SELECT GREATEST(COUNT(*) - 10, 0) FROM DianPu WHERE SortId = ?"},
    {"no task whose buyer is gone", "SELECT COUNT(*) FROM RenWu r WHERE r.SortId = ? AND NOT EXISTS "
                                    "(SELECT 1 FROM YuTang b WHERE b.SortId = r.SortId AND b.YuTangId = r.YuMiaoId)"},
    {"no task whose keyword is gone",
     "SELECT COUNT(*) FROM RenWu r WHERE r.SortId = ? AND NOT EXISTS "
     "(SELECT 1 FROM GuanJianZi k WHERE k.SortId = r.SortId AND k.GuanJianZiId = r.GuanJianZiId)"},
    {"no task whose item is gone", "SELECT COUNT(*) FROM RenWu r WHERE r.SortId = ? AND NOT EXISTS "
                                   "(SELECT 1 FROM HuoHao i WHERE i.SortId = r.SortId AND i.HuoHaoId = r.HuoHaoId)"},
    {"no task whose shop is gone", "SELECT COUNT(*) FROM RenWu r WHERE r.SortId = ? AND NOT EXISTS "
                                   "(SELECT 1 FROM DianPu s WHERE s.SortId = r.SortId AND s.DianPuId = r.DianPuId)"},
    {"no keyword whose item is gone", "SELECT COUNT(*) FROM GuanJianZi k WHERE k.SortId = ? AND NOT EXISTS "
                                      "(SELECT 1 FROM HuoHao i WHERE i.SortId = k.SortId AND i.HuoHaoId = k.HuoHaoId)"},
    {"no item whose shop is gone", "SELECT COUNT(*) FROM HuoHao i WHERE i.SortId = ? AND NOT EXISTS "
                                   "(SELECT 1 FROM DianPu s WHERE s.SortId = i.SortId AND s.DianPuId = i.DianPuId)"},
    {"no two shops of one name",
     "SELECT COALESCE(SUM(n - 1), 0) FROM (SELECT COUNT(*) AS n FROM DianPu WHERE SortId = ? "
     "GROUP BY DianPu HAVING COUNT(*) > 1) d"},
    {"no two WeChat accounts of one name",
     "SELECT COALESCE(SUM(n - 1), 0) FROM (SELECT COUNT(*) AS n FROM WeiXin WHERE SortId = ? "
     "GROUP BY WeiXin HAVING COUNT(*) > 1) d"},
    {"no two groups of one name",
     "SELECT COALESCE(SUM(n - 1), 0) FROM (SELECT COUNT(*) AS n FROM FenZu WHERE SortId = ? "
     "GROUP BY FenZu HAVING COUNT(*) > 1) d"},
    {"no two items of one shop with one number",
     "SELECT COALESCE(SUM(n - 1), 0) FROM (SELECT COUNT(*) AS n FROM HuoHao WHERE SortId = ? "
     "GROUP BY DianPuId, HuoHao HAVING COUNT(*) > 1) d"},
    {"no two keywords of one item with one text",
     "SELECT COALESCE(SUM(n - 1), 0) FROM (SELECT COUNT(*) AS n FROM GuanJianZi WHERE SortId = ? "
     "GROUP BY HuoHaoId, GuanJianZi HAVING COUNT(*) > 1) d"},
    {"no two buyers of one WangWang",
     "SELECT COALESCE(SUM(n - 1), 0) FROM (SELECT COUNT(*) AS n FROM YuTang WHERE SortId = ? "
     "GROUP BY WangWang HAVING COUNT(*) > 1) d"},
    {"a buyer does a keyword of a shop at most once a day",
     // By the keyword itself: two items of a shop may each have a keyword of the same text.
     "SELECT COALESCE(SUM(n - 1), 0) FROM (SELECT COUNT(*) AS n FROM RenWu WHERE SortId = ? "
     "GROUP BY YuMiaoId, DianPuId, GuanJianZiId, Nian, Yue, Ri HAVING COUNT(*) > 1) d"},
};

// Prints every rule with the rows that break it; false when any is broken or unreadable.
bool rulesHold(CShuJuKu& db)
{
    // The loop does not stop at the first broken rule, so one run reports on all of them.
    bool hold = true;
    for (const Rule& rule : kRules) {
        QSqlQuery count(db.connection().database());
        count.prepare(QString::fromLatin1(rule.breaches));
        // Set by soak before any rule is asked.
        count.addBindValue(g_nSortId);
        if (!count.exec() || !count.next()) {
            say(QStringLiteral("rule %1: not readable: %2")
                    .arg(QString::fromLatin1(rule.name), count.lastError().text()));
            hold = false;
            continue;
        }
        const qint64 breaches = count.value(0).toLongLong();
        say(QStringLiteral("rule %1: %2")
                .arg(QString::fromLatin1(rule.name),
                     breaches == 0 ? QStringLiteral("holds") : QStringLiteral("BROKEN by %1 rows").arg(breaches)));
        hold = hold && breaches == 0;
    }
    return hold;
}

// Compares one client's copies with the database's rows; prints the first differences.
bool sameAsDatabase(int client, const QStringList& copies, const QStringList& database)
{
    // Both lists must be sorted by QString's own order, as SoakDump::linesOf leaves them, since
    // set_difference relies on it. It also respects repeats: a line held twice in the copies and
    // once in the database shows up once as only in the copies.
    if (copies == database)
        return true;
    QStringList onlyCopies;
    QStringList onlyDatabase;
    std::set_difference(copies.begin(), copies.end(), database.begin(), database.end(), std::back_inserter(onlyCopies));
    std::set_difference(database.begin(), database.end(), copies.begin(), copies.end(),
                        std::back_inserter(onlyDatabase));
    say(QStringLiteral("client %1: copies DIFFER from the database: %2 lines only in the copies, %3 only in the "
                       "database")
            .arg(client)
            .arg(onlyCopies.size())
            .arg(onlyDatabase.size()));
    // At most three lines from each side are printed, as a client far behind could differ in
    // thousands; the message above gives the full numbers.
    for (qsizetype i = 0; i < std::min<qsizetype>(onlyCopies.size(), 3); ++i)
        say(QStringLiteral("  copies:   ") + onlyCopies[i]);
    for (qsizetype i = 0; i < std::min<qsizetype>(onlyDatabase.size(), 3); ++i)
        say(QStringLiteral("  database: ") + onlyDatabase[i]);
    return false;
}

// The value at the nearest rank, for p from 0 to 1 and a list in ascending order. With 200 values
// and p = 0.99, 0.99 * 199 + 0.5 is 197.51, so index 197 is taken. An empty list gives 0.
double percentile(const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    const size_t at = std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5));
    return sorted[at];
}

// What the clients' files say together: changes, answers, reload questions, and the
// delay from each commit to each other client's copies, matched by the change's key.
struct Tally {
    // Totals over all clients, under the words before the number on each summary line.
    std::map<QString, qint64> counts;
    std::vector<double> delaysMs;
    // Arrivals for which no other client's commit qualified; they add no delay.
    qint64 unmatched = 0;
    // Arrivals stamped earlier than the commit they were matched with.
    qint64 receiverFirst = 0;

    qint64 mostMessagesOfOneClient = 0;

    void read(const QString& prefix, int client)
    {
        for (const QString& line : linesOfFile(prefix + QStringLiteral(".summary"))) {
            const QStringList parts = line.split(u' ');
            counts[parts.mid(0, parts.size() - 1).join(u' ')] += parts.last().toLongLong();
            if (parts.first() == QLatin1String("messages"))
                mostMessagesOfOneClient = std::max(mostMessagesOfOneClient, parts.last().toLongLong());
        }
        for (const QString& line : linesOfFile(prefix + QStringLiteral(".events"))) {
            const QStringList parts = line.split(u' ');
            if (parts.size() != 3)
                continue;
            (parts[0] == u'C' ? commits : taken)[parts[1]].push_back({parts[2].toLongLong(), client});
        }
    }

    // Each change taken in is matched with the latest commit of its key by another client
    // before it. The commit's moment is when the sender's own copies had the change, just
    // after its COMMIT; a receiver may get there first when the sender is not scheduled
    // meanwhile, so a commit up to a second later still matches, and counts as no delay.
    void matchDelays()
    {
        // One second in nanoseconds, the unit of the event files. Moments from different processes
        // are compared directly, so the clients must all stamp them from one clock.
        constexpr qint64 kSenderLate = 1'000'000'000;
        // The order by time is what makes the last match in the scan below the latest one.
        for (auto& [key, times] : commits)
            std::sort(times.begin(), times.end());
        for (const auto& [key, arrivals] : taken) {
            const auto found = commits.find(key);
            for (const Event& arrival : arrivals) {
                const Event* commit = nullptr;
                if (found != commits.end()) {
                    // The scan does not stop at the first match, as changes of one row share a
                    // key. For commits at 2.0 s and 4.9 s and an arrival at 5.0 s, the second
                    // replaces the first and the delay is 100 ms.
                    for (const Event& c : found->second) {
                        if (c.at <= arrival.at + kSenderLate && c.client != arrival.client)
                            commit = &c;
                    }
                }
                if (!commit) {
                    ++unmatched;
                    continue;
                }
                // If the arrival is stamped 2 ms before the commit, this counts 1 and the delay
                // below is held at 0, so no negative value enters the percentiles.
                receiverFirst += commit->at > arrival.at;
                delaysMs.push_back(double(std::max<qint64>(arrival.at - commit->at, 0)) / 1e6);
            }
        }
        // percentile needs ascending order, and soak takes the last element as the maximum.
        std::sort(delaysMs.begin(), delaysMs.end());
    }

private:
    struct Event {
        qint64 at;
        int client;
        // Orders by the moment alone; commits at the same moment may end up in either order.
        bool operator<(const Event& other) const { return at < other.at; }
    };
    std::map<QString, std::vector<Event>> commits;
    std::map<QString, std::vector<Event>> taken;
};

int soak(const Options& options)
{
    TestDatabase database(Backend::Postgres);
    database.makeCurrent();
    if (const std::optional<QString> error = database.makeSchema()) {
        say(QStringLiteral("the tables could not be made: ") + *error);
        return 1;
    }
    g_nSortId = 1;
    QTemporaryDir folder;
    std::mt19937 random(options.seed);

    say(QStringLiteral("soak: %1 clients, %2 s, %3 listening connections cut, seed %4, pause %5 ms")
            .arg(options.clients)
            .arg(options.seconds)
            .arg(options.kills)
            .arg(options.seed)
            .arg(options.pauseMs));
    Clients clients(options, database.settings().catalog, folder.path());
    if (!clients.allSay("ready", 120000)) {
        say(QStringLiteral("FAILED: not every client loaded the account"));
        return 1;
    }
    QElapsedTimer running;
    running.start();
    const qint64 runMs = qint64(options.seconds) * 1000;
    int cutsMissed = 0;
    ConnectionCount connections;
    // A restart takes every connection with it: each look opens its own.
    const auto look = [&] {
        CShuJuKu db;
        connections.look(db, database.settings().catalog);
    };
    look();
    for (int k = 1; k <= options.kills; ++k) {
        const qint64 at = runMs * k / (options.kills + 1);
        QThread::msleep(std::max<qint64>(at - running.elapsed(), 0));
        CShuJuKu cutter;
        const qint64 pid = cutOneListener(cutter, database.settings().catalog, random);
        say(pid ? QStringLiteral("cut the listening connection of server process %1 at %2 s")
                      .arg(pid)
                      .arg(double(running.elapsed()) / 1000, 0, 'f', 1)
                : QStringLiteral("FAILED: found no listening connection to cut"));
        cutsMissed += pid == 0;
        look();
    }
    bool restarted = !options.restart;
    if (options.restart) {
        // Between the last cut and the end.
        const qint64 at = runMs * (2 * options.kills + 1) / (2 * options.kills + 2);
        QThread::msleep(std::max<qint64>(at - running.elapsed(), 0));
        restarted = restartServer();
        say(restarted ? QStringLiteral("restarted the server at %1 s").arg(double(running.elapsed()) / 1000, 0, 'f', 1)
                      : QStringLiteral("FAILED: the server could not be restarted"));
    }
    qint64 killedAt = 0; // CLOCK_REALTIME nanoseconds; 0 for no kill
    QString killed;
    if (options.failover) {
        // Midway, or between the last cut and the end.
        const qint64 at = options.kills == 0 ? runMs / 2 : runMs * (2 * options.kills + 1) / (2 * options.kills + 2);
        QThread::msleep(std::max<qint64>(at - running.elapsed(), 0));
        killed = cluster({QStringLiteral("primary")}).value_or(QString());
        if (killed.isEmpty() || !cluster({QStringLiteral("kill"), killed})) {
            say(QStringLiteral("FAILED: the primary could not be killed"));
        } else {
            // Taken once every process of the node is gone: a change the old primary stored
            // while the kill was under way is no change stored again.
            killedAt = realtimeNanoseconds();
            say(QStringLiteral("killed the primary %1 (its pg_autoctl, postmaster and backends, SIGKILL) at %2 s")
                    .arg(killed)
                    .arg(double(running.elapsed()) / 1000, 0, 'f', 1));
        }
    }
    QThread::msleep(std::max<qint64>(runMs - running.elapsed(), 0));
    look();
    clients.tellAll("stop");
    const bool stopped = clients.allSay("stopped", 120000);
    const double seconds = double(running.elapsed()) / 1000;
    clients.tellAll("dump");
    const int well = clients.finishedWell(180000);
    // The old primary rejoins as the new one's standby, as its administrator would bring it back.
    const bool rejoined = killed.isEmpty() ||
                          (cluster({QStringLiteral("revive"), killed}) &&
                           cluster({QStringLiteral("wait-healthy"), QStringLiteral("120")}, 130000));

    Tally tally;
    for (int i = 0; i < options.clients; ++i)
        tally.read(Clients::prefixOf(folder.path(), i), i);
    tally.matchDelays();

    CShuJuKu reader;
    reader.LoadAll();
    const QStringList rows = SoakDump::linesOf(reader.account);
    int converged = 0;
    for (int i = 0; i < options.clients; ++i)
        converged +=
            sameAsDatabase(i, linesOfFile(Clients::prefixOf(folder.path(), i) + QStringLiteral(".dump")), rows);
    CShuJuKu checker;
    const bool rules = rulesHold(checker);
    const qint64 missing = acknowledgedMissing(checker, folder.path(), options.clients);
    // Told of a change another client made first, as the soak's clients race for the same
    // rows on purpose; any other text is about the server or the link.
    const QStringList races{QStringLiteral("该记录已被其他客户端修改,已为您更新为最新内容"),
                            QStringLiteral("该记录已被其他客户端删除,已为您从列表中移除")};
    std::map<QString, int> texts;
    qint64 mostServerMessages = 0;
    for (int i = 0; i < options.clients; ++i) {
        const QString prefix = Clients::prefixOf(folder.path(), i);
        // Counted from the summary, which also counts a box without a text.
        qint64 serverMessages = 0;
        for (const QString& line : linesOfFile(prefix + QStringLiteral(".summary"))) {
            if (line.startsWith(QLatin1String("messages ")))
                serverMessages = line.section(u' ', 1).toLongLong();
        }
        for (const QString& line : linesOfFile(prefix + QStringLiteral(".messages"))) {
            ++texts[line.left(160)];
            serverMessages -= races.contains(line);
        }
        mostServerMessages = std::max(mostServerMessages, serverMessages);
    }
    bool failedOver = true;
    if (options.failover) {
        const std::optional<double> again =
            killedAt ? secondsUntilAllWriteAgain(folder.path(), options.clients, killedAt) : std::nullopt;
        say(again ? QStringLiteral("from the kill until every client stored a change again: %1 s").arg(*again, 0, 'f', 1)
                  : QStringLiteral("FAILED: not every client stored a change after the kill"));
        say(QStringLiteral("the old primary %1 rejoined as a standby").arg(killed.isEmpty() ? QStringLiteral("-") : killed) +
            (rejoined ? QString() : QStringLiteral(": FAILED")));
        // Nothing lost, nothing asked, at most one word to each operator.
        failedOver = again && rejoined && missing == 0 && tally.counts[QStringLiteral("reload_questions")] == 0 &&
                     mostServerMessages <= 1;
    }

    const qint64 operations = tally.counts[QStringLiteral("operations")];
    say(QStringLiteral("changes tried: %1 in %2 s, %3 per second; stored: %4 per second")
            .arg(operations)
            .arg(seconds, 0, 'f', 1)
            .arg(double(operations) / seconds, 0, 'f', 1)
            .arg(double(tally.counts[QStringLiteral("answer done")]) / seconds, 0, 'f', 1));
    for (const auto& [name, count] : tally.counts) {
        if (name.startsWith(QStringLiteral("answer ")))
            say(QStringLiteral("  %1: %2").arg(name.mid(7)).arg(count));
    }
    say(QStringLiteral("commit to another client's copies: %1 deliveries, median %2 ms, p99 %3 ms, max %4 ms "
                       "(%5 before the sender's own copies, %6 without a matching commit)")
            .arg(tally.delaysMs.size())
            .arg(percentile(tally.delaysMs, 0.5), 0, 'f', 1)
            .arg(percentile(tally.delaysMs, 0.99), 0, 'f', 1)
            .arg(tally.delaysMs.empty() ? 0.0 : tally.delaysMs.back(), 0, 'f', 1)
            .arg(tally.receiverFirst)
            .arg(tally.unmatched));
    say(QStringLiteral("reload questions: %1; loads: %2; messages shown: %3 (at most %4 to one client)")
            .arg(tally.counts[QStringLiteral("reload_questions")])
            .arg(tally.counts[QStringLiteral("loads")])
            .arg(tally.counts[QStringLiteral("messages")])
            .arg(tally.mostMessagesOfOneClient));
    for (const auto& [text, times] : texts)
        say(QStringLiteral("  shown %1 times: %2").arg(times).arg(text));
    say(QStringLiteral("messages about the server or the link: at most %1 to one client").arg(mostServerMessages));
    say(QStringLiteral("acknowledged changes missing from the database afterwards: %1 of %2")
            .arg(missing)
            .arg(tally.counts[QStringLiteral("answer done")]));
    say(QStringLiteral("connections per client, at the looks before, between and after the cuts: at most %1 "
                       "(work %2, listening %3); at most %4 open longer than 5 s")
            .arg(double(connections.most) / options.clients, 0, 'f', 2)
            .arg(double(connections.mostWork) / options.clients, 0, 'f', 2)
            .arg(double(connections.mostListening) / options.clients, 0, 'f', 2)
            .arg(double(connections.mostLongLived) / options.clients, 0, 'f', 2));
    say(QStringLiteral("rows in the database: %1; clients stopped: %2; ended well: %3 of %4; copies equal to the "
                       "database: %5 of %4; rules: %6")
            .arg(rows.size())
            .arg(stopped ? QStringLiteral("all") : QStringLiteral("NOT all"))
            .arg(well)
            .arg(options.clients)
            .arg(converged)
            .arg(rules ? QStringLiteral("all hold") : QStringLiteral("BROKEN")));
    return stopped && well == options.clients && converged == options.clients && rules && cutsMissed == 0 &&
                   restarted && missing == 0 && failedOver
               ? 0
               : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions(
        {{QStringLiteral("clients"), QStringLiteral("clients of the account"), QStringLiteral("n"),
          QStringLiteral("20")},
         {QStringLiteral("seconds"), QStringLiteral("how long they change it"), QStringLiteral("s"),
          QStringLiteral("60")},
         {QStringLiteral("kills"), QStringLiteral("listening connections cut midway"), QStringLiteral("n"),
          QStringLiteral("3")},
         {QStringLiteral("seed"), QStringLiteral("random seed"), QStringLiteral("n"), QStringLiteral("1")},
         {QStringLiteral("restart"),
          QStringLiteral("restart the server once, after the last cut (the server of scripts/pg-throwaway.sh, "
                         "named by QUORVANE_PG_DIR)")},
         {QStringLiteral("failover"),
          QStringLiteral("run on the primary and standby of scripts/pg-throwaway-cluster.sh (QUORVANE_TEST_CLUSTER_*) and "
                         "kill the primary's machine midway: its pg_autoctl, postmaster and backends, by SIGKILL")},
         {QStringLiteral("pause-ms"), QStringLiteral("each client's pause between changes"), QStringLiteral("ms"),
          QStringLiteral("20")},
         {QStringLiteral("client"), QStringLiteral("the soak client program"), QStringLiteral("path"),
          QCoreApplication::applicationDirPath() + QStringLiteral("/soak_client")}});
    parser.process(app);
    if (parser.isSet(QStringLiteral("failover"))) {
        if (!clusterConfigured()) {
            say(QStringLiteral("bench_soak: skipped, no primary with its standby (QUORVANE_TEST_CLUSTER_SERVER; "
                               "scripts/pg-throwaway-cluster.sh start)"));
            return kSkipped;
        }
        // The clients inherit it.
        aimAtCluster();
    }
    if (!postgresConfigured()) {
        say(QStringLiteral("bench_soak: skipped, no PostgreSQL server (QUORVANE_TEST_PGHOST)"));
        return kSkipped;
    }
    Options options;
    options.clients = parser.value(QStringLiteral("clients")).toInt();
    options.seconds = parser.value(QStringLiteral("seconds")).toInt();
    options.kills = parser.value(QStringLiteral("kills")).toInt();
    options.seed = parser.value(QStringLiteral("seed")).toUInt();
    options.pauseMs = parser.value(QStringLiteral("pause-ms")).toInt();
    options.restart = parser.isSet(QStringLiteral("restart"));
    options.failover = parser.isSet(QStringLiteral("failover"));
    options.clientProgram = parser.value(QStringLiteral("client"));
    return soak(options);
}
