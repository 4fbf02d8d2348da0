/*
 * Turns a change message into the entry the account's log keeps. LogEntry::of picks the describe
 * overload for the message's type; that takes table, id and fields from recordTable and the
 * wording from Naming. A single record and a batch of buyers take separate paths, and either can
 * end without an entry.
 */
#include "store/LogEntry.h"

#include "store/RecordTables.h"

namespace {

// Names are cut for the summary: a phrase may run to 800 characters.
constexpr qsizetype kLongestName = 40;

// A name of 40 characters stays whole; one of 41 becomes its first 40 and the ellipsis.
QString shortened(const QString& name)
{
    return name.size() <= kLongestName ? name : name.left(kLongestName) + u'…';
}

// How the log names a record of each kind: its noun and the text it is known by.
template <typename Record>
struct Naming;

// How an update of that text reads: a new name, or for a task another day or type.
template <typename Record>
QString changedTo()
{
    return QStringLiteral("改名为");
}
template <>
QString changedTo<CRenWu>()
{
    return QStringLiteral("改为");
}

// The primary Naming is only declared, so a record type that reaches describe without a
// specialization here does not compile.
template <>
struct Naming<CDianPu> {
    static QString noun() { return QStringLiteral("店铺"); }
    static QString name(const CDianPu& r) { return r.DianPu.str(); }
};
template <>
struct Naming<CHuoHao> {
    static QString noun() { return QStringLiteral("货号"); }
    static QString name(const CHuoHao& r) { return r.HuoHao.str(); }
};
template <>
struct Naming<CGuanJianZi> {
    static QString noun() { return QStringLiteral("关键字"); }
    static QString name(const CGuanJianZi& r) { return r.GuanJianZi.str(); }
};
template <>
struct Naming<CGuiShuWeiXin> {
    static QString noun() { return QStringLiteral("归属微信"); }
    static QString name(const CGuiShuWeiXin& r) { return r.WeiXin.str(); }
};
template <>
struct Naming<CYuTang> {
    static QString noun() { return QStringLiteral("鱼苗"); }
    static QString name(const CYuTang& r) { return r.WangWang.str(); }
};
template <>
struct Naming<CRenWu> {
    static QString noun() { return QStringLiteral("任务"); }
    // A task has no name of its own: its day and type tell it apart for a reader.
    static QString name(const CRenWu& r)
    {
        static const QString types[] = {QStringLiteral("其他"), QStringLiteral("购买"), QStringLiteral("浏览收藏")};
        // The range test keeps the index inside types; a type outside it is shown as its number.
        // Year 2024, month 3, day 5 with type 2 reads "2024年3月5日 浏览收藏", with type 7 "2024年3月5日 7".
        const QString type = r.LeiXing >= 0 && r.LeiXing < 3 ? types[r.LeiXing] : QString::number(r.LeiXing);
        return QStringLiteral("%1年%2月%3日 %4").arg(r.Nian).arg(r.Yue).arg(r.Ri).arg(type);
    }
};
template <>
struct Naming<CFenZu> {
    static QString noun() { return QStringLiteral("分组"); }
    static QString name(const CFenZu& r) { return r.FenZu.str(); }
};
template <>
struct Naming<CDuanYu> {
    static QString noun() { return QStringLiteral("短语"); }
    static QString name(const CDuanYu& r) { return r.DuanYu.str(); }
};

// Compares only what the record's table maps, through the values it would bind, so a difference in
// a member without a FieldMap does not count as a change.
template <typename Record>
bool sameValues(const Record& a, const Record& b)
{
    for (const FieldMap<Record>& f : recordTable<Record>().fields) {
        if (f.bind(a) != f.bind(b))
            return false;
    }
    return true;
}

template <typename Record>
std::optional<LogEntry> describe(const Change<Record>& change)
{
    using N = Naming<Record>;
    const RecordTable<Record>& t = recordTable<Record>();
    const qint32 id = t.id(change.record);
    // For an update, record is the state before the change and now the state after it; an addition
    // or deletion reads record alone.
    const QString name = shortened(N::name(change.record));
    switch (change.kind) {
    case ChangeKind::Added:
        return LogEntry{QStringLiteral("add"), t.table, id, id, QStringLiteral("新增%1 %2").arg(N::noun(), name)};
    case ChangeKind::Deleted:
        return LogEntry{QStringLiteral("delete"), t.table, id, id, QStringLiteral("删除%1 %2").arg(N::noun(), name)};
    case ChangeKind::Updated:
        break;
    }
    if (sameValues(change.record, change.now))
        return std::nullopt;
    const QString now = shortened(N::name(change.now));
    // The texts are compared as shortened, so an update that alters other fields, or a name only
    // past its 40th character, reads as 修改. The texts go into one arg call because chained calls
    // would also replace a "%1" standing inside a name.
    return LogEntry{QStringLiteral("update"), t.table, id, id,
                    now == name ? QStringLiteral("修改%1 %2").arg(N::noun(), name)
                                : QStringLiteral("%1 %2 %3 %4").arg(N::noun(), name, changedTo<Record>(), now)};
}

std::optional<LogEntry> describe(const BuyersAdded& batch)
{
    // first() and last() need a list that is not empty.
    if (batch.buyers.isEmpty())
        return std::nullopt;
    const QString first = shortened(batch.buyers.first().WangWang.str());
    const QString last = shortened(batch.buyers.last().WangWang.str());
    // The ids and names are those of the first and last buyer in list order, not the smallest and
    // largest. Three buyers a, b, c give "导入鱼苗 3 个: a 至 c"; a single one gives equal ids and only
    // its own name.
    return LogEntry{QStringLiteral("import"), recordTable<CYuTang>().table, batch.buyers.first().YuTangId,
                    batch.buyers.last().YuTangId,
                    batch.buyers.size() == 1
                        ? QStringLiteral("导入鱼苗 1 个: %1").arg(first)
                        : QStringLiteral("导入鱼苗 %1 个: %2 至 %3").arg(batch.buyers.size()).arg(first, last)};
}

} // namespace

std::optional<LogEntry> LogEntry::of(const ChangeMessage& change)
{
    return std::visit([](const auto& c) { return describe(c); }, change);
}
