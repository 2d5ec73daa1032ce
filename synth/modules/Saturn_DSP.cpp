// Saturn slots: editing, stream records, kernel choice and evaluation.
#include "synth/modules/Saturn_DSP.h"

#include "gp/Stream_GP.h"
#include "synth/modules/InstrumentServices_DSP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

using OV::DSP::Float4;

namespace {

// The ids a sub-slot may hold: setSlotSource clamps to this range, while readRecord treats an id
// outside it as a damaged record and clears all sub-slots.
constexpr int32_t lowestSource = -2;
constexpr int32_t highestSource = Source::count - 1;

// Pitch slots whose amounts older records stored on twice the scale.
bool isPitchParameter(int32_t id) {
    const SaturnOwner owner = parameterRow(id).owner;
    return owner == SaturnOwner::oscillatorPitch || owner == SaturnOwner::modOscPitch;
}

bool isMacro(int32_t source) {
    return source >= Source::firstMacro && source <= Source::lastMacro;
}

bool isMotionSlot(int32_t source) {
    return source >= Source::firstMotionSlot && source < Source::firstMotionSlot + EngineContext::motionSlots;
}

// NaN is tested first because std::max(-1, NaN) returns -1, which would turn a damaged amount into
// full negative modulation instead of none.
float clampAmount(float amount) {
    if (std::isnan(amount)) return 0.0f;
    return std::min(1.0f, std::max(-1.0f, amount));
}

// min(upper, max(lower, x)); a NaN x yields lower, as the four-lane form does.
float clampToRange(float x, float lower, float upper) {
    // The argument order matters: std::max returns its first argument when the comparison fails,
    // so std::max(x, lower) would let a NaN through.
    return std::min(upper, std::max(lower, x));
}

// One factor of 1 per voice lane: a product factor that is not in use is read with the same
// aligned load as a live one, without a test in the evaluation.
alignas(16) const float ones[EngineContext::voiceLanes] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// The record stores each sub-slot as amount (F4), source (S4), mute (B1) and mode (B1).
constexpr int32_t subSlotEntryBytes = 10;

// The kernels' formulas: the base value and the sub-slots' amounts times their sources, with
// source 2 (or 1) gating or crossfading the others. One template serves the four-voice and the
// one-voice evaluation, so the two cannot drift apart.
template <class T> T combineSubSlots(int32_t kernel, T b, T a0, T a1, T a2, T v0, T v1, T v2) {
    const T one = T(1.0f);
    switch (kernel) {
    case 0:
        return b + a0 * v0 + a1 * v1 + a2 * v2;
    case 2:
        return b + v2 * a1 * v1 + a0 * v0;
    case 3:
        return b + v2 * a0 * v0 + v2 * a1 * v1;
    case 5:
        return b + (one - v2) * a1 * v1 + a0 * v0;
    case 6:
        return b + v2 * a0 * v0 + (one - v2) * a1 * v1;
    case 7:
        return b + (one - v2) * a0 * v0 + v2 * a1 * v1;
    case 8:
        return b + (one - v2) * a0 * v0 + (one - v2) * a1 * v1;
    case 9:
        return b;
    case 10:
        return b + v2 * a0 * v0 + a1 * v1;
    // Kernels 11 and 13 belong to slots with two sub-slots, where source 1 is the scaler instead
    // of source 2.
    case 11:
        return b + v1 * a0 * v0;
    case 12:
        return b + (one - v2) * a0 * v0 + a1 * v1;
    case 13:
        return b + (one - v1) * a0 * v0;
    // The off and product kernels return before this function is called, and selectKernel turns
    // mode kinds 1 and 4 into kernels 10 to 13, so neither kind arrives here as a number.
    default:
        return T(0.0f);
    }
}

} // namespace

// SaturnData ------------------------------------------------------------------------------------------

bool SaturnData::writeState(OV::GP::Stream& stream) {
    const uint32_t count = std::min<uint32_t>(slotCount.load(), maxSlots);
    stream.writeUInt32(recordVersion);
    // A state may be written while a block renders: the fields the render stores (the range a mode
    // sets, amounts, the bound parameter) are read as relaxed loads, as they are stored.
    stream.writeFloat(offset.load());
    stream.writeFloat(scale.load());
    // The record does not say whether it holds these two extra floats. The reader decides by its
    // own rangeStored, so writer and reader must have the same setting or every later field is
    // read from the wrong place.
    if (rangeStored.load()) {
        stream.writeFloat(lower.load());
        stream.writeFloat(upper.load());
    }
    stream.writeUInt32(count);
    for (uint32_t k = 0; k < count; ++k) {
        stream.writeFloat(slotAmount[k].load());
        stream.writeInt32(slotSource[k].load());
        stream.writeUInt8(slotMute[k].load());
        stream.writeUInt8(static_cast<uint8_t>(slotMode[k].load()));
    }
    stream.writeInt32(parameterId.load());
    stream.writeUInt8(off.load());
    return !stream.hasFailed();
}

// Parses into `record` and changes no field of the slot, so callers can drop a record that fails
// half way and keep the slot as it was. The entry count read here only tells how many entries
// follow; it does not replace slotCount.
bool SaturnData::readRecord(OV::GP::Stream& stream, Record& record) const {
    record = Record{};
    record.version = stream.readUInt32();
    const float first = stream.readFloat();
    const float second = stream.readFloat();
    // The two floats above are read in any case to keep the stream in step. Without a stored range
    // they are dropped and the slot's present range is carried through, so storing the record
    // later leaves it unchanged.
    record.offset = offset.load();
    record.scale = scale.load();
    record.lower = lower.load();
    record.upper = upper.load();
    if (rangeStored.load()) {
        record.offset = first;
        record.scale = second;
        record.lower = stream.readFloat();
        record.upper = stream.readFloat();
    }
    const uint32_t count = stream.readUInt32();
    if (stream.hasFailed()) return false;
    // A stored range maps every value the slot gives: one that is not finite is refused.
    for (float bound : {record.offset, record.scale, record.lower, record.upper})
        if (!std::isfinite(bound)) return false;
    bool sourceOutOfRange = false;
    for (uint32_t k = 0; k < count; ++k) {
        const float amount = stream.readFloat();
        const int32_t source = stream.readInt32();
        const uint8_t mute = stream.readUInt8();
        const uint8_t mode = stream.readUInt8();
        // The format allows more entries than a slot holds: the first three are kept and the rest
        // skipped. A count larger than the data ends here, at the first failed read.
        if (stream.hasFailed()) return false;
        // Checked for the skipped entries too: one bad id anywhere in the record clears all the
        // kept sub-slots below.
        if (source < lowestSource || source > highestSource) sourceOutOfRange = true;
        if (k < static_cast<uint32_t>(maxSlots)) {
            record.amount[k] = amount;
            record.source[k] = source;
            record.mute[k] = mute != 0 ? 1 : 0;
            record.mode[k] = mode;
        }
    }
    if (sourceOutOfRange) {
        for (int32_t k = 0; k < maxSlots; ++k) {
            record.amount[k] = 0.0f;
            record.source[k] = Source::none;
            record.mute[k] = 0;
            record.mode[k] = 0;
        }
    }
    if (record.version < 4 && isPitchParameter(parameterId.load())) {
        for (float& amount : record.amount)
            amount = std::min(0.5f, std::max(-0.5f, amount));
    }
    (void)stream.readInt32();
    // Records before version 2 have no off flag. hasOff then stays unset, and storeRecordSettings
    // leaves the slot's present flag alone.
    if (record.version >= 2) {
        record.off = stream.readUInt8() != 0 ? 1 : 0;
        record.hasOff = true;
    }
    static_assert(subSlotEntryBytes == 4 + 4 + 1 + 1);
    return !stream.hasFailed();
}

// Marks nothing as changed: the range is loaded anew at every evaluation, but the off flag takes
// part in the kernel choice, so the caller has to mark the slot after this.
void SaturnData::storeRecordSettings(const Record& record) {
    offset.store(record.offset);
    scale.store(record.scale);
    lower.store(record.lower);
    upper.store(record.upper);
    if (record.hasOff) off.store(record.off);
}

// Returns the record's version, or 0 with the slot untouched when the record cannot be read.
// Stores the sub-slots directly, so unlike Saturn::readState it counts no source uses and asks for
// no refresh.
uint32_t SaturnData::readState(OV::GP::Stream& stream, int32_t origin) {
    (void)origin;
    Record record;
    if (!readRecord(stream, record)) return 0;
    storeRecordSettings(record);
    for (int32_t k = 0; k < maxSlots; ++k) {
        slotAmount[k].store(clampAmount(record.amount[k]));
        slotSource[k].store(record.source[k]);
        slotMute[k].store(record.mute[k]);
        slotMode[k].store(record.mode[k]);
    }
    markChanged(everythingChanged);
    return record.version;
}

// Copies everything but the sub-slots and marks nothing; both copyFrom methods add the sub-slots
// and the change marks themselves.
void SaturnData::copySettingsFrom(const SaturnData& other) {
    for (int32_t i = 0; i < 4; ++i)
        offValue[i].store(other.offValue[i].load());
    offset.store(other.offset.load());
    scale.store(other.scale.load());
    lower.store(other.lower.load());
    upper.store(other.upper.load());
    slotCount.store(std::min<uint32_t>(other.slotCount.load(), maxSlots));
    parameterId.store(other.parameterId.load());
    off.store(other.off.load());
    rangeStored.store(other.rangeStored.load());
}

void SaturnData::copyFrom(const SaturnData& other) {
    if (&other == this) return;
    copySettingsFrom(other);
    for (int32_t k = 0; k < maxSlots; ++k) {
        slotAmount[k].store(other.slotAmount[k].load());
        slotSource[k].store(other.slotSource[k].load());
        slotMute[k].store(other.slotMute[k].load());
        slotMode[k].store(other.slotMode[k].load());
    }
    markChanged(everythingChanged);
}

// No change mark is needed: the evaluations load the amounts each time, and the kernel choice does
// not depend on them.
void SaturnData::setSlotAmount(int32_t k, float amount) {
    if (k < 0 || k >= maxSlots) return;
    slotAmount[k].store(clampAmount(amount));
}

// Saturn: editing side --------------------------------------------------------------------------------

void Saturn::refresh(uint32_t bits, int32_t origin) const {
    if (InstrumentServices* instrument = instrumentOrNull()) instrument->markForRefresh(bits, origin);
}

// slotCount must be stored before recomputeModeKind, which reads it. The scaler is the last
// sub-slot: 2 for a count of 3, and 0 for a count of 1 or 0.
void Saturn::setup(EngineContext* owner, int32_t parameter, int32_t count) {
    engine = owner;
    setParameterId(parameter);
    const uint32_t n = static_cast<uint32_t>(std::clamp(count, 0, maxSlots));
    slotCount.store(n);
    scalerSlot.store(n > 0 ? n - 1 : 0u);
    recomputeModeKind();
    // recomputeModeKind marks a change only when the kind differs, but a new count or scaler
    // alters the kernel choice even when the kind stays the same.
    markChanged(kernelChanged);
}

void Saturn::bind(EngineContext* owner, SaturnOwner saturn, int32_t index, int32_t slot) {
    const int32_t id = saturnIdOf(saturn, index, slot);
    setup(owner, id, parameterRow(id).subSlots);
}

void SaturnData::setRange(float offsetValue, float scaleValue, float lowerValue, float upperValue) {
    offset.store(offsetValue);
    scale.store(scaleValue);
    lower.store(lowerValue);
    upper.store(upperValue);
}

void Saturn::setParameterId(int32_t id) {
    parameterId.store(id);
    // Without a parameter the base comes from setBaseValue alone, so the value left by a former
    // parameter is cleared.
    if (id < 0) base[0].store(0.0f);
}

void Saturn::setBaseValue(float value) {
    base[0].store(value);
}

// A slot bound to a parameter reports the instrument's value for it; one without a parameter or an
// instrument reports the base the audio side evaluates with.
float Saturn::baseValue() const {
    const int32_t id = parameterId.load();
    if (id >= 0) {
        if (InstrumentServices* instrument = instrumentOrNull()) return instrument->parameterValue(id);
    }
    return base[0].load();
}

void Saturn::setSlotAmount(int32_t k, float amount) {
    if (k < 0 || k >= maxSlots) return;
    SaturnData::setSlotAmount(k, amount);
    refresh(refreshModulation);
}

// Returns false when k is out of range or the source is refused. Unless acceptAnySource is set,
// only macros and "none" are taken; a refused source leaves the sub-slot empty rather than on its
// previous source.
bool Saturn::setSlotSource(int32_t k, int32_t source) {
    if (k < 0 || k >= maxSlots) return false;
    source = std::clamp(source, lowestSource, highestSource);
    InstrumentServices* instrument = instrumentOrNull();
    const int32_t previous = slotSource[k].load();
    // The old source is given back first and whatever ends up stored is counted at the end. The
    // counts therefore balance on every path: an unchanged source goes down and up by one, a
    // refused one moves the use to "none".
    if (instrument) instrument->addSourceUse(previous, -1);
    bool accepted = true;
    if (source != previous) {
        if (!acceptAnySource && source != Source::none && !isMacro(source)) {
            slotSource[k].store(Source::none);
            accepted = false;
        } else {
            slotSource[k].store(source);
        }
        // Marked for a refused source too, because the sub-slot has lost its previous source and
        // the audio side must let go of it.
        markChanged(slotChanged(k));
        if (accepted) refresh(refreshModulation);
    }
    if (instrument) instrument->addSourceUse(slotSource[k].load(), +1);
    return accepted;
}

// `force` marks and refreshes even when the value is the same, which applyRecordSlots uses to have
// every sub-slot taken again.
void Saturn::setSlotMute(int32_t k, bool mute, bool force) {
    if (k < 0 || k >= maxSlots) return;
    const uint8_t value = mute ? 1 : 0;
    if (value == slotMute[k].load() && !force) return;
    slotMute[k].store(value);
    markChanged(slotChanged(k));
    refresh(refreshModulation);
}

// The last sub-slot's mode switches scaling on: at 0 the kind is 0, the plain sum. Otherwise the
// modes of the sub-slots before it say how each follows the scaler: 0 not at all, 1 times its
// value, 2 times one minus its value. Modes 1, 2, 1 give kinds[1][2] = 6, the crossfade from
// sub-slot 1 to sub-slot 0 as the scaler rises.
void Saturn::recomputeModeKind() {
    const uint32_t count = std::min<uint32_t>(slotCount.load(), maxSlots);
    const int32_t last = count > 0 ? static_cast<int32_t>(count) - 1 : 0;
    const int32_t m0 = slotMode[0].load();
    const int32_t m1 = slotMode[1].load();
    int32_t kind = 0;
    if (slotMode[last].load() == 0) {
        kind = 0;
    } else if (count == 3) {
        // Rows m0 = 0, 1, 2; columns m1 = 0, 1, 2.
        static constexpr int32_t kinds[3][3] = {{0, 2, 5}, {1, 3, 6}, {4, 7, 8}};
        kind = (m0 >= 0 && m0 <= 2 && m1 >= 0 && m1 <= 2) ? kinds[m0][m1] : 0;
    } else {
        kind = m0 == 1 ? 1 : m0 == 2 ? 4 : 0;
    }
    if (kind != modeKind.load()) {
        modeKind.store(kind);
        markChanged(kernelChanged);
    }
}

// No mark here: recomputeModeKind sets one when the new mode leads to another kind, and a mode
// that keeps the kind changes nothing for the audio side.
void Saturn::setSlotMode(int32_t k, int32_t mode, bool force) {
    if (k < 0 || k >= maxSlots) return;
    if (mode == slotMode[k].load() && !force) return;
    slotMode[k].store(mode);
    recomputeModeKind();
    refresh(refreshModulation);
}

void Saturn::clearSlots() {
    for (int32_t k = 0; k < maxSlots; ++k) {
        setSlotSource(k, Source::none);
        SaturnData::setSlotAmount(k, 0.0f);
        setSlotMute(k, false, false);
        // Stored directly so that the kind is worked out once below, from the cleared modes, and
        // not from each mixture on the way.
        slotMode[k].store(0);
    }
    recomputeModeKind();
    refresh(refreshModulation);
}

void Saturn::setAllMutes(bool mute) {
    for (int32_t k = 0; k < maxSlots; ++k)
        setSlotMute(k, mute, false);
}

void Saturn::setOff(bool value) {
    const uint8_t v = value ? 1 : 0;
    if (v == off.load()) return;
    off.store(v);
    markChanged(kernelChanged);
    refresh(refreshSettings);
}

// Counts muted sub-slots too, but none beyond slotCount.
bool Saturn::hasSource() const {
    const uint32_t count = std::min<uint32_t>(slotCount.load(), maxSlots);
    for (uint32_t k = 0; k < count; ++k)
        if (slotSource[k].load() != Source::none) return true;
    return false;
}

// The mute colour wins over the source's. A k out of range, an empty sub-slot or a source of no
// listed group gives 0.
uint32_t Saturn::slotColor(int32_t k) const {
    if (k < 0 || k >= maxSlots) return 0;
    if (slotMute[k].load()) return 0xFFB3B4BD;
    const int32_t s = slotSource[k].load();
    if ((s >= Source::firstEnvelope && s < Source::firstMotionSlot) ||
        (s >= Source::firstInternalEnvelope && s < Source::firstMacro))
        return 0xFF00A1FF;
    if (isMotionSlot(s)) return 0xFF14FF00;
    if (isMacro(s)) return 0xFFFFD526;
    if (s >= Source::key && s <= Source::pressure) return 0xFFEFDB00;
    return 0;
}

// The mute comes last: when applyRecord has muted every sub-slot beforehand, each stays inactive
// until its amount, source and mode are in place. Mode and mute are forced so that the kind is
// recomputed and the sub-slot marked even when the values are equal.
void Saturn::applyRecordSlots(const int32_t* sources, const float* amounts, const uint8_t* mutes,
                              const int32_t* modes) {
    for (int32_t k = 0; k < maxSlots; ++k) {
        setSlotAmount(k, amounts[k]);
        setSlotSource(k, sources[k]);
        setSlotMode(k, modes[k], true);
        setSlotMute(k, mutes[k] != 0, true);
    }
}

void Saturn::copyFrom(const SaturnData& other) {
    if (&other == this) return;
    int32_t sources[maxSlots];
    float amounts[maxSlots];
    uint8_t mutes[maxSlots];
    int32_t modes[maxSlots];
    for (int32_t k = 0; k < maxSlots; ++k) {
        sources[k] = other.slotSource[k].load();
        amounts[k] = other.slotAmount[k].load();
        mutes[k] = other.slotMute[k].load();
        modes[k] = other.slotMode[k].load();
    }
    // Clearing through the setter keeps the use counters exact when the sources come back.
    for (int32_t k = 0; k < maxSlots; ++k)
        setSlotSource(k, Source::none);
    // Must come before applyRecordSlots, whose mode setter derives the kind from slotCount. The
    // scaler index is not part of the copied settings, so it is derived again from the new count.
    copySettingsFrom(other);
    scalerSlot.store(slotCount.load() > 0 ? slotCount.load() - 1 : 0u);
    markChanged(everythingChanged);
    applyRecordSlots(sources, amounts, mutes, modes);
}

uint32_t Saturn::readState(OV::GP::Stream& stream, int32_t origin) {
    Record record;
    if (!readRecord(stream, record)) return 0;
    applyRecord(record, origin);
    return record.version;
}

// Mutes first, then empties the sources through the setter so that their uses are given back, then
// stores the range and off flag, and only then fills the sub-slots and restores their mutes.
void Saturn::applyRecord(const Record& record, int32_t origin) {
    setAllMutes(true);
    for (int32_t k = 0; k < maxSlots; ++k)
        setSlotSource(k, Source::none);
    storeRecordSettings(record);
    applyRecordSlots(record.source, record.amount, record.mute, record.mode);
    // Matches the versions that carry an off flag, which storeRecordSettings has just stored
    // without a mark.
    if (record.version >= 2) {
        markChanged(kernelChanged);
        refresh(refreshSettings, origin);
    }
}

// Saturn: audio side ----------------------------------------------------------------------------------

void Saturn::takeChanges() {
    // Takes and clears all marks in one step before any field is read: an edit marked during the
    // work below is picked up by the next call instead of being lost.
    const uint32_t flags = changedFlags.exchange(0, std::memory_order_acq_rel);
    if (flags == 0) return;
    const uint32_t count = std::min<uint32_t>(slotCount.load(), maxSlots);
    for (uint32_t k = 0; k < count; ++k)
        if (flags & slotChanged(static_cast<int32_t>(k))) syncSlot(static_cast<int32_t>(k));
    selectKernel();
}

// Copies the edited source and mute into the fields of the audio side. A sub-slot is active only
// when it is unmuted and has a source.
void Saturn::syncSlot(int32_t k) {
    const int32_t source = slotSource[k].load();
    liveSource[k] = source;
    liveActive[k] = (!slotMute[k].load() && source != Source::none) ? 1 : 0;
}

// Works from the copies made by syncSlot and picks the formula for the sub-slots that are active,
// so a muted or empty one drops out without silencing the others. Also sets the lanes each
// sub-slot reads.
void Saturn::selectKernel() {
    const uint32_t count = std::min<uint32_t>(slotCount.load(), maxSlots);
    const uint32_t scaler = std::min<uint32_t>(scalerSlot.load(), maxSlots - 1);
    const int32_t kind = modeKind.load();
    // Sub-slots beyond the count are never active, whatever they hold.
    bool active[maxSlots];
    for (uint32_t k = 0; k < static_cast<uint32_t>(maxSlots); ++k)
        active[k] = k < count && liveActive[k];

    int32_t chosen = 0;
    // With a mode set, the scaler only multiplies other sub-slots and adds nothing alone. If it is
    // the only active one of three, `any` stays false and the base kernel is chosen.
    const uint32_t considered = kind == 0 ? count : scaler;
    bool any = false;
    for (uint32_t k = 0; k < considered; ++k)
        any = any || active[k];

    if (off.load()) {
        chosen = offKernel;
    } else if (!any) {
        chosen = baseKernel;
    } else if (!active[scaler]) {
        chosen = 0;
    } else if (((kind == 1 || kind == 4) && !active[0]) || ((kind == 2 || kind == 5) && !active[1])) {
        chosen = 0;
    } else {
        // Kinds 3, 6, 7 and 8 scale both sub-slots. With one of them inactive, the kernel that
        // scales only the other is used: kind 6 with only sub-slot 1 left becomes 5, b + (1 - v2)
        // * a1 * v1.
        const bool both = active[0] && active[1];
        switch (kind) {
        case 1:
            chosen = scaler == 2 ? 10 : 11;
            break;
        case 4:
            chosen = scaler == 2 ? 12 : 13;
            break;
        case 3:
            chosen = both ? 3 : active[0] ? 10 : 2;
            break;
        case 6:
            chosen = both ? 6 : active[0] ? 10 : 5;
            break;
        case 7:
            chosen = both ? 7 : active[0] ? 12 : 2;
            break;
        case 8:
            chosen = both ? 8 : active[0] ? 12 : 5;
            break;
        // Kinds 0, 2 and 5 have the number of their own kernel.
        default:
            chosen = kind;
            break;
        }
    }
    kernel = chosen;
    // Kept apart from `kernel` because ModulationOnlySaturn may replace it with the product, which
    // exists only in the four-voice form.
    fourVoiceKernel = chosen;
    // Every pointer is set, to silent lanes if need be, so the evaluations can read all three
    // sub-slots without testing them.
    for (int32_t k = 0; k < maxSlots; ++k)
        liveValues[k] =
            (active[k] && engine) ? engine->sourceOutput(liveSource[k]) : EngineContext::silentLanes();
}

// Expects takeChanges to have run, as it reads the kernel and lanes chosen there. Product and off
// come first because both bypass the base, the amounts and the offset input.
Float4 Saturn::evaluateSlots(int32_t group) {
    const int32_t lane = group * 4;
    if (fourVoiceKernel == productKernel) return evaluateProduct(group);
    if (fourVoiceKernel == offKernel)
        return Float4(offValue[0].load(), offValue[1].load(), offValue[2].load(), offValue[3].load());

    const Float4 b = base[0].load();
    const Float4 a0 = slotAmount[0].load();
    const Float4 a1 = slotAmount[1].load();
    const Float4 a2 = slotAmount[2].load();
    const Float4 v0 = Float4::load(liveValues[0] + lane);
    const Float4 v1 = Float4::load(liveValues[1] + lane);
    const Float4 v2 = Float4::load(liveValues[2] + lane);
    // Inactive sub-slots read silent lanes, so their [k] factor is part of V.
    Float4 d = combineSubSlots(fourVoiceKernel, b, a0, a1, a2, v0, v1, v2);
    if (offsetInput) d += Float4::loadUnaligned(offsetInput + lane);
    // Maps the sum into the slot's range. With offset -1, scale 2 and limits -1 and 1, d = 0.75
    // gives 0.5, while d = 1.25 gives 1.5 and is held at 1.
    return OV::DSP::clamp(offset.load() + scale.load() * d, lower.load(), upper.load());
}

// Takes pending changes itself, so it can be called outside the tick. It follows `kernel`, never
// the product kernel, and when the slot is off it returns lane 0 for whichever voice is asked. The
// voice index is not checked.
float Saturn::evaluateVoice(int32_t voice) {
    applyChanges();
    if (kernel == offKernel) return offValue[0].load();

    const float b = base[0].load();
    const float a0 = slotAmount[0].load();
    const float a1 = slotAmount[1].load();
    const float a2 = slotAmount[2].load();
    const float v0 = liveValues[0][voice];
    const float v1 = liveValues[1][voice];
    const float v2 = liveValues[2][voice];

    float d = combineSubSlots(kernel, b, a0, a1, a2, v0, v1, v2);
    if (offsetInput) d += offsetInput[voice];
    return clampToRange(offset.load() + scale.load() * d, lower.load(), upper.load());
}

Float4 Saturn::evaluateProduct(int32_t group) const {
    // The cast holds because productKernel is set only in ModulationOnlySaturn::selectKernel;
    // setting it for another kind of slot would read members that are not there.
    const auto* self = static_cast<const ModulationOnlySaturn*>(this);
    const int32_t lane = group * 4;
    Float4 f[2];
    for (int32_t k = 0; k < 2; ++k) {
        f[k] = Float4::load(self->productValues[k] + lane);
        // An LFO swings -1..1; as a gain it is taken as 0..1.
        if ((self->productSlots >> k) & 1u) {
            // The bit is set only for a sub-slot on a motion slot, so the subtraction gives a
            // motion slot index. For an LFO, -1 becomes 0, 0 becomes 0.5 and 1 stays 1; other
            // motion types are used as they are.
            const int32_t slot = liveSource[k] - Source::firstMotionSlot;
            if (engine && engine->motionType(slot) == MotionType::lfo) f[k] = f[k] * 0.5f + 0.5f;
        }
    }
    // Only the limits of the range apply here; its offset and scale do not.
    return OV::DSP::clamp(f[0] * f[1], lower.load(), upper.load());
}

// OrSaturn --------------------------------------------------------------------------------------------

uint32_t OrSaturn::readState(OV::GP::Stream& stream, int32_t origin) {
    InstrumentServices* instrument = instrumentOrNull();
    const int32_t engineStateVersion = instrument ? instrument->currentStateTag() : -1;
    const uint32_t version = Saturn::readState(stream, origin);
    if (version == 0) return 0;
    // A version 2 record within an engine state tagged 3 or later is reported as version 3 and
    // skips the conversion below. Without an instrument the tag is -1, so this never applies.
    if (version == 2 && engineStateVersion >= 3) return 3;
    if (version >= 3) return version;
    // Older records kept the modulation depth in the parameter itself.
    if (slotSource[0].load() != Source::none && !slotMute[0].load()) {
        if (instrument && parameterId.load() >= 0) instrument->setParameter(parameterId.load(), 0.0f, origin);
        setSlotAmount(0, 1.0f);
    }
    return version;
}

// ModulationOnlySaturn --------------------------------------------------------------------------------

void ModulationOnlySaturn::applyProductDefaults() {
    if (slotMute[0].load() || slotSource[0].load() == Source::none) {
        base[0].store(1.0f);
        return;
    }
    base[0].store(0.0f);
    // Calls the Saturn setter by name because this class's own setSlotAmount ignores its
    // arguments.
    Saturn::setSlotAmount(0, 1.0f);
    Saturn::setSlotAmount(1, 1.0f);
    setSlotMode(0, 1, false);
    setSlotMode(1, 1, false);
}

void ModulationOnlySaturn::setParameterId(int32_t id) {
    Saturn::setParameterId(id);
    applyProductDefaults();
}

bool ModulationOnlySaturn::setSlotSource(int32_t k, int32_t source) {
    const bool accepted = Saturn::setSlotSource(k, source);
    if (accepted) applyProductDefaults();
    return accepted;
}

void ModulationOnlySaturn::setSlotMute(int32_t k, bool mute, bool force) {
    Saturn::setSlotMute(k, mute, force);
    applyProductDefaults();
}

// Ignored: the amounts stay at what applyProductDefaults sets, since any other depth would make
// the result something else than the product. The base is ignored below for the same reason.
void ModulationOnlySaturn::setSlotAmount(int32_t k, float amount) {
    (void)k;
    (void)amount;
}

void ModulationOnlySaturn::setBaseValue(float value) {
    (void)value;
}

uint32_t ModulationOnlySaturn::readState(OV::GP::Stream& stream, int32_t origin) {
    const uint32_t version = Saturn::readState(stream, origin);
    // The record holds no base value, so base, amounts and modes are set again from the sources
    // and mutes just read.
    if (version != 0) applyProductDefaults();
    return version;
}

// Runs the ordinary choice first, which `kernel` and the one-voice evaluation keep, then prepares
// the two factors of the product.
void ModulationOnlySaturn::selectKernel() {
    Saturn::selectKernel();
    uint32_t bits = 0;
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t source = slotSource[k].load();
        if (!slotMute[k].load() && isMotionSlot(source)) bits |= 1u << k;
    }
    productSlots = bits;
    const uint32_t count = std::min<uint32_t>(slotCount.load(), maxSlots);
    for (int32_t k = 0; k < 2; ++k) {
        // A muted sub-slot or one without a source is a factor of 1.
        const bool live = static_cast<uint32_t>(k) < count && liveActive[k] && liveSource[k] >= 0;
        // A live source without an engine reads silence and brings the product to 0, whereas a
        // sub-slot that is not live reads ones and leaves the other factor unchanged.
        productValues[k] = (live && engine) ? engine->sourceOutput(liveSource[k])
                           : live           ? EngineContext::silentLanes()
                                            : ones;
    }
    // The product kernel is needed only when an unmuted sub-slot reads a motion slot, whose LFO
    // swing has to be mapped to a gain. Being off takes precedence.
    if (bits != 0 && kernel != offKernel) fourVoiceKernel = productKernel;
}

} // namespace OV::HALVION
