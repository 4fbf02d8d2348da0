#pragma once

#include <QtGlobal>

// The moment as of which a load read the account on PostgreSQL, as the newest position of
// the account's change log its snapshot saw: the load holds every change up to it, and
// none after. A change another client made while the account loaded is applied afterwards
// only when its entry comes later.
class LoadMoment {
public:
    explicit LoadMoment(qint64 position)
        : m_position(position)
    {
    }

    qint64 position() const { return m_position; }
    // Whether the load saw the change logged at entry.
    bool includes(qint64 entry) const { return entry <= m_position; }

private:
    qint64 m_position;
};
