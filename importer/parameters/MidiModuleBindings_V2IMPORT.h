// Bindings of the MIDI modules' registration rows: the program-change triggers, the player's
// selected-track descriptor and stop note, and a track's name, loop length and selecting note.
#pragma once

#include "importer/model/MIDI_FilterModules_V2IMPORT.h"
#include "importer/model/MIDI_NoteModules_V2IMPORT.h"
#include "importer/model/MIDI_PlayerModule_V2IMPORT.h"
#include "importer/model/TrackContainer_V2IMPORT.h"
#include "importer/parameters/RegistrationBindings_V2IMPORT.h"

#include <cstdint>
#include <string>

namespace OV::V2IMPORT::DESC {

// The rows get two kinds of binding here: a reference to the descriptor that the player keeps, and
// lambdas that forward a step, a read or a set to the module. Each lambda captures its object by
// reference, so it must not be called once the module or track is gone.
template <> struct RegistrationBindings<MIDI_ProgramChangeSoundModule> {
    static auto programNumberStep(MIDI_ProgramChangeSoundModule& self) {
        return [&self](AB::eThread mode) { self.programNumberStep(mode); };
    }
};

template <> struct RegistrationBindings<MIDI_PlayerModule> {
    // The spelled-out base type lets the row work with the common int interface, whatever
    // descriptor class the player answers.
    static const VariablePropertiesBase<int>& selectedTrack(MIDI_PlayerModule& self) {
        return self.selectedTrackDescriptor();
    }
    static auto stopNote(MIDI_PlayerModule& self) {
        // The cast makes the getter answer int, the type that setStopNote takes.
        return [&self] { return static_cast<int>(self.stopNote()); };
    }
    static auto setStopNote(MIDI_PlayerModule& self) {
        return [&self](int note) { self.setStopNote(note); };
    }
};

template <> struct RegistrationBindings<Vesk2Track> {
    static auto setTrackName(Vesk2Track& self) {
        return [&self](const std::string& text) { self.setName(text); };
    }
    static auto setLoopLength(Vesk2Track& self) {
        return [&self](const AB::BeatTickTime& length) { self.setLoopLength(length); };
    }
    static auto setSelectingNote(Vesk2Track& self) {
        return [&self](int note) { self.storeSelectingNote(note); };
    }
};

} // namespace OV::V2IMPORT::DESC
