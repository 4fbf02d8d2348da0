#pragma once

#include "store/ChangeSink.h"
#include "store/KeptCopies.h"
#include "store/LoadMoment.h"
#include "store/PeerRow.h"

#include <optional>
#include <vector>

// How the main window takes other clients' changes on a shared server: each row read
// back is compared, when it is delivered, with the reference copy, and what differs goes
// to the window's sink as a change of its own would (PeerReconcile); from the start of a
// load until the GUI thread hears that it ended, rows are kept, in the order they were
// committed, until the load says whether it saw them; and when changes were missed, the
// operator is asked once per stretch whether to load the account again. Used on the GUI
// thread only.
class PeerChangeIntake {
public:
    // The reference keeps every kind and follows every change the sink is handed.
    PeerChangeIntake(ChangeSink& sink, const KeptCopies& reference);

    // A load is starting: changes are kept from now on.
    void loading();
    // Delivers a change, or keeps it while loading; drops it when the last load saw it.
    void take(const PeerRow& change);
    // Delivers, in order, what was kept and the load, read as of asOf, did not see; then
    // changes are delivered as they come.
    void loaded(const std::optional<LoadMoment>& asOf);
    // The change log's position up to which the copies hold every change: the last load's,
    // then each delivered change's. Nothing when not known.
    std::optional<qint64> appliedUpTo() const { return m_appliedUpTo; }
    // Asks whether to load the account again; false, without asking, while the question is
    // already open.
    bool askToReload();

    // What the operator is asked when other clients' changes may have been missed.
    static QString missedChangesTitle();
    static QString missedChangesText();

private:
    // Whether the copies, as the last load read them, already hold the change.
    bool seenByLoad(const PeerRow& change) const;
    void deliver(const PeerRow& change);

    ChangeSink& m_sink;
    const KeptCopies m_reference;
    std::vector<PeerRow> m_kept;
    std::optional<LoadMoment> m_loadedAsOf;
    std::optional<qint64> m_appliedUpTo;
    bool m_loading = false;
    bool m_asking = false;
};
