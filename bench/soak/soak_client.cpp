// One client of the soak: a real client of one account on the test PostgreSQL server,
// without windows. It listens before it loads, keeps the account's copies the way every
// window keeps them, takes other clients' changes through the intake the main window uses,
// loads again when the listener says changes were missed, and meanwhile makes random
// changes through CShuJuKu with old records taken from its own copies: of buyers, shops,
// items, keywords and tasks mostly, now and then of WeChat accounts and groups.
//
//   soak_client --catalog NAME --account ID --seed N --pause-ms N --out PREFIX
//
// Its driver (bench_soak) talks to it on standard input and output: the client says "ready"
// once the account is loaded; "stop" ends its changes ("stopped" when its last one is done);
// "dump" makes it wait until no change has come for a while, then write PREFIX.dump (its
// copies as SoakDump lines), PREFIX.events (its commits and the others' changes taken in,
// by key and CLOCK_REALTIME nanoseconds), PREFIX.acks (the change-log entry of each change
// the server acknowledged), PREFIX.messages (the texts shown, one a line) and PREFIX.summary,
// and end.
#include "app/ChangeListener.h"
#include "app/PeerChangeIntake.h"
#include "bench/soak/SoakDump.h"
#include "platform/Prompter.h"
#include "store/CShuJuKu.h"
#include "store/KeptConnection.h"
#include "store/ChangeSink.h"
#include "store/KeptCopies.h"
#include "store/LogEntry.h"
#include "store/PeerChange.h"
#include "store/Upkeep.h"
#include "tests/support/TestDatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

qint64 realtimeNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Nobody reads message boxes here: texts are counted, and the one question, whether to
// load the account again after missed changes, is answered yes, as an operator would.
class AnsweringPrompter final : public Prompter {
public:
    int informed = 0;
    int reloadQuestions = 0;
    QStringList texts;

    void inform(const QString& text) override
    {
        ++informed;
        texts << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    }
    void inform(const QString&, const QString& text) override { inform(text); }
    bool confirm(const QString& title, const QString&) override
    {
        reloadQuestions += title == PeerChangeIntake::missedChangesTitle();
        return true;
    }
};

// Where changes reach the copies: this client's own (announced by its store) and the
// other clients' (handed on by the intake), each noted with the moment it arrived.
class CopiesSink final : public ChangeSink {
public:
    using Arrived = std::function<void(const ChangeMessage&, qint64 at)>;

    CopiesSink(const KeptCopies& copies, Arrived arrived)
        : m_copies(copies)
        , m_arrived(std::move(arrived))
    {
    }

    void take(const ChangeMessage& change) override
    {
        const qint64 at = realtimeNanoseconds();
        std::visit([&](const auto& c) { Upkeep::apply(m_copies, c); }, change);
        m_arrived(change, at);
    }

private:
    const KeptCopies& m_copies;
    Arrived m_arrived;
};

struct Options {
    QString catalog;
    qint32 account = 1;
    quint32 seed = 1;
    int pauseMs = 20;
    QString out;
};

class SoakClient final : public QObject {
public:
    explicit SoakClient(const Options& options)
        : m_options(options)
        , m_random(options.seed)
        , m_own(m_kept,
                [this](const ChangeMessage& c, qint64 at) {
                    m_lastOwn = {SoakDump::keyOf(c), at};
                    m_lastOwnEntry = LogEntry::of(c);
                })
        , m_others(m_kept,
                   [this](const ChangeMessage& c, qint64 at) {
                       m_events << QStringLiteral("A %1 %2").arg(QString::fromLatin1(SoakDump::keyOf(c))).arg(at);
                       m_lastHeard = at;
                   })
        , m_intake(m_others, m_kept)
        , m_installed(m_own)
        , m_stdin(STDIN_FILENO, QSocketNotifier::Read)
    {
        Prompter::install(&m_prompter);
        m_listener = std::make_unique<ChangeListener>(
            ConnectionSettings::current(), g_nSortId, PeerChange::thisClient(),
            [this](const PeerRow& c) { m_intake.take(c); },
            [this] {
                if (m_intake.askToReload())
                    load();
            },
            250ms);
        connect(&m_stdin, &QSocketNotifier::activated, this, &SoakClient::command);
        m_next.setSingleShot(true);
        connect(&m_next, &QTimer::timeout, this, &SoakClient::changeSomething);
        m_quiet.setInterval(100);
        connect(&m_quiet, &QTimer::timeout, this, &SoakClient::dumpWhenQuiet);
    }

    ~SoakClient() override
    {
        m_listener->stop(10s);
        for (QThread* loader : m_loaders) {
            loader->wait();
            delete loader;
        }
        Prompter::install(nullptr);
    }

    void start()
    {
        m_listener->start();
        load();
    }

private:
    // As the main window loads: changes heard from now on are kept until the load says
    // whether it saw them; the load reads as of a moment after the listener listens.
    void load()
    {
        m_intake.loading();
        m_loading = true;
        const int generation = ++m_generation;
        ChangeListener* listener = m_listener.get();
        QThread* loader = QThread::create([this, listener, generation] {
            listener->waitUntilListening(5s);
            auto db = std::make_shared<CShuJuKu>();
            db->LoadAll();
            const bool complete = db->IsOpen() && !db->failedTable();
            auto read = std::make_shared<AccountSnapshot>(std::move(db->account));
            db.reset();
            QMetaObject::invokeMethod(
                this, [this, generation, complete, read] { loaded(generation, complete, *read); },
                Qt::QueuedConnection);
        });
        m_loaders.push_back(loader);
        loader->start();
    }

    void loaded(int generation, bool complete, const AccountSnapshot& read)
    {
        // A later load has begun meanwhile: only its copies count.
        if (generation != m_generation)
            return;
        if (!complete) {
            load();
            return;
        }
        m_copies = read;
        m_intake.loaded(m_copies.asOf);
        m_loading = false;
        ++m_loads;
        if (!m_ready) {
            m_ready = true;
            say("ready");
        }
        if (!m_stopping)
            m_next.start(m_options.pauseMs);
    }

    void command()
    {
        char line[64];
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            m_stdin.setEnabled(false);
            QCoreApplication::exit(3);
            return;
        }
        const QByteArray text(line, int(n));
        if (text.contains("stop")) {
            m_stopping = true;
            m_next.stop();
            say("stopped");
        }
        if (text.contains("dump"))
            m_quiet.start();
    }

    void say(const char* what)
    {
        std::printf("%s\n", what);
        std::fflush(stdout);
    }

    // Done once no load is under way, the listener hears, and nothing came for a second.
    void dumpWhenQuiet()
    {
        const qint64 now = realtimeNanoseconds();
        if (m_dumpAsked == 0)
            m_dumpAsked = now;
        const bool quiet =
            !m_loading && m_listener->listening() && now - std::max(m_lastHeard, m_dumpAsked) > 1'000'000'000;
        const bool givenUp = now - m_dumpAsked > 60'000'000'000LL;
        if (!quiet && !givenUp)
            return;
        m_quiet.stop();
        writeFiles(quiet);
        QCoreApplication::exit(quiet ? 0 : 4);
    }

    void writeFiles(bool quiet)
    {
        QFile dump(m_options.out + QStringLiteral(".dump"));
        if (dump.open(QIODevice::WriteOnly))
            dump.write(SoakDump::linesOf(m_copies).join(u'\n').toUtf8() + '\n');
        QFile events(m_options.out + QStringLiteral(".events"));
        if (events.open(QIODevice::WriteOnly))
            events.write(m_events.join(u'\n').toUtf8() + '\n');
        QFile texts(m_options.out + QStringLiteral(".messages"));
        if (texts.open(QIODevice::WriteOnly))
            texts.write(m_prompter.texts.join(u'\n').toUtf8() + '\n');
        QFile acknowledged(m_options.out + QStringLiteral(".acks"));
        if (acknowledged.open(QIODevice::WriteOnly))
            acknowledged.write(m_acknowledged.join(u'\n').toUtf8() + '\n');
        QFile summary(m_options.out + QStringLiteral(".summary"));
        if (summary.open(QIODevice::WriteOnly)) {
            QStringList lines;
            for (const auto& [name, count] : m_answers)
                lines << QStringLiteral("answer %1 %2").arg(name).arg(count);
            lines << QStringLiteral("operations %1").arg(m_operations)
                  << QStringLiteral("reload_questions %1").arg(m_prompter.reloadQuestions)
                  << QStringLiteral("loads %1").arg(m_loads) << QStringLiteral("messages %1").arg(m_prompter.informed)
                  << QStringLiteral("quiet %1").arg(quiet ? 1 : 0);
            summary.write(lines.join(u'\n').toUtf8() + '\n');
        }
    }

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    template <typename List, typename Record = typename List::value_type>
    std::optional<Record> any(const List& records)
    {
        if (records.isEmpty())
            return std::nullopt;
        return records[below(int(records.size()))];
    }

    QString unique() { return QStringLiteral("%1-%2").arg(m_options.seed).arg(++m_counter); }

    // Names come from small pools, so that clients often reach for the same name at once.
    QString pooled(const char* stem, int pool) { return QString::fromUtf8(stem) + QString::number(below(pool)); }

    CYuTang newBuyer()
    {
        CYuTang buyer;
        buyer.WangWang = pooled("ww", 300);
        buyer.WeiXin = pooled("wx", 50);
        buyer.XingMing = pooled("买家", 100);
        buyer.XinYu = below(5);
        buyer.BeiZhu = unique();
        return buyer;
    }

    // Changes one random record of a random kind: adds, updates and deletes, the latter two
    // of a record as this client's copy holds it.
    void changeSomething()
    {
        if (m_loading || m_stopping)
            return;
        const int kind = below(100);
        const int what = below(100);
        const bool add = what < 40;
        const bool update = !add && what < 75;
        std::optional<int> answer;
        if (kind < 22)
            answer = changeBuyer(add, update);
        else if (kind < 32)
            answer = changeShop(add, update);
        else if (kind < 50)
            answer = changeItem(add, update);
        else if (kind < 68)
            answer = changeKeyword(add, update);
        else if (kind < 92)
            answer = changeTask(add, update);
        else if (kind < 96)
            answer = changeWeiXin(add, update);
        else
            answer = changeGroup(add);
        if (answer)
            noteAnswer(*answer);
        if (!m_loading && !m_stopping)
            m_next.start(m_options.pauseMs);
    }

    // Updates or deletes a record as this client's copy holds it; nothing when it has none.
    template <typename List, typename Update, typename Delete, typename Record = typename List::value_type>
    std::optional<int> changeKept(const List& records, bool update, Update updateOne, Delete deleteOne)
    {
        const std::optional<Record> old = any(records);
        if (!old)
            return std::nullopt;
        return store([&] { return update ? updateOne(*old) : deleteOne(*old); });
    }

    std::optional<int> changeBuyer(bool add, bool update)
    {
        if (add)
            return store([&] { return CShuJuKu().AddYuTang(newBuyer()); });
        return changeKept(
            m_copies.arrYuTang, update,
            [&](const CYuTang& old) {
                CYuTang now = old;
                now.XinYu = below(5);
                now.BeiZhu = unique();
                return CShuJuKu().UpdateYuTang(old, now);
            },
            [&](const CYuTang& old) { return CShuJuKu().DeleteYuTang(old); });
    }

    std::optional<int> changeShop(bool add, bool update)
    {
        if (add)
            return store([&] { return CShuJuKu().AddDianPu(pooled("店", 14)); });
        return changeKept(
            m_copies.arrDianPu, update, [&](const CDianPu& old) { return CShuJuKu().UpdateDianPu(old, pooled("店", 14)); },
            [&](const CDianPu& old) { return CShuJuKu().DeleteDianPu(old); });
    }

    std::optional<int> changeItem(bool add, bool update)
    {
        if (add) {
            const std::optional<CDianPu> shop = any(m_copies.arrDianPu);
            if (!shop)
                return std::nullopt;
            CHuoHao item;
            item.DianPuId = shop->DianPuId;
            item.HuoHao = pooled("H", 12);
            item.BianTi = unique();
            item.BenJin = below(500);
            return store([&] { return CShuJuKu().AddHuoHao(item); });
        }
        return changeKept(
            m_copies.arrHuoHao, update,
            [&](const CHuoHao& old) {
                CHuoHao now = old;
                now.BianTi = unique();
                now.BenJin = below(500);
                return CShuJuKu().UpdateHuoHao(old, now);
            },
            [&](const CHuoHao& old) { return CShuJuKu().DeleteHuoHao(old); });
    }

    std::optional<int> changeKeyword(bool add, bool update)
    {
        if (add) {
            const std::optional<CHuoHao> item = any(m_copies.arrHuoHao);
            if (!item)
                return std::nullopt;
            CGuanJianZi keyword;
            keyword.HuoHaoId = item->HuoHaoId;
            keyword.GuanJianZi = pooled("词", 8);
            return store([&] { return CShuJuKu().AddGuanJianZi(keyword); });
        }
        return changeKept(
            m_copies.arrGuanJianZi, update,
            // The keyword window lets a keyword take a text its item has, so renames take
            // fresh texts: a duplicate the check finds comes from two adds.
            [&](const CGuanJianZi& old) { return CShuJuKu().UpdateGuanJianZi(old, QStringLiteral("词") + unique()); },
            [&](const CGuanJianZi& old) { return CShuJuKu().DeleteGuanJianZi(old); });
    }

    std::optional<int> changeWeiXin(bool add, bool update)
    {
        if (add)
            return store([&] { return CShuJuKu().AddWeiXin(pooled("微信", 10)); });
        return changeKept(
            m_copies.arrWeiXin, update,
            [&](const CGuiShuWeiXin& old) {
                CGuiShuWeiXin now = old;
                now.WeiXin = pooled("微信", 10);
                return CShuJuKu().UpdateWeiXin(old, now);
            },
            [&](const CGuiShuWeiXin& old) { return CShuJuKu().DeleteWeiXin(old); });
    }

    // Groups are never changed, only added and deleted.
    std::optional<int> changeGroup(bool add)
    {
        if (add)
            return store([&] { return CShuJuKu().AddFenZu(pooled("分组", 6)); });
        const auto remove = [&](const CFenZu& old) { return CShuJuKu().DeleteFenZu(old); };
        return changeKept(m_copies.arrFenZu, false, remove, remove);
    }

    // A task of a buyer and keyword as this client's copies know them, with the item and
    // shop the keyword belongs to there.
    std::optional<CRenWu> newTask()
    {
        const std::optional<CYuTang> buyer = any(m_copies.arrYuTang);
        const std::optional<CGuanJianZi> keyword = any(m_copies.arrGuanJianZi);
        if (!buyer || !keyword)
            return std::nullopt;
        for (const CHuoHao& item : m_copies.arrHuoHao) {
            if (item.HuoHaoId != keyword->HuoHaoId)
                continue;
            CRenWu task;
            task.YuMiaoId = buyer->YuTangId;
            task.GuanJianZiId = keyword->GuanJianZiId;
            task.HuoHaoId = item.HuoHaoId;
            task.DianPuId = item.DianPuId;
            task.Nian = 2026;
            task.Yue = 12;
            task.Ri = 1 + below(20);
            task.BenJin = below(1000);
            task.YongJin = below(50);
            return task;
        }
        return std::nullopt;
    }

    std::optional<int> changeTask(bool add, bool update)
    {
        if (add) {
            const std::optional<CRenWu> task = newTask();
            if (!task)
                return std::nullopt;
            return store([&] { return CShuJuKu().AddRenWu(*task); });
        }
        RenWuList tasks;
        for (const RenWuList& ofShop : m_copies.arrRenWu)
            tasks += ofShop;
        return changeKept(
            tasks, update,
            [&](const CRenWu& old) {
                CRenWu now = old;
                now.BenJin = below(1000);
                now.YongJin = below(50);
                now.Ri = 1 + below(20);
                return CShuJuKu().UpdateRenWu(old, now);
            },
            [&](const CRenWu& old) { return CShuJuKu().DeleteRenWu(old); });
    }

    // Runs one change; a stored one is noted as this client's commit under its key.
    template <typename Write>
    int store(Write write)
    {
        m_lastOwn.reset();
        m_lastOwnEntry.reset();
        ++m_operations;
        const int answer = write();
        if (answer == CShuJuKu::kDone && m_lastOwn)
            m_events << QStringLiteral("C %1 %2").arg(QString::fromLatin1(m_lastOwn->first)).arg(m_lastOwn->second);
        if (answer == CShuJuKu::kDone && m_lastOwnEntry) {
            m_acknowledged << QStringLiteral("%1 %2 %3 %4")
                                  .arg(m_lastOwnEntry->kind, m_lastOwnEntry->table)
                                  .arg(m_lastOwnEntry->firstId)
                                  .arg(m_lastOwnEntry->lastId);
        }
        return answer;
    }

    void noteAnswer(int answer)
    {
        QString name;
        if (answer == CShuJuKu::kDone)
            name = QStringLiteral("done");
        else if (answer == CShuJuKu::kChangedElsewhere)
            name = QStringLiteral("changed_elsewhere");
        else if (answer == CShuJuKu::kRefusedTenShops)
            name = QStringLiteral("refused_ten_shops");
        else if (answer <= CShuJuKu::kRefusedTenShops)
            name = QStringLiteral("refused_other_rule");
        else if (answer == CShuJuKu::kNotReadBack)
            name = QStringLiteral("not_read_back");
        else
            name = QStringLiteral("failed");
        ++m_answers[name];
    }

    const Options m_options;
    std::mt19937 m_random;
    AccountSnapshot m_copies;
    const KeptCopies m_kept{&m_copies.arrYuTang,     &m_copies.arrWeiXin, &m_copies.arrDianPu, &m_copies.arrHuoHao,
                            &m_copies.arrGuanJianZi, &m_copies.arrRenWu,  &m_copies.arrFenZu,  &m_copies.arrDuanYu};
    std::optional<std::pair<QByteArray, qint64>> m_lastOwn;
    std::optional<LogEntry> m_lastOwnEntry;
    // The change-log entry of every change the server acknowledged: kind, table, ids.
    QStringList m_acknowledged;
    QStringList m_events;
    CopiesSink m_own;
    CopiesSink m_others;
    PeerChangeIntake m_intake;
    ScopedChangeSink m_installed;
    AnsweringPrompter m_prompter;
    std::unique_ptr<ChangeListener> m_listener;
    std::vector<QThread*> m_loaders;
    QSocketNotifier m_stdin;
    QTimer m_next;
    QTimer m_quiet;
    int m_generation = 0;
    bool m_loading = false;
    bool m_ready = false;
    bool m_stopping = false;
    int m_loads = 0;
    qint64 m_operations = 0;
    qint64 m_counter = 0;
    qint64 m_lastHeard = 0;
    qint64 m_dumpAsked = 0;
    std::map<QString, int> m_answers;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{QStringLiteral("catalog"), QStringLiteral("database"), QStringLiteral("name")},
         {QStringLiteral("account"), QStringLiteral("account id"), QStringLiteral("id"), QStringLiteral("1")},
         {QStringLiteral("seed"), QStringLiteral("random seed"), QStringLiteral("n"), QStringLiteral("1")},
         {QStringLiteral("pause-ms"), QStringLiteral("pause between changes"), QStringLiteral("ms"),
          QStringLiteral("20")},
         {QStringLiteral("out"), QStringLiteral("prefix of the files written"), QStringLiteral("path")}});
    parser.process(app);
    Options options;
    options.catalog = parser.value(QStringLiteral("catalog"));
    options.account = parser.value(QStringLiteral("account")).toInt();
    options.seed = parser.value(QStringLiteral("seed")).toUInt();
    options.pauseMs = parser.value(QStringLiteral("pause-ms")).toInt();
    options.out = parser.value(QStringLiteral("out"));
    if (options.catalog.isEmpty() || options.out.isEmpty() || !postgresConfigured()) {
        std::fprintf(stderr, "soak_client: needs --catalog, --out and QUORVANE_TEST_PGHOST\n");
        return 2;
    }
    ConnectionSettings::setCurrent(TestDatabase::postgresSettings(options.catalog));
    g_nSortId = options.account;
    // As the program's window does, the client's changes share one kept connection.
    KeptConnection kept;
    SoakClient client(options);
    client.start();
    return app.exec();
}
