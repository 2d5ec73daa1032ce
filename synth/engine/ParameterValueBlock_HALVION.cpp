// The 'prst' chunk: the parameter block with its version rules, the engine state behind it, the
// pending values of a loaded sound and the application of a parked one.
#include "synth/engine/ParameterValueBlock_HALVION.h"

#include "gp/MemoryStream_GP.h"
#include "gp/Stream_GP.h"
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/PendingPreset_HALVION.h"
#include "synth/modules/InstrumentServices_DSP.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace OV::HALVION {

namespace {

// Versions of the parameter block at which its layout changed.
constexpr uint32_t fullBlockSince = 22;    // before: 132 values, then 4 more from version 6
constexpr uint32_t extraValuesSince = 6;   // parameters 132-135
constexpr uint32_t extraFieldsAbove = 5;   // the two fields behind the block
constexpr uint32_t pitchScaleSince = 8;    // before: pitches in 1/128 around the centre
constexpr uint32_t positionSyncSince = 23; // before: position sync was always on
// The older block ends before the equalizer's four values.
constexpr int32_t olderBlockParameters = idNumber(ParameterId::eqLowShelfBoost);

// Behind the block; their meaning is not known (written with these values, read and dropped).
constexpr uint32_t blockFieldOne = 1;
constexpr int32_t blockFieldTwo = 67328;

bool streamGood(const OV::GP::Stream& stream) {
    const int32_t state = stream.getState();
    return state == OV::GP::IStorage::StateGood || state == OV::GP::IStorage::StateEnd;
}

// A stored value that is not a number would reach every kernel the parameter feeds.
float storedValue(OV::GP::Stream& stream) {
    const float x = stream.readFloat();
    return std::isfinite(x) ? x : 0.0f;
}

// Clears a version holder on every way out.
class HolderScope {
public:
    explicit HolderScope(int32_t& version) : holder(version) {}
    HolderScope(const HolderScope&) = delete;
    HolderScope& operator=(const HolderScope&) = delete;
    ~HolderScope() { holder = -1; }

private:
    int32_t& holder;
};

} // namespace

uint32_t ParameterValueBlock::readParameterBlock(OV::GP::Stream& stream, float* out, int32_t& holder) {
    const uint32_t version = stream.readUInt32();
    if (!streamGood(stream)) return 0;
    holder = static_cast<int32_t>(std::min<uint32_t>(version, 0x7FFFFFFF));
    if (version > blockVersion) return 0;

    if (version < fullBlockSince) {
        for (int32_t id = 0; id < olderBlockParameters; ++id)
            out[id] = storedValue(stream);
        for (int32_t id = olderBlockParameters; id < olderBlockParameters + 4; ++id)
            out[id] = version >= extraValuesSince ? storedValue(stream) : 0.5f;
        out[idNumber(ParameterId::envelopeHoldReset)] = 0.0f;
    } else {
        for (int32_t id = 0; id < storedParameters; ++id)
            out[id] = storedValue(stream);
    }
    for (int32_t id = storedParameters; id < parameterCount; ++id)
        out[id] = 0.5f;
    if (version < pitchScaleSince)
        for (ParameterId pitch : {ParameterId::osc1Pitch, ParameterId::osc2Pitch, ParameterId::osc3Pitch,
                                  ParameterId::modOscPitch})
            out[idNumber(pitch)] = out[idNumber(pitch)] / 128.0f + 0.5f;
    if (version < positionSyncSince)
        for (int32_t slot = 0; slot < EngineContext::motionSlots; ++slot)
            out[motionSettingId(slot, MotionSetting::positionSync)] = 1.0f;
    if (version > extraFieldsAbove) {
        (void)stream.readUInt32();
        (void)stream.readInt32();
    }
    if (!streamGood(stream)) return 0;
    return version;
}

bool applyEngineState(int32_t& readVersion, HalvionAudio& engine, OV::GP::Stream& stream, float* target,
                      int32_t origin) {
    if (!engine.engineState().read(readVersion, stream, origin)) return false;
    engine.engineState().deriveParameters(target);
    return true;
}

bool ParameterValueBlock::writePresetChunk(HalvionAudio& engine, OV::GP::Stream& stream) {
    std::unique_lock<std::mutex> lock;
    if (instrument) lock = std::unique_lock<std::mutex>(instrument->stateMutex);
    const OV::GP::Shared<float>* source =
        pendingFlag.load(std::memory_order_acquire) ? pendingValues : values;
    stream.writeUInt32(blockVersion);
    for (int32_t id = 0; id < storedParameters; ++id)
        stream.writeFloat(source[id].load());
    stream.writeUInt32(blockFieldOne);
    stream.writeInt32(blockFieldTwo);
    return engine.engineState().write(stream);
}

bool ParameterValueBlock::readPresetChunk(HalvionAudio& engine, OV::GP::Stream& stream) {
    std::unique_lock<std::mutex> lock;
    if (instrument) lock = std::unique_lock<std::mutex>(instrument->stateMutex);
    HolderScope scope(readVersion);

    // Staged, so that a sound that cannot be read whole leaves the pending values alone.
    float staged[parameterCount];
    for (int32_t id = 0; id < parameterCount; ++id)
        staged[id] = pendingValues[id].load();
    if (readParameterBlock(stream, staged, readVersion) == 0) return false;
    readVersion = -1;
    if (!applyEngineState(readVersion, engine, stream, staged, originUserInterface)) return false;

    for (int32_t id = 0; id < parameterCount; ++id)
        pendingValues[id].store(staged[id]);
    pendingFlag.store(1, std::memory_order_release);
    return true;
}

bool ParameterValueBlock::applyPendingValues() {
    if (pendingFlag.exchange(0, std::memory_order_acq_rel) == 0) return false;
    for (int32_t id = 0; id < parameterCount; ++id)
        values[id].store(pendingValues[id].load());
    if (instrument)
        for (int32_t id = 0; id < parameterCount; ++id)
            instrument->setParameter(id, values[id].load(), originAudio);
    return true;
}

bool ParameterValueBlock::applyPendingPreset(PendingPreset& preset, HalvionAudio& engine, int32_t origin) {
    std::unique_lock<std::mutex> lock;
    if (instrument) {
        lock = std::unique_lock<std::mutex>(instrument->stateMutex, std::defer_lock);
        if (origin == originAudio) {
            if (!lock.try_lock()) return false;
        } else {
            lock.lock();
        }
    }
    if (applyingPreset) return false;
    applyingPreset = &preset;
    struct Unmark {
        PendingPreset*& mark;
        ~Unmark() { mark = nullptr; }
    } unmark{applyingPreset};

    OV::GP::MemoryStream rest;
    rest.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, preset.restData(), preset.restSize());
    rest.setByteOrder(OV::GP::Stream::AsStored);
    if (!applyEngineState(preset.readVersion, engine, rest, preset.values, origin)) return false;
    if (instrument)
        for (int32_t id = 0; id < parameterCount; ++id)
            instrument->setParameter(id, preset.values[id], origin);
    return true;
}

int32_t ParameterValueBlock::currentReadVersion() const {
    return applyingPreset ? applyingPreset->readVersion : readVersion;
}

} // namespace OV::HALVION
