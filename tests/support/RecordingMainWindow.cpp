#include "tests/support/RecordingMainWindow.h"

namespace {

// What an update carries beside the old record: the new record, or a shop's or keyword's
// new name; other changes carry nothing more.
template <typename Record>
std::any newValues(const Record& now)
{
    return now;
}
std::any newValues(const CDianPu& now)
{
    return now.DianPu.str();
}
std::any newValues(const CGuanJianZi& now)
{
    return now.GuanJianZi.str();
}

} // namespace

RecordingMainWindow::RecordingMainWindow(Installed installed)
{
    if (installed == Installed::AsSink)
        m_installed.emplace(*this);
}

void RecordingMainWindow::take(const ChangeMessage& change)
{
    std::visit(
        [&](const auto& c) {
            if constexpr (std::is_same_v<std::decay_t<decltype(c)>, BuyersAdded>)
                m_entries.push_back({messageOf(change), c.buyers, 0});
            else
                m_entries.push_back(
                    {messageOf(change), c.record, c.kind == ChangeKind::Updated ? newValues(c.now) : 0});
        },
        change);
}
