#include "CatalogueWindows.h"

#include "CTarnwickDlg.h"
#include "Commands.h"

namespace {

// A dialog of type Dialog over data, shown by command.
template <typename Dialog, typename Data>
CTarnwickDlg::ChildWindow dialog(int command, Receiver receiver, Data& data)
{
    return {command, -1, receiver, [&data](QWidget* parent) { return new Dialog(data, parent); }};
}

} // namespace

CatalogueWindows::CatalogueWindows(CTarnwickDlg& mainWindow)
{
    LoadHandOver& handOver = mainWindow.handOver();
    handOver.receiveDianPu(Receiver::ADDDianPu, &m_dianPu.arrDianPu);
    handOver.receiveHuoHao(Receiver::ADDDianPu, &m_dianPu.arrHuoHao);

    handOver.receiveDianPu(Receiver::ADDGuanJianZi, &m_guanJianZi.arrDianPu);
    handOver.receiveHuoHao(Receiver::ADDGuanJianZi, &m_guanJianZi.arrHuoHao);
    handOver.receiveGuanJianZi(Receiver::ADDGuanJianZi, &m_guanJianZi.arrGuanJianZi);
    handOver.receiveRenWu(Receiver::ADDGuanJianZi, &m_guanJianZi.arrRenWu);

    handOver.receiveDianPu(Receiver::ADDHuoHao, &m_huoHao.arrDianPu);
    handOver.receiveHuoHao(Receiver::ADDHuoHao, &m_huoHao.arrHuoHao);
    handOver.receiveGuanJianZi(Receiver::ADDHuoHao, &m_huoHao.arrGuanJianZi);

    handOver.receiveWeiXin(Receiver::ADDWeiXin, &m_weiXin.arrWeiXin);
    handOver.receiveYuTang(Receiver::ADDWeiXin, &m_weiXin.arrYuTang);

    // Created in this order, after the pages: shops, keywords, items, WeChat accounts.
    mainWindow.addChildWindow(dialog<CADDDianPu>(Command::ADDDianPu, Receiver::ADDDianPu, m_dianPu));
    mainWindow.addChildWindow(dialog<CADDGuanJianZi>(Command::ADDGuanJianZi, Receiver::ADDGuanJianZi, m_guanJianZi));
    mainWindow.addChildWindow(dialog<CADDHuoHao>(Command::ADDHuoHao, Receiver::ADDHuoHao, m_huoHao));
    mainWindow.addChildWindow(dialog<CADDWeiXin>(Command::ADDWeiXin, Receiver::ADDWeiXin, m_weiXin));
}
