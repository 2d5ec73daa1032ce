// The kernels' side of the voice chain that the block render runs on: per group of four voice lanes
// the oscillator, modulation-oscillator, filter and insert lane records (derived coefficients and
// memories; the oscillator, modulation-oscillator, filter and insert modules work on their lanes
// here through views: phases, routing, set-ups, voice starts and moves are theirs) and the group's
// gains, copied from the section smoothers at every coefficient step; for the whole engine the
// oscillator shapes the kernels read (kept in step with the oscillator module's selections), the
// oversampling ring and the master section (two master effects, whose kinds and parameters follow
// the effect modules, with the kernels' defaults for what a module does not supply, and the
// equalizer, whose switch and values follow its module). The noise module's lanes (colour memory and
// read position) and the feedback saturator's memories are in the group records too, worked on by
// their modules through views; the saturator's coefficients are its module's.
//
// Audio thread: the render reads and writes all of it without locks. The modules and setters change
// shapes, set-ups and kinds between blocks (their control tick) or before the audio thread starts;
// only prepare() allocates.
#pragma once

#include "platform/vector/Float4.h"
#include "synth/modules/Decimator_DSP.h"
#include "synth/modules/FilterKernels_DSP.h"
#include "synth/modules/InsertKernels_DSP.h"
#include "synth/modules/MasterEffectKernels_DSP.h"
#include "synth/modules/ModulationOscillator_DSP.h"
#include "synth/modules/NoiseOsc_DSP.h"
#include "synth/modules/OscillatorKernels_DSP.h"

#include <cstdint>

namespace OV::HALVION {

struct VoiceGroup {
    OscillatorLanes oscillators[3];
    FilterLanes filters[2];
    InsertLanes inserts[2];
    ModulationOscillatorLanes modulation;

    // Noise: the module's lanes (colour memory, read position), the smoothed pitch in octaves and the
    // read increment.
    NoiseOsc::LaneGroup noise;
    OV::DSP::Float4 noisePitch;
    OV::DSP::Float4 noiseIncrement;
    // The feedback saturator's one-pole memory, its DC blocker's and its level follower's.
    OV::DSP::Float4 saturatorMemory;
    OV::DSP::Float4 feedbackDc;
    OV::DSP::Float4 feedbackLevel;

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

// The vector width the voice pass runs its kernels at: four lanes (SSE4.1), two groups per AVX2
// instruction, four per AVX-512 instruction. Every path gives the same samples.
enum class VectorPath : int32_t { fourLanes = 0, eightLanes = 1, sixteenLanes = 2 };

// The seven places of the insert chain in the voice pass, in the order of the position menu after
// "Off" ("Pre F1" ... "Pre Amp"): before filter 1 and filter 2 (each on its path's input), after
// filter 1, on the serial path into filter 2, after filter 2, in the feedback path and before the
// amplifier.
enum class ChainPosition : int32_t {
    preFilter1,
    preFilter2,
    postFilter1,
    serial,
    postFilter2,
    feedbackLoop,
    preAmp,
};

constexpr int32_t positionIndex(ChainPosition position) {
    return static_cast<int32_t>(position);
}

struct VoiceChain {
    static constexpr int32_t groupCount = 16;

    // Whether this processor (and its system) runs `path`, and the path the render takes by default
    // (the widest it runs), decided once per process from the processor's features.
    static bool supports(VectorPath path);
    static VectorPath defaultPath();
    // The path the render takes; a new chain takes the default. A path the processor lacks is refused
    // (false) and the path stays.
    VectorPath vectorPath() const { return path; }
    bool setVectorPath(VectorPath wanted);

    VoiceGroup groups[groupCount];
    OscillatorShape oscillators[3];

    Decimator ring;
    MasterEffectParameters masterEffects[2];
    MasterEffectState masterEffectStates[2];
    MasterEQState equalizer;
    // The DC blocker of the summed voices (left, right, bypass) before the master effects. Nothing
    // else takes out the DC of what reaches the mix without a filter (the bypass path, a filter
    // path whose filter is off, the phase-bent and formant waves): the output's blocker after them
    // leaves a reverb or delay fed with it ringing out an offset for a second or more.
    OV::DSP::Float4 voiceDc;
    // Whether effect 1 runs inside the oversampled frames: the master section sets it after each
    // output from the kind it played, so that a switch of effect 1 takes the oversampled loop from
    // the next output on.
    bool effect1Oversampled = false;

    VoiceChain();
    VoiceChain(const VoiceChain&) = delete;
    VoiceChain& operator=(const VoiceChain&) = delete;

    // Delay storage for voice rates up to `fastestRate` and the output rate; clears the chain's own
    // signal state (clear).
    // Not for the audio thread.
    bool prepare(float fastestRate, float outputRate);
    // Zeros every signal state the modules do not own (the ring, the master effects and the
    // equalizer); settings stay.
    void clear();

private:
    VectorPath path = defaultPath();
    DelayBuffer combBuffer;
    DelayBuffer insertBuffer;
    DelayLineSize combSize;
    DelayLineSize insertSize;
};

} // namespace OV::HALVION
