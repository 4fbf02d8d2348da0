#pragma once

#include "store/ChangeMessages.h"
#include "store/KeptCopies.h"
#include "store/PeerRow.h"

#include <optional>

// Turns a row another client changed, as read back, into the change message that brings
// the client's copies to it, by comparing it with a reference copy that keeps every kind
// and follows every change the client's windows follow:
// - a row the copy lacks is an addition;
// - a row the copy holds otherwise is an update from the copy's record to the row (a shop
//   or a keyword: the copy's record under the row's name; groups and phrases never change);
// - a row gone from the database that the copy holds is a deletion of the copy's record;
// - anything else changes nothing.
// So a client shows only what the database holds, and drops only what it no longer holds,
// whatever a notice said. A batch of buyers brings the buyers the copy lacks.
namespace PeerReconcile {

std::optional<ChangeMessage> changeFor(const PeerRowState& read, const KeptCopies& reference);

} // namespace PeerReconcile
