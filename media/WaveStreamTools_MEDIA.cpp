// Sample converters of the WAVE decoder.
#include "media/WaveStreamTools_MEDIA.h"

#include <algorithm>
#include <cstring>

#include "abFramework/AudioBlock_AB.h"

namespace OV::MEDIA::DETAIL {
namespace {

// Spreads interleaved little-endian samples over the float channels of an audio block.
// converterFor picks a function by sample width; that function gives convert a sample size and a
// lambda decoding one sample, and convert does the walking. No state is kept between calls, so a
// long read can be converted in pieces by advancing firstFrame.
template <uint32_t Bytes, class Sample>
void convert(const uint8_t* bytes, uint32_t fileChannels, AB::AudioBlock& block, uint32_t firstFrame,
             uint32_t frames, Sample sample) {
    const uint32_t channels = std::min(block.channelCount(), fileChannels);
    // The stride covers all file channels, even those the block lacks: 16-bit stereo steps 4
    // bytes, so channel 1 reads at bytes 2, 6, 10.
    const size_t frameBytes = size_t(fileChannels) * Bytes;
    for (uint32_t j = 0; j < channels; ++j) {
        float* out = block.channel(j);
        // Skipping ahead of beginWrite keeps beginWrite and endWrite paired.
        if (!out) continue;
        out += firstFrame;
        block.beginWrite(j);
        const uint8_t* p = bytes + size_t(j) * Bytes;
        for (uint32_t i = 0; i < frames; ++i, p += frameBytes)
            out[i] = sample(p);
        block.endWrite(j);
    }
}

} // namespace

SampleConverter WaveStreamTools::converterFor(uint32_t bitsPerSample, uint32_t formatTag) {
    switch (bitsPerSample) {
    case 8:
        return &convertUInt8;
    case 16:
        return &convertInt16;
    // 20 bits take 3 bytes, matching the (20 + 7) / 8 in open(); both must agree or the stride
    // drifts.
    case 20:
    case 24:
        return &convertInt24;
    case 32:
        return formatTag == 3 ? &convertFloat32 : &convertInt32;
    default:
        return nullptr;
    }
}

void WaveStreamTools::convertUInt8(const uint8_t* bytes, uint32_t fileChannels, AB::AudioBlock& block,
                                   uint32_t firstFrame, uint32_t frames) {
    // 0 gives -1, 127 gives 0 and 255 a little above 1: the scale of the files
    // this decoder has always read.
    constexpr float scale = 1.0f / 127.0f;
    convert<1>(bytes, fileChannels, block, firstFrame, frames,
               [](const uint8_t* p) { return float(p[0]) * scale - 1.0f; });
}

void WaveStreamTools::convertInt16(const uint8_t* bytes, uint32_t fileChannels, AB::AudioBlock& block,
                                   uint32_t firstFrame, uint32_t frames) {
    // Maps 32767 to 1, so -32768 lands just below -1.
    constexpr float scale = 1.0f / 32767.0f;
    convert<2>(bytes, fileChannels, block, firstFrame, frames,
               [](const uint8_t* p) { return float(int16_t(uint16_t(p[0] | p[1] << 8))) * scale; });
}

void WaveStreamTools::convertInt24(const uint8_t* bytes, uint32_t fileChannels, AB::AudioBlock& block,
                                   uint32_t firstFrame, uint32_t frames) {
    convert<3>(bytes, fileChannels, block, firstFrame, frames, [](const uint8_t* p) {
        // Filling the top three bytes puts the file's sign bit at bit 31: bytes 00 00 40 give
        // 0x40000000, hence 0.5, and 00 00 80 give -1.
        const uint32_t v = uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24;
        return float(int32_t(v)) * 0x1p-31f;
    });
}

void WaveStreamTools::convertInt32(const uint8_t* bytes, uint32_t fileChannels, AB::AudioBlock& block,
                                   uint32_t firstFrame, uint32_t frames) {
    convert<4>(bytes, fileChannels, block, firstFrame, frames, [](const uint8_t* p) {
        const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        return float(int32_t(v)) * 0x1p-31f;
    });
}

void WaveStreamTools::convertFloat32(const uint8_t* bytes, uint32_t fileChannels, AB::AudioBlock& block,
                                     uint32_t firstFrame, uint32_t frames) {
    convert<4>(bytes, fileChannels, block, firstFrame, frames, [](const uint8_t* p) {
        const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        float f;
        // Copies the bit pattern without scaling or clamping, so samples beyond 1 pass through.
        std::memcpy(&f, &v, 4);
        return f;
    });
}

} // namespace OV::MEDIA::DETAIL
