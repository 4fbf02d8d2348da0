#pragma once

// The main window's command ids; each action carries its id as its object name.
namespace Command {
inline constexpr int YuLanYuMiao = 32771;   // 鱼苗管理
inline constexpr int RenWuZhuShou = 32772;  // 任务助手
inline constexpr int YuLanRenWu = 32773;    // 任务统计
inline constexpr int ADDYuMiao = 32777;     // 鱼塘操作
inline constexpr int ADDWeiXin = 32779;     // 微信操作
inline constexpr int ADDDianPu = 32781;     // 店铺操作
inline constexpr int ADDHuoHao = 32783;     // 货号操作
inline constexpr int ADDGuanJianZi = 32785; // 关键字操作
inline constexpr int ADDRenWu = 32787;      // 任务操作
inline constexpr int GeRenZhongXin = 32788; // 个人中心
inline constexpr int ShowInterface = 32789; // 显示界面
inline constexpr int HideInterface = 32790; // 隐藏界面
inline constexpr int Quit = 32791;          // 退出
inline constexpr int ContactAdmin = 32792;  // 联系管理员
} // namespace Command

// The pages the main window hosts, by index.
namespace Page {
inline constexpr int GeRenZhongXin = 0;
inline constexpr int YuLanYuMiao = 1;
inline constexpr int YuLanRenWu = 2;
inline constexpr int RenWuZhuShou = 3;
} // namespace Page
