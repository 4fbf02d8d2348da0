#pragma once

#include "store/ChangeMessages.h"

#include <QByteArray>
#include <QString>
#include <optional>

// A change another client of the same account made, as it travels between clients of one
// PostgreSQL server: the change message's number, the account, the record(s) the local
// change message carries and the client that made it, as a JSON text. Clients of the
// embedded database are alone and publish nothing.
namespace PeerChange {

// The identity of this client: every change it publishes carries it, and its listener
// skips changes that carry it, since the client has already applied them locally.
// Random per process; a test that plays two clients in one process sets it per client.
QString thisClient();
void setThisClient(const QString& id);

// The channel of an account's changes. Made from the numeric id only, so no outside text
// ever reaches LISTEN, and the server hands each client its own account's changes only.
QString channelOf(qint32 account);

// PostgreSQL refuses longer notification payloads.
inline constexpr qsizetype kPayloadLimit = 7999;
// What the publication adds to an encoded text: the writing transaction's id, by which a
// client that is loading tells whether its load saw the change.
inline constexpr qsizetype kTransactionRoom = 40;

// The text that publishes one change of the logged-in account by this client: the change
// message's number, the record as it was (or as stored), and for an update the new record,
// or for a shop or keyword the new name. A change whose text would pass the payload limit
// is published as a change nobody can follow, which tells the other clients that their
// copies are no longer complete.
QByteArray encode(const ChangeMessage& change);

// What a received text turned into.
struct Received {
    enum Kind {
        Change,      // a change of another client: deliver it
        OwnChange,   // this client's own change, applied already
        Unfollowable // another client's change too large to travel: the copies are stale
    };
    Kind kind;
    // The change, as the local operation announces it. Set for Change only.
    std::optional<ChangeMessage> change;
    // The transaction that made the change, when the text names it.
    std::optional<quint64> xid;
    // A batch of buyers travels as the range of its ids and its size: the change carries an
    // empty batch until the receiving client has read the buyers (BuyerBatch::read).
    struct BuyerRange {
        qint32 first;
        qint32 last;
        qint32 count;
    };
    std::optional<BuyerRange> buyers;
};

// Reads a received text for the given account. Nothing, with the reason in why, for a
// text that is malformed, of an unknown or reserved message, or of another account.
std::optional<Received> decode(const QByteArray& payload, qint32 account, const QString& ownClient, QString* why);

} // namespace PeerChange
