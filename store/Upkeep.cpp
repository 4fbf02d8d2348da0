/*
 * Carries a change of one record over into the lists held in memory. Each apply picks the list for
 * its kind of record from the KeptCopies, and follow appends to it, replaces in it or removes from
 * it. Tasks take a route of their own, because the shop list first has to tell which of the task
 * collections holds them. The result is the index at which the list changed, or -1 when nothing
 * was found; for tasks it is -1 throughout. Since a shop's index selects its tasks, shops and task
 * collections must be changed together.
 */
#include "store/Upkeep.h"

#include "store/RecordLookup.h"

#include <algorithm>
#include <type_traits>

namespace {

// Answers the index the record had, although it is gone by then, so that the caller can still act
// on that place. A negative index removes nothing and is passed on.
template <typename List>
qsizetype removeAt(List& list, qsizetype at)
{
    if (at >= 0)
        list.removeAt(at);
    return at;
}

// The task collection of a shop, or nullptr when the shop has no position.
RenWuList* tasksOfShop(const DianPuList& shops, RenWuLists& tasks, qint32 shopId)
{
    // The index of the shop in the list is the index of its collection: with shop ids 5, 8 and 3
    // in that order, the tasks of shop 3 are in tasks[2]. A shop at index 10 or later has no
    // collection.
    const qsizetype position = firstWhere(shops, [&](const CDianPu& s) { return s.DianPuId == shopId; });
    return position >= 0 && position < kShopPositions ? &tasks[size_t(position)] : nullptr;
}

qsizetype indexOfTask(const RenWuList& tasks, qint32 taskId)
{
    return firstWhere(tasks, [&](const CRenWu& t) { return t.RenWuId == taskId; });
}

// A record kept in a list: appended when added, replaced by replace when changed (a kind
// that is never changed has none), removed by remove when deleted.
template <typename List, typename Record = typename List::value_type>
using Replace = qsizetype (*)(List&, const Record& old, const Record& now);
template <typename List, typename Record = typename List::value_type>
using Remove = qsizetype (*)(List&, const Record&);

// type_identity_t keeps the two function parameters out of template deduction, so List and Record
// come from the first two arguments alone and a plain nullptr can be passed for replace.
template <typename List, typename Record>
qsizetype follow(List* list, const Change<Record>& change, std::type_identity_t<Replace<List>> replace,
                 std::type_identity_t<Remove<List>> remove)
{
    if (!list)
        return -1;
    switch (change.kind) {
    case ChangeKind::Added:
        // There is no look-up for a record already present: applying the same addition twice keeps
        // it twice.
        list->append(change.record);
        return list->size() - 1;
    case ChangeKind::Updated:
        return replace ? replace(*list, change.record, change.now) : -1;
    case ChangeKind::Deleted:
        return remove(*list, change.record);
    }
    return -1;
}

} // namespace

namespace Upkeep {

qsizetype apply(const KeptCopies& copies, const Change<CYuTang>& change)
{
    return follow(copies.yuTang, change, &replaceBuyer, &removeBuyer);
}

qsizetype apply(const KeptCopies& copies, const Change<CGuiShuWeiXin>& change)
{
    return follow(copies.weiXin, change, &renameWeiXin, &removeWeiXin);
}

qsizetype apply(const KeptCopies& copies, const Change<CDianPu>& change)
{
    const Replace<DianPuList> rename = [](DianPuList& shops, const CDianPu& old, const CDianPu& now) {
        return renameShop(shops, old, now.DianPu);
    };
    const qsizetype at = follow(copies.dianPu, change, rename, &removeShop);
    // Removing a shop moves every later shop down by one index, so the task collections have to
    // move with them, or each later shop would be given its neighbour's tasks. Here at is the
    // index the shop had before; when it was not found, -1 makes closeShopPosition do nothing.
    if (change.kind == ChangeKind::Deleted && copies.renWu)
        closeShopPosition(*copies.renWu, at);
    return at;
}

qsizetype apply(const KeptCopies& copies, const Change<CHuoHao>& change)
{
    return follow(copies.huoHao, change, &replaceItem, &removeItem);
}

qsizetype apply(const KeptCopies& copies, const Change<CGuanJianZi>& change)
{
    const Replace<GuanJianZiList> rename = [](GuanJianZiList& keywords, const CGuanJianZi& old,
                                              const CGuanJianZi& now) {
        return renameKeyword(keywords, old, now.GuanJianZi);
    };
    return follow(copies.guanJianZi, change, rename, &removeKeyword);
}

qsizetype apply(const KeptCopies& copies, const Change<CRenWu>& change)
{
    // Both are needed: the shop list turns a task's DianPuId into the collection to change.
    if (!copies.renWu || !copies.dianPu)
        return -1;
    switch (change.kind) {
    case ChangeKind::Added:
        addTask(*copies.dianPu, *copies.renWu, change.record);
        break;
    case ChangeKind::Updated:
        replaceTask(*copies.dianPu, *copies.renWu, change.record, change.now);
        break;
    case ChangeKind::Deleted:
        removeTask(*copies.dianPu, *copies.renWu, change.record);
        break;
    }
    return -1;
}

qsizetype apply(const KeptCopies& copies, const Change<CFenZu>& change)
{
    return follow(copies.fenZu, change, nullptr, &removeGroup);
}

qsizetype apply(const KeptCopies& copies, const Change<CDuanYu>& change)
{
    return follow(copies.duanYu, change, nullptr, &removePhrase);
}

qsizetype apply(const KeptCopies& copies, const BuyersAdded& batch)
{
    // Ends as the index of the last buyer appended, and stays -1 for an empty batch.
    qsizetype at = -1;
    for (const CYuTang& buyer : batch.buyers)
        at = apply(copies, Change<CYuTang>::added(buyer));
    return at;
}

qsizetype renameShop(DianPuList& shops, const CDianPu& old, const QString& newName)
{
    // The id and the old name must both match, so a list that already has the new name is left as
    // it is and answers -1.
    const qsizetype at =
        firstWhere(shops, [&](const CDianPu& s) { return s.DianPuId == old.DianPuId && s.DianPu == old.DianPu; });
    if (at >= 0)
        shops[at].DianPu = newName;
    return at;
}

qsizetype removeShop(DianPuList& shops, const CDianPu& shop)
{
    return removeAt(shops, firstWhere(shops, [&](const CDianPu& s) {
                        return s.DianPuId == shop.DianPuId && s.DianPu == shop.DianPu;
                    }));
}

qsizetype replaceItem(HuoHaoList& items, const CHuoHao& old, const CHuoHao& now)
{
    const qsizetype at = firstWhere(items, [&](const CHuoHao& i) { return i.HuoHaoId == old.HuoHaoId; });
    // merge changes the element in place, and the copy it returns is dropped. An id of -1 in now
    // leaves the stored id.
    if (at >= 0)
        items[at].merge(now);
    return at;
}

qsizetype removeItem(HuoHaoList& items, const CHuoHao& item)
{
    return removeAt(items, firstWhere(items, [&](const CHuoHao& i) { return i.HuoHaoId == item.HuoHaoId; }));
}

qsizetype renameKeyword(GuanJianZiList& keywords, const CGuanJianZi& old, const QString& newKeyword)
{
    const qsizetype at = firstWhere(keywords, [&](const CGuanJianZi& k) { return k.GuanJianZiId == old.GuanJianZiId; });
    if (at >= 0)
        keywords[at].GuanJianZi = newKeyword;
    return at;
}

qsizetype removeKeyword(GuanJianZiList& keywords, const CGuanJianZi& keyword)
{
    return removeAt(keywords,
                    firstWhere(keywords, [&](const CGuanJianZi& k) { return k.GuanJianZiId == keyword.GuanJianZiId; }));
}

qsizetype renameWeiXin(WeiXinList& accounts, const CGuiShuWeiXin& old, const CGuiShuWeiXin& now)
{
    const qsizetype at = firstWhere(
        accounts, [&](const CGuiShuWeiXin& a) { return a.WeiXinId == old.WeiXinId && a.WeiXin == old.WeiXin; });
    if (at >= 0)
        accounts[at].WeiXin = now.WeiXin;
    return at;
}

qsizetype removeWeiXin(WeiXinList& accounts, const CGuiShuWeiXin& account)
{
    return removeAt(accounts, firstWhere(accounts, [&](const CGuiShuWeiXin& a) {
                        return a.WeiXinId == account.WeiXinId && a.WeiXin == account.WeiXin;
                    }));
}

qsizetype replaceBuyer(YuTangList& buyers, const CYuTang& old, const CYuTang& now)
{
    // The old record must match in every field that operator== compares; a buyer that differs in
    // one of them is not found and stays unchanged. XinYu is not compared, but merge still
    // overwrites it.
    const qsizetype at = firstWhere(buyers, [&](const CYuTang& b) { return b == old; });
    if (at >= 0)
        buyers[at].merge(now);
    return at;
}

qsizetype removeBuyer(YuTangList& buyers, const CYuTang& buyer)
{
    return removeAt(buyers, firstWhere(buyers, [&](const CYuTang& b) { return b == buyer; }));
}

qsizetype removeGroup(FenZuList& groups, const CFenZu& group)
{
    return removeAt(groups, firstWhere(groups, [&](const CFenZu& g) { return g.FenZuId == group.FenZuId; }));
}

qsizetype removePhrase(DuanYuList& phrases, const CDuanYu& phrase)
{
    return removeAt(phrases, firstWhere(phrases, [&](const CDuanYu& p) { return p.DuanYuId == phrase.DuanYuId; }));
}

void addTask(const DianPuList& shops, RenWuLists& tasks, const CRenWu& task)
{
    if (RenWuList* list = tasksOfShop(shops, tasks, task.DianPuId))
        list->append(task);
}

void replaceTask(const DianPuList& shops, RenWuLists& tasks, const CRenWu& old, const CRenWu& now)
{
    RenWuList* from = tasksOfShop(shops, tasks, old.DianPuId);
    // Here -1 has two meanings, told apart by from: either the old shop has no collection, or it
    // has one without this task.
    const qsizetype at = from ? indexOfTask(*from, old.RenWuId) : -1;
    if (from && at < 0)
        return; // this copy does not hold the task
    // Without a collection for the old shop there is no kept task to start from, so the old record
    // in the change stands in for it. The task can then still enter the collection of its new
    // shop.
    CRenWu changed = from ? (*from)[at] : old;
    changed.merge(now);
    // Looked up from the merged task, not from now: a DianPuId of -1 in now means the shop stays,
    // and only the merged record holds the real id.
    RenWuList* to = tasksOfShop(shops, tasks, changed.DianPuId);
    // Within the same shop the task is written back at its index, which keeps the order of the
    // collection.
    if (from && to == from) {
        (*from)[at] = changed;
        return;
    }
    // A task whose shop changed belongs to the other shop's collection; a later delete
    // looks for it there.
    if (from)
        from->removeAt(at);
    // When the new shop has no collection, the task has merely left the old one and is no longer
    // kept.
    if (to)
        to->append(changed);
}

void removeTask(const DianPuList& shops, RenWuLists& tasks, const CRenWu& task)
{
    // Only the collection of the shop named in the task is searched, so the record must carry the
    // shop it is filed under.
    if (RenWuList* list = tasksOfShop(shops, tasks, task.DianPuId))
        removeAt(*list, indexOfTask(*list, task.RenWuId));
}

void closeShopPosition(RenWuLists& tasks, qsizetype position)
{
    // Covers a shop that was not found (-1) and one beyond the last collection, which had no tasks
    // here to close up.
    if (position < 0 || position >= kShopPositions)
        return;
    // For position 3, collections 4 to 9 move to 3 to 8, and the tasks of the removed shop are
    // overwritten. For position 9 the range is empty and only the clear below acts. The last
    // collection has to be cleared in either case, as it is moved from or belongs to the removed
    // shop.
    std::move(tasks.begin() + position + 1, tasks.end(), tasks.begin() + position);
    tasks.back().clear();
}

} // namespace Upkeep
