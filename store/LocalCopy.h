#pragma once

#include "store/AccountSnapshot.h"

#include <QByteArray>
#include <QString>

// Which account of which server a team client's local copy is of. A copy is used by that
// account of that database alone; another account on the same machine has its own.
struct LocalCopyOrigin {
    QString server;
    QString database;
    QString login; // the account's own role
    qint32 account = 0;

    bool operator==(const LocalCopyOrigin&) const = default;
};

// A team client's copy of its account as of a position of the account's change log: every
// change the log holds up to the position is in it, and the log's entries after it are
// what the copy may lack.
struct LocalCopy {
    // What the database keeps for this account alone and makes afresh with the account:
    // the digest of the account's channel, so that a copy of an account of the same name
    // in a database made again is told apart.
    static constexpr qsizetype kMarkSize = 32;

    LocalCopyOrigin origin;
    QByteArray mark;
    qint64 position = 0;
    AccountSnapshot account;
};

// The program and the tables a copy was written by: a copy another version wrote may hold
// records in another shape, and is not read.
struct LocalCopyStamp {
    QString program;
    int schema = 0;

    static LocalCopyStamp current();
};
