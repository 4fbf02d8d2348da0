/*
 * Builds one synthetic account by registering it and then inserting its records kind by kind
 * inside a single transaction. Each kind that others refer to is flushed and its database-assigned
 * ids are read back before the next kind uses them, so the order of the blocks in generate
 * matters. Failures inside the transaction travel as exceptions to one catch, which rolls back and
 * reports the error in the result. Nearly all random values come from one generator, so adding,
 * removing or moving a draw changes every value drawn after it.
 */
#include "bench/AccountGenerator.h"

#include "store/CShuJuKu.h"
#include "store/RecordTables.h"
#include "store/Schema.h"
#include "store/SchemaVersion.h"
#include "store/SqlText.h"
#include "version/ProgramVersion.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <random>
#include <stdexcept>

namespace {

const QString kSurnames[] = {QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"), QStringLiteral("刘"),
                             QStringLiteral("陈"), QStringLiteral("杨"), QStringLiteral("赵"), QStringLiteral("黄")};
const QString kGivenNames[] = {QStringLiteral("伟"), QStringLiteral("芳"), QStringLiteral("娜"), QStringLiteral("敏"),
                               QStringLiteral("静"), QStringLiteral("磊"), QStringLiteral("洋"), QStringLiteral("艳")};
const QString kProvinces[] = {QStringLiteral("广东省"), QStringLiteral("浙江省"), QStringLiteral("江苏省"),
                              QStringLiteral("山东省"), QStringLiteral("四川省"), QStringLiteral("湖北省")};
// Runs parallel to kProvinces: the city at an index lies in the province at the same index, and
// buyers use one index for both.
const QString kCities[] = {QStringLiteral("广州市"), QStringLiteral("杭州市"), QStringLiteral("南京市"),
                           QStringLiteral("济南市"), QStringLiteral("成都市"), QStringLiteral("武汉市")};

// Costs exactly one draw; the array is taken by reference so that its length N is deduced.
template <typename T, size_t N>
const T& pick(const T (&values)[N], std::mt19937& rng)
{
    return values[rng() % N];
}

// Inserts records of one kind in multi-row statements inside the caller's transaction,
// each field bound to its column. The full-size statement is prepared once and reused.
// Statements stay small on SQLite, where the Qt driver looks up every parameter by
// position in a list, which is quadratic.
template <typename Record>
class BulkInserter {
public:
    // The statement size is a budget of bound values divided by the columns. With 12 columns that
    // is 20 rows on SQLite and 2500 on the other backend; a table with more columns than the
    // budget still gets one row per statement.
    BulkInserter(QSqlDatabase& db, Backend backend, qint32 sortId)
        : m_db(db)
        , m_table(recordTable<Record>())
        , m_sortId(sortId)
        , m_columns(int(m_table.insertColumns().size()))
        , m_rowsPerStatement(std::max(1, (backend == Backend::Sqlite ? 240 : 30000) / m_columns))
        , m_full(db)
    {
    }

    // Only buffers the record until a full statement's worth of values is pending. Whoever adds
    // must call flush at the end, or the last incomplete batch is never written.
    void add(const Record& record)
    {
        m_table.appendInsertValues(record, m_sortId, m_pending);
        if (m_pending.size() == m_rowsPerStatement * m_columns) {
            // lastQuery is empty until the first prepare, so the large statement is prepared at
            // the first full batch and not at all for a kind that never fills one.
            if (m_full.lastQuery().isEmpty())
                prepare(m_full, m_rowsPerStatement);
            run(m_full);
        }
    }

    void flush()
    {
        // Nothing is left when the record count is an exact multiple of the batch, and an INSERT
        // with an empty VALUES list would be an error.
        if (m_pending.isEmpty())
            return;
        QSqlQuery rest(m_db);
        // With 20 rows per statement, 50 records go out as two full statements from add and one of
        // 10 rows here.
        prepare(rest, int(m_pending.size()) / m_columns);
        run(rest);
    }

private:
    void prepare(QSqlQuery& query, int rows)
    {
        // Three columns and two rows give (?,?,?),(?,?,?).
        const QString one = u'(' + QStringList(m_columns, QStringLiteral("?")).join(u',') + u')';
        const QString sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                .arg(m_table.table, m_table.insertColumns().join(u','), QStringList(rows, one).join(u','));
        if (!query.prepare(sql))
            throw std::runtime_error(query.lastError().text().toStdString());
    }

    void run(QSqlQuery& query)
    {
        // The values lie row after row, so column c of row r is parameter r * m_columns + c. This
        // relies on appendInsertValues adding one value for each of insertColumns, in the same
        // order.
        for (int i = 0; i < m_pending.size(); ++i)
            query.bindValue(i, m_pending[i]);
        if (!query.exec())
            throw std::runtime_error(query.lastError().text().toStdString());
        m_pending.clear();
    }

    QSqlDatabase& m_db;
    const RecordTable<Record>& m_table;
    qint32 m_sortId;
    int m_columns;
    int m_rowsPerStatement;
    QSqlQuery m_full;
    QVariantList m_pending;
};

// Turns a failed statement into an exception, so that callers need no error path of their own and
// generate's catch handles it.
void exec(QSqlQuery& query)
{
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
}

// Returns the account's ids in ascending order. Callers index the list by the record's loop
// counter, so they rely on ids rising in the order of insertion. Table and column names are put
// into the text because SQL cannot bind identifiers; only sortId is a parameter.
QList<qint32> idsOf(QSqlDatabase& db, const QString& table, const QString& idColumn, qint32 sortId)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE SortId = ? ORDER BY %1").arg(idColumn, table));
    query.addBindValue(sortId);
    exec(query);
    QList<qint32> ids;
    while (query.next())
        ids << query.value(0).toInt();
    return ids;
}

// Registers the account the way the registration dialog does, so that it can log in with
// kAccountPassword.
qint32 createAccount(CShuJuKu& store, const QString& name)
{
    // Zero is the result for success; any other ends the generation.
    if (store.Register(name, AccountGenerator::kAccountPassword, QStringLiteral("测试"), QStringLiteral("13800138000"),
                       QStringLiteral("code123"), QStringLiteral("问题"), QStringLiteral("答案")) != 0)
        throw std::runtime_error("account not registered");
    QSqlQuery query(store.connection().database());
    query.prepare(QStringLiteral("SELECT SortId FROM YongHu WHERE ZhangHao = ?"));
    query.addBindValue(name);
    exec(query);
    if (!query.next())
        throw std::runtime_error("account not read back");
    return query.value(0).toInt();
}

} // namespace

// Integer division with a floor of one: a divisor of 30000 turns 1000000 tasks into 33 and 10
// shops into 1. The floor matters because generate takes remainders by the sizes of the id lists,
// which must not be empty. The divisor must not be zero.
AccountScale AccountScale::dividedBy(int divisor) const
{
    auto d = [divisor](int n) { return std::max(1, n / divisor); };
    // The values fill the struct by position, so this order must follow the declaration of its
    // fields.
    return {d(buyers), d(tasks), d(shops), d(items), d(keywords), d(weixin), d(phrases), d(groups)};
}

AccountGenerator::AccountGenerator(CShuJuKu& db, quint32 seed)
    : m_db(db)
    , m_seed(seed)
{
}

GeneratedAccount AccountGenerator::generate(const QString& accountName, const AccountScale& scale,
                                            const QDate& tasksUntil)
{
    QSqlDatabase& db = m_db.connection().database();
    QString error;
    // Looked up before Schema::ensure runs; that earlier answer decides below whether a version
    // has to be recorded.
    const std::optional<SchemaVersion::Found> found = SchemaVersion::find(m_db.connection(), &error);
    if (!found)
        return {0, error};
    // The program's own version, so that the real program can be started on a generated database.
    if (const std::optional<QString> failed = Schema::ensure(db, m_db.connection().backend(), programVersion()))
        return {0, *failed};
    // A new database is made at the latest version, as the program's first start makes it.
    if (!found->version) {
        if (const std::optional<QString> failed =
                SchemaVersion::record(m_db.connection(), SchemaVersion::latest(SchemaVersion::steps())))
            return {0, *failed};
    }
    const Backend backend = m_db.connection().backend();
    // Mixing in the name gives two accounts made with the same seed different random values, while
    // the same name repeats its own.
    std::mt19937 rng(m_seed ^ qHash(accountName));
    QSqlQuery tx(db);
    try {
        // IMMEDIATE takes SQLite's write lock at once, so a competing writer shows up here and not
        // halfway through the inserts. The schema steps above lie outside this transaction and
        // stay in place after a rollback.
        if (!tx.exec(backend == Backend::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")))
            throw std::runtime_error(tx.lastError().text().toStdString());
        const qint32 sortId = createAccount(m_db, accountName);

        BulkInserter<CDianPu> shops(db, backend, sortId);
        for (int i = 0; i < scale.shops; ++i) {
            CDianPu shop;
            shop.DianPu = QStringLiteral("店铺%1").arg(i + 1);
            shops.add(shop);
        }
        shops.flush();
        const QList<qint32> shopIds = idsOf(db, QStringLiteral("DianPu"), QStringLiteral("DianPuId"), sortId);

        BulkInserter<CHuoHao> items(db, backend, sortId);
        // Prices, from 20 to 499, are kept by item index so that each task below can repeat the
        // cost of its item.
        QList<int> itemPrice;
        for (int i = 0; i < scale.items; ++i) {
            itemPrice << int(20 + rng() % 480);
            CHuoHao item;
            // Padded to six digits: the first item is HH000001.
            item.HuoHao = QStringLiteral("HH%1").arg(i + 1, 6, 10, QLatin1Char('0'));
            item.BianTi = QStringLiteral("宝贝标题%1 夏季新款").arg(i + 1);
            item.LianJie = QStringLiteral("https://item.example.com/item.htm?id=%1").arg(600000000 + i);
            item.BenJin = itemPrice.last();
            // Items go round the shops in turn: with 10 shops, items 0, 10 and 20 share the first.
            item.DianPuId = shopIds[i % shopIds.size()];
            items.add(item);
        }
        items.flush();
        const QList<qint32> itemIds = idsOf(db, QStringLiteral("HuoHao"), QStringLiteral("HuoHaoId"), sortId);

        BulkInserter<CGuanJianZi> keywords(db, backend, sortId);
        for (int i = 0; i < scale.keywords; ++i) {
            CGuanJianZi keyword;
            keyword.GuanJianZi = QStringLiteral("关键词%1 连衣裙").arg(i + 1);
            // Keyword i belongs to item i modulo the item count; the task loop repeats this
            // calculation and must stay in step with it.
            keyword.HuoHaoId = itemIds[i % itemIds.size()];
            keywords.add(keyword);
        }
        keywords.flush();
        const QList<qint32> keywordIds =
            idsOf(db, QStringLiteral("GuanJianZi"), QStringLiteral("GuanJianZiId"), sortId);

        BulkInserter<CGuiShuWeiXin> weixin(db, backend, sortId);
        for (int i = 0; i < scale.weixin; ++i) {
            CGuiShuWeiXin account;
            account.WeiXin = QStringLiteral("微信号%1").arg(i + 1);
            weixin.add(account);
        }
        weixin.flush();
        const QList<qint32> weixinIds = idsOf(db, QStringLiteral("WeiXin"), QStringLiteral("WeiXinId"), sortId);

        BulkInserter<CYuTang> buyers(db, backend, sortId);
        for (int i = 0; i < scale.buyers; ++i) {
            const int province = int(rng() % std::size(kProvinces));
            // The generator draws in this order, as every account before had it.
            CYuTang buyer;
            buyer.WangWang = QStringLiteral("tb_buyer_%1").arg(i + 1);
            buyer.WeiXin = QStringLiteral("wxid_%1").arg(i + 1);
            buyer.AnQuan = int(rng() % 6);
            buyer.XinYu = int(rng() % 16);
            buyer.WeiXinId = weixinIds[int(rng() % weixinIds.size())];
            buyer.XingMing = pick(kSurnames, rng) + pick(kGivenNames, rng);
            buyer.XingBie = int(rng() % 3);
            // The sum runs from 3000000000 to 3999999998, so with the leading 1 each number has
            // eleven digits and begins with 13.
            buyer.ShouJi = QStringLiteral("1%1").arg(3000000000LL + rng() % 999999999);
            buyer.NianLing = int(18 + rng() % 40);
            buyer.Sheng = kProvinces[province];
            buyer.Shi = kCities[province];
            buyer.Qu = QStringLiteral("某某区");
            buyer.XiangXi = QStringLiteral("幸福路%1号%2栋").arg(rng() % 999 + 1).arg(rng() % 30 + 1);
            buyer.BeiZhu = i % 5 == 0 ? QStringLiteral("老客户,回购率高") : QStringLiteral("");
            buyers.add(buyer);
        }
        buyers.flush();
        const QList<qint32> buyerIds = idsOf(db, QStringLiteral("YuTang"), QStringLiteral("YuTangId"), sortId);

        BulkInserter<CRenWu> tasks(db, backend, sortId);
        // Its own generator, so that the other columns are the same with or without dates up to a day.
        std::mt19937 lateness(m_seed);
        for (int i = 0; i < scale.tasks; ++i) {
            const int keyword = int(rng() % keywordIds.size());
            // Finds the keyword's own item again, so that a task's keyword, item, shop and cost
            // agree. With 1000 items and 10 shops, keyword 2345 leads to item 345 and shop index
            // 5.
            const int item = keyword % int(itemIds.size());
            const int type = int(rng() % 3);
            const int commission = int(5 + rng() % 11);
            // Braces draw year, month and day in this order, as every account before had them.
            QDate day{int(2017 + rng() % 3), int(1 + rng() % 12), int(1 + rng() % 28)};
            // The three draws above are spent even when the day is replaced here, which keeps the
            // buyers and commissions drawn from rng the same either way.
            if (tasksUntil.isValid()) {
                // With 1000000 tasks the first falls 364 days before tasksUntil and the last on
                // tasksUntil itself. The product is taken in 64 bits because it would overflow an
                // int beyond about 5.8 million tasks.
                day = tasksUntil.addDays(qint64(i) * 365 / scale.tasks - 364);
                // About 3 tasks in 100 move back by 1 to 20 days, so an early one can fall before
                // the year's first day.
                if (lateness() % 100 < 3) // entered late: after tasks of later days
                    day = day.addDays(-qint64(1 + lateness() % 20));
            }
            CRenWu task;
            task.LeiXing = type;
            task.BenJin = itemPrice[item];
            task.YongJin = commission;
            task.Nian = day.year();
            task.Yue = day.month();
            task.Ri = day.day();
            task.GuanJianZiId = keywordIds[keyword];
            task.YuMiaoId = buyerIds[int(rng() % buyerIds.size())];
            task.HuoHaoId = itemIds[item];
            task.DianPuId = shopIds[item % shopIds.size()];
            tasks.add(task);
        }
        tasks.flush();

        BulkInserter<CFenZu> groups(db, backend, sortId);
        for (int i = 0; i < scale.groups; ++i) {
            CFenZu group;
            group.FenZu = QStringLiteral("分组%1").arg(i + 1);
            groups.add(group);
        }
        groups.flush();
        const QList<qint32> groupIds = idsOf(db, QStringLiteral("FenZu"), QStringLiteral("FenZuId"), sortId);

        BulkInserter<CDuanYu> phrases(db, backend, sortId);
        for (int i = 0; i < scale.phrases; ++i) {
            CDuanYu phrase;
            // Phrases go round the groups in turn, 10 to each of 20 groups for 200 phrases.
            phrase.FenZuId = groupIds[i % groupIds.size()];
            phrase.DuanYu = QStringLiteral("亲,您好!这是第%1条快捷短语,收到货麻烦给个五星好评哦~").arg(i + 1);
            phrases.add(phrase);
        }
        phrases.flush();

        if (!tx.exec(QStringLiteral("COMMIT")))
            throw std::runtime_error(tx.lastError().text().toStdString());
        // PostgreSQL's autovacuum gathers the statistics of so many new rows within a minute;
        // a benchmark that reads at once would otherwise measure plans made without them.
        if (backend == Backend::Postgres && !tx.exec(QStringLiteral("ANALYZE")))
            throw std::runtime_error(tx.lastError().text().toStdString());
        return {sortId, accountName};
    } catch (const std::exception& e) {
        tx.exec(QStringLiteral("ROLLBACK"));
        // A sortId of 0 marks the failure, and name then holds the error text instead of an
        // account name.
        return {0, QString::fromStdString(e.what())};
    }
}
