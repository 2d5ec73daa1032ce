// Motion slot: settings, state record and the control tick.
#include "synth/modules/MotionBase_DSP.h"

#include "gp/Stream_GP.h"
#include "synth/modules/Exp2PitchTable_DSP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/MotionListener_DSP.h"
#include "synth/modules/Random_DSP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

using OV::DSP::Float4;

namespace {

// State records store the index and not the denominator, so reordering these values would change
// the meaning of saved records.
constexpr int32_t denominators[MotionBase::denominatorCount] = {1, 2, 4, 8, 12, 16, 24, 32};

// The rate's semitone value for a normalised value of the older exponential scale, whose Hz were
// x^3 * 27.9 + 0.1; 17.31234 and 36.37632 turn Hz into noteFrequency's semitones.
float legacyRateSemitones(float x) {
    // The added 0.1 keeps the logarithm finite at 0. The ends of the scale are x = 0, 0.1 Hz or
    // about -76.2 semitones, and x = 1, 28 Hz or about 21.3.
    return std::log(x * x * x * 27.9f + 0.1f) * 17.31234f - 36.37632f;
}

} // namespace

MotionBase::MotionBase(EngineContext* owner, int32_t slotIndex, OV::AB::InterfaceBase* clockHost)
    : MotionClock(clockHost), engine(owner), slot(slotIndex) {}

void MotionBase::refresh(int32_t origin) const {
    if (engine && engine->instrument) engine->instrument->markForRefresh(refreshSettings, origin);
}

int32_t MotionBase::syncDenominator(int32_t i) {
    return denominators[std::clamp(i, 0, denominatorCount - 1)];
}

// Turns the note value into cycles per beat, a beat being a quarter: 1/16 gives 16 / 1 * 0.25 = 4,
// and 3/8 gives about 0.67. It reads the stored signature and index, so callers must store both
// before calling.
void MotionBase::recomputeCyclesPerBeat() {
    const float n = static_cast<float>(std::max(currentNumerator(), 1));
    cyclesPerBeat.store(static_cast<float>(syncDenominator(denominatorIndex.load())) / n * 0.25f);
}

bool MotionBase::init() {
    rateSaturn.bind(engine, SaturnOwner::motionRate, slot);
    ampSaturn.bind(engine, SaturnOwner::motionAmp, slot);
    crossfadeSaturn.bind(engine, SaturnOwner::motionCrossfade, slot);
    levelSaturn.bind(engine, SaturnOwner::motionLevel, slot);
    rateSaturn.setRange(rateOffset, rateScale, rateLower, rateUpper);
    // The crossfade runs from curve B (0) to curve A (1).
    crossfadeSaturn.setRange(1.0f, -1.0f, 0.0f, 1.0f);
    if (denominatorIndex.load() != defaultDenominatorIndex) {
        denominatorIndex.store(defaultDenominatorIndex);
        storeTimeSignature(currentNumerator(), syncDenominator(denominatorIndex.load()));
        recomputeCyclesPerBeat();
    }
    refresh(originUserInterface);
    return true;
}

// Only leaves requests; the next tick carries them out, so the clock and the voices are not
// changed from the caller's side.
void MotionBase::reset() {
    resetPending.store(1, std::memory_order_release);
    clockRequest.store(clockRestart, std::memory_order_release);
}

void MotionBase::suspend() {
    // There is one request slot and the last writer wins: a reset() before the next tick turns
    // this stop into a restart.
    clockRequest.store(clockStop, std::memory_order_release);
}

void MotionBase::applyClockRequest() {
    // The cheap load spares ordinary ticks the exchange. The exchange then takes and clears the
    // request in one step, so a request that arrives in between is either taken now or kept for
    // the next tick.
    if (clockRequest.load(std::memory_order_relaxed) == 0) return;
    const int32_t request = clockRequest.exchange(0, std::memory_order_acq_rel);
    if (request == clockStop) {
        stop(false);
    } else if (request == clockRestart) {
        start();
        jumpTo(OV::AB::BeatTickTime());
    }
}

// Works out per-tick steps from the tick rate: 48000 Hz with blocks of 64 gives 750 ticks per
// second, so pointsPerTick is 512 / 750, about 0.68. The fallback of 1 keeps the divisions finite
// while the block size or sample rate is 0.
void MotionBase::setSampleRate() {
    const float ticksPerSecond = blockSize > 0 ? sampleRate / static_cast<float>(blockSize) : 1.0f;
    controlRate = ticksPerSecond > 0.0f ? ticksPerSecond : 1.0f;
    radiansPerTick = 6.283f / controlRate;
    pointsPerTick = 512.0f / controlRate;
}

void MotionBase::copyVoice(int32_t dst, int32_t src) {
    output[dst] = output[src];
    // The copied lane may no longer hold the rate that computeRates remembers, so its shortcut is
    // cancelled and the next tick can write all groups again.
    keptRateGroups = 0;
    // In mono every voice follows lane 0, so there is no rate or leader of its own to copy.
    if (!mono.load()) {
        rate[dst] = rate[src];
        leaderVoice[dst] = leaderVoice[src];
    }
    if (listener) listener->copyVoice(dst, src);
}

void MotionBase::setMono(bool on) {
    const uint8_t value = on ? 1 : 0;
    if (value == mono.load()) return;
    mono.store(value);
    // Asks for a voice reset only; unlike reset(), this leaves the clock running.
    resetPending.store(1, std::memory_order_release);
    refresh();
}

// The old listener is detached before the new one is attached, so only one listener points back at
// this slot. The pointer is borrowed: nothing here deletes it, and null leaves the slot without a
// listener. Setting the same listener again still resets.
void MotionBase::setListener(MotionListener* newListener) {
    if (newListener != listener) {
        suspend();
        if (listener) listener->detach();
        crossfadeSaturn.setRange(1.0f, -1.0f, 0.0f, 1.0f);
        listener = newListener;
        if (listener) listener->attach(this, slot);
    }
    reset();
}

void MotionBase::startVoice(int32_t voice, int32_t leader) {
    if (voice < 0 || voice >= voiceLanes) return;
    leaderVoice[voice] = leader;
    if (!listener) return;
    // A voice can start between ticks, and the listener's startVoice may read rate[0]. Writing the
    // synced rate now keeps it from using a value from before the last tempo-related change.
    if (sync.load()) {
        rate[0] = cyclesPerBeat.load();
        keptRateGroups = 0;
    }
    listener->startVoice(voice);
}

void MotionBase::advanceByTransport(double position) {
    if (!listener || !listener->motion) return;
    // With restart off the distance is 0, so the listener's positions are only wrapped again and
    // not moved.
    const double d = restart.load() ? position - songPosition() : 0.0;
    listener->advanceBy(d);
}

void MotionBase::setStepRange(int32_t first, int32_t last) {
    // A last step outside 0..maxStep would leave an empty or negative range, which the step
    // arithmetic cannot wrap into; limiting it first keeps every range of one step or more.
    const int32_t b = std::clamp(last, 0, maxStep);
    // A first step above the last is pulled down to it: first 5 with last -2 becomes the single
    // step 0.
    const int32_t newFirst = std::min(std::max(first, 0), b);
    const int32_t newLast = b;
    if (newFirst == firstStep.load() && newLast == lastStep.load()) return;
    firstStep.store(newFirst);
    lastStep.store(newLast);
    // Raised after both steps are stored; the release here pairs with the acquire in tick, so the
    // listener sees the new range when it is told of it.
    stepRangeChanged.store(1, std::memory_order_release);
    refresh();
}

void MotionBase::setSync(bool on) {
    const uint8_t value = on ? 1 : 0;
    if (value == sync.load()) return;
    sync.store(value);
    reset();
}

void MotionBase::setPositionSync(bool on) {
    const uint8_t value = on ? 1 : 0;
    if (value == positionSync.load()) return;
    positionSync.store(value);
    // With sync off the setting is only stored, as it has no effect on a free-running slot that
    // would call for a restart.
    if (sync.load()) reset();
}

void MotionBase::setRestart(bool on) {
    const uint8_t value = on ? 1 : 0;
    if (value == restart.load()) return;
    restart.store(value);
    reset();
}

void MotionBase::setNumerator(int32_t k) {
    const int32_t n = std::clamp(k, 1, 32);
    if (n == currentNumerator()) return;
    // Stored first, because recomputeCyclesPerBeat reads the numerator back.
    storeTimeSignature(n, currentDenominator());
    recomputeCyclesPerBeat();
    refresh();
}

void MotionBase::setDenominatorIndex(int32_t i) {
    const int32_t index = std::clamp(i, 0, denominatorCount - 1);
    if (index != denominatorIndex.load()) {
        denominatorIndex.store(index);
        storeTimeSignature(currentNumerator(), syncDenominator(index));
        recomputeCyclesPerBeat();
    }
    // Refreshes even when nothing changed, so a caller that passed 9 while index 7 was set still
    // sees the limited value.
    refresh();
}

// Control tick -----------------------------------------------------------------------------------------

void MotionBase::computeRates() {
    if (sync.load()) {
        rate[0] = cyclesPerBeat.load();
        keptRateGroups = 0;
        return;
    }
    if (mono.load()) {
        rate[0] = noteFrequency(rateSaturn.evaluateVoice(0));
        keptRateGroups = 0;
        return;
    }
    // Free-running step sequencers move idle voices too, so every lane up to the maximum voice
    // count gets its rate.
    const int32_t lanes =
        engine ? std::clamp(std::max(engine->maxVoices.load(), engine->voiceCount.load()), 0, voiceLanes) : 0;
    // Rounded up to whole groups: 5 lanes need 2 groups, which write 8 rates.
    const int32_t groups = (lanes + 3) / 4;
    rateSaturn.applyChanges();
    if (rateSaturn.sameForEveryGroup()) {
        // The values are compared as bits, since a NaN never equals itself as a float and would
        // defeat the shortcut on every tick.
        const Float4 x = rateSaturn.evaluateTaken(0);
        // The value and the groups of last tick: the rates written then still stand.
        if (groups == keptRateGroups &&
            (OV::DSP::bitsAsInt(x) == OV::DSP::bitsAsInt(Float4::load(keptRateValue))).allSet())
            return;
        const Float4 r = noteFrequency(x);
        for (int32_t g = 0; g < groups; ++g)
            r.store(rate + 4 * g);
        // The value and the group count are remembered together; a count of 0 marks the value as
        // unusable, because it can only match when there are no lanes to write.
        x.store(keptRateValue);
        keptRateGroups = groups;
        return;
    }
    // The groups differ here, so there is no single value to remember for the next tick.
    keptRateGroups = 0;
    for (int32_t g = 0; g < groups; ++g)
        noteFrequency(rateSaturn.evaluateTaken(g)).store(rate + 4 * g);
}

// The order matters: the clock request comes first, then the rates that the listener works from,
// then a pending reset or range change, and process() last so that it sees all of them. Without a
// listener the pending flags stay set and are handled once one is attached.
void MotionBase::tick() {
    applyClockRequest();
    computeRates();
    if (!listener) return;
    if (resetPending.load(std::memory_order_relaxed) != 0 &&
        resetPending.exchange(0, std::memory_order_acq_rel))
        listener->resetAll();
    if (stepRangeChanged.load(std::memory_order_relaxed) != 0 &&
        stepRangeChanged.exchange(0, std::memory_order_acq_rel))
        listener->stepRangeChanged();
    listener->process();
}

// State record ---------------------------------------------------------------------------------------

bool MotionBase::writeState(OV::GP::Stream& stream) {
    stream.writeUInt32(recordVersion);
    ampSaturn.writeState(stream);
    crossfadeSaturn.writeState(stream);
    levelSaturn.writeState(stream);
    stream.writeInt32(firstStep.load());
    stream.writeInt32(lastStep.load());
    stream.writeUInt8(mono.load());
    rateSaturn.writeState(stream);
    stream.writeUInt8(sync.load());
    stream.writeUInt8(positionSync.load());
    stream.writeUInt8(restart.load());
    stream.writeInt32(currentNumerator());
    stream.writeInt32(denominatorIndex.load());
    return !stream.hasFailed();
}

// Rewrites a rate stored on the older 0..1 scale so that offset + scale * base gives the same
// semitones. It must run once per record, since a second pass would take the new base for an old
// value.
void MotionBase::convertLegacyRate(int32_t origin) {
    InstrumentServices* instrument = engine ? engine->instrument : nullptr;
    const int32_t id = rateSaturn.parameterId.load();
    const float c = instrument ? instrument->parameterValue(id) : rateSaturn.baseValue();
    const float offset = rateSaturn.offset.load();
    const float scale = rateSaturn.scale.load();
    const float newBase = (legacyRateSemitones(c) - offset) / scale;
    if (instrument) instrument->setParameter(id, newBase, origin);
    rateSaturn.setBaseValue(newBase);
    // The minimum is taken unsigned, so an oversized count cannot turn negative or run past the
    // slot array.
    const int32_t count =
        static_cast<int32_t>(std::min<uint32_t>(rateSaturn.slotCount.load(), SaturnData::maxSlots));
    for (int32_t k = 0; k < count; ++k) {
        // An amount used to be added on the curved scale, so each end point is converted and the
        // new base subtracted. With c = 0 and an amount of 1, the new amount is (21.3 + 76.2) /
        // scale, about 97.5 / scale. The clamp stops an amount that would have left the old range.
        const float g = std::clamp(c + rateSaturn.slotAmount[k].load(), 0.0f, 1.0f);
        rateSaturn.setSlotAmount(k, (legacyRateSemitones(g) - offset) / scale - newBase);
    }
}

// Values are applied as they are read, so a false return can follow settings that have already
// changed. Records newer than recordVersion are refused, because their layout is unknown here.
bool MotionBase::readState(OV::GP::Stream& stream, int32_t origin) {
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || version > recordVersion) return false;
    if (ampSaturn.readState(stream, origin) == 0) return false;
    const uint32_t crossfadeVersion = crossfadeSaturn.readState(stream, origin);
    if (crossfadeVersion == 0) return false;
    if (levelSaturn.readState(stream, origin) == 0) return false;
    const int32_t first = stream.readInt32();
    const int32_t last = stream.readInt32();
    const uint8_t monoByte = stream.readUInt8();
    if (stream.hasFailed()) return false;
    // A damaged range is limited the way setStepRange limits one, so that no voice can ever be
    // sent to a step outside 0..maxStep.
    const int32_t b = std::clamp(last, 0, maxStep);
    lastStep.store(b);
    firstStep.store(std::min(std::max(first, 0), b));
    setMono(monoByte != 0);

    if (rateSaturn.readState(stream, origin) == 0) return false;
    // Has to follow the reading of rateSaturn, whose base and amounts it rewrites. Both versions
    // must be old; a record with a newer crossfade part keeps its rate as stored.
    if (version <= 2 && crossfadeVersion < 3) convertLegacyRate(origin);

    setSync(stream.readUInt8() != 0);
    // Records before version 4 have no such byte. Reading one anyway would take the restart byte
    // in its place and shift everything after it.
    setPositionSync(version >= 4 ? stream.readUInt8() != 0 : true);
    setRestart(stream.readUInt8() != 0);
    // Version 1 ends before the time signature, so the current one stays.
    if (version >= 2) {
        // Two statements fix the order of the two reads, and limiting the index keeps it inside
        // the denominator table.
        const int32_t n = std::clamp(stream.readInt32(), 1, 32);
        const int32_t d = std::clamp(stream.readInt32(), 0, denominatorCount - 1);
        if (stream.hasFailed()) return false;
        if (n != currentNumerator()) {
            storeTimeSignature(n, currentDenominator());
            recomputeCyclesPerBeat();
        }
        if (d != denominatorIndex.load()) {
            denominatorIndex.store(d);
            storeTimeSignature(currentNumerator(), syncDenominator(d));
            recomputeCyclesPerBeat();
        }
    }
    refresh(origin);
    return !stream.hasFailed();
}

// The listener base: its life with the slot it is attached to, which it reads ---------------------

MotionListener::MotionListener(EngineContext* owner, int32_t listenerKind)
    : engine(owner), kind(listenerKind), randomSeed(owner->randomSeeds.next()) {}

bool MotionListener::positionSynced() const {
    return motion && motion->positionSynced();
}

bool MotionListener::monoMotion() const {
    return motion && motion->mono.load();
}

bool MotionListener::restartOn() const {
    return motion && motion->restart.load();
}

void MotionListener::attach(MotionBase* owner, int32_t slotIndex) {
    motion = owner;
    slot = slotIndex;
}

// A null motion is what marks a detached listener: the queries above then answer false, and
// advanceBy and startVoice return at once. The slot number is left as it was.
void MotionListener::detach() {
    motion = nullptr;
}

// Moves all voices by the same distance, rate[0] times the beats, because a synced slot keeps its
// rate in lane 0 only. fmod keeps each sum below cyclePoints in size and leaves its sign alone.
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
    // A voice that is not synced to the position keeps the place it had, so starting a note does
    // not disturb it.
    if (!positionSynced()) return;
    cyclePosition[voice] =
        motion->restart.load() ? static_cast<double>(motion->rate[0]) * motion->songPosition() : 0.0;
}

// With restart on, the positions are left alone. Otherwise they are cleared for every lane first,
// because resetVoice returns early for a position-synced slot and would leave them standing.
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
    // In mono all voices share lane 0, and copying between lanes could overwrite it.
    if (monoMotion()) return;
    phase[dst] = phase[src];
    cyclePosition[dst] = cyclePosition[src];
}

void MotionListener::resetVoice(int32_t voice) {
    if (positionSynced()) return;
    cyclePosition[voice] = 0.0;
    // A random phase keeps free-running voices from all starting at the same point of the cycle.
    phase[voice] = randomDraw(randomSeed) * cyclePoints;
}

} // namespace OV::HALVION
