#pragma once

#include "store/LoadHandOver.h"

#include <QList>
#include <map>

// The windows of the program that keep copies, as the main window names them when it
// hands changes and loaded collections on.
enum class Receiver {
    YuLanYuMiao,   // buyer pool page
    RenWuZhuShou,  // task assistant page
    YuLanRenWu,    // task statistics page
    ADDRenWu,      // task dialog
    ADDYuMiao,     // add-buyer dialog
    ZhuShouRenWu,  // the task assistant's own task dialog
    ADDWeiXin,     // WeChat account dialog
    ADDDianPu,     // shop dialog
    ADDHuoHao,     // item dialog
    ADDGuanJianZi, // keyword dialog
    ZhuShouDuanYu, // the task assistant's phrase dialog
};

namespace ChangeRoutes {

// The windows a change message reaches, in the fixed order in which they learn of it;
// empty for a message that is not forwarded.
const QList<Receiver>& receiversOf(int message);

// The windows that learn of every change of a record kind; a kind without its windows
// does not compile.
template <typename Record>
const QList<Receiver>& routesOf();

// The windows that receive a kind from the loader, in the order they receive it: the
// order in which they learn of its changes, except for items and shops.
const QList<Receiver>& handOverOrder(LoadHandOver::Kind kind);

// Keeps every window's copies with the loader, kind by kind in the hand-over order.
void keepForLoading(LoadHandOver& handOver, const std::map<Receiver, KeptCopies>& copies);

} // namespace ChangeRoutes
