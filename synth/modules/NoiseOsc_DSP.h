// The synth's noise source. It plays one of the recorded noise tables loaded at start-up, one read
// position per voice lane; the per-sample reading is an engine kernel, colour, level and routing
// are Saturn slots of the engine. This module holds the selected table and the per-lane state.
// Audio thread (setType at the control tick), except construction and attach.
#pragma once

#include "platform/vector/Float4.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/LaneView_DSP.h"
#include "synth/modules/OldEffectBase_DSP.h"

#include <cstdint>

namespace OV::HALVION {

class NoiseOsc : public OV::DSP::OldEffectBase {
public:
    static constexpr int32_t laneGroups = EngineContext::laneGroups;
    static constexpr int32_t voiceLanes = EngineContext::voiceLanes;
    static constexpr int32_t typeCount = 12;

    // The NOISE-TYPE choices in parameter order; the type indexes the noise-table list directly.
    struct TypeName {
        const char* longName;
        const char* shortName;
    };
    static constexpr TypeName typeNames[typeCount] = {
        {"White Noise", "White"}, {"Bright Noise", "Bright"}, {"Brown Noise", "Brown"}, {"Tape Hiss", "Tape"},
        {"Metallic", "Metal"},    {"Amp Noise", "Amp"},       {"Paper", "Paper"},       {"AC Power", "Power"},
        {"Water Pipes", "Pipe"},  {"Hi-Metallic", "Hi-Met"},  {"Murmur", "Mur"},        {"Aluminium", "Alu"},
    };

    // What the kernel reads of the selected table: n samples with a guard sample on either side
    // (samples[-1] and samples[n]) and n in four lanes. Never null: without a loaded table it
    // describes one silent sample.
    struct TableDescriptor {
        const float* samples = nullptr;
        OV::DSP::Int4 length;
    };

    struct LaneGroup {
        // The kernel's colour memory, cleared when the module starts.
        OV::DSP::Float4 colour;
        // The lanes' read state, cleared whenever the table changes.
        OV::DSP::Int4 readIndex;
        OV::DSP::Float4 readFraction;
    };

    NoiseOsc();

    // Stores the engine, then init.
    void attach(EngineContext* owner);
    // Selects the first noise table and clears every lane.
    bool init() override;
    void setSampleRate() override {}

    // The lane groups' records the module works on (the engine's voice chain).
    void attachLanes(LaneView<LaneGroup> groups) { lanes = groups; }
    // Selects noise table `index`; an index outside the loaded list is ignored (false).
    bool setType(int32_t index);
    void copyVoice(int32_t to, int32_t from);

    EngineContext* engine = nullptr;
    int32_t type = 0;
    TableDescriptor tableDescriptor;
    // Empty until the engine attaches them.
    LaneView<LaneGroup> lanes;

private:
    void selectTable(int32_t index);
};

} // namespace OV::HALVION
