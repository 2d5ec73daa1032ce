// Bindings of the registration rows of controller pages, controller assignments and their
// destinations: the assignment's switches are bits of its flag word, its enumerations are stored
// as plain numbers, and the fixed-page rule decides which properties keep flag 2.
#pragma once

#include "importer/model/ControllerAssignment_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/parameters/RegistrationBindings_V2IMPORT.h"

#include <cstdint>

namespace OV::V2IMPORT::DESC {

// Turns properties into writes on the model: each binding returns a small callable that takes the
// new value and passes it to a setter of the object. The switches share flagBit and differ only in
// the bit, while the other bindings call a store method each. The fixedPage functions are plain
// queries answered by the object itself.
template <> struct RegistrationBindings<ControllerAssignment> {
    using A = ControllerAssignment;
    // The bit is copied into the callable but the assignment is held by reference, so the callable
    // must not be used after the assignment is gone. The other bindings hold their object in the
    // same way.
    static auto flagBit(A& self, eAssignemtFlags bit) {
        return [&self, bit](bool on) { self.setAssignmentFlag(bit, on); };
    }
    static auto footPedal1(A& self) { return flagBit(self, eAssignmentFootPedal1); }
    static auto footPedal2(A& self) { return flagBit(self, eAssignmentFootPedal2); }
    static auto footSwitch1(A& self) { return flagBit(self, eAssignmentFootSwitch1); }
    static auto footSwitch2(A& self) { return flagBit(self, eAssignmentFootSwitch2); }
    static auto midiReceive(A& self) { return flagBit(self, eAssignmentMidiReceive); }
    static auto midiSend(A& self) { return flagBit(self, eAssignmentMidiSend); }
    static auto relativeMode(A& self) { return flagBit(self, eAssignmentRelativeMode); }
    static auto syncMaster(A& self) { return flagBit(self, eAssignmentSyncMaster); }
    static auto knobRange(A& self) {
        return [&self](int value) { self.storeKnobRange(value); };
    }
    static auto buttonBehavior(A& self) {
        // The generic parameter accepts an enumeration or a number. The cast is needed because a
        // scoped enumeration does not convert to an integer by itself.
        return [&self](auto value) { self.storeButtonBehavior(static_cast<std::int32_t>(value)); };
    }
    static auto buttonReaction(A& self) {
        return [&self](auto value) { self.storeButtonReaction(static_cast<std::int32_t>(value)); };
    }
    static auto midiRemoteType(A& self) {
        return [&self](auto value) { self.storeMidiRemoteType(static_cast<std::int32_t>(value)); };
    }
    static auto midiRemoteNumber(A& self) {
        return [&self](unsigned int value) { self.storeMidiRemoteNumber(value); };
    }
    static bool fixedPage(A& self) { return self.onFixedPage(); }
};

// Minimum and range are set separately, each without looking at the other.
template <> struct RegistrationBindings<ControllerAssignment::Destination> {
    using D = ControllerAssignment::Destination;
    static auto minimum(D& self) {
        return [&self](float value) { self.storeMinimum(value); };
    }
    static auto range(D& self) {
        return [&self](float value) { self.storeRange(value); };
    }
};

template <> struct RegistrationBindings<ControllerPage> {
    static bool fixedPage(ControllerPage& self) { return self.isFixedPage(); }
};

} // namespace OV::V2IMPORT::DESC
