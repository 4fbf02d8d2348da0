#include "store/PeerReconcile.h"

#include "store/RecordLookup.h"
#include "store/RecordTables.h"

#include <QSet>

namespace PeerReconcile {

namespace {

// Where the reference keeps each kind, and by which id a record is found there.
template <typename Record>
struct Kept;
template <>
struct Kept<CYuTang> {
    static constexpr auto id = &CYuTang::YuTangId;
    static const YuTangList* list(const KeptCopies& c) { return c.yuTang; }
};
template <>
struct Kept<CGuiShuWeiXin> {
    static constexpr auto id = &CGuiShuWeiXin::WeiXinId;
    static const WeiXinList* list(const KeptCopies& c) { return c.weiXin; }
};
template <>
struct Kept<CDianPu> {
    static constexpr auto id = &CDianPu::DianPuId;
    static const DianPuList* list(const KeptCopies& c) { return c.dianPu; }
};
template <>
struct Kept<CHuoHao> {
    static constexpr auto id = &CHuoHao::HuoHaoId;
    static const HuoHaoList* list(const KeptCopies& c) { return c.huoHao; }
};
template <>
struct Kept<CGuanJianZi> {
    static constexpr auto id = &CGuanJianZi::GuanJianZiId;
    static const GuanJianZiList* list(const KeptCopies& c) { return c.guanJianZi; }
};
template <>
struct Kept<CFenZu> {
    static constexpr auto id = &CFenZu::FenZuId;
    static const FenZuList* list(const KeptCopies& c) { return c.fenZu; }
};
template <>
struct Kept<CDuanYu> {
    static constexpr auto id = &CDuanYu::DuanYuId;
    static const DuanYuList* list(const KeptCopies& c) { return c.duanYu; }
};

template <typename List, typename Record = typename List::value_type>
std::optional<Record> withId(const List& list, qint32 id)
{
    return firstMatching(list, [&](const Record& r) { return r.*Kept<Record>::id == id; });
}

// Whether the reference keeps the kind; a kind it does not keep cannot be told apart.
template <typename Record>
bool keeps(const KeptCopies& reference)
{
    return Kept<Record>::list(reference) != nullptr;
}
template <>
bool keeps<CRenWu>(const KeptCopies& reference)
{
    return reference.renWu && reference.dianPu;
}

template <typename Record>
std::optional<Record> copyOf(const KeptCopies& reference, const RowNow<Record>& read)
{
    return withId(*Kept<Record>::list(reference), read.id);
}

// Tasks are kept per shop: looked for first among the row's shop's, then among all, since
// the copy may still hold a task under the shop it had before.
std::optional<CRenWu> copyOf(const KeptCopies& reference, const RowNow<CRenWu>& read)
{
    const auto withTaskId = [&](const RenWuList& tasks) {
        return firstMatching(tasks, [&](const CRenWu& t) { return t.RenWuId == read.id; });
    };
    if (read.row) {
        const qsizetype position =
            firstWhere(*reference.dianPu, [&](const CDianPu& s) { return s.DianPuId == read.row->DianPuId; });
        if (position >= 0 && position < kShopPositions) {
            if (std::optional<CRenWu> task = withTaskId((*reference.renWu)[size_t(position)]))
                return task;
        }
    }
    for (const RenWuList& tasks : *reference.renWu) {
        if (std::optional<CRenWu> task = withTaskId(tasks))
            return task;
    }
    return std::nullopt;
}

// The update that brings the copy's record to the row, if they differ.
template <typename Record>
std::optional<Change<Record>> updateTo(const Record& copy, const Record& row)
{
    // Every field: the credit level of a buyer too, which the buyer equality leaves out.
    if (sameFields(copy, row))
        return std::nullopt;
    return Change<Record>::updated(copy, row);
}
// A shop or a keyword changes only its name; the windows find the old record by its name.
std::optional<Change<CDianPu>> updateTo(const CDianPu& copy, const CDianPu& row)
{
    if (copy.DianPu == row.DianPu)
        return std::nullopt;
    CDianPu now = copy;
    now.DianPu = row.DianPu;
    return Change<CDianPu>::updated(copy, now);
}
std::optional<Change<CGuanJianZi>> updateTo(const CGuanJianZi& copy, const CGuanJianZi& row)
{
    if (copy.GuanJianZi == row.GuanJianZi)
        return std::nullopt;
    CGuanJianZi now = copy;
    now.GuanJianZi = row.GuanJianZi;
    return Change<CGuanJianZi>::updated(copy, now);
}
// Groups and phrases are never changed in place.
std::optional<Change<CFenZu>> updateTo(const CFenZu&, const CFenZu&)
{
    return std::nullopt;
}
std::optional<Change<CDuanYu>> updateTo(const CDuanYu&, const CDuanYu&)
{
    return std::nullopt;
}

template <typename Record>
std::optional<ChangeMessage> changeOf(const RowNow<Record>& read, const KeptCopies& reference)
{
    if (!keeps<Record>(reference))
        return std::nullopt;
    const std::optional<Record> copy = copyOf(reference, read);
    if (read.row && !copy)
        return Change<Record>::added(*read.row);
    if (!read.row && copy)
        return Change<Record>::deleted(*copy);
    if (read.row && copy) {
        if (std::optional<Change<Record>> update = updateTo(*copy, *read.row))
            return *update;
    }
    return std::nullopt;
}

std::optional<ChangeMessage> changeOf(const BuyersNow& read, const KeptCopies& reference)
{
    if (!reference.yuTang)
        return std::nullopt;
    QSet<qint32> kept;
    kept.reserve(reference.yuTang->size());
    for (const CYuTang& buyer : *reference.yuTang)
        kept.insert(buyer.YuTangId);
    BuyersAdded lacking;
    for (const CYuTang& buyer : read.buyers) {
        if (!kept.contains(buyer.YuTangId))
            lacking.buyers << buyer;
    }
    if (lacking.buyers.isEmpty())
        return std::nullopt;
    return lacking;
}

} // namespace

std::optional<ChangeMessage> changeFor(const PeerRowState& read, const KeptCopies& reference)
{
    return std::visit([&](const auto& now) { return changeOf(now, reference); }, read);
}

} // namespace PeerReconcile
