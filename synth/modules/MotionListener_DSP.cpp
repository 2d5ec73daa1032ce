// Motion listener base: positions under free running, restart and position sync.
#include "synth/modules/MotionListener_DSP.h"

#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/Random_DSP.h"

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

MotionListener::MotionListener(EngineContext* owner, int32_t listenerKind)
    : engine(owner), kind(listenerKind), randomSeed(nextRandomSeed()) {}

bool MotionListener::positionSynced() const {
    return motion && motion->positionSynced();
}

bool MotionListener::monoMotion() const {
    return motion && motion->mono.load();
}

bool MotionListener::restartOn() const {
    return motion && motion->restart.load();
}

int32_t MotionListener::voiceCount() const {
    return engine ? std::clamp(engine->voiceCount.load(), 0, voiceLanes) : 0;
}

void MotionListener::refresh(int32_t origin) const {
    if (engine && engine->instrument) engine->instrument->markForRefresh(refreshSettings, origin);
}

void MotionListener::attach(MotionBase* owner, int32_t slotIndex) {
    motion = owner;
    slot = slotIndex;
}

void MotionListener::detach() {
    motion = nullptr;
}

void MotionListener::advanceBy(double beats) {
    if (!motion) return;
    const int32_t n = voiceCount();
    if (n == 0) return;
    const double x = static_cast<double>(motion->rate[0]) * beats;
    const double points = cycleFraction(x) * cyclePoints;
    for (int32_t v = 0; v < n; ++v)
        cyclePosition[v] = std::fmod(points + cyclePosition[v], static_cast<double>(cyclePoints));
}

void MotionListener::startVoice(int32_t voice) {
    if (!motion || voice < 0 || voice >= voiceLanes) return;
    if (!positionSynced()) return;
    cyclePosition[voice] =
        motion->restart.load() ? static_cast<double>(motion->rate[0]) * motion->songPosition() : 0.0;
}

void MotionListener::resetAll() {
    if (restartOn()) return;
    clearPositions();
    if (monoMotion()) {
        resetVoice(0);
        return;
    }
    for (int32_t v = 0; v < voiceLanes; ++v)
        resetVoice(v);
}

void MotionListener::clearPositions() {
    std::fill(std::begin(cyclePosition), std::end(cyclePosition), 0.0);
}

void MotionListener::copyVoice(int32_t dst, int32_t src) {
    if (monoMotion()) return;
    phase[dst] = phase[src];
    cyclePosition[dst] = cyclePosition[src];
}

void MotionListener::resetVoice(int32_t voice) {
    if (positionSynced()) return;
    cyclePosition[voice] = 0.0;
    phase[voice] = randomDraw(randomSeed) * cyclePoints;
}

} // namespace OV::HALVION
