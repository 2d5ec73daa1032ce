// Voice-chain set-up: delay storage for the comb filters and the delay inserts of every lane group,
// the rate-dependent set-ups, the modulation-oscillator routing and the clearing of signal state.
#include "synth/engine/VoiceChain_HALVION.h"

#include "synth/modules/ModulationOscillator_DSP.h"
#include "synth/modules/ModuleMath_DSP.h"
#include "synth/modules/WavetableOSC_DSP.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>

namespace OV::HALVION {

using OV::DSP::Float4;

namespace {

// The comb reaches down to 8.18 Hz (pitch 0), an eighth of a second; the delay insert's longest delay
// is kept to a tenth of a second so that 64 voices stay within a few megabytes.
constexpr float combSeconds = 0.125f;
constexpr float insertSeconds = 0.1f;
// The master delay and the reverb banks.
constexpr float masterSeconds = 1.5f;

} // namespace

VoiceChain::VoiceChain() {
    for (VoiceGroup& group : groups)
        for (int32_t d = 0; d < 4; ++d)
            group.modulation.destination[d] = &group.modulation.scratch[d];
    for (MasterEffectParameters& effect : masterEffects)
        effect.setDefaults(MasterEffectKind::none, 44100.0f);
}

bool VoiceChain::prepare(float fastestRate, float outputRate) {
    const float fastest = std::max(fastestRate, outputRate);
    // Every lane of every group has its own comb and insert line, one buffer each for the lot.
    auto build = [&](DelayBuffer& buffer, DelayLineSize& size, float seconds, auto line) {
        const DelayLineSize wanted = DelayLineSize::forSeconds(fastest, seconds);
        const size_t floats =
            static_cast<size_t>(2 * groupCount * 4) * static_cast<size_t>(wanted.footprint());
        bool ok = wanted.valid;
        if (ok && (buffer.empty() || size.samples < wanted.samples)) {
            ok = buffer.allocate(floats);
            size = ok ? wanted : DelayLineSize{};
        }
        for (int32_t c = 0; c < groupCount; ++c) {
            for (int32_t i = 0; i < 2; ++i) {
                LaneDelayGroup& group = line(groups[c], i);
                group.detach();
                for (int32_t lane = 0; ok && lane < 4 && !buffer.empty(); ++lane) {
                    const size_t index = static_cast<size_t>((c * 2 + i) * 4 + lane);
                    group.setLane(lane, size, buffer.data() + index * static_cast<size_t>(size.footprint()),
                                  4.0f);
                }
            }
        }
        return ok;
    };
    bool ok = build(combBuffer, combSize, combSeconds,
                    [](VoiceGroup& g, int32_t i) -> LaneDelayGroup& { return g.filters[i].comb; });
    ok = build(insertBuffer, insertSize, insertSeconds,
               [](VoiceGroup& g, int32_t i) -> LaneDelayGroup& { return g.inserts[i].line; }) &&
         ok;
    for (int32_t i = 0; i < 2; ++i)
        ok = masterEffectStates[i].prepare(outputRate, masterSeconds) && ok;
    // Coefficient steps come every second output sample.
    driftPeriod = std::max(static_cast<int32_t>(std::lround(outputRate / 2.0f * 0.00066666666f)) - 1, 0);
    driftCountdown = 1;
    clear();
    return ok;
}

namespace {

bool isOscillator(int32_t n) {
    return n >= 0 && n < 3;
}

bool isFilter(int32_t n) {
    return n >= 0 && n < 2;
}

// The phase input takes `value` without the analog shapes seeing a jump: they follow only its change
// from one sample to the next. (The modulation arrives with an offset of +2, so 2 is no modulation.)
void setPhaseInput(OscillatorLanes& o, float value) {
    o.previousPhaseModulation += Float4(value) - o.phaseModulation;
    o.phaseModulation = value;
}

} // namespace

void VoiceChain::routeModulation(const ModulationRouting& routing) {
    const ModulationRouting& old = modulationRouting;
    for (VoiceGroup& group : groups) {
        ModulationOscillatorLanes& m = group.modulation;
        OscillatorLanes* o = group.oscillators;
        if (routing.phase != old.phase) {
            if (isOscillator(old.phase)) setPhaseInput(o[old.phase], 2.0f);
            if (isOscillator(routing.phase)) setPhaseInput(o[routing.phase], 2.0f);
        }
        if (routing.position != old.position && isOscillator(old.position))
            o[old.position].positionModulation = Float4::zero();
        if (routing.ring != old.ring && isOscillator(old.ring)) o[old.ring].amplitude = 1.0f;
        if (routing.filter != old.filter && isFilter(old.filter))
            group.filters[old.filter].fm = Float4::zero();

        m.destination[0] = isOscillator(routing.phase) ? &o[routing.phase].phaseModulation : &m.scratch[0];
        m.destination[1] =
            isOscillator(routing.position) ? &o[routing.position].positionModulation : &m.scratch[1];
        m.destination[2] = isOscillator(routing.ring) ? &o[routing.ring].amplitude : &m.scratch[2];
        m.destination[3] = isFilter(routing.filter) ? &group.filters[routing.filter].fm : &m.scratch[3];
    }
    modulationRouting = routing;
}

void VoiceChain::clear() {
    for (VoiceGroup& group : groups) {
        for (OscillatorLanes& o : group.oscillators) {
            o.phase = o.previousOutput = o.previousPhaseModulation = o.slavePhase = Float4::zero();
            o.driftGlide = Float4::zero();
        }
        group.modulation.phase = Float4::zero();
    }
    ring.reset();
    for (MasterEffectState& state : masterEffectStates)
        state.clear();
    equalizer.clear();
    restartFirst = 0;
    restartLast = -1;
    std::fill(std::begin(restartFlags), std::end(restartFlags), uint8_t{0});
}

void VoiceChain::requestRestart(int32_t voice) {
    if (voice < 0 || voice >= 64) return;
    restartFlags[voice] = 1;
    if (restartLast < restartFirst) {
        restartFirst = restartLast = voice;
    } else {
        restartFirst = std::min(restartFirst, voice);
        restartLast = std::max(restartLast, voice);
    }
}

void VoiceChain::clearOscillatorGroup(int32_t group) {
    if (group < 0 || group >= groupCount) return;
    for (OscillatorLanes& o : groups[group].oscillators) {
        o.previousOutput = o.previousPhaseModulation = o.slavePhase = Float4::zero();
        o.driftGlide = Float4::zero();
    }
}

void VoiceChain::copyVoice(int32_t a, int32_t b) {
    if (a == b || a < 0 || b < 0 || a >= 4 * groupCount || b >= 4 * groupCount) return;
    VoiceGroup& to = groups[laneGroupOf(a)];
    VoiceGroup& from = groups[laneGroupOf(b)];
    const int32_t ka = laneIndexOf(a), kb = laneIndexOf(b);
    for (int32_t n = 0; n < 3; ++n)
        moveOscillatorLane(to.oscillators[n], ka, from.oscillators[n], kb);
    // As the oscillators: the phase goes with the voice and the lane left behind keeps one of its own.
    ModulationOscillatorLanes& m = to.modulation;
    ModulationOscillatorLanes& s = from.modulation;
    exchangeLanes(m.phase, ka, s.phase, kb);
    for (Float4 ModulationOscillatorLanes::*field :
         {&ModulationOscillatorLanes::increment, &ModulationOscillatorLanes::pitch,
          &ModulationOscillatorLanes::phaseAmount, &ModulationOscillatorLanes::positionAmount,
          &ModulationOscillatorLanes::ringAmount, &ModulationOscillatorLanes::fmAmount,
          &ModulationOscillatorLanes::fmDepth})
        copyLane(m.*field, ka, s.*field, kb);
}

void VoiceChain::takePhases(const WavetableOSC* oscillators, const ModulationOscillator* modulation,
                            int32_t first, int32_t last) {
    first = std::max(first, 0);
    last = std::min(last, 4 * groupCount - 1);
    for (int32_t voice = first; voice <= last; ++voice) {
        VoiceGroup& group = groups[laneGroupOf(voice)];
        const int32_t lane = laneIndexOf(voice);
        if (oscillators)
            for (int32_t n = 0; n < 3; ++n)
                copyLane(group.oscillators[n].phase, lane,
                         oscillators->oscillators[n].lanes[laneGroupOf(voice)].phase, lane);
        if (modulation)
            copyLane(group.modulation.phase, lane, modulation->lanes[laneGroupOf(voice)].phase, lane);
    }
}

} // namespace OV::HALVION
