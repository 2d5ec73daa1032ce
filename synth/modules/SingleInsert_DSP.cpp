// Insert effects: type application, delay lines, voice moves, the control update and the record.
#include "synth/modules/SingleInsert_DSP.h"

#include "gp/Stream_GP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/Relaxed_DSP.h"

#include <algorithm>
#include <utility>

namespace OV::HALVION {

using OV::DSP::Float4;
using OV::DSP::Int4;
using OV::DSP::relaxedLoad;
using OV::DSP::relaxedStore;

namespace {

// A run of per-lane values m[first] .. m[first + count - 1].
struct ValueRun {
    int32_t first;
    int32_t count;
};

// The kernel states of each internal type: what the lane resets clear ...
constexpr ValueRun clearedValues[SingleInsert::typeCount] = {
    {5, 2}, {4, 3}, {0, 0}, {5, 13}, {8, 2}, {4, 1}, {0, 0}, {8, 1}, {0, 0},
};
// ... and what a moved voice takes along: the same, and for the frequency shifter also its
// oscillator, which the resets restart rather than clear.
constexpr ValueRun copiedValues[SingleInsert::typeCount] = {
    {5, 2}, {4, 3}, {0, 0}, {5, 15}, {8, 2}, {4, 1}, {0, 0}, {8, 1}, {0, 0},
};

// The frequency shifter's two all-pass chains: pole frequencies in units of 15 pi / rate.
constexpr float allPassFactors[3][4] = {
    {0.3609f, 2.7412f, 11.1573f, 44.7581f},
    {179.624f, 798.458f, 1.2524f, 5.5671f},
    {22.3423f, 89.6271f, 364.791f, 2770.1101f},
};

constexpr float twoPi = 6.28318531f;
constexpr float pitchTop = 142.0f / 12.0f;

bool validType(int32_t t) {
    return t >= 0 && t < SingleInsert::typeCount;
}

} // namespace

const SingleInsert::TypeName SingleInsert::menuTypes[menuTypeCount] = {
    {"None", "None", none},
    {"Delay", "Simple Delay", delay},
    {"S & H", "Sample & Hold", sampleAndHold},
    {"Bitcrush", "Bitcrusher", bitcrusher},
    {"FrqShift", "Frequency Shifter", frequencyShifter},
    {"Filter", "HP LP Filter", highLowFilter},
    {"S Shaper", "Sine Shaper", sineShaper},
    {"P Shaper", "Parabolic Shaper", parabolicShaper},
    {"Clip", "Hardclipper", hardclipper},
};

int32_t SingleInsert::internalTypeFor(int32_t menuIndex) {
    if (menuIndex < 0 || menuIndex >= menuTypeCount) return -1;
    return menuTypes[menuIndex].internalType;
}

SingleInsert::TypeRanges SingleInsert::rangesFor(int32_t internalType) {
    constexpr SlotRange unit{0.0f, 1.0f, 0.0f, 1.0f};
    switch (internalType) {
    case delay:
        return {unit, {0.0f, 0.5f, 0.0f, 0.5f}, false};
    case sampleAndHold:
        return {unit, {-16.0f / 3.0f, 32.0f / 3.0f, -4.0f, pitchTop}, true};
    case frequencyShifter:
        return {unit, {-16.0f / 3.0f, 32.0f / 3.0f, -32.0f / 3.0f, pitchTop}, true};
    case highLowFilter:
        return {{0.0f, pitchTop, 0.0f, pitchTop}, {0.0f, pitchTop, 0.0f, pitchTop}, false};
    default:
        return {unit, unit, false};
    }
}

void SingleInsert::refresh(uint32_t bits, int32_t origin) const {
    if (engine && engine->instrument) engine->instrument->markForRefresh(bits, origin);
}

int32_t SingleInsert::selectedType() const {
    const int32_t t = relaxedLoad(type);
    return validType(t) ? t : none;
}

// Binding and life cycle ---------------------------------------------------------------------------------

void SingleInsert::attach(EngineContext* owner) {
    engine = owner;
    init();
}

bool SingleInsert::init() {
    for (LaneGroup& group : groups) {
        group.setValue(phasorCosineIndex - 1, Float4::zero());
        group.setValue(phasorCosineIndex, Float4(1.0f));
        group.setValue(phasorSineIndex, Float4::zero());
    }
    if (relaxedLoad(menuType) != 0) {
        relaxedStore(menuType, 0);
        relaxedStore(type, internalTypeFor(0));
    }
    slot1.setBaseValue(0.5f);
    slot2.setBaseValue(0.5f);
    needsApply.store(1, std::memory_order_release);
    syncWorkingFromLive(false);
    return true;
}

void SingleInsert::bindSlots(int32_t slot1Parameter, int32_t slot2Parameter) {
    slot1.setup(engine, slot1Parameter, 2);
    slot2.setup(engine, slot2Parameter, 2);
    syncWorkingFromLive(false);
}

void SingleInsert::syncWorkingFromLive(bool audioSide) {
    auto fill = [this](ReadData& working) {
        working.slots[0].copyFrom(slot1);
        working.slots[1].copyFrom(slot2);
    };
    if (audioSide)
        reader.tryResetWorking(fill);
    else
        reader.resetWorking(fill);
}

void SingleInsert::reset() {
    const int32_t t = coefficients.type;
    for (int32_t lane = 0; lane < EngineContext::voiceLanes; ++lane)
        clearLane(lane, t);
}

void SingleInsert::setSampleRate() {
    rebuildDelayBuffer();
    coefficients.rate = sampleRate;
    applyType();
}

void SingleInsert::setLaneCount(int32_t count) {
    const int32_t n = std::clamp((count + 3) & ~3, 4, EngineContext::voiceLanes);
    if (n == lanes) return;
    lanes = n;
    rebuildDelayBuffer();
    applyType();
}

void SingleInsert::refreshRate() {
    if (engine && engine->filterRate > 0.0f) coefficients.rate = engine->filterRate;
    applyType();
}

void SingleInsert::rebuildDelayBuffer() {
    delayBuffer.release();
    for (LaneGroup& group : groups)
        std::fill(std::begin(group.delay), std::end(group.delay), nullptr);

    // A quarter of a second of history per voice.
    delaySize = DelayLineSize::forSeconds(sampleRate, 0.25f);
    stride = delaySize.valid ? delaySize.footprint() : 0;
    const size_t floats = static_cast<size_t>(lanes) * static_cast<size_t>(stride) + 3;
    if (!delaySize.valid || !delayBuffer.allocate(floats)) {
        // Without lines the insert stays silent (type "None") until a rate gives it a buffer.
        delaySize = DelayLineSize{};
        stride = 0;
        delayLength = Int4(0);
        delayReadLimit = Int4(0);
        maxDelay = Float4::zero();
        minDelay = Float4::zero();
        return;
    }
    delayLength = Int4(delaySize.length);
    delayReadLimit = Int4(delaySize.readLimit);
    maxDelay = Float4(delaySize.maxDelay);
    minDelay = Float4(4.0f);
    // Four floats in, so that a four-sample read that starts at the line's start stays 16-byte
    // aligned and never touches the buffer's first floats.
    float* start = delayBuffer.data() + 4;
    for (int32_t lane = 0; lane < lanes; ++lane)
        groups[lane / 4].delay[lane % 4] = start + static_cast<size_t>(lane) * static_cast<size_t>(stride);
}

bool SingleInsert::setType(int32_t menuIndex, bool deferred) {
    const int32_t internal = internalTypeFor(menuIndex);
    if (internal < 0 || menuIndex == relaxedLoad(menuType)) return false;
    relaxedStore(menuType, menuIndex);
    relaxedStore(type, internal);
    if (deferred)
        needsApply.store(1, std::memory_order_release);
    else
        applyType();
    refresh(refreshSettings, originAnyThread);
    return true;
}

void SingleInsert::setOff(bool value) {
    const uint8_t b = value ? 1 : 0;
    if (relaxedLoad(off) == b) return;
    relaxedStore(off, b);
    needsApply.store(1, std::memory_order_release);
    refresh(refreshSettings, originAnyThread);
}

float SingleInsert::vibratoFollow() const {
    return (!relaxedLoad(off) && relaxedLoad(menuType) == 2) ? 1.0f : 0.0f;
}

// Audio side ---------------------------------------------------------------------------------------------

void SingleInsert::applyType() {
    const int32_t selected = selectedType();
    const int32_t effective = (relaxedLoad(off) || delayBuffer.empty()) ? none : selected;
    const float rate = coefficients.rate > 0.0f ? coefficients.rate : 1.0f;

    switch (effective) {
    case sampleAndHold:
    case sineShaper:
        // The 10 Hz DC blocker behind the sample-and-hold and the sine folder.
        Float4(twoPi * 10.0f / rate).store(coefficients.vectors[0]);
        break;
    case frequencyShifter: {
        const Float4 unit = 3.14159265f * 15.0f / rate;
        for (int32_t k = 0; k < 3; ++k) {
            const Float4 c = unit * Float4::loadUnaligned(allPassFactors[k]);
            ((c - 1.0f) * OV::DSP::reciprocal(c + 1.0f)).store(coefficients.vectors[k]);
        }
        break;
    }
    default:
        break;
    }
    coefficients.type = effective;

    for (int32_t lane = 0; lane < EngineContext::voiceLanes; ++lane)
        clearLane(lane, effective);

    const TypeRanges ranges = rangesFor(effective);
    slot1.setRange(ranges.slot1);
    slot2.setRange(ranges.slot2);
    slot2.setOffsetInput(ranges.keyTracked && engine ? engine->sourceOutput(keyTrackingSource) : nullptr);
    slot1.setBaseValue(slot1.baseValue());
    slot2.setBaseValue(slot2.baseValue());
}

void SingleInsert::clearLane(int32_t lane, int32_t internalType) {
    if (lane < 0 || lane >= EngineContext::voiceLanes || !validType(internalType)) return;
    LaneGroup& group = groups[lane / 4];
    const int32_t k = lane % 4;
    const ValueRun run = clearedValues[internalType];
    for (int32_t m = run.first; m < run.first + run.count; ++m)
        group.values[m][k] = 0.0f;
    if (internalType == frequencyShifter) {
        group.values[phasorCosineIndex][k] = 1.0f;
        group.values[phasorSineIndex][k] = 0.0f;
    }
}

bool SingleInsert::controlUpdate() {
    if (needsApply.load(std::memory_order_relaxed) == 0) return false;
    if (needsApply.exchange(0, std::memory_order_acq_rel) == 0) return false;
    if (ReadData* block = reader.takeLatest()) {
        slot1.copyFrom(block->slots[0]);
        slot2.copyFrom(block->slots[1]);
        reader.recycle(block);
        refresh(refreshModulation, originAnyThread);
    }
    applyType();
    return true;
}

void SingleInsert::resetLane(int32_t lane) {
    clearLane(lane, coefficients.type);
}

void SingleInsert::setVoiceKey(int32_t lane, float value) {
    if (lane < 0 || lane >= EngineContext::voiceLanes) return;
    groups[lane / 4].values[keyValueIndex][lane % 4] = value;
}

void SingleInsert::copyVoice(int32_t to, int32_t from) {
    if (to == from || to < 0 || from < 0 || to >= EngineContext::voiceLanes ||
        from >= EngineContext::voiceLanes)
        return;
    LaneGroup& target = groups[to / 4];
    LaneGroup& source = groups[from / 4];
    const int32_t t = to % 4;
    const int32_t f = from % 4;
    target.values[keyValueIndex][t] = source.values[keyValueIndex][f];
    // The selected type's values, also while the insert is off, so that switching it on again
    // finds the moved voice where it was.
    const ValueRun run = copiedValues[selectedType()];
    for (int32_t m = run.first; m < run.first + run.count; ++m)
        target.values[m][t] = source.values[m][f];
    std::swap(target.delay[t], source.delay[f]);
}

// Record -------------------------------------------------------------------------------------------------

bool SingleInsert::writeState(OV::GP::Stream& stream) {
    stream.writeUInt32(recordVersion);
    stream.writeInt32(relaxedLoad(menuType));
    bool slotsWritten = false;
    if (reader.hasPending()) {
        ReadData newest;
        reader.readWorking([&](const ReadData& working) { newest.copyFrom(working); });
        slotsWritten = newest.slots[0].writeState(stream) && newest.slots[1].writeState(stream);
    } else {
        slotsWritten = slot1.writeState(stream) && slot2.writeState(stream);
    }
    stream.writeUInt8(relaxedLoad(off));
    return slotsWritten && !stream.hasFailed();
}

bool SingleInsert::readState(OV::GP::Stream& stream, int32_t origin) {
    const uint32_t version = stream.readUInt32();
    int32_t menu = stream.readInt32();
    if (stream.hasFailed()) return false;
    // The first records numbered the types without the leading "None" and kept it at 6.
    // (A number outside the old menu names no type; it is not moved, so that it cannot overflow.)
    if (version < 2) menu = menu == 6 ? 0 : menu >= 0 && menu < menuTypeCount ? menu + 1 : -1;
    const int32_t internal = internalTypeFor(menu);

    // The whole record is read before any of it is applied: a record cut short or refused leaves
    // the insert exactly as it was.
    if (origin == originAudio) {
        Saturn::Record records[2];
        if (!slot1.readRecord(stream, records[0]) || !slot2.readRecord(stream, records[1])) return false;
        const uint8_t storedOff = version >= 3 ? stream.readUInt8() : 0;
        if (stream.hasFailed()) return false;
        slot1.applyRecord(records[0], origin);
        slot2.applyRecord(records[1], origin);
        uint8_t newOff = 0;
        if (version >= 3) {
            newOff = storedOff != 0 ? 1 : 0;
        } else {
            // Older records kept the insert's switch in slot 1's own off flag.
            newOff = relaxedLoad(slot1.off);
            slot1.setOff(false);
        }
        bool apply = false;
        if (newOff != relaxedLoad(off)) {
            relaxedStore(off, newOff);
            apply = true;
            refresh(refreshSettings, originAnyThread);
        }
        if (internal >= 0 && menu != relaxedLoad(menuType)) {
            relaxedStore(menuType, menu);
            relaxedStore(type, internal);
            apply = true;
        }
        // A changed switch is applied with the type: the loaded state supersedes what was pending.
        if (apply) applyType();
        needsApply.store(0, std::memory_order_release);
        reader.discardPending();
        syncWorkingFromLive(true);
        refresh(refreshModulation, originAudio);
        return true;
    }

    // Read into a copy of the live slots first, so that the stream is consumed even when no block
    // can be had for the hand-over.
    ReadData loaded;
    loaded.slots[0].copyFrom(slot1);
    loaded.slots[1].copyFrom(slot2);
    const bool slotsRead =
        loaded.slots[0].readState(stream, origin) != 0 && loaded.slots[1].readState(stream, origin) != 0;
    if (!slotsRead) return false;
    uint8_t newOff = 0;
    if (version > 2) {
        newOff = stream.readUInt8() != 0 ? 1 : 0;
        if (stream.hasFailed()) return false;
    } else {
        newOff = loaded.slots[0].off;
        loaded.slots[0].off = 0;
    }
    if (newOff != relaxedLoad(off)) {
        relaxedStore(off, newOff);
        refresh(refreshSettings, originAnyThread);
    }
    if (internal >= 0 && menu != relaxedLoad(menuType)) {
        relaxedStore(menuType, menu);
        relaxedStore(type, internal);
    }
    reader.publish([&](ReadData& block) { block.copyFrom(loaded); });
    needsApply.store(1, std::memory_order_release);
    return true;
}

} // namespace OV::HALVION
