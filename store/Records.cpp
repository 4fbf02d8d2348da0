/*
 * Compares records and merges one into another, changing the target in place and returning a copy
 * of it. Ids pass through takeUnless with a "not given" value of -1 for items and tasks but 0 for
 * buyers; other fields are overwritten even by empty texts or zeros.
 */
#include "store/Records.h"

#include "store/RecordTables.h"

namespace {

// Takes source into target unless source holds the "not given" value.
void takeUnless(qint32& target, qint32 source, qint32 notGiven)
{
    if (source != notGiven)
        target = source;
}

} // namespace

bool CHuoHao::operator==(const CHuoHao& other) const
{
    // The shop id counts, so the same item text in two shops makes two items.
    return DianPuId == other.DianPuId && HuoHao == other.HuoHao && BianTi == other.BianTi && LianJie == other.LianJie &&
           BenJin == other.BenJin;
}

CHuoHao CHuoHao::merge(const CHuoHao& source)
{
    takeUnless(HuoHaoId, source.HuoHaoId, -1);
    takeUnless(DianPuId, source.DianPuId, -1);
    HuoHao = source.HuoHao;
    BianTi = source.BianTi;
    LianJie = source.LianJie;
    BenJin = source.BenJin;
    return *this;
}

bool CYuTang::operator==(const CYuTang& other) const
{
    // The id first: a search of the pool for one buyer passes over every other at once.
    if (YuTangId != other.YuTangId)
        return false;
    // Evening out the credit in a copy keeps it from deciding the comparison.
    CYuTang sameCredit = other;
    sameCredit.XinYu = XinYu;
    return sameFields(*this, sameCredit);
}

CYuTang CYuTang::merge(const CYuTang& source)
{
    // The whole-record assignment overwrites both ids, so they are saved first: with 7 here, a
    // source id of 0 restores 7, while 9 gives 9.
    const qint32 keptYuTangId = YuTangId;
    const qint32 keptWeiXinId = WeiXinId;
    *this = source;
    YuTangId = keptYuTangId;
    WeiXinId = keptWeiXinId;
    takeUnless(YuTangId, source.YuTangId, 0);
    takeUnless(WeiXinId, source.WeiXinId, 0);
    return *this;
}

CRenWu CRenWu::merge(const CRenWu& source)
{
    // Year 0, the default, passes and overwrites the date.
    if (source.Nian < 0)
        return *this;
    takeUnless(DianPuId, source.DianPuId, -1);
    takeUnless(HuoHaoId, source.HuoHaoId, -1);
    takeUnless(GuanJianZiId, source.GuanJianZiId, -1);
    takeUnless(RenWuId, source.RenWuId, -1);
    takeUnless(YuMiaoId, source.YuMiaoId, -1);
    Nian = source.Nian;
    Yue = source.Yue;
    Ri = source.Ri;
    BenJin = source.BenJin;
    LeiXing = source.LeiXing;
    YongJin = source.YongJin;
    return *this;
}
