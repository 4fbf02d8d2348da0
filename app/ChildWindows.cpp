/*
 * Ties the data objects of the pages and dialogs to the main window. The constructor first keeps
 * their copies with the loader, then registers a factory for each window that builds it over the
 * same object. Since the factories hold references, the ChildWindows object must outlast every
 * call to them.
 */
#include "app/ChildWindows.h"

#include "app/CTarnwickDlg.h"
#include "app/Commands.h"
#include "tasks/CYuLanRenWu.h"

namespace {

using R = Receiver;

// Makes a window of type Window over its data object.
template <typename Window, typename Data>
CTarnwickDlg::WindowFactory over(Data& data)
{
    return [&data](QWidget* parent) { return new Window(data, parent); };
}

} // namespace

ChildWindows::ChildWindows(CTarnwickDlg& mainWindow)
{
    // The order of these entries has no effect, since ChangeRoutes sets the hand-over order. All
    // eleven receivers are present, including the two dialogs whose data lies inside m_zhuShou.
    ChangeRoutes::keepForLoading(mainWindow.handOver(), {{R::YuLanYuMiao, m_yuLanYuMiao.copies()},
                                                         {R::RenWuZhuShou, m_zhuShou.copies()},
                                                         {R::YuLanRenWu, m_statistics.copies()},
                                                         {R::ADDRenWu, m_renWu.copies()},
                                                         {R::ADDYuMiao, m_yuMiao.copies()},
                                                         {R::ZhuShouRenWu, m_zhuShou.renWu.copies()},
                                                         {R::ADDWeiXin, m_weiXin.copies()},
                                                         {R::ADDDianPu, m_dianPu.copies()},
                                                         {R::ADDHuoHao, m_huoHao.copies()},
                                                         {R::ADDGuanJianZi, m_guanJianZi.copies()},
                                                         {R::ZhuShouDuanYu, m_zhuShou.duanYu.copies()}});

    // The windows are created in this order, which is the order of these lines.
    mainWindow.addPage(Command::YuLanYuMiao, Page::YuLanYuMiao, R::YuLanYuMiao, over<CYuLanYuMiao>(m_yuLanYuMiao));
    mainWindow.addPage(Command::YuLanRenWu, Page::YuLanRenWu, R::YuLanRenWu, over<CYuLanRenWu>(m_statistics));
    // The page's task and phrase dialogs have no command registered here, so this last argument is
    // what makes them known as receivers.
    mainWindow.addPage(Command::RenWuZhuShou, Page::RenWuZhuShou, R::RenWuZhuShou, over<CRenWuZhuShou>(m_zhuShou),
                       [](QWidget* window) -> QList<std::pair<Receiver, ChangeReceiver*>> {
                           // The cast is unchecked and holds because the factory in this same call
                           // makes a CRenWuZhuShou; change both together.
                           const auto* page = static_cast<CRenWuZhuShou*>(window);
                           return {{R::ZhuShouRenWu, page->taskDialog()}, {R::ZhuShouDuanYu, page->phraseDialog()}};
                       });
    // Creation order is separate from delivery order: ADDDianPu is registered fourth, after the
    // three pages, yet is the first to learn of a shop change.
    mainWindow.addDialog(Command::ADDDianPu, R::ADDDianPu, over<CADDDianPu>(m_dianPu));
    mainWindow.addDialog(Command::ADDGuanJianZi, R::ADDGuanJianZi, over<CADDGuanJianZi>(m_guanJianZi));
    mainWindow.addDialog(Command::ADDHuoHao, R::ADDHuoHao, over<CADDHuoHao>(m_huoHao));
    mainWindow.addDialog(Command::ADDRenWu, R::ADDRenWu, over<CADDRenWu>(m_renWu));
    mainWindow.addDialog(Command::ADDYuMiao, R::ADDYuMiao, over<CADDYuMiao>(m_yuMiao));
    mainWindow.addDialog(Command::ADDWeiXin, R::ADDWeiXin, over<CADDWeiXin>(m_weiXin));
}
