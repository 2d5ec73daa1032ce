// The four-lane kernels of the wavetable oscillators: the control-rate update (pitch to increment,
// mip level and interpolation, frame pointers, analog-shape gains), the per-sample kernel in
// wavetable, pulse-saw and synced modes, and the drift generator. One OscillatorLanes record holds an
// oscillator's state for one group of four voices; OscillatorShape is what all four lanes share.
//
// Audio thread: no locks, no allocation, no per-lane branches except the gathers of table reads.
#pragma once

#include "synth/modules/Float4_DSP.h"
#include "synth/modules/SampleRateConstants_DSP.h"

#include <cstdint>

namespace OV::HALVION {

struct WavetableHeader;

// What the kernels read of one oscillator, shared by its lane groups.
struct OscillatorShape {
    static constexpr int32_t formantFlag = 1;
    static constexpr int32_t bendFlag = 2;
    static constexpr int32_t modeWavetable = 0;
    static constexpr int32_t modePulseSaw = 1;
    static constexpr int32_t modeSynced = 2;

    // Null: the oscillator has no table and plays silence in wavetable mode.
    const WavetableHeader* table = nullptr;
    int32_t flags = 0;
    // Set while the modulation oscillator moves the position at audio rate.
    uint8_t audioRatePosition = 0;
    int32_t mode = modeWavetable;
};

// One oscillator's state for one group of four voice lanes.
struct OscillatorLanes {
    // Cycles in [0, 1) in wavetable mode, [-0.5, 0.5) in the analog modes.
    OV::DSP::Float4 phase;
    // The modulation oscillator's phase input, arriving with an offset of +2.
    OV::DSP::Float4 phaseModulation;
    // Octaves above 8.1758 Hz.
    OV::DSP::Float4 pitch;
    OV::DSP::Float4 driftTarget;
    OV::DSP::Float4 driftGlide;
    // 0 to 1: the wavetable position, or the shape morph (1 saw, 0 pulse) in the analog modes.
    OV::DSP::Float4 position;
    // The bend amount in wavetable mode, the pulse threshold in the analog modes.
    OV::DSP::Float4 intensity;
    // The formant amount in wavetable mode, the sync amount in the synced mode.
    OV::DSP::Float4 shape;
    // Mip levels per octave of pitch below the table's reference.
    OV::DSP::Float4 levelSlope = 1.0f;
    // The modulation oscillator's ring-modulation multiplier.
    OV::DSP::Float4 amplitude = 1.0f;
    // The modulation oscillator's position input (audio rate), in units of half the position range.
    OV::DSP::Float4 positionModulation;

    // Analog modes: the output one sample ahead, the last phase input, the slave phase, the offset
    // that cancels the pulse's mean, and the gain that falls with pitch.
    OV::DSP::Float4 previousOutput;
    OV::DSP::Float4 previousPhaseModulation;
    OV::DSP::Float4 slavePhase;
    OV::DSP::Float4 dcOffset;
    OV::DSP::Float4 pitchGain = 1.0f;

    // Derived at control rate.
    OV::DSP::Float4 increment;
    // The formant ratio (wavetable mode) or the slave-to-master ratio (synced mode).
    OV::DSP::Float4 secondIncrement = 1.0f;
    OV::DSP::Float4 morphLow = 1.0f;
    OV::DSP::Float4 morphHigh;
    OV::DSP::Float4 linearAmount;
    OV::DSP::Float4 levelLength[2];
    OV::DSP::Float4 levelFade;
    OV::DSP::Int4 levelOffset[2];
    // [frame k level m, frame k + 1 level m, frame k level m + 1, frame k + 1 level m + 1][lane]
    const float* frames[4][4] = {};

    // Eight linear congruential generators, two per lane.
    OV::DSP::Int4 drift[2];
};

namespace OscillatorKernel {

// Every coefficient step for an oscillator that is on: glides the drift, turns the pitch into the
// phase increment and, by mode, picks mip levels, interpolation and frames or the analog gains.
void updateControl(OscillatorLanes& o, const OscillatorShape& shape, const SampleRateConstants& rate);
// One oversampled sample of four voices.
OV::DSP::Float4 renderSample(OscillatorLanes& o, const OscillatorShape& shape);
// Draws new drift targets (about +-0.005 octave) and keeps the pitch continuous at the change.
void advanceDrift(OscillatorLanes& o);
// Starts the analog state of one lane from its current phase (nothing to do in wavetable mode).
void restartLane(OscillatorLanes& o, const OscillatorShape& shape, int32_t lane);

} // namespace OscillatorKernel

// A voice moves from lane `from` of `source` into lane `to` of `target` (the group's other lanes left
// as they are): it takes its phase, drift, inputs, analog state and control-rate values along. The
// two lanes exchange their phases and drift generators, so that the lane left behind does not run in
// step with the moved voice when a later voice starts in it.
void moveOscillatorLane(OscillatorLanes& target, int32_t to, OscillatorLanes& source, int32_t from);

} // namespace OV::HALVION
