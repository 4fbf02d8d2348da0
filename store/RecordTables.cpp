/*
 * Binds each record type to its table, its id column and its fields, as the one description that
 * the SQL, the readers and the comparison of records share. RecordReader finds columns by name,
 * but PostgresRows::readInto pairs the query's columns with the fields by position, so the order
 * in each list matters. Each table is built at its first use and then shared by reference.
 */
#include "store/RecordTables.h"

using RecordFields::field;

template <>
const RecordTable<CDianPu>& recordTable()
{
    // The name comes first and the id second. If a query selected them the other way round,
    // PostgresRows would decode the id's four bytes as the name's text.
    static const RecordTable<CDianPu> t{
        "DianPu", "DianPuId", {field<&CDianPu::DianPu>("DianPu"), field<&CDianPu::DianPuId>("DianPuId")}};
    return t;
}

template <>
const RecordTable<CYuTang>& recordTable()
{
    // Fifteen fields, YuTangId second. PostgresRows fills only as many as the query returns, so
    // with fourteen columns BeiZhu would keep its default.
    static const RecordTable<CYuTang> t{
        "YuTang",
        "YuTangId",
        {field<&CYuTang::WangWang>("WangWang"), field<&CYuTang::YuTangId>("YuTangId"),
         field<&CYuTang::WeiXin>("WeiXin"), field<&CYuTang::XinYu>("XinYu"), field<&CYuTang::AnQuan>("AnQuan"),
         field<&CYuTang::WeiXinId>("WeiXinId"), field<&CYuTang::XingMing>("XingMing"),
         field<&CYuTang::XingBie>("XingBie"), field<&CYuTang::ShouJi>("ShouJi"), field<&CYuTang::NianLing>("NianLing"),
         field<&CYuTang::Sheng>("Sheng"), field<&CYuTang::Shi>("Shi"), field<&CYuTang::Qu>("Qu"),
         field<&CYuTang::XiangXi>("XiangXi"), field<&CYuTang::BeiZhu>("BeiZhu")}};
    return t;
}

template <>
const RecordTable<CHuoHao>& recordTable()
{
    // PeerReconcile compares every field listed here, so a difference in any of the six makes an
    // update.
    static const RecordTable<CHuoHao> t{"HuoHao",
                                        "HuoHaoId",
                                        {field<&CHuoHao::DianPuId>("DianPuId"), field<&CHuoHao::HuoHao>("HuoHao"),
                                         field<&CHuoHao::BianTi>("BianTi"), field<&CHuoHao::LianJie>("LianJie"),
                                         field<&CHuoHao::BenJin>("BenJin"), field<&CHuoHao::HuoHaoId>("HuoHaoId")}};
    return t;
}

template <>
const RecordTable<CGuanJianZi>& recordTable()
{
    // For this type PeerReconcile compares GuanJianZi alone; a different HuoHaoId by itself brings
    // no update.
    static const RecordTable<CGuanJianZi> t{"GuanJianZi",
                                            "GuanJianZiId",
                                            {field<&CGuanJianZi::HuoHaoId>("HuoHaoId"),
                                             field<&CGuanJianZi::GuanJianZi>("GuanJianZi"),
                                             field<&CGuanJianZi::GuanJianZiId>("GuanJianZiId")}};
    return t;
}

template <>
const RecordTable<CRenWu>& recordTable()
{
    // DianPuId also steers PeerReconcile, which searches the tasks of that shop before those of
    // the others.
    static const RecordTable<CRenWu> t{
        "RenWu",
        "RenWuId",
        {field<&CRenWu::DianPuId>("DianPuId"), field<&CRenWu::HuoHaoId>("HuoHaoId"),
         field<&CRenWu::YuMiaoId>("YuMiaoId"), field<&CRenWu::GuanJianZiId>("GuanJianZiId"),
         field<&CRenWu::LeiXing>("LeiXing"), field<&CRenWu::BenJin>("BenJin"), field<&CRenWu::YongJin>("YongJin"),
         field<&CRenWu::Nian>("Nian"), field<&CRenWu::Yue>("Yue"), field<&CRenWu::Ri>("Ri"),
         field<&CRenWu::RenWuId>("RenWuId")}};
    return t;
}

template <>
const RecordTable<CGuiShuWeiXin>& recordTable()
{
    // The table is called WeiXin, unlike the record type. The buyers' table has columns of these
    // two names as well, filled through its own list.
    static const RecordTable<CGuiShuWeiXin> t{
        "WeiXin", "WeiXinId", {field<&CGuiShuWeiXin::WeiXin>("WeiXin"), field<&CGuiShuWeiXin::WeiXinId>("WeiXinId")}};
    return t;
}

template <>
const RecordTable<CDuanYu>& recordTable()
{
    // FenZuId ties the phrase to its group, while DuanYuId is the id a row is looked up by.
    static const RecordTable<CDuanYu> t{"DuanYu",
                                        "DuanYuId",
                                        {field<&CDuanYu::DuanYu>("DuanYu"), field<&CDuanYu::FenZuId>("FenZuId"),
                                         field<&CDuanYu::DuanYuId>("DuanYuId")}};
    return t;
}

template <>
const RecordTable<CFenZu>& recordTable()
{
    static const RecordTable<CFenZu> t{
        "FenZu", "FenZuId", {field<&CFenZu::FenZu>("FenZu"), field<&CFenZu::FenZuId>("FenZuId")}};
    return t;
}
