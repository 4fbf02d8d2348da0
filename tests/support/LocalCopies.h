#pragma once

#include "store/CShuJuKu.h"
#include "store/LocalCopyServer.h"

#include <gtest/gtest.h>

// The logged-in account on the current server as a client keeps it: loaded, at the change
// log's position the load read as of, marked as the database marks the account.
inline LocalCopy localCopyOfNow(const LocalCopyOrigin& origin)
{
    LocalCopy copy;
    copy.origin = origin;
    CShuJuKu db;
    db.LoadAll();
    copy.account = db.account;
    EXPECT_TRUE(db.account.asOf.has_value());
    copy.position = db.account.asOf ? db.account.asOf->position() : -1;
    copy.mark = LocalCopyServer::markOf(db.connection(), origin.account).value_or(QByteArray());
    EXPECT_EQ(copy.mark.size(), LocalCopy::kMarkSize);
    return copy;
}

// The current server, database, login and account, as a local copy names them.
inline LocalCopyOrigin currentOrigin()
{
    const ConnectionSettings& s = ConnectionSettings::current();
    return {s.server, s.catalog, s.loginName, g_nSortId};
}
