// Sample converters of the WAVE decoder: little-endian interleaved file
// frames to the float channels of an audio block.
#pragma once

#include <cstdint>

namespace OV::AB {
class AudioBlock;
}

namespace OV::MEDIA::DETAIL {

// Converts `frames` frames of fileChannels interleaved samples into the
// block's frames from firstFrame on (both within the block's frame count).
// Channels the block holds beyond the file's are left alone; file channels
// beyond the block's are stepped over.
using SampleConverter = void (*)(const uint8_t* bytes, uint32_t fileChannels, AB::AudioBlock& block,
                                 uint32_t firstFrame, uint32_t frames);

class WaveStreamTools {
public:
    // The converter for a sample width and format tag (1 integer PCM,
    // 3 IEEE float); none for widths the decoder does not read.
    static SampleConverter converterFor(uint32_t bitsPerSample, uint32_t formatTag);

    static void convertUInt8(const uint8_t* bytes, uint32_t fileChannels, AB::AudioBlock& block,
                             uint32_t firstFrame, uint32_t frames);
    static void convertInt16(const uint8_t* bytes, uint32_t fileChannels, AB::AudioBlock& block,
                             uint32_t firstFrame, uint32_t frames);
    // 20-bit samples sit in the same 3-byte containers as 24-bit ones.
    static void convertInt24(const uint8_t* bytes, uint32_t fileChannels, AB::AudioBlock& block,
                             uint32_t firstFrame, uint32_t frames);
    static void convertInt32(const uint8_t* bytes, uint32_t fileChannels, AB::AudioBlock& block,
                             uint32_t firstFrame, uint32_t frames);
    static void convertFloat32(const uint8_t* bytes, uint32_t fileChannels, AB::AudioBlock& block,
                               uint32_t firstFrame, uint32_t frames);

protected:
    SampleConverter converter = nullptr;
};

} // namespace OV::MEDIA::DETAIL
