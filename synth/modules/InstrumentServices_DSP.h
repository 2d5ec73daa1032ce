// What the synth modules and the engine use of the instrument that owns them: the stored parameter
// values, the editor refresh requests, the host notifications, the options the engine keeps in the
// registry and the modulation-source use counters. The instrument implements this interface; tests
// implement it with a recording double.
//
// Origins: every operation that can run on either thread takes the caller's origin: 1 the user
// interface thread, 2 the audio thread, any other value another thread (or one that does not know
// which it is), which takes the atomic path.
#pragma once

#include "synth/params/ParameterId_HALVION.h"
#include "synth/params/RefreshFlag_HALVION.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace OV::AB {
class InterfaceBase;
class SyncedClock;
} // namespace OV::AB

namespace OV::HALVION {

constexpr int32_t originAnyThread = 0;
constexpr int32_t originUserInterface = 1;
constexpr int32_t originAudio = 2;

// One learned binding of the MIDI controller map: controller 0-127 to a parameter id.
struct ControllerBinding {
    uint8_t controller = 0;
    uint16_t parameter = 0;
};

class InstrumentServices {
public:
    static constexpr int32_t controllerCount = 128;

    // Sources 0-7 (the envelopes and the motion slots) have use counters.
    static constexpr int32_t countedSources = 8;

    InstrumentServices() = default;
    InstrumentServices(const InstrumentServices&) = delete;
    InstrumentServices& operator=(const InstrumentServices&) = delete;
    virtual ~InstrumentServices() = default;

    // Origin 1 ORs the bits into the editor's word directly, any other origin atomically into the
    // pending word that a user-interface timer folds in. Never blocks.
    virtual void markForRefresh(uint32_t bits, int32_t origin) = 0;
    // The stored normalised value of parameter 0-201; 0 for any other id.
    virtual float parameterValue(int32_t id) const = 0;
    // Stores the value and applies it to the engine through the parameter dispatch.
    virtual void setParameter(int32_t id, float value, int32_t origin) = 0;
    float parameterValue(ParameterId id) const { return parameterValue(idNumber(id)); }
    void setParameter(ParameterId id, float value, int32_t origin) {
        setParameter(idNumber(id), value, origin);
    }
    virtual void notifyHostParameterInfoChanged(int32_t id) = 0;
    // Origin 2 defers the notification to the user-interface timer.
    virtual void notifyHostStateChanged(int32_t origin) = 0;
    // The version of the engine-state stream being read, -1 while no read is under way.
    virtual int32_t currentStateTag() const = 0;

    // Options, normalised as read: quality mode 0-3, maximum voices 1-64, tune -24..24.
    virtual uint32_t readGlobalQualityMode() = 0;
    virtual int32_t readMaxNumVoices() = 0;
    virtual float readGlobalTune() = 0;
    virtual bool readExternalSync() = 0;
    virtual bool readEnvelopeHoldRelease() = 0;
    virtual void storeGlobalQualityMode(uint32_t mode) = 0;
    virtual void storeMaxNumVoices(int32_t count) = 0;
    virtual void storeGlobalTune(float tune) = 0;
    virtual void storeExternalSync(bool on) = 0;
    virtual void storeEnvelopeHoldRelease(bool on) = 0;

    // true: suspends host processing and then the engine; false: resets the engine, asks the
    // editor to redraw everything and resumes host processing. Brackets a voice-capacity change.
    virtual void suspendForRebuild(bool begin) = 0;

    // MIDI controller learn map and host hooks. The defaults describe an instrument without a map:
    // omni reception, no bindings, nothing to tell.

    // -1 for every channel, else 0-15. Read by the audio thread for every channel message.
    virtual int32_t midiReceiveChannel() const { return -1; }
    virtual void setMidiReceiveChannel(int32_t channel) { (void)channel; }
    // Audio thread: records the controller as the last one seen (for learning) and answers the
    // parameter bound to it, or -1.
    virtual int32_t parameterForController(int32_t controller) {
        (void)controller;
        return -1;
    }
    // The bound controllers in ascending order, at most `capacity` of them; returns the count.
    virtual int32_t controllerBindings(ControllerBinding* out, int32_t capacity) const {
        (void)out;
        (void)capacity;
        return 0;
    }
    // Replaces the table by a sound's bindings (every controller 0-127, checked by the caller);
    // a count of 0 is an empty table, null bindings (a table of a newer version) make the map fall
    // back to its default.
    virtual void replaceControllerBindings(const ControllerBinding* bindings, int32_t count) {
        (void)bindings;
        (void)count;
    }
    // A MIDI program change (audio thread, origin 2).
    virtual void selectProgram(int32_t index, int32_t origin) {
        (void)index;
        (void)origin;
    }
    // Tells the host that a parameter's value changed outside its own automation.
    virtual void notifyHostParameterChanged(int32_t id) { (void)id; }
    // Tells the host whether the engine follows the host's clock.
    virtual void setExternalClockSync(bool on) { (void)on; }
    // The host the instrument is bound to and its current transport clock; null without a host.
    virtual OV::AB::InterfaceBase* hostInterface() const { return nullptr; }
    virtual OV::AB::SyncedClock* hostClock() const { return nullptr; }
    // Audio thread, at a control tick: applies a sound load the main thread prepared, only when
    // the instrument's state mutex can be had without waiting. Answers whether it applied one.
    virtual bool applyPendingSoundLoad() { return false; }

    // The number of Saturn sub-slots that name source 0-7. Atomic because a hand-over block can
    // be applied to live slots on the audio thread while the editor edits other slots.
    int32_t sourceUseCount(int32_t source) const {
        return counted(source) ? sourceUseCounters[source].load(std::memory_order_relaxed) : 0;
    }
    void addSourceUse(int32_t source, int32_t delta) {
        if (counted(source)) sourceUseCounters[source].fetch_add(delta, std::memory_order_relaxed);
    }

    // Guards the sound's engine state: writing and reading the 'prst' chunk hold it, the audio
    // thread only ever tries it and skips its work when it is taken.
    std::mutex stateMutex;

private:
    static bool counted(int32_t source) { return source >= 0 && source < countedSources; }

    std::atomic<int32_t> sourceUseCounters[countedSources] = {};
};

} // namespace OV::HALVION
