#pragma once

#include "store/Records.h"
#include "tasks/BuyerTextIndex.h"
#include "widgets/Outcome.h"

#include <QDate>
#include <QStringList>
#include <optional>
#include <variant>

// What the task dialog decides without drawing: how the typed WangWang reads against the
// buyers, which buyers it suggests, the ids a task takes from the chosen shop, item and
// keyword, the once-per-day rule and the texts of a task row. Everything runs over the
// dialog's copies; nothing asks the database.
namespace TaskRules {

enum class BuyerMatch { None, Partial, Exact };

// None when text is empty or no buyer's WangWang or WeChat number contains it. Otherwise
// only the first buyer that contains it is tested: exact when its WangWang or WeChat
// number is text, partial when not. index is made over buyers.
BuyerMatch classify(const YuTangList& buyers, const BuyerTextIndex& index, const QString& text);

// The refusal of a task for a buyer the copies do not hold.
inline const QString kNoBuyer = QStringLiteral("您输入的旺旺名不正确,或者还没有添加该鱼苗");

// The position of the first buyer whose WangWang is exactly wangWang, or -1: the buyer a
// task is added for. One walk per add is cheap; an index kept from the dialog's creation
// would cost every page that hosts a task dialog its opening time.
qsizetype firstWithWangWang(const YuTangList& buyers, const QString& wangWang);

// A task's day as "2018年3月7日": its three numbers as stored, a day or not.
QString dayText(const CRenWu& task);
// The calendar day a task's numbers name, or none.
std::optional<QDate> dayOf(const CRenWu& task);
void setDay(CRenWu& task, const QDate& day);

// A row of the task list: task number, WangWang, WeChat number, shop, item number and
// keyword (each empty when the copy has no record of that id), day.
QStringList taskCells(const CRenWu& task, const CYuTang& buyer, const QString& shopName, const HuoHaoList& items,
                      const GuanJianZiList& keywords);

// What the boxes have chosen, by the ids their entries carry.
struct Choice {
    std::optional<qint32> shopId;
    std::optional<qint32> itemId;
    std::optional<qint32> keywordId;
};

// The ids a task takes from the choice.
struct Resolved {
    qint32 DianPuId;
    qint32 HuoHaoId;
    qint32 GuanJianZiId;
};

// The chosen shop, an item of that shop and a keyword of that item, as the copies hold
// them; or the refusal: a box without a choice (shop, item, keyword), then a choice the
// copies no longer hold (keyword, shop, item).
std::variant<Resolved, QString> resolve(const DianPuList& shops, const HuoHaoList& items,
                                        const GuanJianZiList& keywords, const Choice& choice);

inline const QString kDoneThatDay =
    QStringLiteral("该会员这个一天已经做过一次了,注意！！如果真的需要做2次,可以修改本金*2 佣金*2表示");

// The refusals of a task whose buyer or keyword the database no longer holds (another
// client deleted it), or whose day its buyer did the keyword already (another client stored
// that task): the texts of the same refusals made on the copies.
Refusals storeRefusals();

// Whether the task's shop already has another task of the same buyer with the same
// keyword on the same day; a task being changed does not block itself, a new one has no
// number yet. Item, type and money take no part: a second order of a day is recorded as
// one task with both amounts doubled.
bool doneThatDay(const DianPuList& shops, const RenWuLists& tasks, const CRenWu& task);

// The task with this number in a collection, or none.
std::optional<CRenWu> findTask(const RenWuList& tasks, qint32 taskId);
// The task with this number in any shop's collection, or none.
std::optional<CRenWu> findTaskAnywhere(const RenWuLists& tasks, qint32 taskId);

} // namespace TaskRules
