#pragma once

#include "store/BuyerStatistics.h"
#include "store/MessageForwarder.h"
#include "store/Records.h"

#include <QList>
#include <array>
#include <map>

class CShuJuKu;

// What every window receives from the background loader. Each window registers the
// collections it keeps, under its place in the forwarding order; the loader hands every
// registered collection a copy of what it loaded, kind by kind, in the fixed order.
// Copies share their storage until a window changes its own, so many windows holding a
// million tasks do not hold a million tasks each.
class LoadHandOver {
public:
    void receiveWeiXin(Receiver window, WeiXinList* collection) { m_weixin[window] = collection; }
    void receiveYuTang(Receiver window, YuTangList* collection) { m_yutang[window] = collection; }
    void receiveHuoHao(Receiver window, HuoHaoList* collection) { m_huohao[window] = collection; }
    void receiveDianPu(Receiver window, DianPuList* collection) { m_dianpu[window] = collection; }
    void receiveFenZu(Receiver window, FenZuList* collection) { m_fenzu[window] = collection; }
    void receiveDuanYu(Receiver window, DuanYuList* collection) { m_duanyu[window] = collection; }
    void receiveGuanJianZi(Receiver window, GuanJianZiList* collection) { m_guanjianzi[window] = collection; }
    void receiveRenWu(Receiver window, RenWuLists* collections) { m_renwu[window] = collections; }
    void receiveBuyerStatistics(BuyerStatistics* statistics) { m_statistics = statistics; }

    // Hands over what db has loaded, replacing whatever the collections held. Runs on the
    // loader thread while no registered window exists; only tasks of the first ten shop
    // positions exist in db.
    void handOver(const CShuJuKu& db) const;

    // The windows that receive each kind, in the order they receive it: the order in which
    // they learn of changes, except for items and shops.
    static const QList<Receiver>& orderOfWeiXin();
    static const QList<Receiver>& orderOfYuTang();
    static const QList<Receiver>& orderOfHuoHao();
    static const QList<Receiver>& orderOfDianPu();
    static const QList<Receiver>& orderOfPhrases();
    static const QList<Receiver>& orderOfGuanJianZi();
    static const QList<Receiver>& orderOfRenWu();

private:
    template <typename Collection>
    using Registry = std::map<Receiver, Collection*>;

    Registry<WeiXinList> m_weixin;
    Registry<YuTangList> m_yutang;
    Registry<HuoHaoList> m_huohao;
    Registry<DianPuList> m_dianpu;
    Registry<FenZuList> m_fenzu;
    Registry<DuanYuList> m_duanyu;
    Registry<GuanJianZiList> m_guanjianzi;
    Registry<RenWuLists> m_renwu;
    BuyerStatistics* m_statistics = nullptr;
};
