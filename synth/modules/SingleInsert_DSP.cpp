// Insert effects: type application, the lanes in the lane store, the control update and the record.
#include "synth/modules/SingleInsert_DSP.h"

#include "gp/Stream_GP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/ModuleMath_DSP.h"

#include <algorithm>

namespace OV::HALVION {

namespace {

// 142 semitones in octaves, about 11.83; rangesFor uses it as the upper limit of each pitched
// range.
constexpr float pitchTop = 142.0f / 12.0f;

bool validType(int32_t t) {
    return t >= 0 && t < SingleInsert::typeCount;
}

} // namespace

// setType and the record both carry the index into this table, so moving a row changes what stored
// records mean. Menu order and internal order differ: menu index 3 is Bitcrush, while the kernels
// know it as internal type 2.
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

// A range reads as offset, scale, lower limit and upper limit, so a slot value x becomes offset +
// scale * x. For the sample-and-hold rate 0 gives -5.33 octaves, 0.5 gives 0 and 1 gives 5.33; the
// upper limit lies above that span so that a tracked key can lift the pitch further.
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
    const int32_t t = type.load();
    return validType(t) ? t : none;
}

// Binding and life cycle ---------------------------------------------------------------------------------

void SingleInsert::attach(EngineContext* owner) {
    engine = owner;
    init();
}

bool SingleInsert::init() {
    store.forEach([](InsertLanes& lanes) { lanes.clear(); });
    if (menuType.load() != 0) {
        menuType.store(0);
        type.store(internalTypeFor(0));
    }
    slot1.setBaseValue(0.5f);
    slot2.setBaseValue(0.5f);
    // The set-up is not written here; the raised flag makes the next controlUpdate call applyType.
    needsApply.store(1, std::memory_order_release);
    syncWorkingFromLive(false);
    return true;
}

void SingleInsert::bindSlots(int32_t insertIndex) {
    slot1.bind(engine, SaturnOwner::insertFirst, insertIndex);
    slot2.bind(engine, SaturnOwner::insertSecond, insertIndex);
    syncWorkingFromLive(false);
}

// The audio side takes the try variant, which copies only when no producer holds the reader, so
// the audio thread does not depend on an editing thread letting go.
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

void SingleInsert::attachLanes(LaneView<InsertLanes> lanes) {
    store = lanes;
}

float SingleInsert::voiceRate() const {
    // The last resort of 1 gives configure a positive rate even before any rate is known.
    return engine && engine->filterRate > 0.0f ? engine->filterRate : sampleRate > 0.0f ? sampleRate : 1.0f;
}

void SingleInsert::reset() {
    store.forEach([](InsertLanes& lanes) { lanes.clear(); });
}

void SingleInsert::setSampleRate() {
    applyType();
}

void SingleInsert::setLaneCount(int32_t count) {
    // A count of 5 becomes 8, and 0 becomes 4.
    lanes = std::clamp((count + 3) & ~3, 4, EngineContext::voiceLanes);
}

void SingleInsert::refreshRate() {
    applyType();
}

bool SingleInsert::setType(int32_t menuIndex, bool deferred) {
    const int32_t internal = internalTypeFor(menuIndex);
    if (internal < 0 || menuIndex == menuType.load()) return false;
    // Both numbers are stored before the flag goes up with release order. The control update takes
    // the flag with acquire order and so sees this type or a newer one.
    menuType.store(menuIndex);
    type.store(internal);
    if (deferred)
        needsApply.store(1, std::memory_order_release);
    else
        applyType();
    refresh(refreshSettings, originAnyThread);
    return true;
}

void SingleInsert::setOff(bool value) {
    const uint8_t b = value ? 1 : 0;
    if (off.load() == b) return;
    off.store(b);
    needsApply.store(1, std::memory_order_release);
    refresh(refreshSettings, originAnyThread);
}

float SingleInsert::vibratoFollow() const {
    // 2 is the menu index of "S & H"; as an internal type, 2 would be the bitcrusher.
    return (!off.load() && menuType.load() == 2) ? 1.0f : 0.0f;
}

// Audio side ---------------------------------------------------------------------------------------------

void SingleInsert::applyType() {
    const int32_t selected = selectedType();
    // No kernel ever plays a delay without its lines (the store could not have them).
    const int32_t effective =
        off.load() || (selected == delay && !hasDelayLines()) ? static_cast<int32_t>(none) : selected;
    // Compared before configure, which replaces the kind in the set-up; asked afterwards, the old
    // memories would play on under a new kind.
    const bool kindChanged = effective != setup.kind;
    rate = voiceRate();
    setup.configure(effective, rate);
    // A new kind starts every lane afresh; the same kind at a new rate or from a reloaded state plays
    // on without a click.
    if (kindChanged) store.forEach([](InsertLanes& lanes) { lanes.clear(); });

    // Ranges follow the effective type, so while the insert is off both slots run over the plain 0
    // to 1 of "none".
    const TypeRanges ranges = rangesFor(effective);
    slot1.setRange(ranges.slot1);
    slot2.setRange(ranges.slot2);
    // Types without key tracking pass null, so that slot 2 does not keep the key input of the type
    // before.
    slot2.setOffsetInput(ranges.keyTracked && engine ? engine->sourceOutput(keyTrackingSource) : nullptr);
    slot1.setBaseValue(slot1.baseValue());
    slot2.setBaseValue(slot2.baseValue());
}

bool SingleInsert::controlUpdate() {
    // The plain load keeps the ticks without a change, the usual case, free of an atomic exchange.
    if (needsApply.load(std::memory_order_relaxed) == 0) return false;
    // Taken before the block is fetched: an edit published after this point raises the flag again
    // and is picked up at the next update.
    if (needsApply.exchange(0, std::memory_order_acq_rel) == 0) return false;
    // No block means that the flag went up for the type or the switch alone; the live slots then
    // stay as they are.
    if (ReadData* block = reader.takeLatest()) {
        slot1.copyFrom(block->slots[0]);
        slot2.copyFrom(block->slots[1]);
        // Handed back after both copies, because from here on a producer may fill it again.
        reader.recycle(block);
        refresh(refreshModulation, originAnyThread);
    }
    applyType();
    return true;
}

void SingleInsert::resetLane(int32_t lane) {
    // The store keeps four lanes to a group, so lane 6 is position 2 of store[1]. An empty store
    // has no valid lane, and the call does nothing.
    if (lane < 0 || lane >= 4 * store.groups()) return;
    clearInsertLane(store[lane / 4], lane % 4);
}

void SingleInsert::setVoiceKey(int32_t lane, float value) {
    if (lane < 0 || lane >= 4 * store.groups()) return;
    setLane(store[lane / 4].referencePitch, lane % 4, value);
}

void SingleInsert::copyVoice(int32_t to, int32_t from) {
    if (to == from || to < 0 || from < 0 || to >= 4 * store.groups() || from >= 4 * store.groups()) return;
    moveInsertLane(store[to / 4], to % 4, store[from / 4], from % 4);
}

// Record -------------------------------------------------------------------------------------------------

bool SingleInsert::writeState(OV::GP::Stream& stream) {
    stream.writeUInt32(recordVersion);
    stream.writeInt32(menuType.load());
    bool slotsWritten = false;
    // A pending block holds edits the audio thread has not taken yet. Writing the live slots then
    // would save settings older than those the user last made.
    if (reader.hasPending()) {
        ReadData newest;
        reader.readWorking([&](const ReadData& working) { newest.copyFrom(working); });
        slotsWritten = newest.slots[0].writeState(stream) && newest.slots[1].writeState(stream);
    } else {
        slotsWritten = slot1.writeState(stream) && slot2.writeState(stream);
    }
    stream.writeUInt8(off.load());
    return slotsWritten && !stream.hasFailed();
}

bool SingleInsert::readState(OV::GP::Stream& stream, int32_t origin) {
    const uint32_t version = stream.readUInt32();
    int32_t menu = stream.readInt32();
    if (stream.hasFailed()) return false;
    // The first records numbered the types without the leading "None" and kept it at 6.
    // (A number outside the old menu names no type; it is not moved, so that it cannot overflow.)
    if (version < 2) menu = menu == 6 ? 0 : menu >= 0 && menu < menuTypeCount ? menu + 1 : -1;
    // A menu index without a type does not refuse the record: the slots and the switch are still
    // taken and the present type stays.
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
            newOff = slot1.off.load();
            // The switch now belongs to the insert; left set here it would keep slot 1 off even
            // after the insert is switched on.
            slot1.setOff(false);
        }
        bool apply = false;
        if (newOff != off.load()) {
            off.store(newOff);
            apply = true;
            refresh(refreshSettings, originAnyThread);
        }
        if (internal >= 0 && menu != menuType.load()) {
            menuType.store(menu);
            type.store(internal);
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
        newOff = loaded.slots[0].off.load();
        // Cleared in the copy, so that the published block does not carry the old switch into slot
        // 1.
        loaded.slots[0].off.store(0);
    }
    if (newOff != off.load()) {
        off.store(newOff);
        refresh(refreshSettings, originAnyThread);
    }
    if (internal >= 0 && menu != menuType.load()) {
        menuType.store(menu);
        type.store(internal);
    }
    reader.publish([&](ReadData& block) { block.copyFrom(loaded); });
    // Raised last, so that the control update that takes the flag finds the type, the switch and
    // the block in place.
    needsApply.store(1, std::memory_order_release);
    return true;
}

} // namespace OV::HALVION
