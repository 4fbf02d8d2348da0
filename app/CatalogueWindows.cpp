/*
 * Connects four maintenance dialogs to the main window, each working on a data object held in
 * m_copies. The constructor gives the hand-over the addresses of the arrays in those objects, then
 * registers a factory per dialog that captures the matching object by reference. Loading and
 * display therefore meet in the same memory, and the CatalogueWindows object must outlive the use
 * of both.
 */
#include "CatalogueWindows.h"

#include "CTarnwickDlg.h"
#include "Commands.h"

namespace {

// A dialog of type Dialog over data, shown by command.
template <typename Dialog, typename Data>
CTarnwickDlg::ChildWindow dialog(int command, Receiver receiver, Data& data)
{
    // The lambda keeps a reference, not a copy, so data must still exist at the same address
    // whenever the factory is called.
    return {command, -1, receiver, [&data](QWidget* parent) { return new Dialog(data, parent); }};
}

} // namespace

void CatalogueCopies::registerWith(LoadHandOver& handOver)
{
    handOver.receiveDianPu(Receiver::ADDDianPu, &dianPu.arrDianPu);
    handOver.receiveHuoHao(Receiver::ADDDianPu, &dianPu.arrHuoHao);

    // Shops and items go to three dialogs, each with arrays of its own, so every receiver needs
    // its own registration.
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

CatalogueWindows::CatalogueWindows(CTarnwickDlg& mainWindow)
{
    m_copies.registerWith(mainWindow.handOver());
    // Created in this order: shops, keywords, items, WeChat accounts. (The pages and the
    // other dialogs, as they arrive, register before or between these.)
    mainWindow.addChildWindow(dialog<CADDDianPu>(Command::ADDDianPu, Receiver::ADDDianPu, m_copies.dianPu));
    mainWindow.addChildWindow(
        dialog<CADDGuanJianZi>(Command::ADDGuanJianZi, Receiver::ADDGuanJianZi, m_copies.guanJianZi));
    mainWindow.addChildWindow(dialog<CADDHuoHao>(Command::ADDHuoHao, Receiver::ADDHuoHao, m_copies.huoHao));
    mainWindow.addChildWindow(dialog<CADDWeiXin>(Command::ADDWeiXin, Receiver::ADDWeiXin, m_copies.weiXin));
}
