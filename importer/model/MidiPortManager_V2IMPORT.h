// The engine's table of MIDI port assignments: 16 ports, each unassigned (-1) until the host
// assigns one; nothing in the importer assigns them. Its deinit only drops the link to the host
// object the engine handed it; the state word stays. Owner thread.
#pragma once

#include "importer/framework/InitDeInitObject_V2IMPORT.h"

#include <array>
#include <cstdint>
#include <list>
#include <set>

namespace OV::V2IMPORT {

class MidiPortManager : public TOOLS::InitDeInitObject<MidiPortManager> {
public:
    static constexpr std::size_t portCount = 16;
    static constexpr std::int64_t unassignedPort = -1;

    explicit MidiPortManager(void* owner) : owner_(owner) { ports_.fill(unassignedPort); }

    void deinit() override { owner_ = nullptr; }

    void* owner() const { return owner_; }
    void setOwner(void* owner) { owner_ = owner; }
    const std::array<std::int64_t, portCount>& ports() const { return ports_; }
    // When set, a performance's collected port map marks its entries -2 instead of -1.
    bool marksCollectedPorts() const { return marksCollectedPorts_; }

private:
    void* owner_;
    std::list<std::int64_t> inputEntries_;
    std::list<std::int64_t> outputEntries_;
    std::array<std::int64_t, portCount> ports_{};
    std::set<std::int64_t> usedPorts_;
    bool marksCollectedPorts_ = false;
};

} // namespace OV::V2IMPORT
