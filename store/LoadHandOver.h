#pragma once

#include "store/KeptCopies.h"
#include "store/Records.h"

#include <QList>

struct AccountSnapshot;

// What every window receives from the background loader: each collection a window keeps
// gets a copy of what was loaded, kind by kind, the windows of a kind in the order they
// were added. Copies share their storage until a window changes its own, so many windows
// holding a million tasks do not hold a million tasks each.
class LoadHandOver {
public:
    // The kinds, in the order they are handed over; groups and phrases go together.
    enum class Kind { WeiXin, YuTang, HuoHao, DianPu, Phrases, GuanJianZi, RenWu };
    static constexpr Kind kKinds[] = {Kind::WeiXin,  Kind::YuTang,     Kind::HuoHao, Kind::DianPu,
                                      Kind::Phrases, Kind::GuanJianZi, Kind::RenWu};

    // Adds the collections of this kind that copies keeps, after those added before.
    void keep(Kind kind, const KeptCopies& copies);

    // Hands over what was loaded, replacing whatever the collections held. Runs on the
    // loader thread while no window that keeps them exists.
    void handOver(const AccountSnapshot& loaded) const;

private:
    QList<WeiXinList*> m_weiXin;
    QList<YuTangList*> m_yuTang;
    QList<HuoHaoList*> m_huoHao;
    QList<DianPuList*> m_dianPu;
    QList<FenZuList*> m_fenZu;
    QList<DuanYuList*> m_duanYu;
    QList<GuanJianZiList*> m_guanJianZi;
    QList<RenWuLists*> m_renWu;
};
