/*
 * Builds the entries of the drop-down lists from the records and keeps the lists in step with
 * later changes. The entry functions pair each record's id with its text, taking only one parent's
 * records for items and keywords. The follow functions turn a change into an append, a rename or a
 * remove by id, so a position in the list is never needed. The item and keyword lists share one
 * template.
 */
#include "widgets/ChoiceEntries.h"

#include "platform/Prompter.h"

QList<IdChoice::Entry> shopEntries(const DianPuList& shops)
{
    QList<IdChoice::Entry> entries;
    for (const CDianPu& shop : shops)
        entries.append({shop.DianPuId, shop.DianPu});
    return entries;
}

QList<IdChoice::Entry> itemEntries(const HuoHaoList& items, qint32 shopId)
{
    QList<IdChoice::Entry> entries;
    for (const CHuoHao& item : items) {
        // Entries keep the order of the collection; a shop without items gives an empty list.
        if (item.DianPuId == shopId)
            entries.append({item.HuoHaoId, item.HuoHao});
    }
    return entries;
}

QList<IdChoice::Entry> keywordEntries(const GuanJianZiList& keywords, qint32 itemId)
{
    QList<IdChoice::Entry> entries;
    for (const CGuanJianZi& keyword : keywords) {
        if (keyword.HuoHaoId == itemId)
            entries.append({keyword.GuanJianZiId, keyword.GuanJianZi});
    }
    return entries;
}

QList<IdChoice::Entry> weiXinEntries(const WeiXinList& accounts)
{
    QList<IdChoice::Entry> entries;
    for (const CGuiShuWeiXin& account : accounts)
        entries.append({account.WeiXinId, account.WeiXin});
    return entries;
}

std::optional<QString> followShops(IdChoice& choice, const DianPuList& shops, const Change<CDianPu>& change,
                                   qsizetype at)
{
    // A negative place leaves the list untouched and keeps shops[at] below from reading before the
    // start.
    if (at < 0)
        return std::nullopt;
    const CDianPu& shop = change.record;
    switch (change.kind) {
    case ChangeKind::Added:
        choice.append({shop.DianPuId, shop.DianPu}, IdChoice::WhenNoneChosen::ChooseFirst);
        break;
    case ChangeKind::Updated:
        choice.rename(shop.DianPuId, shops[at].DianPu);
        // A rename leaves the chosen id as it was, so the list emits no chosenChanged; this return
        // value is how the caller learns the new name. Renaming shop 5 while shop 3 is chosen
        // changes the entry but answers nothing.
        if (choice.chosenId() == shop.DianPuId)
            return shops[at].DianPu.str();
        break;
    case ChangeKind::Deleted:
        // Goes by id, since the copy has already followed the deletion and at need not lead to
        // this record any more.
        choice.remove(shop.DianPuId);
        break;
    }
    return std::nullopt;
}

void followWeiXin(IdChoice& choice, const Change<CGuiShuWeiXin>& change, qsizetype at)
{
    if (at < 0)
        return;
    switch (change.kind) {
    case ChangeKind::Added:
        choice.append({change.record.WeiXinId, change.record.WeiXin}, IdChoice::WhenNoneChosen::StayUnchosen);
        break;
    case ChangeKind::Updated:
        choice.rename(change.record.WeiXinId, change.now.WeiXin);
        break;
    case ChangeKind::Deleted:
        choice.remove(change.record.WeiXinId);
        break;
    }
}

namespace {

// A drop-down list of the records under the record chosen in parents.
template <typename Record, typename Name>
void followChildren(IdChoice& children, const IdChoice& parents, const QList<Record>& copy,
                    const Change<Record>& change, qsizetype at, qint32 Record::*id, qint32 Record::*parent,
                    Name Record::*name, const QString& noParent)
{
    // The member pointers say which fields hold the id, the parent's id and the text, so one body
    // serves both record types.
    const Record& record = change.record;
    switch (change.kind) {
    case ChangeKind::Added: {
        // Without a chosen parent the user is told noParent and nothing is added. With shop 3
        // chosen, an item of shop 3 is appended and an item of shop 5 is passed over, as it does
        // not belong in the list shown.
        const std::optional<qint32> chosen = parents.chosenId();
        if (!chosen)
            prompt(noParent);
        else if (record.*parent == *chosen)
            children.append({record.*id, record.*name}, IdChoice::WhenNoneChosen::ChooseFirst);
        break;
    }
    case ChangeKind::Updated:
        // The text comes from the copy, so a valid place is needed. A record under another parent
        // has no entry, and rename then does nothing.
        if (at >= 0)
            children.rename(record.*id, copy[at].*name);
        break;
    case ChangeKind::Deleted:
        // Needs no test of the parent either: remove ignores an id that is not in the list.
        children.remove(record.*id);
        break;
    }
}

} // namespace

void followItems(IdChoice& items, const IdChoice& shops, const HuoHaoList& copy, const Change<CHuoHao>& change,
                 qsizetype at)
{
    // For items the parent is the shop, so DianPuId is compared with the id chosen in shops.
    followChildren(items, shops, copy, change, at, &CHuoHao::HuoHaoId, &CHuoHao::DianPuId, &CHuoHao::HuoHao,
                   QStringLiteral("取得店铺ID失败"));
}

void followKeywords(IdChoice& keywords, const IdChoice& items, const GuanJianZiList& copy,
                    const Change<CGuanJianZi>& change, qsizetype at)
{
    followChildren(keywords, items, copy, change, at, &CGuanJianZi::GuanJianZiId, &CGuanJianZi::HuoHaoId,
                   &CGuanJianZi::GuanJianZi, QStringLiteral("取得货号ID失败"));
}
