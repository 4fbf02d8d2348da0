#pragma once

#include <QSet>
#include <QString>
#include <optional>

// The moment as of which a load read the account on PostgreSQL, as the server's snapshot
// text "xmin:xmax:running,...": which transactions' writes the load saw. A change another
// client published while the account loaded is applied afterwards only when the load did
// not already see it.
class LoadMoment {
public:
    static std::optional<LoadMoment> parse(const QString& snapshot);

    // Whether the load saw what the transaction xid committed.
    bool includes(quint64 xid) const;

private:
    quint64 m_xmin = 0;
    quint64 m_xmax = 0;
    QSet<quint64> m_running;
};
