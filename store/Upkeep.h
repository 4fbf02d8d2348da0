#pragma once

#include "store/ChangeMessages.h"
#include "store/KeptCopies.h"
#include "store/Records.h"

// How every window's copies follow the changes. Each function changes one collection the
// way every copy of that kind changes, and answers the position it changed, or -1 when the
// record the change names is not in the copy (nothing changes then).
namespace Upkeep {

// Has the collection of the change's kind in copies follow it. Answers the position the
// change touched (an addition's new last place, the place a changed or deleted record
// had), or -1 when copies holds no such record or does not keep the kind; always -1 for
// tasks, which are kept per shop. A deleted shop's tasks leave with its position.
qsizetype apply(const KeptCopies& copies, const Change<CYuTang>& change);
qsizetype apply(const KeptCopies& copies, const Change<CGuiShuWeiXin>& change);
qsizetype apply(const KeptCopies& copies, const Change<CDianPu>& change);
qsizetype apply(const KeptCopies& copies, const Change<CHuoHao>& change);
qsizetype apply(const KeptCopies& copies, const Change<CGuanJianZi>& change);
qsizetype apply(const KeptCopies& copies, const Change<CRenWu>& change);
qsizetype apply(const KeptCopies& copies, const Change<CFenZu>& change);
qsizetype apply(const KeptCopies& copies, const Change<CDuanYu>& change);
// Each buyer of the batch in turn, as its own addition; answers where the last one went.
qsizetype apply(const KeptCopies& copies, const BuyersAdded& batch);

// Shops are found by id and name together.
qsizetype renameShop(DianPuList& shops, const CDianPu& old, const QString& newName);
qsizetype removeShop(DianPuList& shops, const CDianPu& shop);

// Items are found by id: the store changes and deletes an item by its id.
qsizetype replaceItem(HuoHaoList& items, const CHuoHao& old, const CHuoHao& now);
qsizetype removeItem(HuoHaoList& items, const CHuoHao& item);

qsizetype renameKeyword(GuanJianZiList& keywords, const CGuanJianZi& old, const QString& newKeyword);
qsizetype removeKeyword(GuanJianZiList& keywords, const CGuanJianZi& keyword);

// WeChat accounts are found by id and name together.
qsizetype renameWeiXin(WeiXinList& accounts, const CGuiShuWeiXin& old, const CGuiShuWeiXin& now);
qsizetype removeWeiXin(WeiXinList& accounts, const CGuiShuWeiXin& account);

// Buyers are found by the buyer equality.
qsizetype replaceBuyer(YuTangList& buyers, const CYuTang& old, const CYuTang& now);
qsizetype removeBuyer(YuTangList& buyers, const CYuTang& buyer);

qsizetype removeGroup(FenZuList& groups, const CFenZu& group);
qsizetype removePhrase(DuanYuList& phrases, const CDuanYu& phrase);

// Tasks are kept per shop position: the k-th collection holds the tasks of the k-th shop.
// A task of a shop that has no position is not kept. A changed task whose shop changed
// moves to the end of its new shop's collection.
void addTask(const DianPuList& shops, RenWuLists& tasks, const CRenWu& task);
void replaceTask(const DianPuList& shops, RenWuLists& tasks, const CRenWu& old, const CRenWu& now);
void removeTask(const DianPuList& shops, RenWuLists& tasks, const CRenWu& task);
// The shop at position left: the later collections move up one place, the last is emptied.
void closeShopPosition(RenWuLists& tasks, qsizetype position);

} // namespace Upkeep
