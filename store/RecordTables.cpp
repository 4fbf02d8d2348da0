#include "store/RecordTables.h"

using RecordFields::field;

template <>
const RecordTable<CDianPu>& recordTable()
{
    static const RecordTable<CDianPu> t{
        "DianPu", "DianPuId", {field<&CDianPu::DianPuId>("DianPuId"), field<&CDianPu::DianPu>("DianPu")}};
    return t;
}

template <>
const RecordTable<CHuoHao>& recordTable()
{
    static const RecordTable<CHuoHao> t{"HuoHao",
                                        "HuoHaoId",
                                        {field<&CHuoHao::HuoHaoId>("HuoHaoId"), field<&CHuoHao::HuoHao>("HuoHao"),
                                         field<&CHuoHao::BianTi>("BianTi"), field<&CHuoHao::LianJie>("LianJie"),
                                         field<&CHuoHao::BenJin>("BenJin"),
                                         field<&CHuoHao::DianPuId>("DianPuId", Update::Keeps)}};
    return t;
}

template <>
const RecordTable<CGuanJianZi>& recordTable()
{
    static const RecordTable<CGuanJianZi> t{"GuanJianZi",
                                            "GuanJianZiId",
                                            {field<&CGuanJianZi::GuanJianZiId>("GuanJianZiId"),
                                             field<&CGuanJianZi::GuanJianZi>("GuanJianZi"),
                                             field<&CGuanJianZi::HuoHaoId>("HuoHaoId", Update::Keeps)}};
    return t;
}

template <>
const RecordTable<CGuiShuWeiXin>& recordTable()
{
    static const RecordTable<CGuiShuWeiXin> t{
        "WeiXin", "WeiXinId", {field<&CGuiShuWeiXin::WeiXinId>("WeiXinId"), field<&CGuiShuWeiXin::WeiXin>("WeiXin")}};
    return t;
}

template <>
const RecordTable<CYuTang>& recordTable()
{
    static const RecordTable<CYuTang> t{
        "YuTang",
        "YuTangId",
        {field<&CYuTang::YuTangId>("YuTangId"), field<&CYuTang::WangWang>("WangWang", Update::Keeps),
         field<&CYuTang::WeiXin>("WeiXin"), field<&CYuTang::AnQuan>("AnQuan"), field<&CYuTang::XinYu>("XinYu"),
         field<&CYuTang::WeiXinId>("WeiXinId"), field<&CYuTang::XingMing>("XingMing"),
         field<&CYuTang::XingBie>("XingBie"), field<&CYuTang::ShouJi>("ShouJi"), field<&CYuTang::NianLing>("NianLing"),
         field<&CYuTang::Sheng>("Sheng"), field<&CYuTang::Shi>("Shi"), field<&CYuTang::Qu>("Qu"),
         field<&CYuTang::XiangXi>("XiangXi"), field<&CYuTang::BeiZhu>("BeiZhu")}};
    return t;
}

template <>
const RecordTable<CRenWu>& recordTable()
{
    static const RecordTable<CRenWu> t{"RenWu",
                                       "RenWuId",
                                       {field<&CRenWu::RenWuId>("RenWuId"), field<&CRenWu::LeiXing>("LeiXing"),
                                        field<&CRenWu::BenJin>("BenJin"), field<&CRenWu::YongJin>("YongJin"),
                                        field<&CRenWu::Nian>("Nian"), field<&CRenWu::Yue>("Yue"),
                                        field<&CRenWu::Ri>("Ri"), field<&CRenWu::GuanJianZiId>("GuanJianZiId"),
                                        field<&CRenWu::YuMiaoId>("YuMiaoId", Update::Keeps),
                                        field<&CRenWu::HuoHaoId>("HuoHaoId"), field<&CRenWu::DianPuId>("DianPuId")}};
    return t;
}

template <>
const RecordTable<CFenZu>& recordTable()
{
    static const RecordTable<CFenZu> t{
        "FenZu", "FenZuId", {field<&CFenZu::FenZuId>("FenZuId"), field<&CFenZu::FenZu>("FenZu")}};
    return t;
}

template <>
const RecordTable<CDuanYu>& recordTable()
{
    static const RecordTable<CDuanYu> t{"DuanYu",
                                        "DuanYuId",
                                        {field<&CDuanYu::DuanYuId>("DuanYuId"), field<&CDuanYu::FenZuId>("FenZuId"),
                                         field<&CDuanYu::DuanYu>("DuanYu")}};
    return t;
}
