/*
 * Filters tasks by catalogue scope and day range, and turns the hits into sums or into one row per
 * task. TaskReport::compute picks shop positions with partsOf, tests each task against the range
 * and ScopeMatch, then keeps either one sum per position or references to the tasks. Those
 * references point into a snapshot taken in the same call, so cell and value can still read
 * details rows after the caller's copies have changed. tasksPerDay counts the same references by
 * day.
 */
#include "tasks/TaskStatistics.h"

#include "store/RecordLookup.h"

#include <algorithm>
#include <ranges>
#include <type_traits>

namespace {

using Field = TaskReport::Field;
using Level = ReportScope::Level;

// What the first record with each id says, gathered once so that a task costs one lookup
// instead of a search. The records are walked backwards so that the first one wins.
template <typename Record, typename Key, typename Value>
QHash<qint32, std::invoke_result_t<Value, const Record&>> firstById(const QList<Record>& records, Key key, Value value)
{
    // QHash::insert replaces the value of a key it already holds, which is why the backward walk
    // leaves the first record's value.
    QHash<qint32, std::invoke_result_t<Value, const Record&>> byId;
    byId.reserve(records.size());
    for (const Record& record : std::views::reverse(records))
        byId.insert(key(record), value(record));
    return byId;
}

// Whether a task's item (or keyword) reads a text: the text of the first record with the
// task's id, or the empty text when no record has it.
class TextMatch {
public:
    // The texts are compared here, once per record, and only the answers are kept by id. Two items
    // with the same number therefore both match, because a scope names its item or keyword by text
    // and not by id.
    template <typename Record, typename Key, typename Text>
    TextMatch(const QList<Record>& records, Key key, Text text, const QString& wanted)
        : m_matches(firstById(records, key, [&](const Record& r) { return text(r) == wanted; }))
        , m_unknownMatches(wanted.isEmpty())
    {
    }
    bool operator()(qint32 id) const { return m_matches.value(id, m_unknownMatches); }

private:
    QHash<qint32, bool> m_matches;
    bool m_unknownMatches;
};

// The tasks of a scope within its shop: every task, or those of an item, or of a keyword
// of an item.
class ScopeMatch {
public:
    ScopeMatch(const TaskHolderData& copies, const ReportScope& scope)
    {
        // A test that is not set lets every task pass: AllShops and Shop set none, Item sets one,
        // Keyword sets both. The shop is not tested here, since partsOf has already narrowed the
        // collections that are read.
        if (scope.level == Level::Item || scope.level == Level::Keyword)
            m_item.emplace(copies.arrHuoHao, itemId, itemNumber, scope.item);
        if (scope.level == Level::Keyword)
            m_keyword.emplace(copies.arrGuanJianZi, keywordId, keywordText, scope.keyword);
    }
    bool operator()(const CRenWu& task) const
    {
        return (!m_item || (*m_item)(task.HuoHaoId)) && (!m_keyword || (*m_keyword)(task.GuanJianZiId));
    }

    static qint32 itemId(const CHuoHao& i) { return i.HuoHaoId; }
    static QString itemNumber(const CHuoHao& i) { return i.HuoHao; }
    static qint32 keywordId(const CGuanJianZi& k) { return k.GuanJianZiId; }
    static QString keywordText(const CGuanJianZi& k) { return k.GuanJianZi; }

private:
    std::optional<TextMatch> m_item;
    std::optional<TextMatch> m_keyword;
};

// A shop position the list reads, under the name its statistics row carries.
struct Part {
    qint32 position;
    QString name;
};

// Every shop that has a task collection, or the first shop named by the scope; none when
// that shop has no task collection.
QList<Part> partsOf(const DianPuList& shops, const ReportScope& scope)
{
    // A position found here later indexes arrRenWu as well, so shops from kShopPositions on are
    // left out.
    const qsizetype positions = std::min<qsizetype>(shops.size(), kShopPositions);
    QList<Part> parts;
    if (scope.level == Level::AllShops) {
        for (qsizetype p = 0; p < positions; ++p)
            parts.append({qint32(p), shops[p].DianPu});
        return parts;
    }
    // Shops are matched by name, so of two shops with the same name only the first is read.
    const qsizetype p = firstWhere(shops, [&](const CDianPu& s) { return s.DianPu == scope.shop; });
    if (p < 0 || p >= positions)
        return parts;
    // The one row is named after the deepest level chosen: a keyword scope shows the keyword, not
    // its shop or item.
    const QString name = scope.level == Level::Shop   ? scope.shop
                         : scope.level == Level::Item ? scope.item
                                                      : scope.keyword;
    parts.append({qint32(p), name});
    return parts;
}

// A day's place in a count of days: months of 31 days, years of 12 months, so that keys
// sort as days do. Days outside every month have none.
constexpr qint64 kMonthSlots = 31;
constexpr qint64 kYearSlots = 12 * kMonthSlots;

std::optional<qint64> dayKey(const CRenWu& task)
{
    // Without this check, month 13 day 1 would get the key of January 1 of the next year. February
    // 30 passes, as it has a slot of its own, and is dropped in tasksPerDay.
    if (task.Yue < 1 || task.Yue > 12 || task.Ri < 1 || task.Ri > kMonthSlots)
        return std::nullopt;
    // 7 March 2018 gives 2018 * 372 + 2 * 31 + 6 = 750764. dateOfKey takes it apart again: year
    // 2018, remainder 68, and 68 / 31 = 2 and 68 % 31 = 6 name month 3, day 7.
    return qint64(task.Nian) * kYearSlots + (task.Yue - 1) * kMonthSlots + (task.Ri - 1);
}

QDate dateOfKey(qint64 key)
{
    // Integer division rounds towards zero, so negative keys are rounded down by hand to keep
    // inYear between 0 and 371. Key -1 gives year -1 and inYear 371, which is December 31.
    const qint64 year = key >= 0 ? key / kYearSlots : -((-key + kYearSlots - 1) / kYearSlots);
    const qint64 inYear = key - year * kYearSlots;
    return QDate(int(year), int(inYear / kMonthSlots) + 1, int(inYear % kMonthSlots) + 1);
}

} // namespace

// What details rows are read from. TaskRef and buyerAt hold positions and not records, so the
// lists they point into are kept with them and must not change afterwards. shopNames is indexed by
// shop position.
struct TaskReport::Snapshot {
    RenWuLists tasks;
    YuTangList buyers;
    QHash<qint32, qsizetype> buyerAt;
    QHash<qint32, QString> itemNumbers;
    QHash<qint32, QString> keywordTexts;
    QStringList shopNames;
};

QList<TaskReport::Column> TaskReport::columnsOf(ReportScope::Level level, TaskView view)
{
    const QString shop = QStringLiteral("店铺名");
    const QString item = QStringLiteral("货号");
    const QString keyword = QStringLiteral("关键字");
    if (view == TaskView::Statistics) {
        const auto sums = [](const QString& title, int firstWidth, int width) {
            return QList<Column>{{title, firstWidth, Field::Name},
                                 {QStringLiteral("任务数量"), width, Field::Count},
                                 {QStringLiteral("支出本金"), width, Field::SumBenJin},
                                 {QStringLiteral("支出佣金"), width, Field::SumYongJin},
                                 {QStringLiteral("共计支出"), width, Field::SumTotal}};
        };
        switch (level) {
        case Level::AllShops:
        case Level::Shop:
            return sums(shop, 100, 100);
        case Level::Item:
            return sums(item, 200, 100);
        case Level::Keyword:
            return sums(keyword, 350, 80);
        }
    }
    // Puts the columns common to the details lists behind those of the level. Item and Keyword
    // have no shop column, as their rows come from a single shop.
    const auto task = [](QList<Column> first, int width) {
        return first << QList<Column>{
                   {QStringLiteral("旺旺名"), width, Field::WangWang},
                   {QStringLiteral("微信"), width, Field::WeiXin},
                   {QStringLiteral("任务时间"), width, Field::Date, QStringLiteral("2018年12月31日")},
                   {QStringLiteral("本金"), width, Field::BenJin},
                   {QStringLiteral("佣金"), width, Field::YongJin}};
    };
    switch (level) {
    case Level::AllShops:
        return task({{shop, 100, Field::Shop}, {item, 100, Field::Item}}, 100);
    case Level::Shop:
        return task({{shop, 100, Field::Shop}, {item, 200, Field::Item}}, 100);
    case Level::Item:
        return task({{item, 200, Field::Item}}, 100);
    case Level::Keyword:
        return task({{keyword, 350, Field::Keyword}}, 80);
    }
    // Reached only with a level outside the enumeration; the report then has no columns.
    return {};
}

TaskReport TaskReport::compute(const TaskHolderData& copies, const std::optional<ReportScope>& scope, TaskView view,
                               DayRange range)
{
    TaskReport report;
    report.m_view = view;
    // No scope gives a report without columns or rows, while a scope whose shop is not found still
    // gets its column titles below.
    if (!scope)
        return report;
    report.m_columns = columnsOf(scope->level, view);
    const QList<Part> parts = partsOf(copies.arrDianPu, *scope);
    if (parts.isEmpty())
        return report;
    const ScopeMatch matches(copies, *scope);

    if (view == TaskView::Statistics) {
        // Each part gets a row even if no task matched, so a shop without tasks is listed with its
        // empty sums.
        for (const Part& part : parts) {
            TaskSums sums;
            for (const CRenWu& task : copies.arrRenWu[size_t(part.position)]) {
                if (range.contains(task) && matches(task))
                    sums.add(task);
            }
            report.m_statistics.append({part.name, sums});
        }
        return report;
    }

    // Rows come shop by shop, each in collection order; they are not sorted by day.
    for (const Part& part : parts) {
        const RenWuList& tasks = copies.arrRenWu[size_t(part.position)];
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            if (range.contains(tasks[i]) && matches(tasks[i]))
                report.m_tasks.append({part.position, qint32(i)});
        }
    }
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->tasks = copies.arrRenWu;
    snapshot->buyers = copies.arrYuTang;
    // Counts down along with the backward walk, so each buyer is stored under its forward
    // position: with three buyers 2, 1, 0. For a repeated id the first buyer wins.
    qsizetype at = copies.arrYuTang.size();
    snapshot->buyerAt.reserve(at);
    for (const CYuTang& buyer : std::views::reverse(copies.arrYuTang))
        snapshot->buyerAt.insert(buyer.YuTangId, --at);
    snapshot->itemNumbers = firstById(copies.arrHuoHao, ScopeMatch::itemId, ScopeMatch::itemNumber);
    snapshot->keywordTexts = firstById(copies.arrGuanJianZi, ScopeMatch::keywordId, ScopeMatch::keywordText);
    for (const CDianPu& shop : copies.arrDianPu)
        snapshot->shopNames << shop.DianPu;
    // The earlier returns leave the snapshot null, but then m_tasks is empty too, so no row can
    // lead taskAt or detailValue to it.
    report.m_snapshot = std::move(snapshot);
    return report;
}

qsizetype TaskReport::rowCount() const
{
    return m_view == TaskView::Statistics ? m_statistics.size() : m_tasks.size();
}

bool TaskReport::holdsTasks() const
{
    if (m_view == TaskView::Details)
        return !m_tasks.isEmpty();
    // Rows alone prove nothing here, because shops without a matching task have one too.
    return std::any_of(m_statistics.cbegin(), m_statistics.cend(),
                       [](const StatisticsRow& row) { return row.sums.count > 0; });
}

const CRenWu& TaskReport::taskAt(qsizetype row) const
{
    const TaskRef ref = m_tasks[row];
    return m_snapshot->tasks[size_t(ref.position)][ref.index];
}

QString TaskReport::cell(qsizetype row, int column) const
{
    // Dates skip value(), whose QDate would turn into Qt's own date format instead of the text
    // with 年, 月 and 日.
    if (m_columns[column].field == Field::Date)
        return dateText(taskAt(row));
    return value(row, column).toString();
}

QVariant TaskReport::value(qsizetype row, int column) const
{
    const Field field = m_columns[column].field;
    // Statistics rows have no task behind them, so taskAt and the snapshot are used for details
    // only.
    if (m_view == TaskView::Details)
        return detailValue(taskAt(row), m_tasks[row].position, field);
    const StatisticsRow& r = m_statistics[row];
    switch (field) {
    case Field::Name:
        return r.name;
    case Field::Count:
        return r.sums.count;
    case Field::SumBenJin:
        return r.sums.benJin;
    case Field::SumYongJin:
        return r.sums.yongJin;
    case Field::SumTotal:
        return r.sums.total();
    default:
        return QString();
    }
}

QVariant TaskReport::detailValue(const CRenWu& task, qint32 position, Field field) const
{
    const Snapshot& s = *m_snapshot;
    // Looked up only by the two columns that need it. Null when no buyer has the task's id; the
    // cell is then empty, as are item and keyword cells whose id is unknown.
    const auto buyer = [&]() -> const CYuTang* {
        const auto it = s.buyerAt.constFind(task.YuMiaoId);
        return it == s.buyerAt.cend() ? nullptr : &s.buyers[*it];
    };
    switch (field) {
    case Field::Shop:
        return s.shopNames.value(position);
    case Field::Item:
        return s.itemNumbers.value(task.HuoHaoId);
    case Field::Keyword:
        return s.keywordTexts.value(task.GuanJianZiId);
    case Field::WangWang: {
        const CYuTang* b = buyer();
        return b ? b->WangWang.str() : QString();
    }
    case Field::WeiXin: {
        const CYuTang* b = buyer();
        return b ? b->WeiXin.str() : QString();
    }
    case Field::Date: {
        const QDate day(task.Nian, task.Yue, task.Ri);
        // Numbers that form no calendar day are handed on as text, so the value shows what is
        // stored rather than an empty date.
        return day.isValid() ? QVariant(day) : QVariant(dateText(task));
    }
    case Field::BenJin:
        return task.BenJin;
    case Field::YongJin:
        return task.YongJin;
    default:
        return QString();
    }
}

QList<DayCount> TaskReport::tasksPerDay() const
{
    // Tasks of different shops on the same day share a key and are added together.
    QHash<qint64, qint64> perKey;
    for (qsizetype row = 0; row < m_tasks.size(); ++row) {
        if (const std::optional<qint64> key = dayKey(taskAt(row)))
            ++perKey[*key];
    }
    QList<qint64> keys = perKey.keys();
    // QHash returns its keys in no particular order, and the gaps below are measured between
    // neighbouring days.
    std::sort(keys.begin(), keys.end());

    QList<DayCount> days;
    for (qint64 key : keys) {
        const QDate day = dateOfKey(key);
        if (!day.isValid())
            continue; // a day no month has, such as the 30th of February
        if (!days.isEmpty()) {
            // Measured before anything is appended, since days.last() changes below. A gap is
            // marked by zero days at its two ends only, which is enough for a line to drop to zero
            // and stay there: tasks on March 1 and 5 add zeros on March 2 and 4.
            const qint64 gap = days.last().day.daysTo(day);
            if (gap > 1)
                days.append({days.last().day.addDays(1), 0});
            // With a gap of 2 the only day between is already there, and a second zero would
            // repeat it.
            if (gap > 2)
                days.append({day.addDays(-1), 0});
        }
        days.append({day, perKey.value(key)});
    }
    return days;
}

QString dateText(const CRenWu& task)
{
    // Prints the three numbers as stored, without padding or a check, so an impossible day such as
    // 2018年2月30日 stays readable.
    return QStringLiteral("%1年%2月%3日").arg(task.Nian).arg(task.Yue).arg(task.Ri);
}
