/*
 * Tells the loader which collections each maintenance dialog receives and where to put them.
 */
#include "catalogue/CatalogueCopies.h"

#include "store/LoadHandOver.h"

// The addresses of members are handed over, so this object must stay in place until loading has
// finished. A collection used by several dialogs is registered once for each, because every dialog
// has its own copy.
void CatalogueCopies::registerWith(LoadHandOver& handOver)
{
    handOver.receiveDianPu(Receiver::ADDDianPu, &dianPu.arrDianPu);
    handOver.receiveHuoHao(Receiver::ADDDianPu, &dianPu.arrHuoHao);

    handOver.receiveDianPu(Receiver::ADDGuanJianZi, &guanJianZi.arrDianPu);
    handOver.receiveHuoHao(Receiver::ADDGuanJianZi, &guanJianZi.arrHuoHao);
    handOver.receiveGuanJianZi(Receiver::ADDGuanJianZi, &guanJianZi.arrGuanJianZi);
    handOver.receiveRenWu(Receiver::ADDGuanJianZi, &guanJianZi.arrRenWu);

    handOver.receiveDianPu(Receiver::ADDHuoHao, &huoHao.arrDianPu);
    handOver.receiveHuoHao(Receiver::ADDHuoHao, &huoHao.arrHuoHao);
    handOver.receiveGuanJianZi(Receiver::ADDHuoHao, &huoHao.arrGuanJianZi);

    handOver.receiveWeiXin(Receiver::ADDWeiXin, &weiXin.arrWeiXin);
    handOver.receiveYuTang(Receiver::ADDWeiXin, &weiXin.arrYuTang);
}
