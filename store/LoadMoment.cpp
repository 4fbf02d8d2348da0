/*
 * Parses a PostgreSQL snapshot text and answers which transactions it covers.
 */
#include "store/LoadMoment.h"

#include <QStringList>

std::optional<LoadMoment> LoadMoment::parse(const QString& snapshot)
{
    const QStringList parts = snapshot.split(u':');
    if (parts.size() != 3)
        return std::nullopt;
    LoadMoment moment;
    bool ok = false;
    moment.m_xmin = parts[0].toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    moment.m_xmax = parts[1].toULongLong(&ok);
    if (!ok || moment.m_xmax < moment.m_xmin)
        return std::nullopt;
    // The list may be empty, as in 100:100:. From 100:105:101,103 includes() answers yes for 99
    // and 102, no for 101, 103 and 105.
    for (const QString& running : parts[2].split(u',', Qt::SkipEmptyParts)) {
        moment.m_running.insert(running.toULongLong(&ok));
        if (!ok)
            return std::nullopt;
    }
    return moment;
}

bool LoadMoment::includes(quint64 xid) const
{
    // Finished before the snapshot, unless it was still running then.
    return xid < m_xmin || (xid < m_xmax && !m_running.contains(xid));
}
