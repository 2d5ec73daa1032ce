// Vibrato phases, output and record.
#include "synth/modules/VibratoModulator_DSP.h"

#include "gp/Stream_GP.h"
#include "synth/modules/Exp2PitchTable_DSP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/MotionListener_DSP.h"
#include "synth/modules/MotionMath_DSP.h"
#include "synth/modules/MotionShapeSource_DSP.h"
#include "synth/modules/Random_DSP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

using OV::DSP::Float4;

namespace {

// The sine point at trunc(p), without interpolation; 0 beyond point 511.
float sinePoint(const float* sine, float p) {
    // Runs a sine oscillator per voice, or a single one for all voices in mono, and writes its
    // depth-scaled value to output. Each tick wraps the stored phase, looks up the sine there and
    // then advances the phase by rate times phaseStep, so setSampleRate has to run before the
    // phases can move. The stored phase may therefore lie past the table's end between ticks. The
    // range test here keeps any phase outside the table, NaN included, from becoming an index.
    return (p >= 0.0f && p < 512.0f) ? shapePoint(sine, static_cast<int32_t>(p)) : 0.0f;
}

} // namespace

VibratoModulator::VibratoModulator(EngineContext* owner)
    : engine(owner), randomSeed(owner->randomSeeds.next()) {}

bool VibratoModulator::init() {
    rateSaturn.bind(engine, SaturnOwner::vibratoRate);
    rateSaturn.setRange(-48.0f, 72.0f, -48.0f, 24.0f);
    depthSaturn.bind(engine, SaturnOwner::vibratoDepth);
    depthSaturn.setRange(0.0f, 1.0f / 6.0f, 0.0f, 1.0f / 6.0f);
    reset();
    return true;
}

void VibratoModulator::reset() {
    if (mono.load()) {
        // The draw is evaluated once, before the fill, so all lanes get the same phase.
        std::fill(std::begin(phase), std::end(phase), randomDraw(randomSeed) * 512.0f);
        return;
    }
    for (float& p : phase)
        p = randomDraw(randomSeed) * 512.0f;
}

void VibratoModulator::setSampleRate() {
    // For example, a block of 32 samples at 48000 Hz would give 0.341 points per tick; 1500 such
    // ticks make 512 points, one full cycle per second.
    phaseStep = sampleRate > 0.0f ? static_cast<float>(blockSize) * 512.0f / sampleRate : 0.0f;
}

void VibratoModulator::tick() {
    const float* sine = MotionShapeSource::current()->vibratoSine();
    if (mono.load()) {
        const float p = wrapPoints(phase[0]);
        const float s = sinePoint(sine, p);
        phase[0] = p + noteFrequency(rateSaturn.evaluateVoice(0)) * phaseStep.first();
        const Float4 value(depthSaturn.evaluateVoice(0) * s);
        // Every lane group is written whatever the voice count, so a voice that starts later
        // already finds the shared value.
        for (int32_t g = 0; g < EngineContext::laneGroups; ++g)
            value.store(output + 4 * g);
        return;
    }
    const int32_t voices = engine ? std::clamp(engine->voiceCount.load(), 0, voiceLanes) : 0;
    if (voices == 0) return;
    rateSaturn.applyChanges();
    const SaturnTickValues depth(depthSaturn);
    // A rate without per-voice modulation steps every group alike.
    const bool sharedRate = rateSaturn.sameForEveryGroup();
    const Float4 sharedStep =
        sharedRate ? noteFrequency(rateSaturn.evaluateTaken(0)) * phaseStep : Float4::zero();
    // Whole groups of four are computed: 5 voices run two groups, and lanes 5 to 7 advance as
    // well.
    for (int32_t g = 0; 4 * g < voices; ++g) {
        const int32_t lane = 4 * g;
        Lanes p(Float4::load(phase + lane));
        alignas(16) float s[4];
        for (int32_t i = 0; i < 4; ++i) {
            p.x[i] = wrapPoints(p.x[i]);
            s[i] = sinePoint(sine, p.x[i]);
        }
        const Float4 step = sharedRate ? sharedStep : noteFrequency(rateSaturn.evaluateTaken(g)) * phaseStep;
        (p.vector() + step).store(phase + lane);
        (depth(g) * Float4::load(s)).store(output + lane);
    }
}

void VibratoModulator::copyVoice(int32_t dst, int32_t src) {
    output[dst] = output[src];
    // In mono lane 0 holds the phase of all voices; copying another lane into it would make the
    // shared vibrato jump.
    if (!mono.load()) phase[dst] = phase[src];
}

bool VibratoModulator::writeState(OV::GP::Stream& stream) {
    stream.writeUInt32(recordVersion);
    rateSaturn.writeState(stream);
    depthSaturn.writeState(stream);
    stream.writeUInt8(mono.load());
    return !stream.hasFailed();
}

bool VibratoModulator::readState(OV::GP::Stream& stream, int32_t origin) {
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed()) return false;
    if (rateSaturn.readState(stream, origin) == 0) return false;
    if (depthSaturn.readState(stream, origin) == 0) return false;
    if (version < 2 && engine && engine->instrument) {
        // Version-1 records kept the depth on a scale of two thirds of the present one.
        InstrumentServices* instrument = engine->instrument;
        const int32_t id = depthSaturn.parameterId.load();
        // A stored value of 0.4 becomes 0.6, and anything from two thirds upwards ends at 1.0.
        // This follows the reading of the depth slot because it needs that slot's parameter id.
        instrument->setParameter(id, std::min(1.5f * instrument->parameterValue(id), 1.0f), origin);
    }
    const uint8_t byte = stream.readUInt8();
    if (stream.hasFailed()) return false;
    mono.store(byte != 0 ? 1 : 0);
    return true;
}

} // namespace OV::HALVION
