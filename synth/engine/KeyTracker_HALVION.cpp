// Key trackers: the hand-over of their settings and their stored records.
#include "synth/engine/KeyTracker_HALVION.h"

#include "gp/Stream_GP.h"

namespace OV::HALVION {

namespace {

// The end state passes as well as the good one, so a record that finishes exactly where the stream
// does still counts as read.
bool streamGood(const OV::GP::Stream& stream) {
    const int32_t state = stream.getState();
    return state == OV::GP::IStorage::StateGood || state == OV::GP::IStorage::StateEnd;
}

// The stored form of a value: truncated, and limited to what a uint32 holds.
uint32_t truncated(float value) {
    // The negated test also catches NaN, which compares false with everything and, like a negative
    // number, can't be cast to an unsigned integer with a defined result.
    if (!(value > 0.0f)) return 0;
    // 4294967040 is the largest float below 2^32; the next one is 4294967296, which no longer
    // fits. Below the limit the fraction is dropped, so 60.9 gives 60.
    if (value >= 4294967040.0f) return 4294967040u;
    return static_cast<uint32_t>(value);
}

} // namespace

// KeyTracker ----------------------------------------------------------------------------------------

KeyTracker::KeyTracker(float initialValue) : liveValue(initialValue), editedValue(truncated(initialValue)) {
    // Seeds the hand-over's working record from the edited copies, so that both start with the
    // same value and mode.
    reader.resetWorking([this](ReadData& data) {
        data.value = editedValue.load();
        data.mode = editedMode.load();
    });
}

int32_t KeyTracker::mode() const {
    return isPending() ? editedMode.load() : liveMode.load();
}

void KeyTracker::setEditedMode(int32_t newMode) {
    if (!validMode(newMode)) return;
    editedMode.store(newMode);
    const uint32_t value = editedValue.load();
    // The record carries mode and value together, so the unchanged value goes along with the new
    // mode. If publish fails, neither flag is raised and applyPending has nothing to take.
    if (!reader.publish([&](ReadData& data) {
            data.mode = newMode;
            data.value = value;
        }))
        return;
    // Raised before changed: applyPending starts on changed and ends by clearing pending. In the
    // other order it could finish between the two stores and leave pending stuck at 1.
    pending.store(1, std::memory_order_release);
    changed.store(1, std::memory_order_release);
}

void KeyTracker::applyPending() {
    // Taking the flag before the record means that a change published during the work below raises
    // it again and is picked up by the next call.
    if (changed.exchange(0, std::memory_order_acq_rel) == 0) return;
    const bool applied = reader.applyLatest([this](const ReadData& data) {
        liveMode.store(data.mode);
        liveValue = static_cast<float>(data.value);
    });
    // With no record to take from the hand-over, the edited copies supply the settings instead.
    if (!applied) {
        liveMode.store(editedMode.load());
        liveValue = static_cast<float>(editedValue.load());
    }
    pending.store(0, std::memory_order_release);
}

bool KeyTracker::readState(OV::GP::Stream& stream, int32_t mode) {
    const int32_t storedMode = stream.readInt32();
    const uint32_t storedValue = stream.readUInt32();
    // Both fields are read and checked before the first store, so a short record or a bad mode
    // leaves the tracker as it was.
    if (!streamGood(stream) || !validMode(storedMode)) return false;
    if (mode == 2) {
        liveMode.store(storedMode);
        liveValue = static_cast<float>(storedValue);
        return true;
    }
    editedMode.store(storedMode);
    editedValue.store(storedValue);
    // Publishing alone does not wake the audio thread; completeRead raises the flags afterwards.
    reader.publish([&](ReadData& data) {
        data.mode = storedMode;
        data.value = storedValue;
    });
    return true;
}

void KeyTracker::completeRead(int32_t mode) {
    if (mode == 2) {
        // Earlier edits still waiting are dropped first, or the next applyPending would overwrite
        // the live settings just read.
        pending.store(0, std::memory_order_release);
        changed.store(0, std::memory_order_release);
        reader.discardPending();
        editedMode.store(liveMode.load());
        editedValue.store(truncated(liveValue));
        reader.resetWorking([this](ReadData& data) {
            data.mode = editedMode.load();
            data.value = editedValue.load();
        });
        return;
    }
    pending.store(1, std::memory_order_release);
    changed.store(1, std::memory_order_release);
}

bool KeyTracker::writeState(OV::GP::Stream& stream) const {
    // While a change waits, the edited settings are the newest, so a save made before the audio
    // thread applies them does not lose them.
    if (isPending()) {
        stream.writeInt32(editedMode.load());
        stream.writeUInt32(editedValue.load());
    } else {
        stream.writeInt32(liveMode.load());
        stream.writeUInt32(truncated(liveValue));
    }
    return streamGood(stream);
}

// PitchKeyTracker -----------------------------------------------------------------------------------

float PitchKeyTracker::valueAtKey(float note) const {
    if (liveMode.load() == modeFollow) return note;
    if (liveMode.load() == modeCurve) return curve ? curve->valueAtKey(note) : 0.0f;
    return 0.0f;
}

// FilterKeyTracker ----------------------------------------------------------------------------------

float FilterKeyTracker::curveAt(int32_t index, float note) const {
    if (index < 0 || index >= curveCount || !curves[index]) return 0.0f;
    return curves[index]->valueAtKey(note);
}

// The curve pair of a mode: 1 the first pair, 2 the second; -1 (no curve) for any other mode.
// The mode may come straight from a stored record, so it is compared, never multiplied.
static int32_t firstCurveOfMode(int32_t mode) {
    // The result is a zero-based index: mode 2 gives 2, so valueAtKey uses curves[2] and
    // secondValue curves[3].
    if (mode == KeyTracker::modeFollow) return 0;
    if (mode == KeyTracker::modeCurve) return 2;
    return -1;
}

float FilterKeyTracker::valueAtKey(float note) const {
    const int32_t first = firstCurveOfMode(liveMode.load());
    return first < 0 ? 0.0f : curveAt(first, note);
}

float FilterKeyTracker::secondValue(float note) const {
    if (liveMode.load() == modeFixed) return isPending() ? editedSecondValue.load() : liveSecondValue;
    const int32_t first = firstCurveOfMode(liveMode.load());
    return first < 0 ? 0.0f : curveAt(first + 1, note);
}

void FilterKeyTracker::applyPending() {
    // Only looks at the flag, because the base call clears it; after that call the test would fail
    // and the second value would never be copied.
    if (changed.load(std::memory_order_acquire) != 0) liveSecondValue = editedSecondValue.load();
    KeyTracker::applyPending();
}

void FilterKeyTracker::completeRead(int32_t mode) {
    KeyTracker::completeRead(mode);
    // ReadData has no second value, so the base class cannot bring this one across.
    if (mode == 2) editedSecondValue.store(liveSecondValue);
}

bool FilterKeyTracker::readState(OV::GP::Stream& stream, int32_t mode) {
    const int32_t storedMode = stream.readInt32();
    const uint32_t storedValue = stream.readUInt32();
    const uint32_t storedSecond = stream.readUInt32();
    // The base readState is not called, since it would store mode and value before the third field
    // was known to be good.
    if (!streamGood(stream) || !validMode(storedMode)) return false;
    if (mode == 2) {
        liveMode.store(storedMode);
        liveValue = static_cast<float>(storedValue);
        liveSecondValue = static_cast<float>(storedSecond);
        return true;
    }
    editedMode.store(storedMode);
    editedValue.store(storedValue);
    editedSecondValue.store(static_cast<float>(storedSecond));
    reader.publish([&](ReadData& data) {
        data.mode = storedMode;
        data.value = storedValue;
    });
    return true;
}

bool FilterKeyTracker::writeState(OV::GP::Stream& stream) const {
    KeyTracker::writeState(stream);
    const float second = isPending() ? editedSecondValue.load() : liveSecondValue;
    stream.writeUInt32(truncated(second));
    return streamGood(stream);
}

} // namespace OV::HALVION
