#pragma once

#include "store/DatabaseConnection.h"
#include "store/Records.h"

#include <QList>
#include <QString>
#include <optional>

// Stores many buyers of the logged-in account at once, a batch a transaction: the batch
// takes its turn with the account's other writes (PublishedChange), is published to the
// account's other clients as one change and announced to this client's windows as one
// change (BuyersAdded), or nothing of it is stored.
namespace BuyerBatch {

struct Outcome {
    bool stored = false; // the batch's transaction committed (an empty batch counts as stored)
    YuTangList buyers;   // as read back, in id order
    // Positions in the given batch of the buyers left out because the account's pool had
    // gained, meanwhile, a buyer whose WangWang is their WangWang or their WeChat number.
    QList<qsizetype> taken;
    QString failure; // the database's description when nothing was stored
};

// The buyers must already obey the rules of "录入" (BuyerEntry) among themselves and
// against the copy the caller holds; within the transaction the pool is looked at again.
Outcome store(DatabaseConnection& connection, const YuTangList& batch);

// The account's buyers with ids from first to last, in id order, as another client of the
// account follows a batch it heard of; nothing when they could not be read.
std::optional<YuTangList> read(DatabaseConnection& connection, qint32 account, qint32 first, qint32 last);

} // namespace BuyerBatch
