#pragma once

#include "store/Records.h"

#include <array>
#include <optional>
#include <utility>
#include <variant>

// The first number of the program's own messages.
inline constexpr int WM_USER = 0x400;

// The numbers of the messages that announce every change of a row to the windows that
// hold copies of it. The numbers are fixed: a change's number names its record kind and
// what happened, and changes travel between clients under it.
enum ChangeMessageId : int {
    WM_YUTANG_ADD = WM_USER + 3,
    WM_YUTANG_UPDATE = WM_USER + 4,
    WM_YUTANG_DELETE = WM_USER + 5,
    WM_WEIXIN_ADD = WM_USER + 6,
    WM_WEIXIN_UPDATE = WM_USER + 7,
    WM_WEIXIN_DELETE = WM_USER + 8,
    WM_DIANPU_ADD = WM_USER + 9,
    WM_DIANPU_UPDATE = WM_USER + 10,
    WM_DIANPU_DELETE = WM_USER + 11,
    WM_HUOHAO_ADD = WM_USER + 12,
    WM_HUOHAO_UPDATE = WM_USER + 13,
    WM_HUOHAO_DELETE = WM_USER + 14,
    WM_GUANJIANZI_ADD = WM_USER + 15,
    WM_GUANJIANZI_UPDATE = WM_USER + 16,
    WM_GUANJIANZI_DELETE = WM_USER + 17,
    WM_RENWU_ADD = WM_USER + 18,
    WM_RENWU_UPDATE = WM_USER + 19,
    WM_RENWU_DELETE = WM_USER + 20,
    WM_FENZU_ADD = WM_USER + 21,
    WM_FENZU_UPDATE = WM_USER + 22, // reserved: forwarded, never sent
    WM_FENZU_DELETE = WM_USER + 23,
    WM_DUANYU_ADD = WM_USER + 24,
    WM_DUANYU_UPDATE = WM_USER + 25, // reserved: forwarded, never sent
    WM_DUANYU_DELETE = WM_USER + 26,
    // Buyers stored together by an import, announced once for the whole batch. WM_USER + 27
    // and + 28 once carried the announcement and the tray icon and stay unused, so that no
    // older client mistakes them.
    WM_YUTANG_ADD_BATCH = WM_USER + 29,
};

enum class ChangeKind { Added = 0, Updated = 1, Deleted = 2 };

// One change of one row, as every window that keeps the row's kind is told of it. Each
// receiver gets its own copy, so a window that changes its collections meanwhile never
// changes what the next window is told.
template <typename Record>
struct Change {
    using RecordType = Record;

    ChangeKind kind;
    Record record; // as stored (read back after the insert), as it was before the update, or as deleted
    Record now;    // an update's new values (a shop or keyword: the old record under its new name)

    static Change added(const Record& stored) { return {ChangeKind::Added, stored, stored}; }
    static Change updated(const Record& old, const Record& now) { return {ChangeKind::Updated, old, now}; }
    static Change deleted(const Record& gone) { return {ChangeKind::Deleted, gone, gone}; }
};

// Buyers an import stored in one transaction, in id order, as read back: every window that
// keeps buyers hears of the batch once (WM_YUTANG_ADD_BATCH), and follows it as it would
// follow each buyer's addition in turn.
struct BuyersAdded {
    static constexpr ChangeKind kind = ChangeKind::Added;
    YuTangList buyers;
};

// A change of any kind: one alternative per record kind, and the batch of buyers last.
using ChangeMessage = std::variant<Change<CYuTang>, Change<CGuiShuWeiXin>, Change<CDianPu>, Change<CHuoHao>,
                                   Change<CGuanJianZi>, Change<CRenWu>, Change<CFenZu>, Change<CDuanYu>, BuyersAdded>;

// The record kinds of ChangeMessage: every alternative but the batch.
inline constexpr size_t kRecordKinds = std::variant_size_v<ChangeMessage> - 1;
template <size_t I>
using RecordOfKind = typename std::variant_alternative_t<I, ChangeMessage>::RecordType;

// The three numbers that announce an addition, update and deletion of a record kind; a
// kind without its numbers does not compile.
struct ChangeNumbers {
    int added;
    int updated;
    int deleted;

    constexpr int of(ChangeKind kind) const
    {
        return kind == ChangeKind::Added ? added : kind == ChangeKind::Updated ? updated : deleted;
    }
    constexpr bool holds(int message) const { return message == added || message == updated || message == deleted; }
};
template <typename Record>
constexpr ChangeNumbers numbersMissingFor()
{
    static_assert(sizeof(Record) == 0, "every record kind of ChangeMessage has its three message numbers");
    return {};
}
template <typename Record>
constexpr ChangeNumbers kChangeNumbers = numbersMissingFor<Record>();
template <>
inline constexpr ChangeNumbers kChangeNumbers<CYuTang>{WM_YUTANG_ADD, WM_YUTANG_UPDATE, WM_YUTANG_DELETE};
template <>
inline constexpr ChangeNumbers kChangeNumbers<CGuiShuWeiXin>{WM_WEIXIN_ADD, WM_WEIXIN_UPDATE, WM_WEIXIN_DELETE};
template <>
inline constexpr ChangeNumbers kChangeNumbers<CDianPu>{WM_DIANPU_ADD, WM_DIANPU_UPDATE, WM_DIANPU_DELETE};
template <>
inline constexpr ChangeNumbers kChangeNumbers<CHuoHao>{WM_HUOHAO_ADD, WM_HUOHAO_UPDATE, WM_HUOHAO_DELETE};
template <>
inline constexpr ChangeNumbers kChangeNumbers<CGuanJianZi>{WM_GUANJIANZI_ADD, WM_GUANJIANZI_UPDATE,
                                                           WM_GUANJIANZI_DELETE};
template <>
inline constexpr ChangeNumbers kChangeNumbers<CRenWu>{WM_RENWU_ADD, WM_RENWU_UPDATE, WM_RENWU_DELETE};
template <>
inline constexpr ChangeNumbers kChangeNumbers<CFenZu>{WM_FENZU_ADD, WM_FENZU_UPDATE, WM_FENZU_DELETE};
template <>
inline constexpr ChangeNumbers kChangeNumbers<CDuanYu>{WM_DUANYU_ADD, WM_DUANYU_UPDATE, WM_DUANYU_DELETE};

// Every kind's numbers, in the order of ChangeMessage's alternatives.
inline constexpr std::array<ChangeNumbers, kRecordKinds> kNumbersOfKinds = []<size_t... I>(std::index_sequence<I...>)
{
    return std::array<ChangeNumbers, kRecordKinds>{kChangeNumbers<RecordOfKind<I>>...};
}
(std::make_index_sequence<kRecordKinds>{});

namespace ChangeMessagesCheck {
constexpr bool numbersAreDistinct()
{
    std::array<int, 3 * kRecordKinds + 1> all{};
    size_t n = 0;
    for (const ChangeNumbers& k : kNumbersOfKinds) {
        all[n++] = k.added;
        all[n++] = k.updated;
        all[n++] = k.deleted;
    }
    all[n] = WM_YUTANG_ADD_BATCH;
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = i + 1; j < all.size(); ++j) {
            if (all[i] == all[j])
                return false;
        }
    }
    return true;
}
} // namespace ChangeMessagesCheck
// Changes travel between clients under their numbers: two kinds must never share one.
static_assert(ChangeMessagesCheck::numbersAreDistinct(), "two changes share a message number");

// The index of the record kind of ChangeMessage that a number announces; nothing for the
// batch or a number of no change.
constexpr std::optional<size_t> kindOfMessage(int message)
{
    for (size_t i = 0; i < kNumbersOfKinds.size(); ++i) {
        if (kNumbersOfKinds[i].holds(message))
            return i;
    }
    return std::nullopt;
}

// The message number that announces the change.
int messageOf(const ChangeMessage& change);

// A window that keeps copies of records: it is handed each change of a kind it keeps.
// Every handler does nothing unless the window overrides it.
class ChangeReceiver {
public:
    virtual ~ChangeReceiver() = default;

    virtual void receive(const Change<CYuTang>&) {}
    virtual void receive(const Change<CGuiShuWeiXin>&) {}
    virtual void receive(const Change<CDianPu>&) {}
    virtual void receive(const Change<CHuoHao>&) {}
    virtual void receive(const Change<CGuanJianZi>&) {}
    virtual void receive(const Change<CRenWu>&) {}
    virtual void receive(const Change<CFenZu>&) {}
    virtual void receive(const Change<CDuanYu>&) {}
    // A window that can take a batch at once overrides this; by default it hears of each
    // buyer's addition in turn.
    virtual void receive(const BuyersAdded& batch)
    {
        for (const CYuTang& buyer : batch.buyers)
            receive(Change<CYuTang>::added(buyer));
    }
};

// Hands the change to the receiver's handler of its kind.
void deliver(const ChangeMessage& change, ChangeReceiver& receiver);
