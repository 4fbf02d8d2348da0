#include "app/PeerChangeIntake.h"

#include "platform/Prompter.h"
#include "store/PeerReconcile.h"

PeerChangeIntake::PeerChangeIntake(ChangeSink& sink, const KeptCopies& reference)
    : m_sink(sink)
    , m_reference(reference)
{
}

void PeerChangeIntake::loading()
{
    m_loading = true;
}

void PeerChangeIntake::take(const PeerRow& change)
{
    // While the account loads, nobody can tell yet whether the load sees the change.
    if (m_loading) {
        m_kept.push_back(change);
        return;
    }
    deliver(change);
}

void PeerChangeIntake::deliver(const PeerRow& change)
{
    // The load's own thread may tell the GUI thread that it ended before the listener's
    // thread hands over a change committed before the load's moment: the copies hold it.
    if (seenByLoad(change))
        return;
    // Compared only now, with the copies as they stand after every change before it.
    if (const std::optional<ChangeMessage> message = PeerReconcile::changeFor(change.state, m_reference))
        m_sink.take(*message);
}

bool PeerChangeIntake::seenByLoad(const PeerRow& change) const
{
    return m_loadedAsOf && m_loadedAsOf->includes(change.position);
}

void PeerChangeIntake::loaded(const std::optional<LoadMoment>& asOf)
{
    // A change heard while these are delivered (under a message box, say) joins the end
    // of the line rather than overtaking it.
    m_loadedAsOf = asOf;
    for (size_t i = 0; i < m_kept.size(); ++i) {
        const PeerRow change = m_kept[i];
        deliver(change);
    }
    m_kept.clear();
    m_loading = false;
}

bool PeerChangeIntake::askToReload()
{
    // One question for one stretch of missed changes, however often it is noticed while
    // the question is open.
    if (m_asking)
        return false;
    m_asking = true;
    const bool reload = Prompter::current().confirm(missedChangesTitle(), missedChangesText());
    m_asking = false;
    return reload;
}

QString PeerChangeIntake::missedChangesTitle()
{
    return QStringLiteral("数据同步");
}

QString PeerChangeIntake::missedChangesText()
{
    return QStringLiteral("其他客户端的修改有一部分没有同步到本机(与数据库的连接中断过,或修改后的数据没能读到),"
                          "显示的数据可能已经过时。是否重新读取账号数据?");
}
