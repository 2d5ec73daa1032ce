// Internal attack/decay envelope.
#include "synth/modules/InternalADMotion_DSP.h"

#include "gp/Stream_GP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/InstrumentServices_DSP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

using OV::DSP::Float4;

namespace {

// A NaN becomes 0 here because std::clamp would hand it through unchanged.
float clampUnit(float x) {
    return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
}

// The older records stored times on a curve that this maps onto the present one.
float convertOlderTime(float x) {
    // The end points stay put: 0 gives 0 and 1 gives 1. In between times get shorter, for example
    // 0.5 gives 1 - 0.5^0.75, about 0.405.
    return 1.0f - std::pow(1.0f - clampUnit(x), 0.75f);
}

} // namespace

float InternalADMotion::ratePerSecond(float x) {
    const float r = 1.0f - x;
    // At x = 0 this is 28 per second, a full rise in about 36 ms; at 0.5 it is about 1.84; at 1
    // the added 0.1 remains, so the slowest ramp takes ten seconds instead of never ending.
    return r * r * r * r * 27.9f + 0.1f;
}

void InternalADMotion::refresh(int32_t origin) const {
    if (engine && engine->instrument) engine->instrument->markForRefresh(refreshSettings, origin);
}

void InternalADMotion::setAttack(float x, int32_t origin) {
    attack.store(x);
    if (x > 0.0f) {
        attackStep.store(ratePerSecond(x) * tickTime);
        startLevel.store(0.0f);
    } else {
        // No attack: voices start at the peak and fall from the first tick on.
        attackStep.store(0.1f);
        // The first tick adds 0.1 to this level, finds the sum over the peak, clamps it back to 1
        // and swaps in the decay step.
        startLevel.store(1.0f);
    }
    refresh(origin);
}

void InternalADMotion::setDecay(float x, int32_t origin) {
    decay.store(x);
    // A zero step is the hold at 1. Falling voices keep the step they took at the peak, while held
    // ones take this value afresh at every tick.
    decayStep.store(x >= 0.9999f ? 0.0f : -ratePerSecond(x) * tickTime);
    refresh(origin);
}

bool InternalADMotion::init() {
    setAttack(attack.load(), originUserInterface);
    setDecay(decay.load(), originUserInterface);
    return true;
}

void InternalADMotion::setSampleRate() {
    // Seconds per control tick. Without a sample rate it is 0, which makes the derived steps 0 as
    // well.
    tickTime = sampleRate > 0.0f ? static_cast<float>(blockSize) / sampleRate : 0.0f;
    // The stored steps are level changes per tick, so a new tick time means deriving both again
    // from the unchanged settings.
    setAttack(attack.load(), originAnyThread);
    setDecay(decay.load(), originAnyThread);
}

void InternalADMotion::startVoice(int32_t voice) {
    if (voice < 0 || voice >= voiceLanes) return;
    // The voice takes its own copy of start level and step, so a later attack edit reaches only
    // voices started after it.
    level[voice] = startLevel.load();
    step[voice] = attackStep.load();
}

void InternalADMotion::tick() {
    const int32_t n = engine ? std::clamp(engine->voiceCount.load(), 0, voiceLanes) : 0;
    const Float4 one(1.0f);
    const Float4 zero = Float4::zero();
    const Float4 fall(decayStep.load());
    for (int32_t g = 0; 4 * g < n; ++g) {
        float* l = level + 4 * g;
        float* s = step + 4 * g;
        Float4 x = Float4::load(l);
        // A group at rest (no step, every level a non-negative value below 1 and already the output)
        // keeps every value: the tick below would write the same bits.
        const OV::DSP::Int4 bits = OV::DSP::bitsAsInt(x);
        // The level 1 is left out on purpose: a held voice must go through the peak branch at each
        // tick to notice a changed decay.
        const OV::DSP::Mask4 still = (OV::DSP::bitsAsInt(Float4::load(s)) == OV::DSP::Int4(0)) &
                                     (bits > OV::DSP::Int4(-1)) & (bits < OV::DSP::bitsAsInt(one)) &
                                     (OV::DSP::bitsAsInt(Float4::load(output + 4 * g)) == bits);
        if (still.allSet()) continue;
        // The output is the level before this tick's step, so a new voice is first heard at its
        // start level.
        x.store(output + 4 * g);
        x += Float4::load(s);
        Float4 increment = Float4::load(s);
        const OV::DSP::Mask4 peak = x >= one;
        const OV::DSP::Mask4 floorHit = x < zero;
        // Level 0.95 with step 0.1 reaches 1.05 and becomes 1 with the decay step; level 0.02 with
        // step -0.05 becomes 0 with step 0, where it rests.
        x = select(peak, one, select(floorHit, zero, x));
        increment = select(peak, fall, select(floorHit, zero, increment));
        x.store(l);
        increment.store(s);
    }
}

void InternalADMotion::copyVoice(int32_t dst, int32_t src) {
    output[dst] = output[src];
    level[dst] = level[src];
    step[dst] = step[src];
}

bool InternalADMotion::writeState(OV::GP::Stream& stream) {
    stream.writeUInt32(recordVersion);
    stream.writeFloat(attack.load());
    stream.writeFloat(decay.load());
    return !stream.hasFailed();
}

bool InternalADMotion::readState(OV::GP::Stream& stream, int32_t origin) {
    const uint32_t version = stream.readUInt32();
    float a = stream.readFloat();
    float d = stream.readFloat();
    // Nothing has been applied yet, so a truncated record leaves the current settings alone.
    if (stream.hasFailed()) return false;
    if (version < 2) {
        a = convertOlderTime(a);
        d = convertOlderTime(d);
    }
    // The setters do not clamp, so it happens here; going through them also derives the steps.
    setAttack(clampUnit(a), origin);
    setDecay(clampUnit(d), origin);
    return true;
}

} // namespace OV::HALVION
