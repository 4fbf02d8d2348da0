/*
 * Holds the table of buyer fields and the lists derived from it. Accessors for a text are
 * generated from the record member itself, so the form and the entry checks reach the record
 * without naming its members. The tables are static, built on first use and never changed
 * afterwards, so references to them stay valid. texts() and of() read all(), while the columns of
 * the pool's list are a table of their own.
 */
#include "buyers/BuyerFields.h"

#include <algorithm>
#include <type_traits>

namespace BuyerFields {

namespace {

// The record's text at Member, cut as the record cuts it.
template <auto Member>
Text text(const char* tooLong, int checkedAt)
{
    using Field = std::remove_reference_t<decltype(CYuTang().*Member)>;
    // Member is a template argument, so the lambdas capture nothing and can convert to the plain
    // function pointers in Text. maxLength comes from the member's type, so resizing the record's
    // field moves its limit along.
    return {[](const CYuTang& buyer) { return (buyer.*Member).str(); },
            [](CYuTang& buyer, const QString& typed) { buyer.*Member = typed; }, Field::maxLength,
            QString::fromUtf8(tooLong), checkedAt};
}

QStringList names(std::initializer_list<const char*> utf8)
{
    QStringList all;
    for (const char* name : utf8)
        all << QString::fromUtf8(name);
    return all;
}

} // namespace

const QList<Description>& all()
{
    using enum BuyerField;
    using enum Section;
    // The order here also sets the order of the form's rows within each section. checkedAt is
    // independent of it: WangWang stands first but is checked sixth, after Qu (0) to XingMing (4).
    // An entry without a text also needs its own case in BuyerForm::makeControl, which otherwise
    // gives it an edit that the form never reads back.
    static const QList<Description> described = {
        {WangWang, QStringLiteral("旺旺名"), names({"旺旺", "旺旺号", "旺旺账号", "wangwang", "淘宝账号", "买家旺旺"}),
         Identity, text<&CYuTang::WangWang>("旺旺不要超过字节", 5)},
        {WeiXin, QStringLiteral("微信号"), names({"微信", "weixin", "wechat", "买家微信"}), Identity,
         text<&CYuTang::WeiXin>("微信不要超过字节", 6)},
        {XinYu, QStringLiteral("信誉"), names({"信誉等级", "xinyu", "信用"}), Identity, std::nullopt},
        {Owner, QStringLiteral("归属微信"), names({"归属", "所属微信", "weixinid"}), Identity, std::nullopt},
        {AnQuan, QStringLiteral("安全等级"), names({"安全", "anquan"}), Identity, std::nullopt},
        {XingMing, QStringLiteral("姓名"), names({"名字", "收货人", "xingming"}), Personal,
         text<&CYuTang::XingMing>("姓名不要超过字节", 4)},
        {XingBie, QStringLiteral("性别"), names({"xingbie"}), Personal, std::nullopt},
        {NianLing, QStringLiteral("年龄"), names({"nianling"}), Personal, std::nullopt},
        {ShouJi, QStringLiteral("手机号"), names({"手机", "手机号码", "电话", "联系电话", "shouji"}), Personal,
         text<&CYuTang::ShouJi>("手机不要超过字节", 3)},
        {Sheng, QStringLiteral("省"), names({"省份", "sheng"}), Personal, text<&CYuTang::Sheng>("省份不要超过字节", 2)},
        {Shi, QStringLiteral("市"), names({"城市", "shi"}), Personal, text<&CYuTang::Shi>("市不要超过字节", 1)},
        {Qu, QStringLiteral("区/县"), names({"区", "县", "区县", "qu"}), Personal,
         text<&CYuTang::Qu>("区不要超过字节", 0)},
        {XiangXi, QStringLiteral("详细地址"), names({"地址", "收货地址", "街道地址", "xiangxi"}), Personal,
         text<&CYuTang::XiangXi>("详细地址不要超过字节", 7)},
        {BeiZhu, QStringLiteral("备注信息"), names({"备注", "beizhu"}), Remark,
         text<&CYuTang::BeiZhu>("备注不要超过字节", 8)},
    };
    return described;
}

const Description& of(BuyerField field)
{
    const QList<Description>& described = all();
    const auto it =
        std::find_if(described.cbegin(), described.cend(), [field](const Description& d) { return d.field == field; });
    // Every BuyerField value needs an entry in all(). The assertion checks this in debug builds
    // only, and the next line relies on it.
    Q_ASSERT(it != described.cend());
    return *it;
}

const QList<BuyerField>& texts()
{
    static const QList<BuyerField> typed = [] {
        QList<BuyerField> fields;
        for (const Description& d : all()) {
            // Leaves out XinYu, Owner, AnQuan, XingBie and NianLing, whose values go into the
            // record as numbers.
            if (d.text)
                fields << d.field;
        }
        return fields;
    }();
    return typed;
}

const QList<ListColumn>& listColumns()
{
    using enum BuyerField;
    // The first field of a column has an empty separator, because separators come before the text
    // and not after it. Gender and age appear in no column.
    static const QList<ListColumn> columns = {
        {QStringLiteral("旺旺"), 100, {{WangWang, {}}}},
        {QStringLiteral("微信"), 100, {{WeiXin, {}}}},
        {QStringLiteral("安全等级"), 60, {{AnQuan, {}}}},
        {QStringLiteral("信誉"), 60, {{XinYu, {}}}},
        {QStringLiteral("归属微信"), 70, {{Owner, {}}}},
        {QStringLiteral("个人信息"),
         200,
         {{XingMing, {}},
          {ShouJi, QStringLiteral(",")},
          {Sheng, QStringLiteral(",")},
          {Shi, QStringLiteral(" ")},
          {Qu, QStringLiteral(" ")},
          {XiangXi, QStringLiteral(" ")}},
         true},
        {QStringLiteral("备注信息"), 100, {{BeiZhu, {}}}},
    };
    return columns;
}

} // namespace BuyerFields
