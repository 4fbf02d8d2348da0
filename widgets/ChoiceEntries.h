#pragma once

#include "store/ChangeMessages.h"
#include "store/Records.h"
#include "widgets/IdChoice.h"

#include <optional>

// The entries of the shop, item and keyword drop-down lists, in collection order.
QList<IdChoice::Entry> shopEntries(const DianPuList& shops);
QList<IdChoice::Entry> itemEntries(const HuoHaoList& items, qint32 shopId);
QList<IdChoice::Entry> keywordEntries(const GuanJianZiList& keywords, qint32 itemId);
QList<IdChoice::Entry> weiXinEntries(const WeiXinList& accounts);

// Has a shop drop-down list follow a change of the shops, once the copy it shows has
// followed it (at: where, as the upkeep answered). Answers the new name when the chosen
// shop is the one renamed.
std::optional<QString> followShops(IdChoice& choice, const DianPuList& shops, const Change<CDianPu>& change,
                                   qsizetype at);

// Has a WeChat account drop-down list follow a change of the accounts, once the copy it
// shows has followed it (at: where, as the upkeep answered).
void followWeiXin(IdChoice& choice, const Change<CGuiShuWeiXin>& change, qsizetype at);

// Have the item list (the items of the shop chosen in shops) and the keyword list (the
// keywords of the item chosen in items) follow a change of their copy. A record added
// while nothing is chosen above it is announced with the drop-down lists' fixed texts.
void followItems(IdChoice& items, const IdChoice& shops, const HuoHaoList& copy, const Change<CHuoHao>& change,
                 qsizetype at);
void followKeywords(IdChoice& keywords, const IdChoice& items, const GuanJianZiList& copy,
                    const Change<CGuanJianZi>& change, qsizetype at);
