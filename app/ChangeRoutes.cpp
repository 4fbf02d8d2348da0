/*
 * Decides which windows learn of a change or receive a loaded collection, and in what order. Fixed
 * lists hold the receivers; receiversOf picks one by message number and handOverOrder picks one by
 * kind. keepForLoading walks the second choice to register the windows' copies with the loader.
 * Position in a list is the delivery order, so rearranging entries changes behaviour.
 */
#include "app/ChangeRoutes.h"

#include "store/ChangeMessages.h"

namespace {

using R = Receiver;

const QList<Receiver> kBuyers = {R::YuLanYuMiao, R::RenWuZhuShou, R::YuLanRenWu, R::ADDRenWu,
                                 R::ADDYuMiao,   R::ZhuShouRenWu, R::ADDWeiXin};
const QList<Receiver> kWeiXin = {R::YuLanYuMiao, R::ADDYuMiao, R::RenWuZhuShou, R::ADDWeiXin};
const QList<Receiver> kShops = {R::ADDDianPu, R::ADDRenWu,      R::RenWuZhuShou, R::YuLanRenWu,
                                R::ADDHuoHao, R::ADDGuanJianZi, R::ZhuShouRenWu, R::YuLanYuMiao};
const QList<Receiver> kItems = {R::ADDDianPu,     R::RenWuZhuShou, R::YuLanRenWu, R::ADDRenWu,
                                R::ADDGuanJianZi, R::ZhuShouRenWu, R::ADDHuoHao};
const QList<Receiver> kKeywords = {R::YuLanRenWu,   R::RenWuZhuShou,  R::ADDRenWu,
                                   R::ZhuShouRenWu, R::ADDGuanJianZi, R::ADDHuoHao};
const QList<Receiver> kTasks = {R::RenWuZhuShou, R::YuLanRenWu,  R::ADDRenWu,
                                R::ZhuShouRenWu, R::YuLanYuMiao, R::ADDGuanJianZi};
const QList<Receiver> kPhrases = {R::RenWuZhuShou, R::ZhuShouDuanYu};
// Updates of groups and phrases reach the task assistant page alone, while adding or deleting them
// also reaches the phrase dialog through kPhrases.
const QList<Receiver> kReserved = {R::RenWuZhuShou};
// A lasting empty list, needed because both lookups return a reference.
const QList<Receiver> kNone;

// The loader hands items and shops over in orders of their own.
const QList<Receiver> kItemsLoaded = {R::RenWuZhuShou, R::YuLanRenWu, R::ADDRenWu, R::ADDGuanJianZi,
                                      R::ZhuShouRenWu, R::ADDHuoHao,  R::ADDDianPu};
// Holds the same eight windows as kShops, so a new receiver of shops belongs in both. Only the
// order differs: ADDDianPu comes first for a change but seventh here.
const QList<Receiver> kShopsLoaded = {R::RenWuZhuShou,  R::YuLanRenWu,   R::ADDRenWu,  R::ADDHuoHao,
                                      R::ADDGuanJianZi, R::ZhuShouRenWu, R::ADDDianPu, R::YuLanYuMiao};

} // namespace

namespace ChangeRoutes {

const QList<Receiver>& receiversOf(int message)
{
    switch (message) {
    case WM_YUTANG_ADD:
    case WM_YUTANG_UPDATE:
    case WM_YUTANG_DELETE:
    case WM_YUTANG_ADD_BATCH:
        return kBuyers;
    case WM_WEIXIN_ADD:
    case WM_WEIXIN_UPDATE:
    case WM_WEIXIN_DELETE:
        return kWeiXin;
    case WM_DIANPU_ADD:
    case WM_DIANPU_UPDATE:
    case WM_DIANPU_DELETE:
        return kShops;
    case WM_HUOHAO_ADD:
    case WM_HUOHAO_UPDATE:
    case WM_HUOHAO_DELETE:
        return kItems;
    case WM_GUANJIANZI_ADD:
    case WM_GUANJIANZI_UPDATE:
    case WM_GUANJIANZI_DELETE:
        return kKeywords;
    case WM_RENWU_ADD:
    case WM_RENWU_UPDATE:
    case WM_RENWU_DELETE:
        return kTasks;
    case WM_FENZU_ADD:
    case WM_FENZU_DELETE:
    case WM_DUANYU_ADD:
    case WM_DUANYU_DELETE:
        return kPhrases;
    case WM_FENZU_UPDATE:
    case WM_DUANYU_UPDATE:
        return kReserved;
    default:
        return kNone;
    }
}

const QList<Receiver>& handOverOrder(LoadHandOver::Kind kind)
{
    using K = LoadHandOver::Kind;
    // With no default case, a compiler that checks enum switches can warn about a kind left out;
    // such a value falls through to the empty list.
    switch (kind) {
    case K::WeiXin:
        return kWeiXin;
    case K::YuTang:
        return kBuyers;
    case K::HuoHao:
        return kItemsLoaded;
    case K::DianPu:
        return kShopsLoaded;
    case K::Phrases:
        return kPhrases;
    case K::GuanJianZi:
        return kKeywords;
    case K::RenWu:
        return kTasks;
    }
    return kNone;
}

void keepForLoading(LoadHandOver& handOver, const std::map<Receiver, KeptCopies>& copies)
{
    // The order comes from the lists, not from the map's keys. For Phrases, RenWuZhuShou is kept
    // first and ZhuShouDuanYu second.
    for (LoadHandOver::Kind kind : LoadHandOver::kKinds) {
        for (Receiver window : handOverOrder(kind)) {
            const auto it = copies.find(window);
            // A window without an entry in copies is skipped silently. One that several lists name
            // has its whole entry passed again for each of those kinds.
            if (it != copies.end())
                handOver.keep(kind, it->second);
        }
    }
}

} // namespace ChangeRoutes
