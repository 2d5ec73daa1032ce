// Key trackers: turn the played note into the values of the key-tracking modulation sources. A
// tracker holds a fixed value (mode 0), follows the note (mode 1) or maps it through a curve
// (mode 2). Pitch trackers give one value; filter trackers give two, from a pair of the four filter
// curves chosen by the mode.
//
// Threads: the editor and the state reader change the edited copies on the user-interface thread
// and publish them through a lock-free hand-over; the audio thread applies them at its slow tick
// (applyPending) and evaluates at voice start. The audio side never allocates or frees here.
#pragma once

#include "gp/Shared_GP.h"
#include "synth/modules/AtomicReader_DSP.h"
#include "synth/modules/PiecewiseLinearCurve_DSP.h"

#include <atomic>
#include <cstdint>

namespace OV::GP {
class Stream;
}

namespace OV::HALVION {

class KeyTracker {
public:
    static constexpr int32_t modeFixed = 0;
    static constexpr int32_t modeFollow = 1;
    static constexpr int32_t modeCurve = 2;

    struct ReadData : TaggedListNode {
        uint32_t value = 60;
        int32_t mode = modeFollow;
        void copyFrom(const ReadData& other) {
            value = other.value;
            mode = other.mode;
        }
    };

    // The filter trackers pick their curve pair by the mode: any other mode is refused.
    static constexpr bool validMode(int32_t mode) { return mode >= modeFixed && mode <= modeCurve; }

    explicit KeyTracker(float initialValue);
    KeyTracker(const KeyTracker&) = delete;
    KeyTracker& operator=(const KeyTracker&) = delete;
    virtual ~KeyTracker() = default;

    // Audio thread: takes the newest published settings when the tracker changed.
    virtual void applyPending();
    // Ends a state read: mode 2 makes the live settings the edited ones, any other mode leaves them
    // for the audio thread.
    virtual void completeRead(int32_t mode);
    // Mode (int32) and value (uint32); mode 2 applies them directly, any other mode publishes them.
    // False when the stream did not hold them or the mode is not 0-2 (nothing is changed then).
    virtual bool readState(OV::GP::Stream& stream, int32_t mode);
    virtual bool writeState(OV::GP::Stream& stream) const;
    // The tracker's value at a note (audio thread): the live value in mode 0, else valueAtKey().
    float value(float note) const { return liveMode.load() == modeFixed ? liveValue : valueAtKey(note); }

    // The edited mode while a change is pending, else the live mode (the editor's view).
    int32_t mode() const;
    // Editor: a new mode (0-2; others are ignored) for the audio thread. The caller then marks the
    // engine's tracker bit.
    void setEditedMode(int32_t newMode);
    bool isPending() const { return pending.load(std::memory_order_acquire) != 0; }

    float liveValue;
    // Written by the audio thread and the state reader, read by the editor through mode().
    OV::GP::Shared<int32_t> liveMode = modeFollow;
    OV::GP::Shared<uint32_t> editedValue;
    OV::GP::Shared<int32_t> editedMode = modeFollow;

protected:
    virtual float valueAtKey(float note) const = 0;

    std::atomic<int32_t> changed{0};
    std::atomic<uint8_t> pending{0};
    AtomicReader<KeyTracker> reader;
};

class PitchKeyTracker : public KeyTracker {
public:
    PitchKeyTracker() : KeyTracker(60.0f) {}

    // Shared by all five pitch trackers; owned by the engine.
    PiecewiseLinearCurve* curve = nullptr;

protected:
    // Mode 1: the note itself; mode 2: the curve at the note; other modes 0.
    float valueAtKey(float note) const override;
};

class FilterKeyTracker : public KeyTracker {
public:
    static constexpr int32_t curveCount = 4;

    FilterKeyTracker() : KeyTracker(60.0f) {}

    void applyPending() override;
    void completeRead(int32_t mode) override;
    // Adds the second value (uint32) to the record.
    bool readState(OV::GP::Stream& stream, int32_t mode) override;
    bool writeState(OV::GP::Stream& stream) const override;

    // Mode 0: the fixed second value (the edited one while pending); modes 1 and 2: curves 2 and 4.
    float secondValue(float note) const;

    // The four filter key curves, owned by the engine: mode 1 uses curves 1 and 2, mode 2 curves 3
    // and 4.
    PiecewiseLinearCurve* curves[curveCount] = {};
    float liveSecondValue = 0.0f;
    OV::GP::Shared<float> editedSecondValue = 0.0f;

protected:
    // Modes 1 and 2: curves 1 and 3; other modes 0.
    float valueAtKey(float note) const override;

private:
    float curveAt(int32_t index, float note) const;
};

} // namespace OV::HALVION
