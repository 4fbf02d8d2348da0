/*
 * Decides from lists in memory whether an account name may be used and whether an account may be
 * deleted, and gives the database's refusal codes the same texts. An empty optional lets the
 * operation go on.
 */
#include "catalogue/WeiXinRules.h"

#include "store/NameRules.h"

#include <algorithm>

namespace {

const QString kTaken = QStringLiteral("添加的微信号已经存在");
const QString kOwnsBuyers = QStringLiteral("改微信下有数据,无法删除只能修改");

} // namespace

namespace WeiXinRules {

LengthRule nameLength()
{
    return LengthRule::forField<decltype(CGuiShuWeiXin::WeiXin)>(QStringLiteral("字符超出限额"));
}

// Takes no id to leave out, so an account's own present name counts as taken too.
std::optional<QString> refuseName(const WeiXinList& accounts, const QString& name)
{
    if (std::any_of(accounts.cbegin(), accounts.cend(),
                    [&](const CGuiShuWeiXin& a) { return NameRules::same(a.WeiXin, name); }))
        return kTaken;
    return std::nullopt;
}

std::optional<QString> refuseDeleting(const YuTangList& buyers, const CGuiShuWeiXin& account)
{
    // One buyer carrying the account's id is enough to refuse.
    if (std::any_of(buyers.cbegin(), buyers.cend(), [&](const CYuTang& b) { return b.WeiXinId == account.WeiXinId; }))
        return kOwnsBuyers;
    return std::nullopt;
}

Refusals nameRefusals()
{
    return {{CShuJuKu::kRefusedTaken, kTaken}};
}

Refusals deletingRefusals()
{
    return {{CShuJuKu::kRefusedInUse, kOwnsBuyers}};
}

} // namespace WeiXinRules
