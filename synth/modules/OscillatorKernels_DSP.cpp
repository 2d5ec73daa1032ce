// Oscillator kernels. Wavetable mode reads two frames of two adjacent mip levels per lane and
// crossfades them; the analog modes build a saw/pulse shape from the phase and band-limit every jump
// inside a sample with the two-sample polynomial step, one sample late. The per-sample kernel is
// inline in the header; here are the control-rate update, the drift and the lane restart.
#include "synth/modules/OscillatorKernels_DSP.h"

#include "synth/modules/ConstantTable_DSP.h"
#include "synth/modules/ModuleMath_DSP.h"
#include "synth/modules/Wavetable_DSP.h"

#include <initializer_list>

namespace OV::HALVION::OscillatorKernel {

using OV::DSP::Float4;
using OV::DSP::Int4;
using OV::DSP::Mask4;

using namespace DETAIL;

void DETAIL::lookUpLevels(OscillatorLanes& o, const WavetableHeader& table, Int4 m) {
    o.lookupTable = &table;
    o.lookupGeneration = table.generation;
    o.lookupLevel = m;
    o.lookupFrame = Int4(-1);
    alignas(16) int32_t level[4];
    m.store(level);
    alignas(16) int32_t offset[2][4];
    alignas(16) float length[2][4];
    alignas(16) int32_t end[2][4];
    for (int32_t lane = 0; lane < 4; ++lane) {
        for (int32_t k = 0; k < 2; ++k) {
            const WavetableLevel& record = table.level(level[lane] + k);
            offset[k][lane] = record.offset;
            length[k][lane] = record.length;
            end[k][lane] = static_cast<int32_t>(record.length);
        }
    }
    for (int32_t k = 0; k < 2; ++k) {
        o.levelOffset[k] = Int4::load(offset[k]);
        o.levelLength[k] = Float4::load(length[k]);
        o.levelEnd[k] = Int4::load(end[k]);
    }
}

void advanceDrift(OscillatorLanes& o) {
    for (Int4& s : o.drift)
        s = s * Int4(1103515245) + Int4(12345);
    // Two signed 32-bit draws per lane, scaled to about +-0.005 octave in all.
    const Float4 target = (OV::DSP::toFloat(o.drift[0]) + OV::DSP::toFloat(o.drift[1])) * driftScale;
    o.driftB = o.driftA + o.driftB - target;
    o.driftA = target;
}

void prepareSpecialLane(OscillatorLanes& o, int32_t lane) {
    if (lane < 0 || lane > 3) return;
    alignas(16) float phase[4], slave[4], output[4], lastInput[4], input[4];
    o.phase.store(phase);
    o.slavePhase.store(slave);
    o.previousOutput.store(output);
    o.previousPhaseModulation.store(lastInput);
    o.phaseModInput.store(input);
    const Float4 value = analogValue(o.phase, kindSlope(o), threshold(o)) + o.dcOffset;
    slave[lane] = phase[lane];
    output[lane] = value.lane(lane);
    lastInput[lane] = input[lane];
    o.slavePhase = Float4::load(slave);
    o.previousOutput = Float4::load(output);
    o.previousPhaseModulation = Float4::load(lastInput);
}

} // namespace OV::HALVION::OscillatorKernel

namespace OV::HALVION {

void moveOscillatorLane(OscillatorLanes& target, int32_t to, OscillatorLanes& source, int32_t from) {
    if (to < 0 || to > 3 || from < 0 || from > 3 || (&target == &source && to == from)) return;
    exchangeLanes(target.phase, to, source.phase, from);
    for (int32_t k = 0; k < 2; ++k)
        exchangeLanes(target.drift[k], to, source.drift[k], from);
    for (OV::DSP::Float4 OscillatorLanes::*field :
         {&OscillatorLanes::phaseModInput,   &OscillatorLanes::pitch,
          &OscillatorLanes::driftA,          &OscillatorLanes::driftB,
          &OscillatorLanes::position,        &OscillatorLanes::intensity,
          &OscillatorLanes::shape,           &OscillatorLanes::levelSlope,
          &OscillatorLanes::ringModInput,    &OscillatorLanes::positionModInput,
          &OscillatorLanes::previousOutput,  &OscillatorLanes::previousPhaseModulation,
          &OscillatorLanes::slavePhase,      &OscillatorLanes::dcOffset,
          &OscillatorLanes::pitchGain,       &OscillatorLanes::increment,
          &OscillatorLanes::secondIncrement, &OscillatorLanes::morphLow,
          &OscillatorLanes::morphHigh,       &OscillatorLanes::linearAmount,
          &OscillatorLanes::levelFade})
        copyLane(target.*field, to, source.*field, from);
    for (int32_t k = 0; k < 2; ++k) {
        copyLane(target.levelLength[k], to, source.levelLength[k], from);
        copyLane(target.levelOffset[k], to, source.levelOffset[k], from);
        copyLane(target.levelEnd[k], to, source.levelEnd[k], from);
    }
    for (int32_t k = 0; k < 2; ++k)
        copyLane(target.frameOffsets[k], to, source.frameOffsets[k], from);
    // The target's lane now holds look-ups made for the source's level and frame: the target looks
    // all its lanes up again at its next step.
    target.lookupTable = nullptr;
}

} // namespace OV::HALVION
