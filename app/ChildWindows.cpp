#include "app/ChildWindows.h"

#include "app/CTarnwickDlg.h"
#include "app/Commands.h"
#include "tasks/CYuLanRenWu.h"

namespace {

// Makes a window of type Window over its data object.
template <typename Window, typename Data>
CTarnwickDlg::WindowFactory over(Data& data)
{
    return [&data](QWidget* parent) { return new Window(data, parent); };
}

} // namespace

ChildWindows::ChildWindows(CTarnwickDlg& mainWindow)
{
    m_catalogue.registerWith(mainWindow.handOver());
    m_buyers.registerWith(mainWindow.handOver());
    m_renWu.registerWith(mainWindow.handOver(), Receiver::ADDRenWu);
    m_statistics.registerWith(mainWindow.handOver());
    m_zhuShou.registerWith(mainWindow.handOver());

    // The windows are created in this order, which is the order of these lines.
    mainWindow.addPage(Command::YuLanYuMiao, Page::YuLanYuMiao, Receiver::YuLanYuMiao,
                       over<CYuLanYuMiao>(m_buyers.yuLan));
    mainWindow.addPage(Command::YuLanRenWu, Page::YuLanRenWu, Receiver::YuLanRenWu, over<CYuLanRenWu>(m_statistics));
    mainWindow.addPage(Command::RenWuZhuShou, Page::RenWuZhuShou, Receiver::RenWuZhuShou,
                       over<CRenWuZhuShou>(m_zhuShou));
    mainWindow.addDialog(Command::ADDDianPu, Receiver::ADDDianPu, over<CADDDianPu>(m_catalogue.dianPu));
    mainWindow.addDialog(Command::ADDGuanJianZi, Receiver::ADDGuanJianZi, over<CADDGuanJianZi>(m_catalogue.guanJianZi));
    mainWindow.addDialog(Command::ADDHuoHao, Receiver::ADDHuoHao, over<CADDHuoHao>(m_catalogue.huoHao));
    mainWindow.addDialog(Command::ADDRenWu, Receiver::ADDRenWu, over<CADDRenWu>(m_renWu));
    mainWindow.addDialog(Command::ADDYuMiao, Receiver::ADDYuMiao, over<CADDYuMiao>(m_buyers.yuMiao));
    mainWindow.addDialog(Command::ADDWeiXin, Receiver::ADDWeiXin, over<CADDWeiXin>(m_catalogue.weiXin));
}
