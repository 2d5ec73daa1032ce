// Source lookups of the engine context.
#include "synth/modules/EngineContext_DSP.h"

#include "synth/modules/SaturnModulator_DSP.h"
#include "synth/modules/StaticTables_DSP.h"

namespace OV::HALVION {

namespace {
// One static zero array stands in for a missing source, so the pointer handed out stays valid for
// the life of the process.
alignas(16) const float silence[EngineContext::voiceLanes] = {};
}

EngineContext::EngineContext(InstrumentServices* owner)
    : instrument(owner), findWavetable(&wavetableAt), countNoiseTables(&noiseTableCount),
      findNoiseTable(&noiseTableAt) {}

void EngineContext::setKeyTrackingScale(int32_t source, float scale) {
    if (source < Source::firstKeyTracking || source >= Source::count) return;
    if (SaturnModulator* tracking = sources[source]) tracking->setTargetScale(scale);
}

const float* EngineContext::silentLanes() {
    return silence;
}

const float* EngineContext::sourceOutput(int32_t number) const {
    // Source::none (-1) is caught here, before the table is indexed, so a caller can read 64 lanes
    // without testing for null.
    if (number < 0 || number >= Source::count || !sources[number]) return silence;
    return sources[number]->output;
}

int32_t EngineContext::motionType(int32_t slot) const {
    // The source pointer decides: slot 2 needs sources[6], and without it the type stored for the
    // slot is ignored.
    if (slot < 0 || slot >= motionSlots || !sources[Source::firstMotionSlot + slot]) return MotionType::none;
    return motionSlotTypes[slot].load();
}

} // namespace OV::HALVION
