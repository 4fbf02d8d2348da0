#pragma once

#include "store/Records.h"
#include "widgets/IdChoice.h"

#include <optional>

// The entries of the shop, item and keyword drop-down lists, in collection order.
QList<IdChoice::Entry> shopEntries(const DianPuList& shops);
QList<IdChoice::Entry> itemEntries(const HuoHaoList& items, qint32 shopId);
QList<IdChoice::Entry> keywordEntries(const GuanJianZiList& keywords, qint32 itemId);
QList<IdChoice::Entry> weiXinEntries(const WeiXinList& accounts);

// The item and keyword dialogs keep their shop copy and their shop list in step.
void addShop(DianPuList& shops, IdChoice& choice, const CDianPu& shop);
// Answers the new name when the chosen shop is the one renamed.
std::optional<QString> renameShop(DianPuList& shops, IdChoice& choice, const CDianPu& old, const QString& newName);
// Answers the position the shop had in the copy, or -1.
qsizetype removeShop(DianPuList& shops, IdChoice& choice, const CDianPu& shop);
