/*
 * Adds, changes and deletes the account's records one at a time, each write guarded by rules. The
 * Add methods go through insert(); the Update and Delete methods go through update() and remove()
 * to change(). On an open PostgreSQL connection the rules, the write and its log entry are handed
 * to ServerChange together; otherwise brokenRule() checks the rules inside a PublishedChange
 * transaction before the write runs. announce() tells the windows once the write is stored. An
 * update or delete that finds its row altered or missing ends in followElsewhere(), which brings
 * this client's copy up to date.
 */
#include "store/CShuJuKu.h"

#include "platform/HeldBackTexts.h"
#include "platform/Prompter.h"
#include "store/AccountRowsSql.h"
#include "store/BuyerCodes.h"
#include "store/ChangeSink.h"
#include "store/LogEntry.h"
#include "store/PostgresRows.h"
#include "store/PublishedChange.h"
#include "store/RecordReader.h"
#include "store/SchemaCheck.h"
#include "store/SqlText.h"
#include "store/Statement.h"

#include <QSqlError>
#include <utility>

// How an insert reports what goes wrong, and what its messages call the record.
struct CShuJuKu::InsertReports {
    QString what;            // names the operation in the main-window-not-found text
    bool showsDescription;   // a failed insert shows the database's description, else an empty box
    QString notReadBackText; // shown when the new row cannot be read back; empty: nothing shown
};

CShuJuKu::CShuJuKu()
    : CShuJuKu(ConnectionSettings::current())
{
}

CShuJuKu::CShuJuKu(const ConnectionSettings& settings)
    : m_connection(settings)
{
    // A schema check that was put off runs now, before the object can write anything; if it fails,
    // the connection is refused.
    if (m_connection.isOpen() && !SchemaCheck::runIfDeferred(m_connection))
        m_connection.refuse(QStringLiteral("数据库的版本与本程序不符"));
}

// Answers kDone once the row is stored and announced, the answer of a broken rule, kFailed when
// nothing is known to be stored, or kNotReadBack when the write went through but gave no row back.
// The two branches must keep the same answers, since callers cannot tell which one ran.
template <typename Record>
int CShuJuKu::insert(const Record& record, const InsertReports& reports, const WriteRules& rules)
{
    const RecordTable<Record>& t = recordTable<Record>();
    QVariantList values;
    t.appendInsertValues(record, g_nSortId, values);
    if (PGconn* server = serverHandle()) {
        // Selected values have no column to take their type from: each says its own.
        QStringList typed;
        // Whatever is not a string is sent as an integer, so a field of another type would need a
        // cast of its own here.
        for (const QVariant& v : std::as_const(values))
            typed << (v.typeId() == QMetaType::QString ? QStringLiteral("CAST(? AS bpchar)")
                                                       : QStringLiteral("CAST(? AS integer)"));
        const ServerChange::Outcome outcome =
            ServerChange::run(server, rules,
                              QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM verdict WHERE answer = 1 RETURNING %4")
                                  .arg(t.table, t.insertColumns().join(QStringLiteral(", ")),
                                       typed.join(QStringLiteral(", ")), t.columnList()),
                              values, t.idColumn, LogEntry::of(Change<Record>::added(record)));
        // Looked at before failure, because a broken link comes with a failure text too although
        // the row may have been stored.
        if (outcome.unknown) {
            const std::optional<qint32> row = storedDespiteTheLink(outcome);
            if (!row)
                return kFailed;
            // Stored as sent, under the id the server gave it.
            Record stored = record;
            t.field(t.idColumn).setInt(stored, *row);
            announce(Change<Record>::added(stored), reports.what);
            return kDone;
        }
        if (outcome.failure) {
            reportServerFailure(outcome, reports.showsDescription);
            return kFailed;
        }
        // A broken rule is not reported here; its answer tells the caller which one it was.
        if (outcome.answer != kDone)
            return outcome.answer;
        if (!outcome.written) {
            if (!reports.notReadBackText.isEmpty())
                prompt(reports.notReadBackText);
            return kNotReadBack;
        }
        Record stored;
        // Values are matched to fields by position, so columnList() and fields must keep the same
        // order. The loop stops at the shorter of the two.
        for (qsizetype c = 0; c < outcome.written->size() && c < qsizetype(t.fields.size()); ++c)
            t.fields[size_t(c)].read(stored, QVariant(outcome.written->at(c)));
        announce(Change<Record>::added(stored), reports.what);
        return kDone;
    }
    // The statement itself answers the row it stored: another client storing the same
    // values at the same moment can never be announced in its place.
    Statement insertion(m_connection,
                        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                            .arg(t.table, t.insertColumns().join(QStringLiteral(", ")),
                                 QStringList(values.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                                 t.columnList(m_connection.backend())),
                        values);
    PublishedChange publication(m_connection); // see change()
    QString failure;
    // Checked after the transaction has begun, so that the rules and the insert see the account in
    // the same turn. Only a check that could not run is reported; a broken rule is left to the
    // caller.
    if (const int broken = brokenRule(rules, &failure); broken != kDone) {
        if (broken == kFailed)
            m_connection.reportFailure(reports.showsDescription ? failure : QString());
        return broken;
    }
    if (!insertion.exec()) {
        m_connection.reportFailure(reports.showsDescription ? insertion.description() : QString());
        return kFailed;
    }
    QSqlQuery& query = insertion.query();
    // The insert succeeded but handed back no row. It is still committed, without a log entry,
    // because there is no stored record to publish or announce.
    if (!query.next()) {
        query.finish();
        if (!publication.commit(std::nullopt)) {
            prompt(publication.description());
            return kFailed;
        }
        if (!reports.notReadBackText.isEmpty())
            prompt(reports.notReadBackText);
        return kNotReadBack;
    }
    // The windows get the row as the database holds it, with its new id, not the record that was
    // passed in.
    const Record stored = RecordReader<Record>(query).read(query);
    // Ends the statement before the transaction commits and any window hears of the row.
    query.finish();
    const ChangeMessage change = Change<Record>::added(stored);
    if (!publication.commit(LogEntry::of(change))) {
        prompt(reports.showsDescription ? publication.description() : QString());
        return kFailed;
    }
    announce(change, reports.what);
    return kDone;
}

int CShuJuKu::brokenRule(const WriteRules& rules, QString* failure)
{
    // A rule is broken when its statement finds a row. They are tried in order and the first
    // broken one decides: with ten shops present, adding a shop under a taken name answers
    // kRefusedTenShops, not kRefusedTaken. kDone means that no rule was broken.
    for (const WriteRule& rule : rules) {
        Statement check(m_connection, rule.breach, rule.values);
        if (!check.exec()) {
            *failure = check.description();
            return kFailed;
        }
        if (check.query().next())
            return rule.answer;
    }
    return kDone;
}

// The rule is broken when the account has a row meeting all the conditions. Each condition's
// values are added in the order of its marks, after the account: a shop name gives "SELECT 1 FROM
// DianPu WHERE SortId = ? AND DianPu = ?" with the account and the name.
CShuJuKu::WriteRule CShuJuKu::rowExists(const QString& table, const std::vector<Condition>& conditions, int answer)
{
    QString breach = QStringLiteral("SELECT 1 FROM %1 WHERE SortId = ?").arg(table);
    QVariantList values{g_nSortId};
    for (const auto& [condition, bound] : conditions) {
        breach += QStringLiteral(" AND ") + condition;
        values += bound;
    }
    return {breach, values, answer};
}

namespace {

// The condition that the column holds the value.
std::pair<QString, QVariantList> equals(const QString& column, const QVariant& value)
{
    return {column + QStringLiteral(" = ?"), {value}};
}

} // namespace

// What a new row belongs to must be there: a shop, item, keyword or buyer deleted by another
// client meanwhile would leave the row naming none.
CShuJuKu::WriteRule CShuJuKu::gone(const QString& table, const QString& idColumn, qint32 id, int answer)
{
    // The reverse of rowExists(): a row comes back only when the record is missing. The id is
    // looked for within the account, so a record of another account counts as gone.
    return {
        QStringLiteral("SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE SortId = ? AND %2 = ?)").arg(table, idColumn),
        {g_nSortId, id},
        answer};
}

int CShuJuKu::AddDianPu(const QString& name)
{
    CDianPu shop;
    shop.DianPu = name;
    // Every window keeps the tasks of ten shop positions; an eleventh shop would have none.
    return insert(
        shop, {QStringLiteral("添加店铺"), false, {}},
        {{QStringLiteral("SELECT 1 WHERE (SELECT COUNT(*) FROM DianPu WHERE SortId = ?) >= ?"),
          {g_nSortId, kShopPositions},
          kRefusedTenShops},
         rowExists(QStringLiteral("DianPu"), {equals(QStringLiteral("DianPu"), sqlText(name))}, kRefusedTaken)});
}

// The name must be new among all the account's groups. A failed insert shows an empty box, since
// the reports ask for no description.
int CShuJuKu::AddFenZu(const QString& name)
{
    CFenZu group;
    group.FenZu = name;
    return insert(
        group, {QStringLiteral("添加分组"), false, QStringLiteral("添加成功：重新获取分组失败")},
        {rowExists(QStringLiteral("FenZu"), {equals(QStringLiteral("FenZu"), sqlText(name))}, kRefusedTaken)});
}

int CShuJuKu::AddWeiXin(const QString& name)
{
    CGuiShuWeiXin weixin;
    weixin.WeiXin = name;
    return insert(
        weixin, {QStringLiteral("添加微信"), false, {}},
        {rowExists(QStringLiteral("WeiXin"), {equals(QStringLiteral("WeiXin"), sqlText(name))}, kRefusedTaken)});
}

// A keyword must be new only within its item; the same text may stand under two items. The item
// itself is checked first, so a keyword for a deleted item is answered kRefusedGone.
int CShuJuKu::AddGuanJianZi(const CGuanJianZi& keyword)
{
    return insert(keyword, {QStringLiteral("添加关键字"), true, {}},
                  {gone(QStringLiteral("HuoHao"), QStringLiteral("HuoHaoId"), keyword.HuoHaoId, kRefusedGone),
                   rowExists(QStringLiteral("GuanJianZi"),
                             {equals(QStringLiteral("HuoHaoId"), keyword.HuoHaoId),
                              equals(QStringLiteral("GuanJianZi"), sqlText(keyword.GuanJianZi))},
                             kRefusedTaken)});
}

int CShuJuKu::AddDuanYu(const CDuanYu& phrase)
{
    return insert(phrase, {QStringLiteral("添加短语"), true, QStringLiteral("添加完， 获得失败")},
                  {gone(QStringLiteral("FenZu"), QStringLiteral("FenZuId"), phrase.FenZuId, kRefusedGone),
                   rowExists(QStringLiteral("DuanYu"),
                             {equals(QStringLiteral("FenZuId"), phrase.FenZuId),
                              equals(QStringLiteral("DuanYu"), sqlText(phrase.DuanYu))},
                             kRefusedTaken)});
}

// The same name may be used in two shops; only a second one in the same shop is refused.
int CShuJuKu::AddHuoHao(const CHuoHao& item)
{
    return insert(item, {QStringLiteral("添加货号"), true, {}},
                  {gone(QStringLiteral("DianPu"), QStringLiteral("DianPuId"), item.DianPuId, kRefusedGone),
                   rowExists(QStringLiteral("HuoHao"),
                             {equals(QStringLiteral("DianPuId"), item.DianPuId),
                              equals(QStringLiteral("HuoHao"), sqlText(item.HuoHao))},
                             kRefusedTaken)});
}

// Broken when the buyer already has a task for the same shop and keyword on the same day. When a
// task is being changed, its own id is left out, or saving it with those values untouched would be
// refused because of its own row.
CShuJuKu::WriteRule CShuJuKu::doneThatDay(const CRenWu& task, std::optional<qint32> changing)
{
    std::vector<Condition> sameDay{equals(QStringLiteral("YuMiaoId"), task.YuMiaoId),
                                   equals(QStringLiteral("DianPuId"), task.DianPuId),
                                   equals(QStringLiteral("GuanJianZiId"), task.GuanJianZiId),
                                   {QStringLiteral("Nian = ? AND Yue = ? AND Ri = ?"), {task.Nian, task.Yue, task.Ri}}};
    if (changing)
        sameDay.push_back({QStringLiteral("RenWuId <> ?"), {*changing}});
    return rowExists(QStringLiteral("RenWu"), sameDay, kRefusedTaken);
}

// A missing buyer and a missing keyword have different answers, so the caller can say which of
// them was deleted.
int CShuJuKu::AddRenWu(const CRenWu& task)
{
    return insert(
        task, {QStringLiteral("添加任务"), true, QStringLiteral("添加成功：重新获取失败")},
        {gone(QStringLiteral("YuTang"), QStringLiteral("YuTangId"), task.YuMiaoId, kRefusedNoBuyer),
         gone(QStringLiteral("GuanJianZi"), QStringLiteral("GuanJianZiId"), task.GuanJianZiId, kRefusedNoKeyword),
         doneThatDay(task, std::nullopt)});
}

// kNoOwner is no account's id, so checking it would refuse each buyer without an owner; such a
// buyer gets no rule.
CShuJuKu::WriteRules CShuJuKu::ownerThere(const CYuTang& buyer)
{
    if (buyer.WeiXinId == BuyerCodes::kNoOwner)
        return {};
    return {gone(QStringLiteral("WeiXin"), QStringLiteral("WeiXinId"), buyer.WeiXinId, kRefusedGone)};
}

int CShuJuKu::AddYuTang(const CYuTang& buyer)
{
    // The two name comparisons below stand in brackets because rowExists() joins them to the
    // account with AND. Without the brackets the OR would also find buyers of other accounts.
    WriteRules rules = ownerThere(buyer);
    // Some buyer's WangWang is the new WangWang or the new WeChat number; buyers' own
    // WeChat numbers do not count, two buyers may share one.
    rules.push_back(rowExists(
        QStringLiteral("YuTang"),
        {{QStringLiteral("(WangWang = ? OR WangWang = ?)"), {sqlText(buyer.WangWang), sqlText(buyer.WeiXin)}}},
        kRefusedTaken));
    return insert(buyer, {QStringLiteral("添加鱼苗"), true, QStringLiteral("添加成功：重新获取鱼苗失败")}, rules);
}

// Runs an update or delete and announces it once stored. Answers kChangedElsewhere when the rules
// held but no row matched, without telling the user; update() and remove() then follow the row.
// The sql must end in its WHERE conditions, because the server form adds another one with AND.
int CShuJuKu::change(const QString& sql, const QVariantList& values, const QString& idColumn, const WriteRules& rules,
                     const ChangeMessage& change, const QString& what, const std::optional<ServerForm>& serverForm)
{
    if (PGconn* server = serverHandle()) {
        // The added condition ties the write to the verdict on the rules, so that a broken rule
        // leaves the row as it is. A deletion brings its own form instead.
        const ServerForm write = serverForm.value_or(
            ServerForm{sql + QStringLiteral(" AND (SELECT answer FROM verdict) = 1 RETURNING ") + idColumn, values});
        const ServerChange::Outcome outcome =
            ServerChange::run(server, rules, write.sql, write.values, idColumn, LogEntry::of(change));
        // If the log shows that the write was stored, it is announced as it was sent; otherwise
        // the user has already been told.
        if (outcome.unknown) {
            if (!storedDespiteTheLink(outcome))
                return kFailed;
            announce(change, what);
            return kDone;
        }
        if (outcome.failure) {
            reportServerFailure(outcome, true);
            return kFailed;
        }
        if (outcome.answer != kDone)
            return outcome.answer;
        // The rules held, yet nothing was written: the row is gone or no longer holds the old
        // values.
        if (!outcome.written)
            return kChangedElsewhere;
        announce(change, what);
        return kDone;
    }
    Statement statement(m_connection, sql, values);
    // Made after the statement, so it ends first: a failed statement is let go of after the
    // rollback, not inside the aborted transaction.
    PublishedChange published(m_connection);
    QString failure;
    if (const int broken = brokenRule(rules, &failure); broken != kDone) {
        if (broken == kFailed)
            m_connection.reportFailure(failure);
        return broken;
    }
    if (!statement.exec()) {
        statement.reportFailure();
        return kFailed;
    }
    // Leaves without commit(), so no log entry is published for a write that touched nothing.
    if (statement.query().numRowsAffected() == 0)
        return kChangedElsewhere;
    // The windows must not show a change that the commit refused, so announce() waits for it.
    if (!published.commit(LogEntry::of(change))) {
        prompt(published.description());
        return kFailed;
    }
    announce(change, what);
    return kDone;
}

namespace {

// The account's row with the record's id that still holds every value of the record.
template <typename Record>
QString unchangedRow(const Record& record, QVariantList* values)
{
    // Appends to values and does not clear them, so the caller must first add whatever its
    // statement binds before the WHERE. For fields A and B the text is "SortId = ? AND A = ? AND B
    // = ?", bound to the account and the record's two values.
    const RecordTable<Record>& t = recordTable<Record>();
    QStringList conditions{QStringLiteral("SortId = ?")};
    *values << g_nSortId;
    for (const FieldMap<Record>& f : t.fields) {
        conditions << f.column + QStringLiteral(" = ?");
        *values << f.bind(record);
    }
    return conditions.join(QStringLiteral(" AND "));
}

} // namespace

template <typename Record>
int CShuJuKu::update(const Record& old, const Record& now, const QString& what, const WriteRules& rules)
{
    const RecordTable<Record>& t = recordTable<Record>();
    QStringList assignments;
    QVariantList values;
    // The new values go in before unchangedRow() adds the old ones, as the marks of SET come
    // before those of WHERE.
    for (const FieldMap<Record>* f : t.updatedFields()) {
        assignments << f->column + QStringLiteral(" = ?");
        values << f->bind(now);
    }
    // The row is the one with the old record's id, so two rows whose names the database
    // takes for one are never changed together; and only while it holds what this client's
    // copy holds, so that another client's change is never overwritten unseen.
    const QString where = unchangedRow(old, &values);
    const int answer =
        change(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(t.table, assignments.join(QStringLiteral(", ")), where),
               values, t.idColumn, rules, Change<Record>::updated(old, now), what);
    return answer == kChangedElsewhere ? followElsewhere(old, what) : answer;
}

// The shop's own row is left out of the name check; otherwise shop 3 could not be saved under the
// name it already has.
int CShuJuKu::UpdateDianPu(const CDianPu& old, const QString& newName)
{
    CDianPu now = old;
    now.DianPu = newName;
    return update(old, now, QStringLiteral("修改店铺"),
                  {rowExists(QStringLiteral("DianPu"),
                             {equals(QStringLiteral("DianPu"), sqlText(newName)),
                              {QStringLiteral("DianPuId <> ?"), {old.DianPuId}}},
                             kRefusedTaken)});
}

int CShuJuKu::UpdateWeiXin(const CGuiShuWeiXin& old, const CGuiShuWeiXin& now)
{
    return update(old, now, QStringLiteral("修改微信"),
                  {rowExists(QStringLiteral("WeiXin"),
                             {equals(QStringLiteral("WeiXin"), sqlText(now.WeiXin)),
                              {QStringLiteral("WeiXinId <> ?"), {old.WeiXinId}}},
                             kRefusedTaken)});
}

// Names are compared within the shop of the old record, again without the item's own row.
int CShuJuKu::UpdateHuoHao(const CHuoHao& old, const CHuoHao& now)
{
    return update(old, now, QStringLiteral("修改货号"),
                  {rowExists(QStringLiteral("HuoHao"),
                             {equals(QStringLiteral("DianPuId"), old.DianPuId),
                              equals(QStringLiteral("HuoHao"), sqlText(now.HuoHao)),
                              {QStringLiteral("HuoHaoId <> ?"), {old.HuoHaoId}}},
                             kRefusedTaken)});
}

int CShuJuKu::UpdateGuanJianZi(const CGuanJianZi& old, const QString& newKeyword)
{
    CGuanJianZi now = old;
    now.GuanJianZi = newKeyword;
    return update(old, now, QStringLiteral("修改关键字"));
}

int CShuJuKu::UpdateRenWu(const CRenWu& old, const CRenWu& now)
{
    // The task keeps its buyer.
    CRenWu changed = now;
    changed.YuMiaoId = old.YuMiaoId;
    return update(
        old, now, QStringLiteral("修改任务"),
        {gone(QStringLiteral("GuanJianZi"), QStringLiteral("GuanJianZiId"), now.GuanJianZiId, kRefusedNoKeyword),
         doneThatDay(changed, old.RenWuId)});
}

// Only the owner chosen now has to exist; the former one may have been deleted meanwhile.
int CShuJuKu::UpdateYuTang(const CYuTang& old, const CYuTang& now)
{
    return update(old, now, QStringLiteral("修改鱼苗"), ownerThere(now));
}

// Builds the deletion as a call of a database function, which gets the table, the column names,
// the record's values as text, the account and whether the rules held. The texts are cast because
// the elements of an array share one type. The result is named after the id column, the name
// change() passes on for reading the written id.
template <typename Record>
CShuJuKu::ServerForm CShuJuKu::deletionOnServer(const Record& record)
{
    const RecordTable<Record>& t = recordTable<Record>();
    QStringList columns;
    QStringList texts;
    QVariantList values{t.table};
    // Two loops, because the marks stand in that order: for two fields the values are the table,
    // both names, both values and the account, six in all.
    for (const FieldMap<Record>& f : t.fields) {
        columns << QStringLiteral("CAST(? AS text)");
        values << f.column;
    }
    for (const FieldMap<Record>& f : t.fields) {
        texts << QStringLiteral("CAST(? AS text)");
        values << f.bind(record);
    }
    values << g_nSortId;
    return {QStringLiteral("SELECT deleted AS %1 FROM quorvane_delete(?, ARRAY[%2], ARRAY[%3], ?, "
                           "(SELECT answer FROM verdict) = 1) AS deleted")
                .arg(t.idColumn, columns.join(QStringLiteral(", ")), texts.join(QStringLiteral(", "))),
            values};
}

// Hands change() both forms: the plain DELETE for a Statement, and the function call for the
// server. Either way the whole old record is passed, so a row that another client altered is not
// deleted unseen.
template <typename Record>
int CShuJuKu::remove(const Record& record, const QString& what, const WriteRules& rules)
{
    const RecordTable<Record>& t = recordTable<Record>();
    QVariantList values;
    const QString where = unchangedRow(record, &values); // see update()
    const int answer = change(QStringLiteral("DELETE FROM %1 WHERE %2").arg(t.table, where), values, t.idColumn, rules,
                              Change<Record>::deleted(record), what, deletionOnServer(record));
    return answer == kChangedElsewhere ? followElsewhere(record, what) : answer;
}

// Called when a write found no row still holding the old values. It reads the row again by id
// alone and brings the windows up to date. If the copy says "A" and another client made it "B",
// the windows get the change from "A" to "B", and this client's own edit is dropped.
template <typename Record>
int CShuJuKu::followElsewhere(const Record& old, const QString& what)
{
    const RecordTable<Record>& t = recordTable<Record>();
    Statement reread(m_connection,
                     selectSql<Record>(QStringLiteral(" AND %1 = ?").arg(t.idColumn), m_connection.backend()),
                     {g_nSortId, t.id(old)});
    if (!reread.exec()) {
        prompt(reread.description());
        return kFailed;
    }
    QSqlQuery& query = reread.query();
    const bool kept = query.next();
    // next() is false both when there is no row and when reading failed. Without this test a read
    // error would be announced as a deletion and the record would vanish from the windows.
    if (!kept && query.lastError().isValid()) {
        prompt(reread.description());
        return kFailed;
    }
    const ChangeMessage now =
        kept ? Change<Record>::updated(old, RecordReader<Record>(query).read(query)) : Change<Record>::deleted(old);
    query.finish();
    // Only this client's windows were behind: the other clients hear of the change that
    // was made, from the client that made it.
    announce(now, what);
    prompt(kept ? QStringLiteral("该记录已被其他客户端修改,已为您更新为最新内容")
                : QStringLiteral("该记录已被其他客户端删除,已为您从列表中移除"));
    // Stays kChangedElsewhere even though the windows are now current, because the caller's own
    // change was not made.
    return kChangedElsewhere;
}

// Refuses to delete a record that others still name. If a keyword has HuoHaoId 7, deleting item 7
// is answered kRefusedInUse, and the keyword is never left without its item.
CShuJuKu::WriteRule CShuJuKu::usedBy(const QString& table, const QString& column, qint32 id)
{
    return rowExists(table, {equals(column, id)}, kRefusedInUse);
}

int CShuJuKu::DeleteDianPu(const CDianPu& shop)
{
    return remove(shop, QStringLiteral("删除店铺"),
                  {usedBy(QStringLiteral("HuoHao"), QStringLiteral("DianPuId"), shop.DianPuId)});
}
int CShuJuKu::DeleteWeiXin(const CGuiShuWeiXin& weixin)
{
    return remove(weixin, QStringLiteral("删除微信"),
                  {usedBy(QStringLiteral("YuTang"), QStringLiteral("WeiXinId"), weixin.WeiXinId)});
}
int CShuJuKu::DeleteHuoHao(const CHuoHao& item)
{
    return remove(item, QStringLiteral("删除货号"),
                  {usedBy(QStringLiteral("GuanJianZi"), QStringLiteral("HuoHaoId"), item.HuoHaoId)});
}
int CShuJuKu::DeleteGuanJianZi(const CGuanJianZi& keyword)
{
    return remove(keyword, QStringLiteral("删除关键字"),
                  {usedBy(QStringLiteral("RenWu"), QStringLiteral("GuanJianZiId"), keyword.GuanJianZiId)});
}
// No rule applies to a task, so whether it is deleted depends only on its row being unchanged.
int CShuJuKu::DeleteRenWu(const CRenWu& task)
{
    return remove(task, QStringLiteral("删除任务"));
}
// Tasks name their buyer in the column YuMiaoId, which is compared here with the buyer's YuTangId.
int CShuJuKu::DeleteYuTang(const CYuTang& buyer)
{
    return remove(buyer, QStringLiteral("删除鱼苗"),
                  {usedBy(QStringLiteral("RenWu"), QStringLiteral("YuMiaoId"), buyer.YuTangId)});
}
int CShuJuKu::DeleteFenZu(const CFenZu& group)
{
    return remove(group, QStringLiteral("删除分组"),
                  {usedBy(QStringLiteral("DuanYu"), QStringLiteral("FenZuId"), group.FenZuId)});
}
int CShuJuKu::DeleteDuanYu(const CDuanYu& phrase)
{
    return remove(phrase, QStringLiteral("删除短语"));
}

// The handle decides which branch insert() and change() take. A closed PostgreSQL connection gives
// null as well and goes through the Statement branch.
PGconn* CShuJuKu::serverHandle()
{
    if (m_connection.backend() != Backend::Postgres || !m_connection.isOpen())
        return nullptr;
    return postgresHandle(m_connection.database());
}

// Finds out whether a write whose answer was lost has been stored, by looking for its operation in
// the change log over a new connection. The entry belongs to the same change, so finding it means
// the write is there, and its FirstId is the row's id. When nothing is returned the user has
// already been told why, and callers only answer kFailed.
std::optional<qint32> CShuJuKu::storedDespiteTheLink(const ServerChange::Outcome& outcome)
{
    std::optional<QString> lookUpFailure;
    std::optional<qint32> row;
    {
        // The inner block ends this object and the second connection before the prompts below are
        // shown.
        HeldBackTexts quiet;
        // The old connection cannot be asked, as its link is what broke. If the newest log
        // position is 25000, only entries after 15000 are searched.
        DatabaseConnection again(m_connection.settings());
        // The entry is among the account's newest: the link went a moment ago.
        Statement find(again,
                       QStringLiteral("SELECT FirstId FROM ChangeLog WHERE SortId = ? AND Operation = ? AND Position > "
                                      "(SELECT coalesce(max(Position), 0) - 10000 FROM ChangeLog WHERE SortId = ?)"),
                       {g_nSortId, outcome.operation, g_nSortId});
        // Without an operation there is nothing to look for, which counts as not knowing.
        // lookUpFailure only marks that case; the text shown to the user is that of the write's
        // own failure.
        if (outcome.operation.isEmpty() || !find.exec())
            lookUpFailure = find.description();
        else if (find.query().next())
            row = find.query().value(0).toInt();
    }
    // Not knowing and knowing that nothing was saved need different texts: in the first case,
    // entering the change again could store it twice.
    if (lookUpFailure)
        prompt(QStringLiteral("与服务器的连接中断，无法确认本次修改是否已保存，请稍后查看。\r\n错误信息：%1")
                   .arg(*outcome.failure));
    else if (!row)
        prompt(QStringLiteral("与服务器的连接中断，本次修改没有保存。"));
    return row;
}

// Needs an outcome whose failure is set, since its text is read here. A busy account gets its own
// message even when descriptions are not to be shown.
void CShuJuKu::reportServerFailure(const ServerChange::Outcome& outcome, bool showsDescription)
{
    if (outcome.busy)
        prompt(QStringLiteral("这个账号的另一台电脑正在保存修改,请稍后再试。本次修改没有保存。"));
    else
        m_connection.reportFailure(showsDescription ? *outcome.failure : QString());
}

// Call it only after the write is stored, because the windows take the change as fact. Without a
// sink the write still stands, and the user is told which operation found no main window.
void CShuJuKu::announce(const ChangeMessage& change, const QString& what)
{
    if (ChangeSink* sink = ChangeSink::installed())
        sink->take(change);
    else
        prompt(QStringLiteral("没有找到主窗口句柄,%1消息处!").arg(what));
}
