#pragma once

#include "store/Records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// A field of a buyer as the operator meets it: a control of the form, a column of a
// sheet. Each is numbered by the id of its control in the form.
enum class BuyerField : int {
    WangWang = 1007,
    WeiXin = 1008,
    XinYu = 1009,
    Owner = 1010,
    AnQuan = 1011,
    XingBie = 1012,
    XingMing = 1013,
    Sheng = 1014,
    Qu = 1016,
    Shi = 1017,
    NianLing = 1018,
    ShouJi = 1019,
    BeiZhu = 1021,
    XiangXi = 1030,
};

// Every buyer field described once: the form, the sheets, the checks of "录入" and the
// pool's list are made from this.
namespace BuyerFields {

// The part of the form a field is in: the rows at the top, the box "个人信息", or the
// remark row below it.
enum class Section { Identity, Personal, Remark };

// A field the operator types and the record keeps as it is typed.
struct Text {
    QString (*get)(const CYuTang&);
    void (*set)(CYuTang&, const QString&);
    int maxLength;   // as much as the record's field holds
    QString tooLong; // said when a text is cut: "旺旺不要超过字节"
    int checkedAt;   // where among the texts "录入" checks the length of this one
};

struct Description {
    BuyerField field;
    QString label;        // in the form, and a sheet's header
    QStringList variants; // other headers a sheet may name the field by
    Section section;
    std::optional<Text> text; // none for a list's choice or the age
};

// Every field, in the order of the form and of an exported sheet.
const QList<Description>& all();
const Description& of(BuyerField field);
// The fields that are texts, in the same order.
const QList<BuyerField>& texts();

// A column of the pool's list: what it shows is its fields' texts, each after its
// separator ("张三,13800138000,广东省 深圳市 …").
struct ListColumn {
    QString title;
    int width;
    QList<std::pair<BuyerField, QString>> shows;
    // Takes the width the window gains over its default size.
    bool grows = false;
};
const QList<ListColumn>& listColumns();

} // namespace BuyerFields
