#pragma once

#include "store/Records.h"

#include <QDate>
#include <QList>
#include <limits>
#include <optional>

// Which buyers are due for a task: those whose latest task in the chosen shop (or in any
// shop) is at least a given number of days old, or who have none, and who meet minimum
// safety and credit levels, an owner WeChat account and a gender. Each listed buyer
// carries its interval value: the days since that task, or kNoTask.
namespace AssistantFilter {

// The interval value of a buyer without a task, shown as "暂无"; later than any task.
inline constexpr qint64 kNoTask = std::numeric_limits<qint64>::max();

struct Criteria {
    qint32 interval = 20;
    // The shop's position in the shop collection; none for "所有店铺".
    std::optional<qsizetype> shop;
    qint32 safety = 0;
    qint32 credit = 0;
    // The WeiXinId every listed buyer must have; none for "不限制".
    std::optional<qint32> owner;
    // The gender every listed buyer must have; none for "不限制".
    std::optional<qint32> gender;
    QDate today;
};

struct Listed {
    qsizetype buyer; // position in the buyer collection
    qint64 interval;

    bool operator==(const Listed&) const = default;
};

// Calendar days from the task's date to today: 0 for a task of today, negative for a task
// dated later. A date that names no calendar day (31 February, month 13) counts on from
// the month's first day, so every stored date has a place.
qint64 elapsedDays(const CRenWu& task, const QDate& today);

bool passesAttributes(const CYuTang& buyer, const Criteria& criteria);

// The listed buyers in buyer collection order, each with the days since its latest task
// (the task with the latest date, wherever it stands in the collection). One shop: that
// task in the shop decides; under the interval, or of today, it leaves the buyer out.
// All shops: every task, in shop order and then collection order, falls on the first buyer
// still listed with its buyer id; one under the interval leaves that buyer out. Runs in
// time linear in buyers plus tasks.
QList<Listed> run(const YuTangList& buyers, const DianPuList& shops, const RenWuLists& tasks, const Criteria& criteria);

} // namespace AssistantFilter
