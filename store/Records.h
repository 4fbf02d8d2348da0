#pragma once

#include "store/ChunkedList.h"
#include "store/FixedText.h"

#include <QList>
#include <QtGlobal>
#include <array>

// One record class per data table; each field is named after its column. Texts hold at
// most their capacity minus one code units (see FixedText).

struct CDianPu { // shop
    qint32 DianPuId = -1;
    FixedText<22> DianPu;
};

struct CHuoHao { // item of a shop
    qint32 HuoHaoId = -1;
    qint32 DianPuId = -1;
    FixedText<40> HuoHao;
    FixedText<62> BianTi;
    FixedText<300> LianJie;
    qint32 BenJin = 0;

    // Items match by content; the id takes no part.
    bool operator==(const CHuoHao& other) const;
    // Takes the ids only where the source carries one (not -1), the rest always.
    CHuoHao merge(const CHuoHao& source);
};

struct CGuanJianZi { // search keyword of an item
    qint32 HuoHaoId = -1;
    FixedText<62> GuanJianZi;
    qint32 GuanJianZiId = -1;
};

struct CGuiShuWeiXin { // the account's own WeChat account
    qint32 WeiXinId = 0;
    FixedText<30> WeiXin;
};

struct CYuTang { // buyer in the pond
    FixedText<50> WangWang;
    FixedText<30> WeiXin;
    qint32 AnQuan = 0;
    qint32 XinYu = 0;
    qint32 WeiXinId = -1;
    qint32 YuTangId = 0;
    FixedText<32> XingMing;
    FixedText<32> ShouJi;
    qint32 XingBie = 2;
    qint32 NianLing = 0;
    FixedText<32> Sheng;
    FixedText<32> Shi;
    FixedText<32> Qu;
    FixedText<102> XiangXi;
    FixedText<300> BeiZhu;

    // Buyers match on every field but the credit level.
    bool operator==(const CYuTang& other) const;
    // Takes YuTangId and WeiXinId only where the source's value is not 0, the rest always.
    CYuTang merge(const CYuTang& source);
};

struct CRenWu { // task: a buyer ordered an item of a shop on a day
    qint32 HuoHaoId = -1;
    qint32 DianPuId = -1;
    qint32 RenWuId = -1;
    qint32 YuMiaoId = -1;
    qint32 Nian = 0;
    qint32 Yue = 0;
    qint32 Ri = 0;
    qint32 GuanJianZiId = 0;
    qint32 LeiXing = 0;
    qint32 YongJin = -1;
    qint32 BenJin = 0;

    // A source with a negative year changes nothing; otherwise the ids are taken where the
    // source carries one (not -1) and the date, money and type always.
    CRenWu merge(const CRenWu& source);
};

struct CFenZu { // group of shortcut phrases
    qint32 FenZuId = -1;
    FixedText<30> FenZu;
};

struct CDuanYu { // shortcut phrase
    qint32 FenZuId = -1;
    qint32 DuanYuId = -1;
    FixedText<800> DuanYu;
};

// Texts are QStrings underneath, which move in memory as plain bytes: lists of records grow
// and shrink by reallocating, not by moving record after record.
Q_DECLARE_TYPEINFO(CDianPu, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(CHuoHao, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(CGuanJianZi, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(CGuiShuWeiXin, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(CYuTang, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(CFenZu, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(CDuanYu, Q_RELOCATABLE_TYPE);

// An account has at most ten shops; task collections are kept one per shop position.
inline constexpr int kShopPositions = 10;

using DianPuList = QList<CDianPu>;
using HuoHaoList = QList<CHuoHao>;
using GuanJianZiList = QList<CGuanJianZi>;
using WeiXinList = QList<CGuiShuWeiXin>;
// Every window keeps a copy of the buyers and of the tasks, the collections that run to a
// hundred thousand and more: their copies share what none of them has changed.
using YuTangList = ChunkedList<CYuTang>;
using RenWuList = ChunkedList<CRenWu>;
using RenWuLists = std::array<RenWuList, kShopPositions>;
using FenZuList = QList<CFenZu>;
using DuanYuList = QList<CDuanYu>;
