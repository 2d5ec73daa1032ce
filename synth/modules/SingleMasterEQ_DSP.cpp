// Master equalizer: slots, band coefficients, the gain law, the 20 ms ramp and the record.
#include "synth/modules/SingleMasterEQ_DSP.h"

#include "gp/Stream_GP.h"
#include "synth/modules/SectionMath_DSP.h"

#include <algorithm>

namespace OV::HALVION {

using DETAIL::decibelsToGain;
using DETAIL::pitchToHz;
using DETAIL::tanSeries;
using OV::DSP::Float4;

namespace {
constexpr float pi = 3.14159265f;
} // namespace

float SingleMasterEQ::boostGain(float x) {
    // Full boost of 1 is 6 dB, an amplitude of about 1.995; -1 is -18 dB, about 0.126.
    return decibelsToGain(boostDecibels(x));
}

void SingleMasterEQ::attach(EngineContext* owner) {
    engine = owner;
    init();
}

bool SingleMasterEQ::init() {
    for (int32_t k = 0; k < slotCount; ++k) {
        slots[k].bind(engine, SaturnOwner::masterEq, 0, k);
        const SlotRange& r = slotRanges[k];
        slots[k].setRange(r);
    }
    return true;
}

void SingleMasterEQ::reset() {
    if (kernel) kernel->clear();
}

float SingleMasterEQ::masterRate() const {
    if (engine && engine->masterRate > 0.0f) return engine->masterRate;
    return sampleRate > 0.0f ? sampleRate : 1.0f;
}

// The factor pi / rate turns a frequency into the argument of the tangent: 1000 Hz at 48 kHz gives
// 0.0654.
float SingleMasterEQ::frequencyFactor() const {
    if (engine && engine->masterFrequencyFactor > 0.0f) return engine->masterFrequencyFactor;
    return pi / masterRate();
}

void SingleMasterEQ::setSampleRate() {
    // The ramp is timed by the module's own rate and block size, the bands by the master rate,
    // which the engine may set differently.
    setTwentyMillisecondRamp(ramp, sampleRate, blockSize);
    const float r = masterRate();
    // The highest band at 48 kHz gives w = 0.2618 and a coefficient of about 0.2679.
    const float bands[3] = {13.0f, 400.0f, 4000.0f};
    for (int32_t k = 0; k < 3; ++k)
        bandCoefficients[k] = tanSeries(pi * bands[k] / r);
    bandCoefficients[3] = 0.0f;
}

void SingleMasterEQ::setOn(bool value) {
    // The switch is stored before the flag, whose release order makes it visible to the control
    // update.
    on.store(static_cast<uint8_t>(value ? 1 : 0));
    changed.store(1, std::memory_order_release);
}

void SingleMasterEQ::controlUpdate(bool restartRamps) {
    if (changed.load(std::memory_order_relaxed) != 0 && changed.exchange(0, std::memory_order_acq_rel) != 0) {
        const uint8_t now = on.load();
        // Switched on, the bands start at their values rather than ramping from where they were
        // when the equalizer was last on.
        if (now && !active) restartRamps = true;
        active = now;
    }
    // While off, the slots are not evaluated and the ramp stands still; the restart above covers
    // the gap when the equalizer returns.
    if (!active) return;

    const int32_t column =
        engine ? std::clamp(engine->leadVoice.load(), 0, EngineContext::voiceLanes - 1) : 0;
    const float low = slots[lowShelfBoost].evaluateVoice(column);
    const float peak = slots[peakBoost].evaluateVoice(column);
    const float frequency = slots[peakFrequency].evaluateVoice(column);
    const float high = slots[highShelfBoost].evaluateVoice(column);

    // The highest peak pitch, 115 semitones, is about 6272 Hz, an argument of 0.41 at 48 kHz and
    // so within the good range of the series.
    const float prewarp = tanSeries(pitchToHz(frequency) * frequencyFactor());
    // The lanes run peak, low, high, pre-warp, unlike the slot order.
    ramp.vectors[0].setTarget(Float4(boostGain(peak), boostGain(low), boostGain(high), prewarp));
    ramp.update(restartRamps);
}

bool SingleMasterEQ::writeState(OV::GP::Stream& stream) {
    stream.writeUInt32(recordVersion);
    stream.writeUInt8(on.load());
    bool slotsWritten = true;
    // Each slot is written even after one has failed, because the call stands before the && that
    // keeps the result.
    for (Saturn& slot : slots)
        slotsWritten = slot.writeState(stream) && slotsWritten;
    return slotsWritten && !stream.hasFailed();
}

bool SingleMasterEQ::readState(OV::GP::Stream& stream, int32_t origin) {
    (void)stream.readUInt32();
    const uint8_t value = stream.readUInt8() != 0 ? 1 : 0;
    if (stream.hasFailed()) return false;
    if (value != on.load()) setOn(value != 0);
    bool slotsRead = true;
    for (Saturn& slot : slots)
        slotsRead = slot.readState(stream, origin) != 0 && slotsRead;
    return slotsRead && !stream.hasFailed();
}

} // namespace OV::HALVION
