/*
 * Connects the hosted windows with the data objects that outlast them. The constructor first keeps
 * every data object's copies with the loader, then registers a factory for each page and dialog
 * with the main window, which calls it to make the window over its data.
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
    // The factory holds a reference, not a copy, so the ChildWindows object must stay alive and in
    // place for as long as a factory may be called.
    return [&data](QWidget* parent) { return new Window(data, parent); };
}

} // namespace

std::map<Receiver, KeptCopies> ChildWindowData::copies()
{
    // One entry for each Receiver. The task assistant's data supplies three: its own copies and
    // those of its task and phrase dialogs.
    return {{R::YuLanYuMiao, yuLanYuMiao.copies()},
            {R::RenWuZhuShou, zhuShou.copies()},
            {R::YuLanRenWu, statistics.copies()},
            {R::ADDRenWu, renWu.copies()},
            {R::ADDYuMiao, yuMiao.copies()},
            {R::ZhuShouRenWu, zhuShou.renWu.copies()},
            {R::ADDWeiXin, weiXin.copies()},
            {R::ADDDianPu, dianPu.copies()},
            {R::ADDHuoHao, huoHao.copies()},
            {R::ADDGuanJianZi, guanJianZi.copies()},
            {R::ZhuShouDuanYu, zhuShou.duanYu.copies()}};
}

ChildWindows::ChildWindows(CTarnwickDlg& mainWindow)
{
    ChangeRoutes::keepForLoading(mainWindow.handOver(), m_data.copies());

    // The windows are created in this order, which is the order of these lines.
    mainWindow.addPage(Command::YuLanYuMiao, Page::YuLanYuMiao, R::YuLanYuMiao, over<CYuLanYuMiao>(m_data.yuLanYuMiao));
    mainWindow.addPage(Command::YuLanRenWu, Page::YuLanRenWu, R::YuLanRenWu, over<CYuLanRenWu>(m_data.statistics));
    mainWindow.addPage(Command::RenWuZhuShou, Page::RenWuZhuShou, R::RenWuZhuShou, over<CRenWuZhuShou>(m_data.zhuShou),
                       [](QWidget* window) -> QList<std::pair<Receiver, ChangeReceiver*>> {
                           // The assistant page brings two receivers of its own, which get no
                           // addDialog call. The cast holds because the factory on the line above
                           // makes exactly this type.
                           const auto* page = static_cast<CRenWuZhuShou*>(window);
                           return {{R::ZhuShouRenWu, page->taskDialog()}, {R::ZhuShouDuanYu, page->phraseDialog()}};
                       });
    mainWindow.addDialog(Command::ADDDianPu, R::ADDDianPu, over<CADDDianPu>(m_data.dianPu));
    mainWindow.addDialog(Command::ADDGuanJianZi, R::ADDGuanJianZi, over<CADDGuanJianZi>(m_data.guanJianZi));
    mainWindow.addDialog(Command::ADDHuoHao, R::ADDHuoHao, over<CADDHuoHao>(m_data.huoHao));
    // renWu and statistics share one type, so the compiler would not notice if they were swapped
    // here and on the statistics page.
    mainWindow.addDialog(Command::ADDRenWu, R::ADDRenWu, over<CADDRenWu>(m_data.renWu));
    mainWindow.addDialog(Command::ADDYuMiao, R::ADDYuMiao, over<CADDYuMiao>(m_data.yuMiao));
    mainWindow.addDialog(Command::ADDWeiXin, R::ADDWeiXin, over<CADDWeiXin>(m_data.weiXin));
}
