// Motion listener base: the helpers that need no motion slot. What reads the slot it is attached to
// (positions under free running, restart and position sync) is defined beside the slot's data, in
// MotionBase_DSP.cpp.
#include "synth/modules/MotionListener_DSP.h"

#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/InstrumentServices_DSP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

double cycleFraction(double x) {
    return x - std::floor(x);
}

float wrapPointsOutside(float x) {
    // Phases move by less than a cycle per tick: one subtraction is the common case.
    if (x >= MotionListener::cyclePoints && x < 2.0f * MotionListener::cyclePoints)
        return x - MotionListener::cyclePoints;
    float p = std::fmod(x, MotionListener::cyclePoints);
    if (p < 0.0f) p += MotionListener::cyclePoints;
    // A tiny negative value can round up to 512 itself.
    return p < MotionListener::cyclePoints ? p : 0.0f;
}

int32_t MotionListener::voiceCount() const {
    return engine ? std::clamp(engine->voiceCount.load(), 0, voiceLanes) : 0;
}

void MotionListener::refresh(int32_t origin) const {
    if (engine && engine->instrument) engine->instrument->markForRefresh(refreshSettings, origin);
}

} // namespace OV::HALVION
