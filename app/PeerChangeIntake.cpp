#include "app/PeerChangeIntake.h"

#include "platform/Prompter.h"

PeerChangeIntake::PeerChangeIntake(ChangeSink& sink)
    : m_sink(sink)
{
}

void PeerChangeIntake::loading()
{
    m_loading = true;
}

void PeerChangeIntake::take(const PeerChange::Received& change)
{
    // While the account loads, nobody can tell yet whether the load sees the change.
    if (m_loading) {
        m_kept.push_back(change);
        return;
    }
    // The load's own thread may tell the GUI thread that it ended before the listener's
    // thread hands over a change committed before the load's moment: applied again, an
    // addition would stand twice in the copies.
    if (!seenByLoad(change))
        m_sink.take(*change.change);
}

bool PeerChangeIntake::seenByLoad(const PeerChange::Received& change) const
{
    return m_loadedAsOf && change.xid && m_loadedAsOf->includes(*change.xid);
}

void PeerChangeIntake::loaded(const std::optional<LoadMoment>& asOf)
{
    // A change heard while these are delivered (under a message box, say) joins the end
    // of the line rather than overtaking it.
    m_loadedAsOf = asOf;
    for (size_t i = 0; i < m_kept.size(); ++i) {
        const PeerChange::Received change = m_kept[i];
        if (!seenByLoad(change))
            m_sink.take(*change.change);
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
    return QStringLiteral("其他客户端的修改有一部分没有同步到本机(与数据库的连接中断过,或修改的内容过长),"
                          "显示的数据可能已经过时。是否重新读取账号数据?");
}
