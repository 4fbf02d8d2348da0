#include "store/ChangeLogTail.h"

#include "store/LibpqStatements.h"
#include "store/PeerChange.h"
#include "store/PostgresRows.h"
#include "store/RecordTables.h"
#include "store/Statement.h"

#include <QMutex>
#include <limits>
#include <map>
#include <tuple>

namespace {

// The tables in the order of PeerRowState's alternatives; the batch of buyers comes last.
using NamedRows = std::tuple<std::map<qint32, CYuTang>, std::map<qint32, CGuiShuWeiXin>, std::map<qint32, CDianPu>,
                             std::map<qint32, CHuoHao>, std::map<qint32, CGuanJianZi>, std::map<qint32, CRenWu>,
                             std::map<qint32, CFenZu>, std::map<qint32, CDuanYu>>;
constexpr size_t kTables = std::tuple_size_v<NamedRows>;

// Before the tables' rows: BEGIN, the setting, the entries and the newest position.
constexpr size_t kEntries = 2;
constexpr size_t kNewest = 3;
constexpr size_t kFirstTable = 4;

// Driven by the log's entries, each finding its rows by the table's key, never the other
// way round: the planner, which cannot tell how many rows a range of ids holds, would
// otherwise go through the account's whole table for a read of a few changes. A row two
// entries name comes twice.
template <typename Record>
PipelinedStatement namedRows(qint32 account, qint64 after, qint64 upTo)
{
    const RecordTable<Record>& t = recordTable<Record>();
    QStringList columns;
    for (const FieldMap<Record>& f : t.fields)
        columns << QStringLiteral("t.") + f.column;
    return {QStringLiteral("SELECT r.* FROM (SELECT FirstId, LastId FROM ChangeLog WHERE SortId = ? AND Position > ? "
                           "AND Position <= ? AND TableName = ?) c CROSS JOIN LATERAL (SELECT %1 FROM %2 t "
                           "WHERE t.%3 BETWEEN c.FirstId AND c.LastId AND t.SortId = ? OFFSET 0) r")
                .arg(columns.join(QStringLiteral(", ")), t.table, t.idColumn),
            {account, after, upTo, t.table, account}};
}

bool allRead(const std::vector<LibpqResult>& results)
{
    for (const LibpqResult& result : results) {
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            return false;
    }
    return true;
}

template <size_t... I>
void appendNamedRows(std::vector<PipelinedStatement>& statements, qint32 account, qint64 after, qint64 upTo,
                     std::index_sequence<I...>)
{
    (statements.push_back(namedRows<typename std::tuple_element_t<I, NamedRows>::mapped_type>(account, after, upTo)),
     ...);
}

template <typename Record>
bool readRows(const PGresult* result, std::map<qint32, Record>& into, RecordFiller& fill, TextArena& texts)
{
    std::vector<TextCopyFields::Field> fields(size_t(PQnfields(result)));
    const RecordTable<Record>& t = recordTable<Record>();
    for (int r = 0; r < PQntuples(result); ++r) {
        for (int c = 0; c < int(fields.size()); ++c)
            fields[size_t(c)] = {PQgetvalue(result, r, c), PQgetisnull(result, r, c) ? -1 : PQgetlength(result, r, c)};
        Record record;
        if (!fill.fill(record, fields, texts))
            return false;
        into.emplace(t.id(record), std::move(record));
    }
    return true;
}

template <size_t... I>
bool readAllRows(const std::vector<LibpqResult>& results, NamedRows& rows, std::index_sequence<I...>)
{
    RecordFiller fill;
    TextArena texts;
    return (readRows(results[kFirstTable + I].get(), std::get<I>(rows), fill, texts) && ...);
}

struct Entry {
    qint64 position;
    QString kind;
    QString table;
    qint32 first;
    qint32 last;
};

// The row an entry names, as read; nothing for a table this program does not know.
template <size_t I = 0>
std::optional<PeerRowState> stateOf(const Entry& entry, const NamedRows& rows)
{
    if constexpr (I == kTables) {
        return std::nullopt;
    } else {
        using Record = typename std::tuple_element_t<I, NamedRows>::mapped_type;
        if (recordTable<Record>().table != entry.table)
            return stateOf<I + 1>(entry, rows);
        const std::map<qint32, Record>& read = std::get<I>(rows);
        if constexpr (std::is_same_v<Record, CYuTang>) {
            if (entry.kind == u"import") {
                BuyersNow batch;
                for (auto at = read.lower_bound(entry.first); at != read.end() && at->first <= entry.last; ++at)
                    batch.buyers.push_back(at->second);
                return PeerRowState(std::move(batch));
            }
        }
        RowNow<Record> now{entry.first, std::nullopt};
        if (const auto at = read.find(entry.first); at != read.end())
            now.row = at->second;
        return PeerRowState(std::move(now));
    }
}

// Which connections hold the tail's statements prepared, known by the connection and its
// server session. A read that failed has them prepared again, under new names, since the
// server may hold the old ones or not.
class PreparedTails {
public:
    // The names' prefix on connection, and whether the statements are to be prepared.
    std::pair<QByteArray, bool> namesFor(PGconn* connection)
    {
        QMutexLocker lock(&m_guard);
        const auto [at, added] = m_generations.try_emplace({connection, PQbackendPID(connection)}, m_next);
        if (added)
            ++m_next;
        return {QByteArrayLiteral("quorvane_tail_") + QByteArray::number(at->second) + '_', added};
    }
    void forget(PGconn* connection)
    {
        QMutexLocker lock(&m_guard);
        m_generations.erase({connection, PQbackendPID(connection)});
    }

    static PreparedTails& instance()
    {
        static PreparedTails tails;
        return tails;
    }

private:
    QMutex m_guard;
    std::map<std::pair<PGconn*, int>, int> m_generations;
    int m_next = 0;
};

// Runs the read's statements, those between BEGIN and COMMIT prepared under prefix; read
// tells whether every one answered.
std::vector<LibpqResult> runRead(PGconn* connection, std::vector<PipelinedStatement> statements,
                                 const QByteArray& prefix, bool prepare, bool* read)
{
    for (size_t k = kEntries; k + 1 < statements.size(); ++k) {
        statements[k].name = prefix + QByteArray::number(qulonglong(k));
        statements[k].prepare = prepare;
    }
    std::optional<std::vector<LibpqResult>> results = runPipeline(connection, statements);
    if (PQtransactionStatus(connection) == PQTRANS_INERROR || PQtransactionStatus(connection) == PQTRANS_INTRANS)
        PQclear(PQexec(connection, "ROLLBACK"));
    *read = results && allRead(*results) && PQntuples((*results)[kNewest].get()) == 1;
    return results ? std::move(*results) : std::vector<LibpqResult>{};
}

} // namespace

namespace ChangeLogTail {

std::optional<qint64> newestPosition(DatabaseConnection& connection, qint32 account)
{
    Statement newest(connection, QStringLiteral("SELECT coalesce(max(Position), 0) FROM ChangeLog WHERE SortId = ?"),
                     {account});
    if (!newest.exec() || !newest.query().next())
        return std::nullopt;
    return newest.query().value(0).toLongLong();
}

std::optional<Tail> read(PGconn* connection, qint32 account, qint64 position, int limit, const QString& ownClient)
{
    if (position < 0 || limit <= 0)
        return std::nullopt;
    const qint64 upTo =
        position > std::numeric_limits<qint64>::max() - limit ? std::numeric_limits<qint64>::max() : position + limit;
    std::vector<PipelinedStatement> statements{
        {QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"), {}},
        // The estimates of the ranges are far above what a tail holds: compiling the reads
        // would cost more than running them.
        {QStringLiteral("SET LOCAL jit = off"), {}},
        {QStringLiteral("SELECT Position, Kind, TableName, FirstId, LastId, Operation FROM ChangeLog "
                        "WHERE SortId = ? AND Position > ? AND Position <= ? ORDER BY Position"),
         {account, position, upTo}},
        {QStringLiteral("SELECT coalesce(max(Position), 0) FROM ChangeLog WHERE SortId = ?"), {account}},
    };
    appendNamedRows(statements, account, position, upTo, std::make_index_sequence<kTables>{});
    statements.push_back({QStringLiteral("COMMIT"), {}});
    PreparedTails& prepared = PreparedTails::instance();
    auto [prefix, prepare] = prepared.namesFor(connection);
    bool read = false;
    std::vector<LibpqResult> results = runRead(connection, statements, prefix, prepare, &read);
    if (!read && !prepare && PQstatus(connection) == CONNECTION_OK) {
        // The statements this session was taken to hold may be gone: once more, prepared.
        prepared.forget(connection);
        std::tie(prefix, prepare) = prepared.namesFor(connection);
        results = runRead(connection, statements, prefix, prepare, &read);
    }
    if (!read) {
        prepared.forget(connection);
        return std::nullopt;
    }
    NamedRows rows;
    if (!readAllRows(results, rows, std::make_index_sequence<kTables>{}))
        return std::nullopt;

    const PGresult* entries = results[kEntries].get();
    Tail tail;
    tail.upTo = position;
    for (int r = 0; r < PQntuples(entries); ++r) {
        const Entry entry{QByteArray(PQgetvalue(entries, r, 0)).toLongLong(),
                          QString::fromUtf8(PQgetvalue(entries, r, 1)), QString::fromUtf8(PQgetvalue(entries, r, 2)),
                          QByteArray(PQgetvalue(entries, r, 3)).toInt(), QByteArray(PQgetvalue(entries, r, 4)).toInt()};
        // Positions follow each other without a gap: one missing was pruned, or never was.
        if (entry.position != tail.upTo + 1)
            return std::nullopt;
        tail.upTo = entry.position;
        if (PeerChange::madeBy(QString::fromUtf8(PQgetvalue(entries, r, 5)), ownClient))
            continue;
        std::optional<PeerRowState> state = stateOf(entry, rows);
        if (!state)
            return std::nullopt;
        tail.changes.push_back({std::move(*state), entry.position});
    }
    const qint64 newest = QByteArray(PQgetvalue(results[kNewest].get(), 0, 0)).toLongLong();
    if (newest < tail.upTo)
        return std::nullopt;
    tail.more = newest > tail.upTo;
    if (tail.more && PQntuples(entries) < limit)
        return std::nullopt;
    return tail;
}

Followed follow(PGconn* connection, qint32 account, qint64* position, const QString& ownClient,
                const std::function<void(PeerRow&&)>& take)
{
    constexpr int kPerRead = 1000;
    constexpr int kMostReads = 20;
    for (int reads = 0; reads < kMostReads; ++reads) {
        std::optional<Tail> tail = read(connection, account, *position, kPerRead, ownClient);
        if (!tail)
            return PQstatus(connection) == CONNECTION_OK ? Followed::Unfollowable : Followed::Lost;
        for (PeerRow& change : tail->changes)
            take(std::move(change));
        *position = tail->upTo;
        if (!tail->more)
            return Followed::Done;
    }
    return Followed::Unfollowable;
}

} // namespace ChangeLogTail
