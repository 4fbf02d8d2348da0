/*
 * Decides which windows hear of a change or take a loaded collection, and in which order, from
 * constant lists. receiversOf picks out a few messages first and sends the rest through
 * kindOfMessage to a table filled from routesOf. handOverOrder answers by load kind, and
 * keepForLoading walks its lists to keep the windows' copies with the loader.
 */
#include "app/ChangeRoutes.h"

#include "store/ChangeMessages.h"

#include <array>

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
const QList<Receiver> kReserved = {R::RenWuZhuShou};
// The lookups return references, so the empty answer needs an object that lives as long as the
// other lists; a temporary would dangle.
const QList<Receiver> kNone;

// The loader hands items and shops over in orders of their own.
const QList<Receiver> kItemsLoaded = {R::RenWuZhuShou, R::YuLanRenWu, R::ADDRenWu, R::ADDGuanJianZi,
                                      R::ZhuShouRenWu, R::ADDHuoHao,  R::ADDDianPu};
// Holds the same eight windows as kShops, with the shop dialog moved from first place to seventh.
// A window added to one list belongs in the other too, or it would hear of changes to shops it was
// never handed.
const QList<Receiver> kShopsLoaded = {R::RenWuZhuShou,  R::YuLanRenWu,   R::ADDRenWu,  R::ADDHuoHao,
                                      R::ADDGuanJianZi, R::ZhuShouRenWu, R::ADDDianPu, R::YuLanYuMiao};

} // namespace

namespace ChangeRoutes {

template <typename Record>
const QList<Receiver>& routesOf()
{
    // The condition depends on Record, so it fails only when a kind without a specialization below
    // is used, not when the template is merely read.
    static_assert(sizeof(Record) == 0, "every record kind of ChangeMessage is routed to the windows that keep it");
    return kNone;
}
template <>
const QList<Receiver>& routesOf<CYuTang>()
{
    return kBuyers;
}
template <>
const QList<Receiver>& routesOf<CGuiShuWeiXin>()
{
    return kWeiXin;
}
template <>
const QList<Receiver>& routesOf<CDianPu>()
{
    return kShops;
}
template <>
const QList<Receiver>& routesOf<CHuoHao>()
{
    return kItems;
}
template <>
const QList<Receiver>& routesOf<CGuanJianZi>()
{
    return kKeywords;
}
template <>
const QList<Receiver>& routesOf<CRenWu>()
{
    return kTasks;
}
template <>
const QList<Receiver>& routesOf<CFenZu>()
{
    return kPhrases;
}
template <>
const QList<Receiver>& routesOf<CDuanYu>()
{
    return kPhrases;
}

const QList<Receiver>& receiversOf(int message)
{
    static const std::array<const QList<Receiver>*, kRecordKinds> byKind = []<size_t... I>(std::index_sequence<I...>)
    {
        return std::array<const QList<Receiver>*, kRecordKinds>{&routesOf<RecordOfKind<I>>()...};
    }
    (std::make_index_sequence<kRecordKinds>{});
    // These messages are answered before the table is consulted, so their lists hold whatever kind
    // kindOfMessage would give them.
    if (message == WM_YUTANG_ADD_BATCH)
        return kBuyers;
    // Nobody keeps a renamed group or phrase yet: the assistant alone hears of it.
    if (message == WM_FENZU_UPDATE || message == WM_DUANYU_UPDATE)
        return kReserved;
    const std::optional<size_t> kind = kindOfMessage(message);
    return kind ? *byKind[*kind] : kNone;
}

const QList<Receiver>& handOverOrder(LoadHandOver::Kind kind)
{
    using K = LoadHandOver::Kind;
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
    // Reached only by a value outside the cases above. Without a default label, compilers that
    // check enum switches can point out a new kind.
    return kNone;
}

void keepForLoading(LoadHandOver& handOver, const std::map<Receiver, KeptCopies>& copies)
{
    for (LoadHandOver::Kind kind : LoadHandOver::kKinds) {
        for (Receiver window : handOverOrder(kind)) {
            // A window with no entry in copies is passed over silently, so a name left out there
            // shows up only as a window that is not filled.
            const auto it = copies.find(window);
            if (it != copies.end())
                handOver.keep(kind, it->second);
        }
    }
}

} // namespace ChangeRoutes
