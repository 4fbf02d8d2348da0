#pragma once

#include "store/ChangeMessages.h"
#include "store/KeptCopies.h"
#include "store/Upkeep.h"

// A window whose copies follow every change by the common upkeep: it names the
// collections it keeps, and overrides followed() for a kind it draws. A window that must
// act while its copy changes (a model announcing its rows) overrides receive() instead.
class CopyKeeper : public ChangeReceiver {
public:
    explicit CopyKeeper(const KeptCopies& copies)
        : m_copies(copies)
    {
    }

    void receive(const Change<CYuTang>& change) override { keep(change); }
    void receive(const Change<CGuiShuWeiXin>& change) override { keep(change); }
    void receive(const Change<CDianPu>& change) override { keep(change); }
    void receive(const Change<CHuoHao>& change) override { keep(change); }
    void receive(const Change<CGuanJianZi>& change) override { keep(change); }
    void receive(const Change<CRenWu>& change) override { keep(change); }
    void receive(const Change<CFenZu>& change) override { keep(change); }
    void receive(const Change<CDuanYu>& change) override { keep(change); }

protected:
    const KeptCopies& keptCopies() const { return m_copies; }

    // Called once the copies have followed the change; at is what the upkeep answered (the
    // position the change touched in the window's collection, or -1).
    virtual void followed(const Change<CYuTang>&, qsizetype /*at*/) {}
    virtual void followed(const Change<CGuiShuWeiXin>&, qsizetype /*at*/) {}
    virtual void followed(const Change<CDianPu>&, qsizetype /*at*/) {}
    virtual void followed(const Change<CHuoHao>&, qsizetype /*at*/) {}
    virtual void followed(const Change<CGuanJianZi>&, qsizetype /*at*/) {}
    virtual void followed(const Change<CRenWu>&, qsizetype /*at*/) {}
    virtual void followed(const Change<CFenZu>&, qsizetype /*at*/) {}
    virtual void followed(const Change<CDuanYu>&, qsizetype /*at*/) {}

private:
    template <typename Record>
    void keep(const Change<Record>& change)
    {
        followed(change, Upkeep::apply(m_copies, change));
    }

    KeptCopies m_copies;
};
