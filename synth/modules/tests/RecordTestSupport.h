// Helpers for the module record tests: little-endian record bytes built independently of the stream
// code, a read stream over such bytes, and the bytes a record writer produces.
#pragma once

#include "gp/MemoryStream_GP.h"
#include "synth/modules/tests/ReadStreamTestSupport.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace OV::HALVION::TEST {

struct RecordBytes {
    RecordBytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    RecordBytes& s32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    RecordBytes& f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    RecordBytes& u8(uint8_t v) {
        data.push_back(v);
        return *this;
    }
    // One sub-slot of a Saturn record: amount, source, mute, mode.
    RecordBytes& entry(float amount, int32_t source, uint8_t mute, uint8_t mode) {
        return f32(amount).s32(source).u8(mute).u8(mode);
    }
    // A current Saturn record without a stored range: two sub-slots, each (amount, source, mute,
    // mode), the parameter id and the off byte.
    RecordBytes& saturn(float amount0, int32_t source0, int32_t parameter, uint8_t off = 0) {
        return u32(4)
            .f32(0.0f)
            .f32(1.0f)
            .u32(2)
            .entry(amount0, source0, 0, 0)
            .entry(0.0f, -1, 0, 0)
            .s32(parameter)
            .u8(off);
    }
    std::vector<uint8_t> data;
};

// The bytes `writer(stream)` writes into a fresh memory stream; `ok` receives its result.
template <class Writer> std::vector<uint8_t> recordOf(Writer&& writer, bool* ok = nullptr) {
    OV::GP::MemoryStream stream;
    stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 1);
    const bool result = writer(static_cast<OV::GP::Stream&>(stream));
    if (ok) *ok = result;
    const auto size = static_cast<size_t>(stream.memoryStorage.getPosition());
    return {stream.memoryStorage.data(), stream.memoryStorage.data() + size};
}

} // namespace OV::HALVION::TEST
