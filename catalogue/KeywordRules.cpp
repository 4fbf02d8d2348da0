/*
 * Decides from lists in memory whether a keyword may be added or deleted, and pairs the database's
 * refusal codes with texts for the same cases. The in-memory checks and the tables draw on the
 * same strings, so the user reads one wording whichever side objects. An empty optional means
 * there is no objection.
 */
#include "catalogue/KeywordRules.h"

#include "store/NameRules.h"

#include <algorithm>

namespace {

const QString kHasTasks = QStringLiteral("该关键字下有任务,无法删除只能修改");

QString alreadyThere(const QString& keyword)
{
    return QStringLiteral("该货号下【%1】已存在,请添加新的关键字").arg(keyword);
}

} // namespace

namespace KeywordRules {

LengthRule keywordLength()
{
    return LengthRule::forField<decltype(CGuanJianZi::GuanJianZi)>(QStringLiteral("不要超过字节上限"));
}

std::optional<QString> refuseAdding(const GuanJianZiList& keywords, qint32 itemId, const QString& keyword)
{
    // Item and name must both match, so the same keyword under another item is no obstacle.
    if (std::any_of(keywords.cbegin(), keywords.cend(), [&](const CGuanJianZi& k) {
            return k.HuoHaoId == itemId && NameRules::same(k.GuanJianZi, keyword);
        }))
        return alreadyThere(keyword);
    return std::nullopt;
}

Refusals addingRefusals(const QString& keyword)
{
    return {{CShuJuKu::kRefusedTaken, alreadyThere(keyword)},
            {CShuJuKu::kRefusedGone, QStringLiteral("没找到这个货号,请刷新一下")}};
}

std::optional<QString> refuseDeleting(qsizetype shopsHeld, const RenWuLists& tasks, const CGuanJianZi& keyword)
{
    // With shopsHeld 3, tasks[0] to tasks[2] are searched; a larger count is capped so that k
    // stays below kShopPositions.
    const qsizetype positions = std::min<qsizetype>(shopsHeld, kShopPositions);
    for (qsizetype k = 0; k < positions; ++k) {
        const RenWuList& shopTasks = tasks[size_t(k)];
        if (std::any_of(shopTasks.cbegin(), shopTasks.cend(),
                        [&](const CRenWu& t) { return t.GuanJianZiId == keyword.GuanJianZiId; }))
            return kHasTasks;
    }
    return std::nullopt;
}

Refusals deletingRefusals()
{
    return {{CShuJuKu::kRefusedInUse, kHasTasks}};
}

} // namespace KeywordRules
