// Byte form and construction of the extensible wave format record.
#include "platform/audio/AudioFormat.h"

namespace OV::PLATFORM {
namespace {

// Builds wave format records and converts them to and from a 40-byte little-endian form. Both
// directions go through shift-based helpers at fixed offsets, so the bytes depend neither on the
// host's byte order nor on struct padding. The two conversions must use the same offsets, or a
// record would not survive the round trip. Neither checks the values it carries.
void put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
uint16_t get16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t get32(const uint8_t* p) {
    // Each byte is widened to unsigned before its shift; as a plain int, the top byte shifted by
    // 24 could reach the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

std::array<uint8_t, WaveFormatExtensible::byteSize> WaveFormatExtensible::toBytes() const {
    std::array<uint8_t, byteSize> b{};
    put16(&b[0], formatTag);
    put16(&b[2], channels);
    put32(&b[4], samplesPerSec);
    put32(&b[8], avgBytesPerSec);
    put16(&b[12], blockAlign);
    put16(&b[14], bitsPerSample);
    put16(&b[16], extensionSize);
    put16(&b[18], validBitsPerSample);
    put32(&b[20], channelMask);
    put32(&b[24], subFormat.data1);
    put16(&b[28], subFormat.data2);
    put16(&b[30], subFormat.data3);
    for (int i = 0; i < 8; ++i)
        b[32 + i] = subFormat.data4[i];
    return b;
}

WaveFormatExtensible WaveFormatExtensible::fromBytes(const std::array<uint8_t, byteSize>& b) {
    WaveFormatExtensible f;
    f.formatTag = get16(&b[0]);
    f.channels = get16(&b[2]);
    f.samplesPerSec = get32(&b[4]);
    f.avgBytesPerSec = get32(&b[8]);
    f.blockAlign = get16(&b[12]);
    f.bitsPerSample = get16(&b[14]);
    f.extensionSize = get16(&b[16]);
    f.validBitsPerSample = get16(&b[18]);
    f.channelMask = get32(&b[20]);
    f.subFormat.data1 = get32(&b[24]);
    f.subFormat.data2 = get16(&b[28]);
    f.subFormat.data3 = get16(&b[30]);
    for (int i = 0; i < 8; ++i)
        f.subFormat.data4[i] = b[32 + i];
    return f;
}

WaveFormatExtensible makeExtensibleFormat(uint16_t channels, uint32_t rate, uint16_t containerBits,
                                          uint16_t validBits, uint32_t channelMask,
                                          const AudioGuid& subFormat) {
    WaveFormatExtensible f;
    f.formatTag = WAVE_FORMAT_EXTENSIBLE;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = containerBits;
    // Sizes follow the container bits, not the valid bits: stereo in 32-bit containers gives 2 * 4
    // = 8 bytes per frame, and at 48000 Hz 384000 bytes per second.
    f.blockAlign = uint16_t(channels * (containerBits / 8));
    f.avgBytesPerSec = uint32_t(f.blockAlign) * rate;
    f.extensionSize = WaveFormatExtensible::extensibleExtensionSize;
    f.validBitsPerSample = validBits;
    f.channelMask = channelMask;
    f.subFormat = subFormat;
    return f;
}

uint32_t defaultChannelMask(uint16_t channels) {
    // Shifting a 32-bit value by 32 or more is undefined, so such counts take the full mask. Below
    // that, 2 channels give 4 - 1 = 3, and 0 channels give 0.
    if (channels >= 32) return 0xFFFFFFFFu;
    return (1u << channels) - 1u;
}

} // namespace OV::PLATFORM
