// The kernels' side of the voice chain that the block render runs on: per group of four voice lanes
// the oscillator, modulation-oscillator, filter and insert lane records (derived coefficients and
// memories; the filter and insert modules keep their set-ups and work on their lanes here through
// views) and the group's gains, copied from the section smoothers at every coefficient step; for
// the whole engine the shapes and set-ups the kernels read (kept in step with the modules'
// selections), the modulation oscillator's routing, the oversampling ring and the master section (two
// master effects, whose kinds and parameters follow the effect modules, with the kernels' defaults for
// what a module does not supply, and the equalizer, whose switch and values follow its module).
// The noise read position and the feedback saturator's coefficients and memories are the modules'.
//
// Audio thread: the render reads and writes all of it without locks. The modules and setters change
// shapes, set-ups and kinds between blocks (their control tick) or before the audio thread starts;
// only prepare() allocates.
#pragma once

#include "synth/modules/Decimator_DSP.h"
#include "synth/modules/FilterKernels_DSP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/InsertKernels_DSP.h"
#include "synth/modules/MasterEffectKernels_DSP.h"
#include "synth/modules/OscillatorKernels_DSP.h"

#include <cstdint>

namespace OV::HALVION {

class ModulationOscillator;
class WavetableOSC;

// The modulation oscillator of one lane group: a sine whose four destinations are the routed
// oscillator's phase, position and amplitude inputs and the routed filter's FM input (scratch
// vectors when a destination has no target).
struct ModulationOscillatorLanes {
    OV::DSP::Float4 phase;
    OV::DSP::Float4 increment;
    // Smoothed inputs: pitch (octaves), the three destination amounts and the filter-FM amount.
    OV::DSP::Float4 pitch;
    OV::DSP::Float4 phaseAmount;
    OV::DSP::Float4 positionAmount;
    OV::DSP::Float4 ringAmount;
    OV::DSP::Float4 fmAmount;
    OV::DSP::Float4 fmDepth;
    OV::DSP::Float4* destination[4] = {};
    OV::DSP::Float4 scratch[4];
};

// Where the modulation oscillator's destinations go: an oscillator 0-2 for the phase, position and
// ring-modulation destinations, a filter 0-1 for the FM destination; -1 (or anything else) for none.
struct ModulationRouting {
    int32_t phase = -1;
    int32_t position = -1;
    int32_t ring = -1;
    int32_t filter = -1;

    bool operator==(const ModulationRouting&) const = default;
};

struct VoiceGroup {
    OscillatorLanes oscillators[3];
    FilterLanes filters[2];
    InsertLanes inserts[2];
    ModulationOscillatorLanes modulation;

    // Noise: the smoothed pitch in octaves and the read increment (the read position is the noise
    // module's).
    OV::DSP::Float4 noisePitch;
    OV::DSP::Float4 noiseIncrement;

    // Oscillators 1-3 and noise.
    OV::DSP::Float4 amplitude[4];
    OV::DSP::Float4 feedbackAmount;
    OV::DSP::Float4 bypassGain;
    OV::DSP::Float4 panLeft;
    OV::DSP::Float4 panRight;
    OV::DSP::Float4 ampGain;
    OV::DSP::Float4 serialGain;
    OV::DSP::Float4 parallelGain = 1.0f;
    OV::DSP::Float4 mixGain[2] = {1.0f, 1.0f};
};

struct VoiceChain {
    static constexpr int32_t groupCount = 16;

    VoiceGroup groups[groupCount];
    OscillatorShape oscillators[3];

    // Oscillator drift: off until the oscillator module turns it on; countdown and period in
    // coefficient steps (the period is about a third of a millisecond of output, set by prepare).
    uint8_t driftOff = 1;
    int32_t driftCountdown = 1;
    int32_t driftPeriod = 0;

    // Voice lanes whose oscillator phases restart at the next coefficient stage.
    int32_t restartFirst = 0;
    int32_t restartLast = -1;
    uint8_t restartFlags[64] = {};

    // The routing the destinations point by.
    ModulationRouting modulationRouting;

    Decimator ring;
    MasterEffectParameters masterEffects[2];
    MasterEffectState masterEffectStates[2];
    MasterEQState equalizer;

    VoiceChain();
    VoiceChain(const VoiceChain&) = delete;
    VoiceChain& operator=(const VoiceChain&) = delete;

    // Delay storage for voice rates up to `fastestRate` and the output rate; clears every state.
    // Not for the audio thread.
    bool prepare(float fastestRate, float outputRate);
    // Points every group's modulation-oscillator destinations at the routed oscillators' inputs and the
    // routed filter's FM input (scratch vectors for none). An input that loses its destination returns
    // to its unmodulated value. No allocation.
    void routeModulation(const ModulationRouting& routing);
    // Zeros every signal state but the filters' and inserts' (their modules clear their lanes);
    // settings stay.
    void clear();
    // Flags a voice lane for a phase restart at the next coefficient stage.
    void requestRestart(int32_t voice);

    // Voice lanes (voice n is lane n % 4 of group n / 4); each leaves the other lanes as they are.
    // (The filter and insert modules start and move their own lanes.)
    // The first lane of a group that comes into use: the oscillators' signal memories of the group
    // start afresh. Their phases stay, since they carry the start phases.
    void clearOscillatorGroup(int32_t group);
    // Voice b moves into lane a: oscillators and modulation oscillator.
    void copyVoice(int32_t a, int32_t b);
    // The phases of voice lanes first..last as the oscillator module and the modulation oscillator
    // hold them (their start phases or their random draw); either module may be null.
    void takePhases(const WavetableOSC* oscillators, const ModulationOscillator* modulation, int32_t first,
                    int32_t last);

private:
    DelayBuffer combBuffer;
    DelayBuffer insertBuffer;
    DelayLineSize combSize;
    DelayLineSize insertSize;
};

} // namespace OV::HALVION
