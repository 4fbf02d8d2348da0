/*
 * Answers the task dialog's questions by searching the record lists it is handed. Ids are the link
 * between the lists: a task names its buyer, item and keyword by id, a keyword names its item and
 * an item its shop. The functions keep no state, and a refusal is returned as the text to show.
 */
#include "tasks/TaskRules.h"

#include "store/RecordLookup.h"

namespace {

const QString kNoKeyword = QStringLiteral("没找到这个关键字,请刷新一下重新添加");

} // namespace

namespace TaskRules {

BuyerMatch classify(const YuTangList& buyers, const BuyerTextIndex& index, const QString& text)
{
    const qsizetype first = index.firstContaining(text);
    if (first < 0)
        return BuyerMatch::None;
    const CYuTang& buyer = buyers[first];
    // The test covers both comparisons before the choice is made. With buyers "abcd" and then
    // "abc", typing "abc" finds "abcd" first and gives Partial.
    return buyer.WangWang == text || buyer.WeiXin == text ? BuyerMatch::Exact : BuyerMatch::Partial;
}

qsizetype firstWithWangWang(const YuTangList& buyers, const QString& wangWang)
{
    return firstWhere(buyers, [&](const CYuTang& buyer) { return buyer.WangWang == wangWang; });
}

QString dayText(const CRenWu& task)
{
    // The numbers are not checked here: 2018, 2 and 30 give "2018年2月30日", while dayOf() returns
    // none for them.
    return QStringLiteral("%1年%2月%3日").arg(task.Nian).arg(task.Yue).arg(task.Ri);
}

std::optional<QDate> dayOf(const CRenWu& task)
{
    const QDate day(task.Nian, task.Yue, task.Ri);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

void setDay(CRenWu& task, const QDate& day)
{
    task.Nian = day.year();
    task.Yue = day.month();
    task.Ri = day.day();
}

QStringList taskCells(const CRenWu& task, const CYuTang& buyer, const QString& shopName, const HuoHaoList& items,
                      const GuanJianZiList& keywords)
{
    const auto item = firstMatching(items, [&](const CHuoHao& i) { return i.HuoHaoId == task.HuoHaoId; });
    const auto keyword =
        firstMatching(keywords, [&](const CGuanJianZi& k) { return k.GuanJianZiId == task.GuanJianZiId; });
    const QString number = item ? item->HuoHao.str() : QString();
    const QString text = keyword ? keyword->GuanJianZi.str() : QString();
    return {QString::number(task.RenWuId), buyer.WangWang, buyer.WeiXin, shopName, number, text, dayText(task)};
}

std::variant<Resolved, QString> resolve(const DianPuList& shops, const HuoHaoList& items,
                                        const GuanJianZiList& keywords, const Choice& choice)
{
    if (!choice.shopId)
        return QStringLiteral("请先选择店铺");
    if (!choice.itemId)
        return QStringLiteral("请先选择货号");
    if (!choice.keywordId)
        return QStringLiteral("请先选择关键字");
    // The item id is part of the search, so a keyword that has moved to another item counts as not
    // found.
    const auto keyword = firstMatching(keywords, [&](const CGuanJianZi& k) {
        return k.GuanJianZiId == *choice.keywordId && k.HuoHaoId == *choice.itemId;
    });
    // A record whose id is -1 is refused just like a missing one.
    if (!keyword || keyword->GuanJianZiId == -1)
        return kNoKeyword;
    const auto shop = firstMatching(shops, [&](const CDianPu& s) { return s.DianPuId == *choice.shopId; });
    if (!shop || shop->DianPuId == -1)
        return QStringLiteral("没找到这个店铺,请刷新一下");
    // The item must belong to the chosen shop; together with the keyword search this ties the
    // three ids into one chain.
    const auto item = firstMatching(
        items, [&](const CHuoHao& i) { return i.HuoHaoId == *choice.itemId && i.DianPuId == *choice.shopId; });
    if (!item || item->HuoHaoId == -1)
        return QStringLiteral("没找到这个货号,请刷新一下");
    return Resolved{shop->DianPuId, item->HuoHaoId, keyword->GuanJianZiId};
}

Refusals storeRefusals()
{
    return {{CShuJuKu::kRefusedNoBuyer, kNoBuyer},
            {CShuJuKu::kRefusedNoKeyword, kNoKeyword},
            {CShuJuKu::kRefusedTaken, kDoneThatDay}};
}

bool doneThatDay(const DianPuList& shops, const RenWuLists& tasks, const CRenWu& task)
{
    // Shops and task collections run in parallel, so tasks[s] belongs to shops[s]. The bound keeps
    // s inside both.
    const qsizetype count = std::min<qsizetype>(shops.size(), kShopPositions);
    for (qsizetype s = 0; s < count; ++s) {
        if (shops[s].DianPuId != task.DianPuId)
            continue;
        for (const CRenWu& t : tasks[size_t(s)]) {
            // The task's own number is compared first, so saving a changed task does not find
            // itself. The day is compared as three stored numbers, so it need not be a calendar
            // date.
            if (t.RenWuId != task.RenWuId && t.YuMiaoId == task.YuMiaoId && t.GuanJianZiId == task.GuanJianZiId &&
                t.Ri == task.Ri && t.Yue == task.Yue && t.Nian == task.Nian)
                return true;
        }
    }
    return false;
}

std::optional<CRenWu> findTask(const RenWuList& tasks, qint32 taskId)
{
    return firstMatching(tasks, [&](const CRenWu& t) { return t.RenWuId == taskId; });
}

std::optional<CRenWu> findTaskAnywhere(const RenWuLists& tasks, qint32 taskId)
{
    for (const RenWuList& list : tasks) {
        if (auto task = findTask(list, taskId))
            return task;
    }
    return std::nullopt;
}

} // namespace TaskRules
