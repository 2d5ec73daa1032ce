// Key trackers: the hand-over of their settings and their stored records.
#include "synth/engine/KeyTracker_HALVION.h"

#include "gp/Stream_GP.h"
#include "synth/modules/Relaxed_DSP.h"

namespace OV::HALVION {

using OV::DSP::relaxedLoad;
using OV::DSP::relaxedStore;

namespace {

bool streamGood(const OV::GP::Stream& stream) {
    const int32_t state = stream.getState();
    return state == OV::GP::IStorage::StateGood || state == OV::GP::IStorage::StateEnd;
}

// The stored form of a value: truncated, and limited to what a uint32 holds.
uint32_t truncated(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 4294967040.0f) return 4294967040u;
    return static_cast<uint32_t>(value);
}

} // namespace

// KeyTracker ----------------------------------------------------------------------------------------

KeyTracker::KeyTracker(float initialValue) : liveValue(initialValue), editedValue(truncated(initialValue)) {
    reader.resetWorking([this](ReadData& data) {
        data.value = editedValue;
        data.mode = editedMode;
    });
}

int32_t KeyTracker::mode() const {
    return isPending() ? relaxedLoad(editedMode) : liveMode;
}

void KeyTracker::setEditedMode(int32_t newMode) {
    if (!validMode(newMode)) return;
    relaxedStore(editedMode, newMode);
    const uint32_t value = relaxedLoad(editedValue);
    if (!reader.publish([&](ReadData& data) {
            data.mode = newMode;
            data.value = value;
        }))
        return;
    pending.store(1, std::memory_order_release);
    changed.store(1, std::memory_order_release);
}

void KeyTracker::applyPending() {
    if (changed.exchange(0, std::memory_order_acq_rel) == 0) return;
    const bool applied = reader.applyLatest([this](const ReadData& data) {
        liveMode = data.mode;
        liveValue = static_cast<float>(data.value);
    });
    if (!applied) {
        liveMode = relaxedLoad(editedMode);
        liveValue = static_cast<float>(relaxedLoad(editedValue));
    }
    pending.store(0, std::memory_order_release);
}

bool KeyTracker::readState(OV::GP::Stream& stream, int32_t mode) {
    const int32_t storedMode = stream.readInt32();
    const uint32_t storedValue = stream.readUInt32();
    if (!streamGood(stream) || !validMode(storedMode)) return false;
    if (mode == 2) {
        liveMode = storedMode;
        liveValue = static_cast<float>(storedValue);
        return true;
    }
    relaxedStore(editedMode, storedMode);
    relaxedStore(editedValue, storedValue);
    reader.publish([&](ReadData& data) {
        data.mode = storedMode;
        data.value = storedValue;
    });
    return true;
}

void KeyTracker::completeRead(int32_t mode) {
    if (mode == 2) {
        pending.store(0, std::memory_order_release);
        changed.store(0, std::memory_order_release);
        reader.discardPending();
        editedMode = liveMode;
        editedValue = truncated(liveValue);
        reader.resetWorking([this](ReadData& data) {
            data.mode = editedMode;
            data.value = editedValue;
        });
        return;
    }
    pending.store(1, std::memory_order_release);
    changed.store(1, std::memory_order_release);
}

bool KeyTracker::writeState(OV::GP::Stream& stream) const {
    if (isPending()) {
        stream.writeInt32(relaxedLoad(editedMode));
        stream.writeUInt32(relaxedLoad(editedValue));
    } else {
        stream.writeInt32(liveMode);
        stream.writeUInt32(truncated(liveValue));
    }
    return streamGood(stream);
}

// PitchKeyTracker -----------------------------------------------------------------------------------

float PitchKeyTracker::valueAtKey(float note) const {
    if (liveMode == modeFollow) return note;
    if (liveMode == modeCurve) return curve ? curve->valueAtKey(note) : 0.0f;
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
    if (mode == KeyTracker::modeFollow) return 0;
    if (mode == KeyTracker::modeCurve) return 2;
    return -1;
}

float FilterKeyTracker::valueAtKey(float note) const {
    const int32_t first = firstCurveOfMode(liveMode);
    return first < 0 ? 0.0f : curveAt(first, note);
}

float FilterKeyTracker::secondValue(float note) const {
    if (liveMode == modeFixed) return isPending() ? relaxedLoad(editedSecondValue) : liveSecondValue;
    const int32_t first = firstCurveOfMode(liveMode);
    return first < 0 ? 0.0f : curveAt(first + 1, note);
}

void FilterKeyTracker::applyPending() {
    if (changed.load(std::memory_order_acquire) != 0) liveSecondValue = relaxedLoad(editedSecondValue);
    KeyTracker::applyPending();
}

void FilterKeyTracker::completeRead(int32_t mode) {
    KeyTracker::completeRead(mode);
    if (mode == 2) editedSecondValue = liveSecondValue;
}

bool FilterKeyTracker::readState(OV::GP::Stream& stream, int32_t mode) {
    const int32_t storedMode = stream.readInt32();
    const uint32_t storedValue = stream.readUInt32();
    const uint32_t storedSecond = stream.readUInt32();
    if (!streamGood(stream) || !validMode(storedMode)) return false;
    if (mode == 2) {
        liveMode = storedMode;
        liveValue = static_cast<float>(storedValue);
        liveSecondValue = static_cast<float>(storedSecond);
        return true;
    }
    relaxedStore(editedMode, storedMode);
    relaxedStore(editedValue, storedValue);
    relaxedStore(editedSecondValue, static_cast<float>(storedSecond));
    reader.publish([&](ReadData& data) {
        data.mode = storedMode;
        data.value = storedValue;
    });
    return true;
}

bool FilterKeyTracker::writeState(OV::GP::Stream& stream) const {
    KeyTracker::writeState(stream);
    const float second = isPending() ? relaxedLoad(editedSecondValue) : liveSecondValue;
    stream.writeUInt32(truncated(second));
    return streamGood(stream);
}

} // namespace OV::HALVION
