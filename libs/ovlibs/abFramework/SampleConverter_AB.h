// Sample-format converters between device buffers and float channel buffers: integer samples of 8, 16,
// 24 or 32 bits (signed, little-endian, 24-bit packed in three bytes) or 32-bit floats, one channel or
// two channels in two buffers or interleaved. A fixed table of 132 format pairs picks the conversion;
// an unsupported pair gets a converter that does nothing. Conversions scale by powers of two and
// truncate toward zero; they neither dither nor clip.
// Converters hold no state: the audio thread calls them without locks or allocation.
#pragma once

#include <cstdint>

namespace OV::AB {

struct SampleFormat {
    // 1: one channel in one buffer; 2: two channels; anything else matches no table row.
    int32_t layoutKind = 1;
    // With layout kind 2: 0 = one buffer per channel, 1 = one buffer, channels interleaved frame by frame.
    uint8_t subKind = 0;
    bool isFloat = false;
    int32_t bits = 16;
};

// Buffers: one address (one channel, or two interleaved) or two addresses (two buffers). Offsets and the
// count are in frames; frame f of an interleaved buffer starts at sample 2f.
using SampleConvertFunction = void (*)(const void* const* source, uint32_t sourceOffset,
                                       void* const* destination, uint32_t destinationOffset, uint32_t frames);

inline constexpr uint32_t sampleConverterCount = 132;

struct SampleConverter {
    SampleConvertFunction convert;
    // 1 to 132 in table order; 0 when no row matched. Informational: callers call `convert`.
    uint32_t number = 0;

    SampleConverter();
    void operator()(const void* const* source, uint32_t sourceOffset, void* const* destination,
                    uint32_t destinationOffset, uint32_t frames) const {
        convert(source, sourceOffset, destination, destinationOffset, frames);
    }
};

void buildSampleConverterTable(SampleConverter& converter, int32_t sourceLayoutKind, uint8_t sourceSubKind,
                               bool sourceFloat, int32_t sourceBits, int32_t destinationLayoutKind,
                               uint8_t destinationSubKind, bool destinationFloat, int32_t destinationBits);
void buildSampleConverterTable(SampleConverter& converter, const SampleFormat& source,
                               const SampleFormat& destination);

// Sets the number and its function; 0 or a number beyond the table gives the converter that does nothing.
void selectSampleConverter(SampleConverter& converter, uint32_t number);

} // namespace OV::AB
