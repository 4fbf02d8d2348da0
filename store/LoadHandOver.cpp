/*
 * Collects pointers to the windows' collections by kind, then overwrites each of them from one
 * loaded snapshot. The pointers are not owned, so the collections must still exist when handOver()
 * runs.
 */
#include "store/LoadHandOver.h"

#include "store/AccountSnapshot.h"

namespace {

template <typename Collection>
void add(QList<Collection*>& to, Collection* collection)
{
    // Null collections are dropped here, which lets give() and handOver() dereference without a
    // check.
    if (collection)
        to.append(collection);
}

template <typename Collection>
void give(const QList<Collection*>& collections, const Collection& loaded)
{
    for (Collection* collection : collections)
        *collection = loaded;
}

} // namespace

void LoadHandOver::keep(Kind kind, const KeptCopies& copies)
{
    switch (kind) {
    case Kind::WeiXin:
        add(m_weiXin, copies.weiXin);
        break;
    case Kind::YuTang:
        add(m_yuTang, copies.yuTang);
        break;
    case Kind::HuoHao:
        add(m_huoHao, copies.huoHao);
        break;
    case Kind::DianPu:
        add(m_dianPu, copies.dianPu);
        break;
    case Kind::Phrases:
        add(m_fenZu, copies.fenZu);
        add(m_duanYu, copies.duanYu);
        break;
    case Kind::GuanJianZi:
        add(m_guanJianZi, copies.guanJianZi);
        break;
    case Kind::RenWu:
        add(m_renWu, copies.renWu);
        break;
    }
}

void LoadHandOver::handOver(const AccountSnapshot& loaded) const
{
    give(m_weiXin, loaded.arrWeiXin);
    give(m_yuTang, loaded.arrYuTang);
    give(m_huoHao, loaded.arrHuoHao);
    give(m_dianPu, loaded.arrDianPu);
    give(m_fenZu, loaded.arrFenZu);
    give(m_duanYu, loaded.arrDuanYu);
    give(m_guanJianZi, loaded.arrGuanJianZi);
    // Shops beyond kShopPositions have no task position, so the count is capped before it is used
    // as an index. With three shops loaded, positions 0 to 2 receive their tasks and the remaining
    // ones become empty lists.
    const qsizetype shops = std::min<qsizetype>(loaded.arrDianPu.size(), kShopPositions);
    for (RenWuLists* tasks : m_renWu) {
        // A load again replaces every position: one whose shop is gone is left empty.
        for (qsizetype s = 0; s < kShopPositions; ++s)
            (*tasks)[size_t(s)] = s < shops ? loaded.arrRenWu[size_t(s)] : RenWuList();
    }
}
