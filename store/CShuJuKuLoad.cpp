#include "platform/Prompter.h"
#include "store/AccountRowsSql.h"
#include "store/CShuJuKu.h"
#include "store/MomentCopies.h"
#include "store/PostgresRows.h"
#include "store/RecordReader.h"
#include "store/SqliteRows.h"
#include "store/Statement.h"

#include <QHash>
#include <QSqlError>

template <typename List>
void CShuJuKu::load(List& into, const QString& condition, const QVariantList& values)
{
    using Record = typename List::value_type;
    into.clear();
    if (loadStraight(into, condition, values))
        return;
    Statement statement(m_connection, selectSql<Record>(condition, m_connection.backend()),
                        QVariantList{g_nSortId} + values);
    const auto fail = [&] {
        loadFailed(into);
        statement.reportFailure();
    };
    if (!statement.exec()) {
        fail();
        return;
    }
    QSqlQuery& query = statement.query();
    const RecordReader<Record> reader(query);
    tableStarted(recordTable<Record>().table);
    while (query.next()) {
        into.append(reader.read(query));
        rowRead();
    }
    // A walk that a lost connection or an unreadable row ends early would pass half a
    // table off as the whole of it.
    if (query.lastError().isValid())
        fail();
    into.squeeze();
}

template <typename List>
bool CShuJuKu::loadStraight(List& into, const QString& condition, const QVariantList& values)
{
    QList<qint32> bound{g_nSortId};
    for (const QVariant& value : values)
        bound << value.toInt();
    if (sqlite3* sqlite = m_connection.backend() == Backend::Sqlite ? sqliteHandle(m_connection.database()) : nullptr) {
        readStraight<SqliteRows>(sqlite, into, condition, bound);
        return true;
    }
    if (PGconn* postgres =
            m_connection.backend() == Backend::Postgres ? postgresHandle(m_connection.database()) : nullptr) {
        readStraight<PostgresRows>(postgres, into, condition, bound);
        return true;
    }
    return false;
}

template <typename Rows, typename Handle, typename List>
bool CShuJuKu::readStraight(Handle handle, List& into, const QString& condition, const QList<qint32>& bound)
{
    using Record = typename List::value_type;
    // Counting the rows on the index first costs a few per cent of reading them; a list
    // grown by doubling would cost more, and leave up to half of itself unused.
    if constexpr (Rows::kCountsCheaply)
        into.reserve(Rows(handle, rowCountSql<Record>(condition), bound).firstInteger());
    Rows rows(handle, selectSql<Record>(condition), bound);
    bool read = rows.prepared();
    if (read) {
        tableStarted(recordTable<Record>().table);
        read = rows.readInto(into, m_texts, [this] { rowRead(); });
    }
    if (!read) {
        loadFailed(into);
        m_connection.reportFailure(rows.error());
    }
    into.squeeze(); // only when rows came or went between the count and the read
    return read;
}

template <typename List>
void CShuJuKu::loadFailed(List& into)
{
    using Record = typename List::value_type;
    into.clear();
    if (!m_failedTable)
        m_failedTable = recordTable<Record>().table;
}

void CShuJuKu::tableStarted(const QString& table)
{
    if (!m_report)
        return;
    m_progress.table = table;
    m_report(m_progress);
}

namespace {

template <typename... Records>
QString countSql()
{
    const QStringList counts = {
        QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE SortId = ?)").arg(recordTable<Records>().table)...};
    return QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + "));
}

} // namespace

qint64 CShuJuKu::countAccountRows()
{
    static const QString sql =
        countSql<CDianPu, CYuTang, CHuoHao, CGuanJianZi, CRenWu, CGuiShuWeiXin, CDuanYu, CFenZu>();
    // Without a count the progress only names the tables; the loads that follow report
    // whatever made it fail.
    Statement statement(m_connection, sql, QVariantList(8, g_nSortId));
    if (!statement.exec() || !statement.query().next())
        return 0;
    return statement.query().value(0).toLongLong();
}

void CShuJuKu::rowRead()
{
    if (!m_report)
        return;
    const int before = m_progress.percent();
    ++m_progress.rowsRead;
    if (m_progress.percent() != before)
        m_report(m_progress);
}

int CShuJuKu::LoadAll(const LoadProgressReport& report)
{
    account.asOf.reset();
    m_report = report;
    m_progress = {};
    m_failedTable.reset();
    if (PGconn* server = m_connection.backend() == Backend::Postgres ? postgresHandle(m_connection.database())
                                                                     : nullptr)
        loadAtOnce(server);
    else
        loadTableByTable();
    m_report = {};
    return 0;
}

void CShuJuKu::loadTableByTable()
{
    if (m_report)
        m_progress.rowsTotal = countAccountRows();
    // Part of an account is no account: the first table that fails ends the load.
    for (void (CShuJuKu::*loadTable)() :
         {&CShuJuKu::LoadDianPu, &CShuJuKu::LoadYuTang, &CShuJuKu::LoadHuoHao, &CShuJuKu::LoadGuanJianZi,
          &CShuJuKu::LoadRenWu, &CShuJuKu::LoadWeiXin, &CShuJuKu::LoadDuanYu, &CShuJuKu::LoadFenZu}) {
        (this->*loadTable)();
        if (m_failedTable)
            break;
    }
}

void CShuJuKu::LoadDianPu()
{
    load(account.arrDianPu);
}
void CShuJuKu::LoadYuTang()
{
    load(account.arrYuTang);
}
void CShuJuKu::LoadHuoHao()
{
    load(account.arrHuoHao);
}
void CShuJuKu::LoadGuanJianZi()
{
    load(account.arrGuanJianZi);
}
void CShuJuKu::LoadWeiXin()
{
    load(account.arrWeiXin);
}
void CShuJuKu::LoadDuanYu()
{
    load(account.arrDuanYu);
}
void CShuJuKu::LoadFenZu()
{
    load(account.arrFenZu);
}

void CShuJuKu::LoadRenWu()
{
    const qsizetype shops = account.arrDianPu.size();
    for (qsizetype k = 0; k < std::min<qsizetype>(shops, kShopPositions); ++k)
        load(account.arrRenWu[k], QStringLiteral(" AND DianPuId = ?"), {account.arrDianPu[k].DianPuId});
    tellOfShopsWithoutPosition();
}

void CShuJuKu::tellOfShopsWithoutPosition()
{
    // Windows hold tasks for ten shop positions only. The tasks of further shops, which
    // only another tool can have stored, stay in the database untouched; the operator is
    // told which shops they belong to rather than seeing them vanish without a word.
    const qsizetype shops = account.arrDianPu.size();
    if (shops <= kShopPositions)
        return;
    QStringList names;
    for (qsizetype k = kShopPositions; k < shops; ++k)
        names << account.arrDianPu[k].DianPu;
    prompt(QStringLiteral("店铺超过%1个,以下店铺的任务没有加载:%2").arg(kShopPositions).arg(names.join(u'、')));
}

namespace {

template <typename Record>
QString copyOf(const QString& condition = {})
{
    return QStringLiteral("COPY (%1) TO STDOUT").arg(selectSql<Record>(condition));
}

} // namespace

void CShuJuKu::loadAtOnce(PGconn* server)
{
    static const QString counted =
        countSql<CDianPu, CYuTang, CHuoHao, CGuanJianZi, CRenWu, CGuiShuWeiXin, CDuanYu, CFenZu>();
    // The tasks of the shops with a position, the first ten by id, come in one stream.
    static const QStringList copies{
        copyOf<CDianPu>(),
        copyOf<CYuTang>(),
        copyOf<CHuoHao>(),
        copyOf<CGuanJianZi>(),
        copyOf<CRenWu>(QStringLiteral(" AND DianPuId IN (SELECT DianPuId FROM DianPu WHERE SortId = ? "
                                      "ORDER BY DianPuId LIMIT %1)")
                           .arg(kShopPositions)),
        copyOf<CGuiShuWeiXin>(),
        copyOf<CDuanYu>(),
        copyOf<CFenZu>(),
    };
    account = AccountSnapshot();
    MomentCopies moment(server, g_nSortId, copies, m_report ? counted : QString());
    if (!moment.position()) {
        m_failedTable = recordTable<CDianPu>().table;
        m_connection.reportFailure(moment.error());
        return;
    }
    account.asOf = LoadMoment(*moment.position());
    // Without a count the progress only names the tables.
    m_progress.rowsTotal = moment.counted().value_or(0);
    // A table that fails hands over none of its rows, and ends the load.
    const auto into = [this, &moment, server](auto& list) {
        using Record = typename std::remove_reference_t<decltype(list)>::value_type;
        if (readCopy<Record>(moment, server, [&list](Record&& record) { list.emplace_back(std::move(record)); }))
            return true;
        list.clear();
        return false;
    };
    const auto tasks = [&] {
        QHash<qint32, qsizetype> positions;
        for (qsizetype k = 0; k < std::min<qsizetype>(account.arrDianPu.size(), kShopPositions); ++k)
            positions.insert(account.arrDianPu[k].DianPuId, k);
        if (readCopy<CRenWu>(moment, server, [&](CRenWu&& task) {
                const auto k = positions.constFind(task.DianPuId);
                if (k != positions.cend())
                    account.arrRenWu[*k].emplace_back(std::move(task));
            }))
            return true;
        account.arrRenWu = {};
        return false;
    };
    const bool read = into(account.arrDianPu) && into(account.arrYuTang) && into(account.arrHuoHao) &&
                      into(account.arrGuanJianZi) && tasks() && into(account.arrWeiXin) &&
                      into(account.arrDuanYu) && into(account.arrFenZu);
    if (read && !moment.committed()) {
        m_failedTable = recordTable<CFenZu>().table;
        m_connection.reportFailure(moment.error());
    }
    if (!m_failedTable)
        tellOfShopsWithoutPosition();
}

template <typename Record, typename Place>
bool CShuJuKu::readCopy(MomentCopies& moment, PGconn* server, Place place)
{
    const LibpqResult begun = moment.next();
    bool read = PQresultStatus(begun.get()) == PGRES_COPY_OUT;
    QString error = read ? QString() : moment.error();
    if (read) {
        PostgresRows rows(server, PostgresRows::Begun{});
        tableStarted(recordTable<Record>().table);
        read = rows.readEach<Record>(place, m_texts, [this] { rowRead(); });
        error = rows.error();
    }
    if (!read) {
        m_failedTable = recordTable<Record>().table;
        m_connection.reportFailure(error);
    }
    return read;
}

