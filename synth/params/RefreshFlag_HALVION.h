// The bits of the editor's refresh word: what changed since the editor last looked. The engine, the
// instrument and the panels raise them (markForRefresh); on each timer tick the form manager hands the
// word to the shown panels, which re-read what the set bits name. Bits 28-31 are not the editor's.
// Unscoped so that a word is a plain uint32_t: `flags & refreshSettings`, `refreshVoices | refreshSettings`.
#pragma once

#include <cstdint>

namespace OV::HALVION {

enum RefreshFlag : uint32_t {
    refreshTick = 0x1,              // every timer tick: meters and scopes
    refreshProgram = 0x2,           // a program was selected (with refreshSound)
    refreshParameters = 0x4,        // a parameter value was applied
    refreshSettings = 0x8,          // a module's setting, type, off flag or state read changed
    refreshModulation = 0x10,       // a modulation slot was edited or a hand-over block applied
    refreshPickedSource = 0x20,     // the picked modulation source (drag-to-assign) changed
    refreshVoices = 0x40,           // the voice count changed
    refreshMotionKind = 0x1000,     // a motion slot changed its kind (LFO, performer, stepper)
    refreshModulationPage = 0x2000, // the selected modulation page changed
    refreshLayout = 0x4000,         // the editor page or view mode changed: the forms re-lay out
    refreshSound = 0x10000,         // a sound was loaded, made new, saved or reset
    refreshEffectPage = 0x20000,    // the effect panel's page changed
    refreshParameterInfo = 0x40000, // parameter names changed
    refreshMidiMap = 0x80000,       // the MIDI controller map changed
    refreshEverything = 0x0FFFFFFF, // bits 0-27: a full refresh
};

} // namespace OV::HALVION
