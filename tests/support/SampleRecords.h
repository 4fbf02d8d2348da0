/*
 * Builds filled-in records by value; nothing is stored and the records' own ids are not set here,
 * so a test can change a field before it uses one.
 */
#pragma once

#include "store/Records.h"

// Realistic records for tests, with Chinese texts in every text field.
namespace Sample {

inline CYuTang buyer(const QString& wangwang)
{
    CYuTang b;
    b.WangWang = wangwang;
    b.WeiXin = QStringLiteral("wx_") + wangwang;
    b.AnQuan = 2;
    b.XinYu = 5;
    // The buyer starts with -1 here; a test that needs an owner sets one itself.
    b.WeiXinId = -1;
    b.XingMing = QStringLiteral("张三");
    b.XingBie = 1;
    b.ShouJi = QStringLiteral("13800138000");
    b.NianLing = 28;
    b.Sheng = QStringLiteral("广东省");
    b.Shi = QStringLiteral("深圳市");
    b.Qu = QStringLiteral("南山区");
    b.XiangXi = QStringLiteral("科技园科苑路 15 号");
    b.BeiZhu = QStringLiteral("老客户");
    return b;
}

inline CHuoHao item(qint32 shop, const QString& number)
{
    CHuoHao i;
    i.DianPuId = shop;
    i.HuoHao = number;
    i.BianTi = QStringLiteral("夏季新款连衣裙");
    i.LianJie = QStringLiteral("https://item.example.com/1");
    i.BenJin = 128;
    return i;
}

inline CRenWu task(qint32 shop, qint32 buyerId, int year, int month, int day)
{
    CRenWu t;
    t.DianPuId = shop;
    // Item 3 and keyword 4 are fixed numbers, whatever shop is passed; no such records are created
    // here.
    t.HuoHaoId = 3;
    t.GuanJianZiId = 4;
    t.YuMiaoId = buyerId;
    t.Nian = year;
    t.Yue = month;
    t.Ri = day;
    t.LeiXing = 1;
    t.BenJin = 128;
    t.YongJin = 8;
    return t;
}

} // namespace Sample
