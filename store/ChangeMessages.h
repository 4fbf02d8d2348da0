#pragma once

#include "store/Records.h"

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
    // Buyers stored together by an import, announced once for the whole batch. Not one of
    // the specified numbers (WM_USER + 27 and + 28 are the notice's and the version's).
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

// A change of any kind. The alternatives are in the order of the message numbers: the
// kind at index i has the three numbers from WM_YUTANG_ADD + 3i; the batch of buyers comes
// last, under its own number.
using ChangeMessage = std::variant<Change<CYuTang>, Change<CGuiShuWeiXin>, Change<CDianPu>, Change<CHuoHao>,
                                   Change<CGuanJianZi>, Change<CRenWu>, Change<CFenZu>, Change<CDuanYu>,
                                   BuyersAdded>;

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
