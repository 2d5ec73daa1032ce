// The engine's own copy of its state, taken just before a sound's engine state is read so that a
// read that fails part-way can put everything back. Its buffer is taken at construction: a
// snapshot taken on the audio thread (a parked sound applied there) must not allocate, and a whole
// engine state is a few kilobytes. Used only under the instrument's state mutex or on the audio
// thread itself.
#pragma once

#include "gp/MemoryStream_GP.h"

#include <cstdint>

namespace OV::HALVION {

class EngineStateSnapshot {
public:
    static constexpr uint64_t reservedBytes = 64 * 1024;

    EngineStateSnapshot() {
        stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, reservedBytes, reservedBytes);
    }
    EngineStateSnapshot(const EngineStateSnapshot&) = delete;
    EngineStateSnapshot& operator=(const EngineStateSnapshot&) = delete;

    // The stream a new snapshot is written to, from its start.
    OV::GP::Stream& beginWrite() {
        if (stream.hasFailed())
            stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, reservedBytes, reservedBytes);
        stream.memoryStorage.seek64(0, OV::GP::IStorage::FromStart);
        return stream;
    }
    // The bytes written since beginWrite.
    const uint8_t* data() const { return stream.memoryStorage.data(); }
    uint64_t size() const { return stream.memoryStorage.getPosition(); }

private:
    OV::GP::MemoryStream stream;
};

} // namespace OV::HALVION
