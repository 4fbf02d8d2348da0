#include "app/PeerChangeIntake.h"

#include "platform/Prompter.h"

#include <utility>

PeerChangeIntake::PeerChangeIntake(ChangeSink& sink)
    : m_sink(sink)
{
}

void PeerChangeIntake::take(const PeerChange::Received& change, bool loading)
{
    // While the account loads, nobody can tell yet whether the load sees the change.
    if (loading) {
        m_kept.push_back(change);
        return;
    }
    m_sink.take(*change.change);
}

void PeerChangeIntake::loaded(const std::optional<LoadMoment>& asOf)
{
    const std::vector<PeerChange::Received> kept = std::exchange(m_kept, {});
    for (const PeerChange::Received& change : kept) {
        if (!asOf || !change.xid || !asOf->includes(*change.xid))
            m_sink.take(*change.change);
    }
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
