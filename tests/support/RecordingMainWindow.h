#pragma once

#include "store/ChangeSink.h"

#include <any>
#include <optional>
#include <vector>

// Stands in for the main window: installed as the change sink while it lives, it keeps a
// copy of every change it was handed, as the message number, the record as it was (or as
// stored) and, for an update, the new record or a shop's or keyword's new name.
class RecordingMainWindow final : public ChangeSink {
public:
    struct Entry {
        int message;
        std::any first;
        std::any second;
    };

    // A recorder installed as the sink takes the changes of this process's store; one that
    // is not only keeps what it is handed (another client's window, say).
    enum class Installed { AsSink, No };

    explicit RecordingMainWindow(Installed installed = Installed::AsSink);

    void take(const ChangeMessage& change) override;

    const std::vector<Entry>& entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

    // The record a message carried first, as the type the test expects.
    template <typename T>
    T first(size_t i = 0) const
    {
        return std::any_cast<T>(m_entries.at(i).first);
    }
    template <typename T>
    T second(size_t i = 0) const
    {
        return std::any_cast<T>(m_entries.at(i).second);
    }

private:
    std::vector<Entry> m_entries;
    std::optional<ScopedChangeSink> m_installed;
};
