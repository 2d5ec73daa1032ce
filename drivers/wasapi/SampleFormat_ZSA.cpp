// The conversion kernels. Scale constants are the single-precision values nearest 1/32767 and
// 1/8388607 (device to float) and 32767 and 8388607 (float to device); float input is clipped to
// [-1, 1] before it is scaled, and a NaN becomes -1. The group kernels do the arithmetic four frames at a
// time with the four-lane types.
// Audio thread: no state, no locks, no allocation.
#include "drivers/wasapi/SampleFormat_ZSA.h"

#include "gp/SystemInfo_GP.h"
#include "platform/vector/Float4.h"

#include <atomic>
#include <bit>
#include <cstring>

namespace OV::ZSA {

using namespace OV::PLATFORM;
using DSP::Float4;
using DSP::Int4;

namespace {

// Full positive scale, 32767, becomes 1. The most negative value, -32768, comes out slightly below
// -1, at about -1.00003, and integer input is not clipped afterwards.
const float int16Scale = std::bit_cast<float>(0x38000100u); // nearest 1/32767
const float int24Scale = std::bit_cast<float>(0x34000001u); // nearest 1/8388607
// The same factor serves both signs, so -1 becomes -32767 and the value -32768 is never produced.
constexpr float int16Full = 32767.0f;
constexpr float int24Full = 8388607.0f;

// Below -1 or NaN gives -1, above 1 gives 1.
inline float clip(float x) {
    // A NaN fails both comparisons and so ends at -1. Testing for x < -1 instead would let it
    // through to the integer cast, whose result is undefined for a NaN.
    return x > 1.0f ? 1.0f : (x >= -1.0f ? x : -1.0f);
}
// Has to agree with the scalar form, because the last frames of the same buffer go through that
// one.
inline Float4 clip(Float4 x) {
    return DSP::clamp(x, Float4(-1.0f), Float4(1.0f));
}

// Reading byte by byte works at any address and gives little-endian order on any host. The casts
// come before the shifts so that the top byte is not shifted into the sign of an int.
inline uint32_t load32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void store32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
// Moves the 24 bits to the top of the word and shifts back down, which copies the sign bit into
// the upper byte. FF FF FF becomes 0xFFFFFF00 and then -1; 00 00 80 becomes -8388608.
inline int32_t load24(const uint8_t* p) {
    return int32_t((uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16)) << 8) >> 8;
}
// Writes exactly three bytes, so the neighbouring sample stays untouched. The value must fit 24
// signed bits, which clipping before the scaling ensures.
inline void store24(uint8_t* p, int32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
}

// One sample of each kind, as the general kernels and the trailing frames convert it (toward zero).
struct Int16Codec {
    static constexpr uint32_t bytes = 2;
    // The conversion to int16_t brings in the sign: bytes 00 80 form 0x8000, which is -32768.
    static float read(const uint8_t* p) { return float(int16_t(uint16_t(p[0] | (p[1] << 8)))) * int16Scale; }
    static void write(uint8_t* p, float x) {
        // Clipping first keeps the product within the range of the cast. The cast drops the
        // fraction, so 0.5 gives 16383.5 and then 16383, and -0.5 gives -16383.
        const int32_t v = int32_t(clip(x) * int16Full);
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    }
};
struct Int24Codec {
    static constexpr uint32_t bytes = 3;
    static float read(const uint8_t* p) { return float(load24(p)) * int24Scale; }
    static void write(uint8_t* p, float x) { store24(p, int32_t(clip(x) * int24Full)); }
};
// The sample occupies the upper 24 bits of a 32-bit word. Reading shifts it down with its sign and
// drops the low byte; writing leaves that byte 0.
struct Int24In32Codec {
    static constexpr uint32_t bytes = 4;
    static float read(const uint8_t* p) { return float(int32_t(load32(p)) >> 8) * int24Scale; }
    // The shift is done on an unsigned value, so the sign bit simply moves up. An input of -1 is
    // -8388607, or 0xFF800001, and is stored as 0x80000100.
    static void write(uint8_t* p, float x) { store32(p, uint32_t(int32_t(clip(x) * int24Full)) << 8); }
};
// The general kernel clips float input too.
struct Float32Codec {
    static constexpr uint32_t bytes = 4;
    // The bits are reinterpreted, not converted; a NaN from the device becomes -1 here.
    static float read(const uint8_t* p) { return clip(std::bit_cast<float>(load32(p))); }
    static void write(uint8_t* p, float x) { store32(p, std::bit_cast<uint32_t>(clip(x))); }
};
// The two- and four-channel kernels copy float input unchanged.
struct Float32CopyCodec : Float32Codec {
    static float read(const uint8_t* p) { return std::bit_cast<float>(load32(p)); }
};

// Stores four values of a channel: non-temporal into 16-byte aligned buffers, plainly otherwise.
class ChannelStores {
public:
    ChannelStores(float* const* channels, uint32_t count) {
        // One misaligned channel switches all of them to plain stores. Checking the start is
        // enough, because each group advances a channel by four floats, which is 16 bytes.
        for (uint32_t c = 0; c < count; ++c)
            if ((reinterpret_cast<uintptr_t>(channels[c]) & 15) != 0) streaming = false;
    }
    // Non-temporal stores are weakly ordered. The fence makes them visible before any later store,
    // such as one that tells another thread the buffer is ready.
    ~ChannelStores() {
        if (streaming) DSP::storeFence();
    }
    // The non-temporal form requires an aligned address, so p must be one of the checked channels
    // plus a multiple of four floats.
    void put(float* p, Float4 v) const {
        if (streaming)
            DSP::storeNonTemporal(p, v);
        else
            v.storeUnaligned(p);
    }

private:
    bool streaming = true;
};

// ---- general kernels ----

template <class Codec, uint32_t N>
void deinterleaveFixed(float* const* channels, const uint8_t* device, uint32_t frames) {
    // N is a compile-time constant here, which lets the compiler unroll the inner loop.
    for (uint32_t f = 0; f < frames; ++f) {
        // Widened to size_t before multiplying, so the byte offset of a long buffer cannot wrap at
        // 32 bits. With six 24-bit channels a frame is 18 bytes.
        const uint8_t* frame = device + std::size_t(f) * N * Codec::bytes;
        for (uint32_t c = 0; c < N; ++c)
            channels[c][f] = Codec::read(frame + c * Codec::bytes);
    }
}

// Sends the listed even channel counts to kernels compiled for them. Any other count, such as 1 or
// 3, takes the loop at the end, which gives the same result with a stride computed at run time.
template <class Codec>
void deinterleaveAny(float* const* channels, const uint8_t* device, uint32_t frames, uint32_t count) {
    switch (count) {
    case 0:
        return;
    case 2:
        return deinterleaveFixed<Codec, 2>(channels, device, frames);
    case 4:
        return deinterleaveFixed<Codec, 4>(channels, device, frames);
    case 6:
        return deinterleaveFixed<Codec, 6>(channels, device, frames);
    case 8:
        return deinterleaveFixed<Codec, 8>(channels, device, frames);
    case 10:
        return deinterleaveFixed<Codec, 10>(channels, device, frames);
    default:
        break;
    }
    for (uint32_t f = 0; f < frames; ++f) {
        // The layout is that of the fixed kernels, with count in place of N; both must change
        // together.
        const uint8_t* frame = device + std::size_t(f) * count * Codec::bytes;
        for (uint32_t c = 0; c < count; ++c)
            channels[c][f] = Codec::read(frame + c * Codec::bytes);
    }
}

// The mirror of deinterleaveFixed: gathers one value from each channel and writes them side by
// side as a frame. The codec clips, so callers may pass values beyond [-1, 1].
template <class Codec, uint32_t N>
void interleaveFixed(const float* const* channels, uint8_t* device, uint32_t frames) {
    for (uint32_t f = 0; f < frames; ++f) {
        uint8_t* frame = device + std::size_t(f) * N * Codec::bytes;
        for (uint32_t c = 0; c < N; ++c)
            Codec::write(frame + c * Codec::bytes, channels[c][f]);
    }
}

// Chooses among the fixed kernels by the same channel counts as deinterleaveAny.
template <class Codec>
void interleaveAny(const float* const* channels, uint8_t* device, uint32_t frames, uint32_t count) {
    switch (count) {
    // Nothing to write, and the frame loop is not run for empty frames.
    case 0:
        return;
    case 2:
        return interleaveFixed<Codec, 2>(channels, device, frames);
    case 4:
        return interleaveFixed<Codec, 4>(channels, device, frames);
    case 6:
        return interleaveFixed<Codec, 6>(channels, device, frames);
    case 8:
        return interleaveFixed<Codec, 8>(channels, device, frames);
    case 10:
        return interleaveFixed<Codec, 10>(channels, device, frames);
    default:
        break;
    }
    for (uint32_t f = 0; f < frames; ++f) {
        uint8_t* frame = device + std::size_t(f) * count * Codec::bytes;
        for (uint32_t c = 0; c < count; ++c)
            Codec::write(frame + c * Codec::bytes, channels[c][f]);
    }
}

// The frames after the last whole group, one by one.
template <class Codec, uint32_t N>
void deinterleaveTail(float* const* channels, const uint8_t* device, uint32_t from, uint32_t frames) {
    // With 10 frames there are two whole groups, so from is 8 and frames 8 and 9 are done here. If
    // the frame count is a multiple of four, from equals frames and nothing happens.
    for (uint32_t f = from; f < frames; ++f)
        for (uint32_t c = 0; c < N; ++c)
            channels[c][f] = Codec::read(device + (std::size_t(f) * N + c) * Codec::bytes);
}
template <class Codec, uint32_t N>
void interleaveTail(const float* const* channels, uint8_t* device, uint32_t from, uint32_t frames) {
    // Frame f starts at f * N samples, counted from the start of the device buffer and not from
    // the tail, so callers pass the same pointers as for the groups.
    for (uint32_t f = from; f < frames; ++f)
        for (uint32_t c = 0; c < N; ++c)
            Codec::write(device + (std::size_t(f) * N + c) * Codec::bytes, channels[c][f]);
}

// ---- two-channel device-to-float groups ----

void deinterleaveStereoInt16(float* const* channels, const uint8_t* device, uint32_t frames) {
    const uint32_t groups = frames / 4;
    {
        // The inner scope ends the streaming stores: the destructor issues its fence before the
        // trailing frames are written.
        const ChannelStores out(channels, 2);
        for (uint32_t g = 0; g < groups; ++g) {
            Int4 a, b;
            // 16 bytes are four stereo frames. After widening, a holds L0 R0 L1 R1 and b holds L2
            // R2 L3 R3.
            widenInt16(Int4::loadBytes(device + g * 16), a, b);
            Float4 l, r;
            // Gathers the left values of both vectors into l and the right ones into r, each in
            // frame order.
            deinterleavePairs(DSP::toFloat(a), DSP::toFloat(b), l, r);
            out.put(channels[0] + 4 * g, l * int16Scale);
            out.put(channels[1] + 4 * g, r * int16Scale);
        }
    }
    deinterleaveTail<Int16Codec, 2>(channels, device, groups * 4, frames);
}

void deinterleaveStereoFloat32(float* const* channels, const uint8_t* device, uint32_t frames) {
    const uint32_t groups = frames / 4;
    {
        const ChannelStores out(channels, 2);
        for (uint32_t g = 0; g < groups; ++g) {
            Float4 l, r;
            // A group is 32 bytes, two vectors of two frames each. The samples are only
            // rearranged, so values beyond [-1, 1] pass unchanged.
            deinterleavePairs(Float4::loadBytes(device + g * 32), Float4::loadBytes(device + g * 32 + 16), l,
                              r);
            out.put(channels[0] + 4 * g, l);
            out.put(channels[1] + 4 * g, r);
        }
    }
    // Takes the copying codec so that the last one to three frames are treated like the groups;
    // Float32Codec would clip them.
    deinterleaveTail<Float32CopyCodec, 2>(channels, device, groups * 4, frames);
}

// ---- four-channel helpers ----

// Four frames of four channels, one vector per frame, to one vector per channel.
inline void putQuad(const ChannelStores& out, float* const* channels, uint32_t g, Float4 f0, Float4 f1,
                    Float4 f2, Float4 f3) {
    // Turns rows into columns: f0 comes in as the four channels of frame 0 and leaves as channel 0
    // of four frames. The vectors are passed by value, so the caller's own are not altered.
    DSP::transpose(f0, f1, f2, f3);
    out.put(channels[0] + 4 * g, f0);
    out.put(channels[1] + 4 * g, f1);
    out.put(channels[2] + 4 * g, f2);
    out.put(channels[3] + 4 * g, f3);
}

// Four values of each of four channels, clipped and transposed to one vector per frame.
inline void loadQuad(const float* const* channels, uint32_t at, Float4& f0, Float4& f1, Float4& f2,
                     Float4& f3) {
    // Clipping is done here for all callers, which then only scale. That order keeps the scaled
    // value within the integer range.
    f0 = clip(Float4::loadUnaligned(channels[0] + at));
    f1 = clip(Float4::loadUnaligned(channels[1] + at));
    f2 = clip(Float4::loadUnaligned(channels[2] + at));
    f3 = clip(Float4::loadUnaligned(channels[3] + at));
    // Until here each vector belongs to one channel; afterwards f0 holds channels 0 to 3 of the
    // first frame, ready to be stored in a row.
    DSP::transpose(f0, f1, f2, f3);
}

} // namespace

// Only the extensible format tag is recognised. Container size and valid bits are both checked for
// PCM: 32 bits with 24 valid is Int24In32, while 32 with 32 valid is none. The converters below
// write nothing for none.
SampleFormatKind sampleFormatKind(const WaveFormatExtensible& f) {
    if (f.formatTag != WAVE_FORMAT_EXTENSIBLE) return SampleFormatKind::none;
    if (f.subFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT) return SampleFormatKind::Float32;
    if (f.subFormat != KSDATAFORMAT_SUBTYPE_PCM) return SampleFormatKind::none;
    if (f.bitsPerSample == 16 && f.validBitsPerSample == 16) return SampleFormatKind::Int16;
    if (f.bitsPerSample == 24 && f.validBitsPerSample == 24) return SampleFormatKind::Int24;
    if (f.bitsPerSample == 32 && f.validBitsPerSample == 24) return SampleFormatKind::Int24In32;
    return SampleFormatKind::none;
}

// These sizes must match the bytes constant of the codec for the same kind. A result of 0 means
// there is no sample layout to compute with.
uint32_t bytesPerSample(SampleFormatKind kind) {
    switch (kind) {
    case SampleFormatKind::Int16:
        return 2;
    case SampleFormatKind::Int24:
        return 3;
    case SampleFormatKind::Int24In32:
    case SampleFormatKind::Float32:
        return 4;
    default:
        return 0;
    }
}

// This and the wrappers after it fix the codec and leave the channel count to the general kernel,
// so they take any count and need no vector support.
void deinterleaveInt16(float* const* channels, const uint8_t* device, uint32_t frames, uint32_t count) {
    deinterleaveAny<Int16Codec>(channels, device, frames, count);
}
void deinterleaveInt24(float* const* channels, const uint8_t* device, uint32_t frames, uint32_t count) {
    deinterleaveAny<Int24Codec>(channels, device, frames, count);
}
void deinterleaveInt24In32(float* const* channels, const uint8_t* device, uint32_t frames, uint32_t count) {
    deinterleaveAny<Int24In32Codec>(channels, device, frames, count);
}
void deinterleaveFloat32(float* const* channels, const uint8_t* device, uint32_t frames, uint32_t count) {
    deinterleaveAny<Float32Codec>(channels, device, frames, count);
}
void interleaveInt16(const float* const* channels, uint8_t* device, uint32_t frames, uint32_t count) {
    interleaveAny<Int16Codec>(channels, device, frames, count);
}
void interleaveInt24(const float* const* channels, uint8_t* device, uint32_t frames, uint32_t count) {
    interleaveAny<Int24Codec>(channels, device, frames, count);
}
void interleaveInt24In32(const float* const* channels, uint8_t* device, uint32_t frames, uint32_t count) {
    interleaveAny<Int24In32Codec>(channels, device, frames, count);
}
void interleaveFloat32(const float* const* channels, uint8_t* device, uint32_t frames, uint32_t count) {
    interleaveAny<Float32Codec>(channels, device, frames, count);
}

// The two-channel choice for device input. For an unrecognised kind the channel buffers keep
// whatever they held.
void deinterleaveStereo(SampleFormatKind kind, float* const* channels, const uint8_t* device,
                        uint32_t frames) {
    switch (kind) {
    case SampleFormatKind::Int16:
        return deinterleaveStereoInt16(channels, device, frames);
    case SampleFormatKind::Int24:
        return deinterleaveStereoInt24(channels, device, frames);
    case SampleFormatKind::Int24In32:
        return deinterleaveStereoInt24In32(channels, device, frames);
    case SampleFormatKind::Float32:
        return deinterleaveStereoFloat32(channels, device, frames);
    default:
        return;
    }
}

void deinterleaveStereoInt24(float* const* channels, const uint8_t* device, uint32_t frames) {
    const uint32_t groups = frames / 4;
    {
        const ChannelStores out(channels, 2);
        // Three-byte samples do not line up with 32-bit lanes, so they are unpacked one at a time
        // into aligned arrays and only the conversion and scaling use vectors.
        alignas(16) int32_t l[4];
        alignas(16) int32_t r[4];
        for (uint32_t g = 0; g < groups; ++g) {
            // Four frames of two 3-byte samples are 24 bytes. load24 touches only its own three
            // bytes, so the last group does not read past the buffer.
            const uint8_t* p = device + std::size_t(g) * 24;
            for (int f = 0; f < 4; ++f) {
                l[f] = load24(p + 6 * f);
                r[f] = load24(p + 6 * f + 3);
            }
            out.put(channels[0] + 4 * g, DSP::toFloat(Int4::load(l)) * int24Scale);
            out.put(channels[1] + 4 * g, DSP::toFloat(Int4::load(r)) * int24Scale);
        }
    }
    deinterleaveTail<Int24Codec, 2>(channels, device, groups * 4, frames);
}

void deinterleaveStereoInt24In32(float* const* channels, const uint8_t* device, uint32_t frames) {
    const uint32_t groups = frames / 4;
    {
        const ChannelStores out(channels, 2);
        for (uint32_t g = 0; g < groups; ++g) {
            // Each 32-bit lane carries its sample in the upper 24 bits; the shift brings it down
            // before the conversion, as Int24In32Codec does.
            const Float4 a = DSP::toFloat(Int4::loadBytes(device + g * 32) >> 8);
            const Float4 b = DSP::toFloat(Int4::loadBytes(device + g * 32 + 16) >> 8);
            Float4 l, r;
            deinterleavePairs(a, b, l, r);
            out.put(channels[0] + 4 * g, l * int24Scale);
            out.put(channels[1] + 4 * g, r * int24Scale);
        }
    }
    deinterleaveTail<Int24In32Codec, 2>(channels, device, groups * 4, frames);
}

void deinterleaveQuadInt16(float* const* channels, const uint8_t* device, uint32_t frames) {
    const uint32_t groups = frames / 4;
    {
        const ChannelStores out(channels, 4);
        for (uint32_t g = 0; g < groups; ++g) {
            Int4 f0, f1, f2, f3;
            // A group is 32 bytes, and each 16-byte load holds two whole frames, so widening gives
            // one vector per frame, as putQuad expects.
            widenInt16(Int4::loadBytes(device + g * 32), f0, f1);
            widenInt16(Int4::loadBytes(device + g * 32 + 16), f2, f3);
            putQuad(out, channels, g, DSP::toFloat(f0) * int16Scale, DSP::toFloat(f1) * int16Scale,
                    DSP::toFloat(f2) * int16Scale, DSP::toFloat(f3) * int16Scale);
        }
    }
    deinterleaveTail<Int16Codec, 4>(channels, device, groups * 4, frames);
}

void deinterleaveQuadInt24(float* const* channels, const uint8_t* device, uint32_t frames) {
    const uint32_t groups = frames / 4;
    {
        const ChannelStores out(channels, 4);
        // The first index is the frame and the second the channel, so each row can be loaded as
        // one frame vector.
        alignas(16) int32_t v[4][4];
        for (uint32_t g = 0; g < groups; ++g) {
            const uint8_t* p = device + std::size_t(g) * 48;
            // A frame is 12 bytes: sample c of frame f starts at 12 * f + 3 * c, and the last one,
            // at 45, ends exactly at the 48 bytes of the group.
            for (int f = 0; f < 4; ++f)
                for (int c = 0; c < 4; ++c)
                    v[f][c] = load24(p + 12 * f + 3 * c);
            putQuad(out, channels, g, DSP::toFloat(Int4::load(v[0])) * int24Scale,
                    DSP::toFloat(Int4::load(v[1])) * int24Scale, DSP::toFloat(Int4::load(v[2])) * int24Scale,
                    DSP::toFloat(Int4::load(v[3])) * int24Scale);
        }
    }
    deinterleaveTail<Int24Codec, 4>(channels, device, groups * 4, frames);
}

void deinterleaveQuadInt24In32(float* const* channels, const uint8_t* device, uint32_t frames) {
    const uint32_t groups = frames / 4;
    {
        const ChannelStores out(channels, 4);
        for (uint32_t g = 0; g < groups; ++g) {
            // Four frames of four 32-bit samples are 64 bytes, and each 16-byte step is one
            // complete frame.
            const uint8_t* p = device + std::size_t(g) * 64;
            putQuad(out, channels, g, DSP::toFloat(Int4::loadBytes(p) >> 8) * int24Scale,
                    DSP::toFloat(Int4::loadBytes(p + 16) >> 8) * int24Scale,
                    DSP::toFloat(Int4::loadBytes(p + 32) >> 8) * int24Scale,
                    DSP::toFloat(Int4::loadBytes(p + 48) >> 8) * int24Scale);
        }
    }
    deinterleaveTail<Int24In32Codec, 4>(channels, device, groups * 4, frames);
}

void deinterleaveQuadFloat32(float* const* channels, const uint8_t* device, uint32_t frames) {
    const uint32_t groups = frames / 4;
    {
        const ChannelStores out(channels, 4);
        for (uint32_t g = 0; g < groups; ++g) {
            // The frames are already floats and go to putQuad without scaling or clipping; the
            // copying codec keeps the tail the same.
            const uint8_t* p = device + std::size_t(g) * 64;
            putQuad(out, channels, g, Float4::loadBytes(p), Float4::loadBytes(p + 16),
                    Float4::loadBytes(p + 32), Float4::loadBytes(p + 48));
        }
    }
    deinterleaveTail<Float32CopyCodec, 4>(channels, device, groups * 4, frames);
}

void interleaveStereoInt16(const float* const* channels, uint8_t* device, uint32_t frames) {
    const uint32_t groups = frames / 4;
    for (uint32_t g = 0; g < groups; ++g) {
        // Truncates just as Int16Codec does, so a value gives the same sample in a group as in the
        // tail. After clipping it lies within ±32767 and fits the 16-bit pack.
        const Int4 l = DSP::truncateToInt(clip(Float4::loadUnaligned(channels[0] + 4 * g)) * int16Full);
        const Int4 r = DSP::truncateToInt(clip(Float4::loadUnaligned(channels[1] + 4 * g)) * int16Full);
        (packInt16Interleaved(l, r)).storeBytes(device + g * 16);
    }
    interleaveTail<Int16Codec, 2>(channels, device, groups * 4, frames);
}

void interleaveQuadInt16(const float* const* channels, uint8_t* device, uint32_t frames) {
    const uint32_t groups = frames / 4;
    for (uint32_t g = 0; g < groups; ++g) {
        Float4 f0, f1, f2, f3;
        // Returns the values already clipped and arranged by frame, so two frames at a time can be
        // scaled, packed and stored as 16 bytes.
        loadQuad(channels, 4 * g, f0, f1, f2, f3);
        (packInt16Saturated(DSP::truncateToInt(f0 * int16Full), DSP::truncateToInt(f1 * int16Full)))
            .storeBytes(device + g * 32);
        (packInt16Saturated(DSP::truncateToInt(f2 * int16Full), DSP::truncateToInt(f3 * int16Full)))
            .storeBytes(device + g * 32 + 16);
    }
    interleaveTail<Int16Codec, 4>(channels, device, groups * 4, frames);
}

void interleaveStereoInt24(const float* const* channels, uint8_t* device, uint32_t frames) {
    const uint32_t groups = frames / 4;
    alignas(16) int32_t l[4];
    alignas(16) int32_t r[4];
    for (uint32_t g = 0; g < groups; ++g) {
        // Uses roundToInt where Int24Codec truncates, so the same value can differ by one step
        // between a group and the trailing frames. The other 24-bit group kernels for device
        // output do likewise.
        DSP::roundToInt(clip(Float4::loadUnaligned(channels[0] + 4 * g)) * int24Full).store(l);
        DSP::roundToInt(clip(Float4::loadUnaligned(channels[1] + 4 * g)) * int24Full).store(r);
        uint8_t* p = device + std::size_t(g) * 24;
        // Stored sample by sample, since a vector store would cover four bytes per sample and not
        // three.
        for (int f = 0; f < 4; ++f) {
            store24(p + 6 * f, l[f]);
            store24(p + 6 * f + 3, r[f]);
        }
    }
    interleaveTail<Int24Codec, 2>(channels, device, groups * 4, frames);
}

void interleaveQuadInt24(const float* const* channels, uint8_t* device, uint32_t frames) {
    const uint32_t groups = frames / 4;
    alignas(16) int32_t v[4][4];
    for (uint32_t g = 0; g < groups; ++g) {
        Float4 f0, f1, f2, f3;
        loadQuad(channels, 4 * g, f0, f1, f2, f3);
        // One row of v per frame: loadQuad has already transposed, so v[f][c] is in the device's
        // order.
        DSP::roundToInt(f0 * int24Full).store(v[0]);
        DSP::roundToInt(f1 * int24Full).store(v[1]);
        DSP::roundToInt(f2 * int24Full).store(v[2]);
        DSP::roundToInt(f3 * int24Full).store(v[3]);
        uint8_t* p = device + std::size_t(g) * 48;
        for (int f = 0; f < 4; ++f)
            for (int c = 0; c < 4; ++c)
                store24(p + 12 * f + 3 * c, v[f][c]);
    }
    interleaveTail<Int24Codec, 4>(channels, device, groups * 4, frames);
}

void interleaveStereoInt24In32(const float* const* channels, uint8_t* device, uint32_t frames) {
    const uint32_t groups = frames / 4;
    for (uint32_t g = 0; g < groups; ++g) {
        // The shift puts the 24 bits at the top of the word and leaves the low byte 0, the layout
        // Int24In32Codec writes.
        const Int4 l = DSP::roundToInt(clip(Float4::loadUnaligned(channels[0] + 4 * g)) * int24Full) << 8;
        const Int4 r = DSP::roundToInt(clip(Float4::loadUnaligned(channels[1] + 4 * g)) * int24Full) << 8;
        Float4 low, high;
        // The interleave works on float vectors, so the integers are passed as raw bits; a numeric
        // conversion would change the samples. low receives frames 0 and 1, high frames 2 and 3.
        interleavePairs(DSP::bitsAsFloat(l), DSP::bitsAsFloat(r), low, high);
        low.storeBytes(device + g * 32);
        high.storeBytes(device + g * 32 + 16);
    }
    interleaveTail<Int24In32Codec, 2>(channels, device, groups * 4, frames);
}

void interleaveQuadInt24In32(const float* const* channels, uint8_t* device, uint32_t frames) {
    const uint32_t groups = frames / 4;
    for (uint32_t g = 0; g < groups; ++g) {
        Float4 f0, f1, f2, f3;
        // Clipped but unscaled frames; scaling, rounding and the shift follow at each store.
        loadQuad(channels, 4 * g, f0, f1, f2, f3);
        uint8_t* p = device + std::size_t(g) * 64;
        (DSP::roundToInt(f0 * int24Full) << 8).storeBytes(p);
        (DSP::roundToInt(f1 * int24Full) << 8).storeBytes(p + 16);
        (DSP::roundToInt(f2 * int24Full) << 8).storeBytes(p + 32);
        (DSP::roundToInt(f3 * int24Full) << 8).storeBytes(p + 48);
    }
    interleaveTail<Int24In32Codec, 4>(channels, device, groups * 4, frames);
}

void interleaveStereoFloat32(const float* const* channels, uint8_t* device, uint32_t frames) {
    const uint32_t groups = frames / 4;
    for (uint32_t g = 0; g < groups; ++g) {
        Float4 low, high;
        // Clipped on the way out, unlike float input in the stereo kernel, so the device gets
        // nothing beyond [-1, 1].
        interleavePairs(clip(Float4::loadUnaligned(channels[0] + 4 * g)),
                        clip(Float4::loadUnaligned(channels[1] + 4 * g)), low, high);
        low.storeBytes(device + g * 32);
        high.storeBytes(device + g * 32 + 16);
    }
    interleaveTail<Float32Codec, 2>(channels, device, groups * 4, frames);
}

void interleaveQuadFloat32(const float* const* channels, uint8_t* device, uint32_t frames) {
    const uint32_t groups = frames / 4;
    for (uint32_t g = 0; g < groups; ++g) {
        Float4 f0, f1, f2, f3;
        loadQuad(channels, 4 * g, f0, f1, f2, f3);
        // Each frame vector fills 16 of the group's 64 bytes, with no scaling because the device
        // takes floats.
        uint8_t* p = device + std::size_t(g) * 64;
        f0.storeBytes(p);
        f1.storeBytes(p + 16);
        f2.storeBytes(p + 32);
        f3.storeBytes(p + 48);
    }
    interleaveTail<Float32Codec, 4>(channels, device, groups * 4, frames);
}

namespace DETAIL {
namespace {
// The top bit alone marks that the features have not been read yet. It cannot be 0, since 0 is a
// valid setting that means no features.
constexpr uint32_t featuresUnread = 0x80000000u;
std::atomic<uint32_t> features{featuresUnread};
} // namespace

// Reads the processor's features on first use and then serves the stored word. Relaxed order is
// enough because no other data depends on it, and threads that arrive together would store the
// same value.
uint32_t conversionFeatures() {
    uint32_t f = features.load(std::memory_order_relaxed);
    if (f == featuresUnread) {
        f = GP::SystemInfo::cpuFeatures();
        features.store(f, std::memory_order_relaxed);
    }
    return f;
}

// Replaces the stored features and so decides which kernels run; passing 0 selects the general
// ones. Clearing the top bit keeps a value from looking unread, which would make the next call
// fetch the processor's features again.
void setConversionFeatures(uint32_t value) {
    features.store(value & ~featuresUnread, std::memory_order_relaxed);
}

} // namespace DETAIL

void convertFromDevice(WASAPIThreadContext*, float* const* channels, const uint8_t* device, uint32_t frames,
                       uint32_t count, const WaveFormatExtensible& format) {
    const SampleFormatKind kind = sampleFormatKind(format);
    // The vector kernels exist for two and four channels only. Other counts, and processors
    // without the feature, go on to the general kernels below.
    if ((DETAIL::conversionFeatures() & GP::SystemInfo::kFeatureSSE2) != 0) {
        if (count == 2) return deinterleaveStereo(kind, channels, device, frames);
        if (count == 4) {
            switch (kind) {
            case SampleFormatKind::Int16:
                return deinterleaveQuadInt16(channels, device, frames);
            case SampleFormatKind::Int24:
                return deinterleaveQuadInt24(channels, device, frames);
            case SampleFormatKind::Int24In32:
                return deinterleaveQuadInt24In32(channels, device, frames);
            case SampleFormatKind::Float32:
                return deinterleaveQuadFloat32(channels, device, frames);
            // An unrecognised format returns without touching the channels, so a caller that needs
            // silence has to clear them itself.
            default:
                return;
            }
        }
    }
    switch (kind) {
    case SampleFormatKind::Int16:
        return deinterleaveInt16(channels, device, frames, count);
    case SampleFormatKind::Int24:
        return deinterleaveInt24(channels, device, frames, count);
    case SampleFormatKind::Int24In32:
        return deinterleaveInt24In32(channels, device, frames, count);
    // Clips the input, whereas the two- and four-channel vector kernels copy it, so float values
    // beyond [-1, 1] come out differently on the two paths.
    case SampleFormatKind::Float32:
        return deinterleaveFloat32(channels, device, frames, count);
    default:
        return;
    }
}

// Uses the general kernels whatever the processor offers; renderToDevice falls back on it for the
// counts and processors its vector kernels do not serve.
void convertToDevice(SampleFormatKind kind, const float* const* channels, uint8_t* device, uint32_t frames,
                     uint32_t count) {
    switch (kind) {
    case SampleFormatKind::Int16:
        return interleaveInt16(channels, device, frames, count);
    case SampleFormatKind::Int24:
        return interleaveInt24(channels, device, frames, count);
    case SampleFormatKind::Int24In32:
        return interleaveInt24In32(channels, device, frames, count);
    case SampleFormatKind::Float32:
        return interleaveFloat32(channels, device, frames, count);
    default:
        return;
    }
}

void renderToDevice(SampleFormatKind kind, const float* const* channels, uint8_t* device, uint32_t frames,
                    uint32_t count) {
    // Both conditions must hold before the two-way choices below are valid: any count other than 2
    // would otherwise be treated as four channels and read channel pointers that may not exist.
    if ((DETAIL::conversionFeatures() & GP::SystemInfo::kFeatureSSE2) != 0 && (count == 2 || count == 4)) {
        const bool two = count == 2;
        switch (kind) {
        case SampleFormatKind::Int16:
            return two ? interleaveStereoInt16(channels, device, frames)
                       : interleaveQuadInt16(channels, device, frames);
        case SampleFormatKind::Int24:
            return two ? interleaveStereoInt24(channels, device, frames)
                       : interleaveQuadInt24(channels, device, frames);
        case SampleFormatKind::Int24In32:
            return two ? interleaveStereoInt24In32(channels, device, frames)
                       : interleaveQuadInt24In32(channels, device, frames);
        case SampleFormatKind::Float32:
            return two ? interleaveStereoFloat32(channels, device, frames)
                       : interleaveQuadFloat32(channels, device, frames);
        // Nothing is written for an unrecognised kind, so the device buffer keeps its previous
        // contents, as it does in convertToDevice.
        default:
            return;
        }
    }
    convertToDevice(kind, channels, device, frames, count);
}

} // namespace OV::ZSA
