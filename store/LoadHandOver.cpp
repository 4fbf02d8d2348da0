#include "store/LoadHandOver.h"

#include "store/CShuJuKu.h"
#include "store/ChangeMessages.h"

namespace {

using R = Receiver;

// Gives each registered window of a kind, in order, its copy of the loaded collection.
template <typename Collection>
void give(const std::map<Receiver, Collection*>& registry, const QList<Receiver>& order, const Collection& loaded)
{
    for (Receiver window : order) {
        const auto it = registry.find(window);
        if (it != registry.end())
            *it->second = loaded;
    }
}

} // namespace

const QList<Receiver>& LoadHandOver::orderOfWeiXin()
{
    return MessageForwarder::receiversOf(WM_WEIXIN_ADD);
}

const QList<Receiver>& LoadHandOver::orderOfYuTang()
{
    return MessageForwarder::receiversOf(WM_YUTANG_ADD);
}

const QList<Receiver>& LoadHandOver::orderOfHuoHao()
{
    static const QList<Receiver> order = {R::RenWuZhuShou, R::YuLanRenWu, R::ADDRenWu, R::ADDGuanJianZi,
                                          R::ZhuShouRenWu, R::ADDHuoHao,  R::ADDDianPu};
    return order;
}

const QList<Receiver>& LoadHandOver::orderOfDianPu()
{
    static const QList<Receiver> order = {R::RenWuZhuShou,  R::YuLanRenWu,   R::ADDRenWu,  R::ADDHuoHao,
                                          R::ADDGuanJianZi, R::ZhuShouRenWu, R::ADDDianPu, R::YuLanYuMiao};
    return order;
}

const QList<Receiver>& LoadHandOver::orderOfPhrases()
{
    return MessageForwarder::receiversOf(WM_FENZU_ADD);
}

const QList<Receiver>& LoadHandOver::orderOfGuanJianZi()
{
    return MessageForwarder::receiversOf(WM_GUANJIANZI_ADD);
}

const QList<Receiver>& LoadHandOver::orderOfRenWu()
{
    return MessageForwarder::receiversOf(WM_RENWU_ADD);
}

void LoadHandOver::handOver(const CShuJuKu& db) const
{
    give(m_weixin, orderOfWeiXin(), db.arrWeiXin);
    give(m_yutang, orderOfYuTang(), db.arrYuTang);
    if (m_statistics)
        *m_statistics = BuyerStatistics::of(db.arrYuTang, db.arrWeiXin);
    give(m_huohao, orderOfHuoHao(), db.arrHuoHao);
    give(m_dianpu, orderOfDianPu(), db.arrDianPu);
    give(m_fenzu, orderOfPhrases(), db.arrFenZu);
    give(m_duanyu, orderOfPhrases(), db.arrDuanYu);
    give(m_guanjianzi, orderOfGuanJianZi(), db.arrGuanJianZi);
    const qsizetype shops = std::min<qsizetype>(db.arrDianPu.size(), kShopPositions);
    for (Receiver window : orderOfRenWu()) {
        const auto it = m_renwu.find(window);
        if (it == m_renwu.end())
            continue;
        // A load again replaces every position: one whose shop is gone is left empty.
        for (qsizetype s = 0; s < kShopPositions; ++s)
            (*it->second)[size_t(s)] = s < shops ? db.arrRenWu[size_t(s)] : RenWuList();
    }
}
