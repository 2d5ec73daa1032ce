// The tests' one way into the instrument's private state. Each accessor names what a test needs to see
// or arrange; the instrument grants this class alone its friendship.
#pragma once

#include "synth/instrument/HalvionInstrument_HALVION.h"

#include <atomic>
#include <cstdint>

namespace OV::HALVION {

class HalvionInstrumentTestProbe {
public:
    // The engine, for a test that arranges or reads its state past the editor's views (notes played
    // straight into it, section settings, Saturn slots).
    static HalvionAudio& engine(HalvionInstrument& instrument) { return *instrument.engine; }
    // The parameter store, and the block being read (the store, except while a stored state applies).
    static ParameterValueBlock& values(HalvionInstrument& instrument) { return *instrument.values; }
    static const ParameterValueBlock* currentValues(const HalvionInstrument& instrument) {
        return instrument.currentValues;
    }
    // The refresh words: the editor's (main thread) and the one other threads raise bits in.
    static uint32_t& uiRefreshFlags(HalvionInstrument& instrument) { return instrument.uiRefreshFlags; }
    static std::atomic<uint32_t>& pendingRefreshFlags(HalvionInstrument& instrument) {
        return instrument.pendingRefreshFlags;
    }
    // The editor's state, written past its setters (no refresh raised).
    static int32_t& pickedModulationSource(HalvionInstrument& instrument) {
        return instrument.pickedModulationSource_;
    }
    static int32_t& selectedModulationPage(HalvionInstrument& instrument) {
        return instrument.selectedModulationPage;
    }
    static int32_t& editorPage(HalvionInstrument& instrument) { return instrument.editorPage_; }
    static int32_t viewMode(const HalvionInstrument& instrument) { return instrument.viewMode; }
    static const HalvionFormManager* formManager(const HalvionInstrument& instrument) {
        return instrument.formManager;
    }
    // A refused rate, the depth of a stored state applying itself, and the 'prst' chunk not yet applied.
    static bool sampleRateUnsupported(const HalvionInstrument& instrument) {
        return instrument.sampleRateUnsupported.load();
    }
    static int32_t& stateApplyDepth(HalvionInstrument& instrument) { return instrument.stateApplyDepth; }
    static const PendingPreset* parkedPreset(const HalvionInstrument& instrument) {
        return instrument.parkedPreset.get();
    }
};

} // namespace OV::HALVION
