// Voice-chain set-up: delay storage for the comb filters and the delay inserts of every lane group,
// the rate-dependent set-ups and the clearing of the master section's signal state.
#include "synth/engine/VoiceChain_HALVION.h"

#include "gp/SystemInfo_GP.h"
#include "synth/modules/ModuleMath_DSP.h"
#include "synth/modules/SingleMasterEffect_DSP.h"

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
// The master delay and the reverb banks: the longest line a master effect reads, the synced delay's
// right side.
constexpr float masterSeconds =
    std::max(SingleMasterEffect::delayLineSeconds[0], SingleMasterEffect::delayLineSeconds[1]);

} // namespace

bool VoiceChain::supports(VectorPath wanted) {
    // The four-lane path is the baseline the whole program is built for. SystemInfo's features stop
    // at AVX; the wider sets (and whether the system saves their registers) come from the compiler's
    // processor check.
    // (The features are read by the library start; a program that has not run it, a test or a bench,
    // reads them here.)
    static const bool eight = [] {
        namespace SI = OV::GP::SystemInfo;
        if (SI::cpuFeatures() == 0) SI::initialize();
        return (SI::cpuFeatures() & SI::kFeatureAVX) != 0 && __builtin_cpu_supports("avx2");
    }();
    static const bool sixteen =
        eight && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    switch (wanted) {
    case VectorPath::fourLanes:
        return true;
    case VectorPath::eightLanes:
        return eight;
    case VectorPath::sixteenLanes:
        return sixteen;
    }
    return false;
}

VectorPath VoiceChain::defaultPath() {
    static const VectorPath widest = supports(VectorPath::sixteenLanes) ? VectorPath::sixteenLanes
                                     : supports(VectorPath::eightLanes) ? VectorPath::eightLanes
                                                                        : VectorPath::fourLanes;
    return widest;
}

bool VoiceChain::setVectorPath(VectorPath wanted) {
    if (!supports(wanted)) return false;
    path = wanted;
    return true;
}

VoiceChain::VoiceChain() {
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
    clear();
    return ok;
}

void VoiceChain::clear() {
    ring.reset();
    for (MasterEffectState& state : masterEffectStates)
        state.clear();
    equalizer.clear();
    voiceDc = Float4::zero();
}

} // namespace OV::HALVION
