// The stream format record of the audio endpoints: our own 40-byte extensible wave format with explicit
// fields, its little-endian byte form, the sub-format identifiers, and the constants of the endpoint
// interfaces (share modes, stream and buffer flags, device states, data flows).
// Plain values: safe on any thread, the audio thread included.
#pragma once

#include <array>
#include <cstdint>

namespace OV::PLATFORM {

// A 16-byte identifier in its usual field split; compared field by field.
struct AudioGuid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};

    friend bool operator==(const AudioGuid&, const AudioGuid&) = default;
};

// Sub-format of integer samples, {00000001-0000-0010-8000-00aa00389b71}.
inline constexpr AudioGuid KSDATAFORMAT_SUBTYPE_PCM{
    0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
// Sub-format of 32-bit floating-point samples, {00000003-0000-0010-8000-00aa00389b71}.
inline constexpr AudioGuid KSDATAFORMAT_SUBTYPE_IEEE_FLOAT{
    0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

inline constexpr uint16_t WAVE_FORMAT_PCM = 0x0001;
inline constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 0x0003;
inline constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// Speaker bits of the channel mask.
inline constexpr uint32_t SPEAKER_FRONT_LEFT = 0x1;
inline constexpr uint32_t SPEAKER_FRONT_RIGHT = 0x2;
inline constexpr uint32_t SPEAKER_FRONT_CENTER = 0x4;

// 40 bytes in this order, all little-endian.
struct WaveFormatExtensible {
    static constexpr std::size_t byteSize = 40;
    // The extension's size for an extensible record: the 22 bytes after the first 18.
    static constexpr uint16_t extensibleExtensionSize = 22;

    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;    // bytes per frame
    uint16_t bitsPerSample = 0; // container bits
    uint16_t extensionSize = 0;
    uint16_t validBitsPerSample = 0;
    uint32_t channelMask = 0;
    AudioGuid subFormat{};

    friend bool operator==(const WaveFormatExtensible&, const WaveFormatExtensible&) = default;

    std::array<uint8_t, byteSize> toBytes() const;
    static WaveFormatExtensible fromBytes(const std::array<uint8_t, byteSize>& bytes);
    bool isFloat() const { return subFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT; }
};

// An extensible record from its parts; block align and bytes per second follow from them.
WaveFormatExtensible makeExtensibleFormat(uint16_t channels, uint32_t rate, uint16_t containerBits,
                                          uint16_t validBits, uint32_t channelMask,
                                          const AudioGuid& subFormat);
// The usual mask of a channel count: front left and right for two, one bit per channel otherwise.
uint32_t defaultChannelMask(uint16_t channels);

enum class AudioFlow : uint32_t { render = 0, capture = 1 };

// 100-nanosecond units.
using ReferenceTime = int64_t;
inline constexpr ReferenceTime referenceTimePerSecond = 10'000'000;

enum AudioShareMode : uint32_t { AUDCLNT_SHAREMODE_SHARED = 0, AUDCLNT_SHAREMODE_EXCLUSIVE = 1 };

inline constexpr uint32_t AUDCLNT_STREAMFLAGS_EVENTCALLBACK = 0x00040000;

inline constexpr uint32_t AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY = 0x1;
inline constexpr uint32_t AUDCLNT_BUFFERFLAGS_SILENT = 0x2;
inline constexpr uint32_t AUDCLNT_BUFFERFLAGS_TIMESTAMP_ERROR = 0x4;

inline constexpr uint32_t DEVICE_STATE_ACTIVE = 0x1;
inline constexpr uint32_t DEVICE_STATE_DISABLED = 0x2;
inline constexpr uint32_t DEVICE_STATE_NOTPRESENT = 0x4;
inline constexpr uint32_t DEVICE_STATE_UNPLUGGED = 0x8;
inline constexpr uint32_t DEVICE_STATEMASK_ALL = 0xF;

// The stream category the engine-period client is told about.
inline constexpr uint32_t AudioCategory_Media = 11;

struct AudioClientProperties {
    uint32_t size = 16;
    bool offload = false;
    uint32_t category = AudioCategory_Media;
    uint32_t options = 0;
};

} // namespace OV::PLATFORM
