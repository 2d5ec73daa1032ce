// Sample-format conversion between an endpoint's interleaved device buffer and the device's float channel
// buffers: the stream-format kinds, the kernels of every kind in both directions (general ones for any
// channel count, two- and four-channel ones that work in groups of four frames with vector instructions)
// and the dispatchers that pick one by kind, channel count and the processor's SSE2 feature.
// Audio thread: no state, no locks, no allocation. The channel buffers that the device-to-float group
// kernels write are best 16-byte aligned (the device's are): they are then written with non-temporal
// stores.
#pragma once

#include "platform/audio/AudioFormat.h"

#include <cstdint>

namespace OV::ZSA {

struct WASAPIThreadContext;

enum class SampleFormatKind : uint32_t { none = 0, Int16 = 1, Int24 = 2, Int24In32 = 3, Float32 = 4 };

SampleFormatKind sampleFormatKind(const PLATFORM::WaveFormatExtensible& format);
// Bytes of one sample in the device buffer; 0 for kind none.
uint32_t bytesPerSample(SampleFormatKind kind);

// Device to float: channels[0 .. channelCount - 1] receive `frames` values each.
void convertFromDevice(WASAPIThreadContext* context, float* const* channels, const uint8_t* device,
                       uint32_t frames, uint32_t channelCount, const PLATFORM::WaveFormatExtensible& format);
// Float to device through the general kernels (any channel count).
void convertToDevice(SampleFormatKind kind, const float* const* channels, uint8_t* device, uint32_t frames,
                     uint32_t channelCount);
// Float to device as the render step does it: the two- and four-channel kernels with SSE2, else
// convertToDevice. Kind none writes nothing.
void renderToDevice(SampleFormatKind kind, const float* const* channels, uint8_t* device, uint32_t frames,
                    uint32_t channelCount);

// General kernels, any channel count (2, 4, 6, 8 and 10 unrolled).
void deinterleaveInt16(float* const* channels, const uint8_t* device, uint32_t frames, uint32_t channelCount);
void deinterleaveInt24(float* const* channels, const uint8_t* device, uint32_t frames, uint32_t channelCount);
void deinterleaveInt24In32(float* const* channels, const uint8_t* device, uint32_t frames,
                           uint32_t channelCount);
// Clips to [-1, 1].
void deinterleaveFloat32(float* const* channels, const uint8_t* device, uint32_t frames,
                         uint32_t channelCount);
void interleaveInt16(const float* const* channels, uint8_t* device, uint32_t frames, uint32_t channelCount);
void interleaveInt24(const float* const* channels, uint8_t* device, uint32_t frames, uint32_t channelCount);
void interleaveInt24In32(const float* const* channels, uint8_t* device, uint32_t frames,
                         uint32_t channelCount);
void interleaveFloat32(const float* const* channels, uint8_t* device, uint32_t frames, uint32_t channelCount);

// Two channels, groups of four frames. Float input is copied unclipped; kind none does nothing.
void deinterleaveStereo(SampleFormatKind kind, float* const* channels, const uint8_t* device,
                        uint32_t frames);
void deinterleaveStereoInt24(float* const* channels, const uint8_t* device, uint32_t frames);
void deinterleaveStereoInt24In32(float* const* channels, const uint8_t* device, uint32_t frames);
// Four channels, groups of four frames; float input unclipped.
void deinterleaveQuadInt16(float* const* channels, const uint8_t* device, uint32_t frames);
void deinterleaveQuadInt24(float* const* channels, const uint8_t* device, uint32_t frames);
void deinterleaveQuadInt24In32(float* const* channels, const uint8_t* device, uint32_t frames);
void deinterleaveQuadFloat32(float* const* channels, const uint8_t* device, uint32_t frames);

// Two and four channels, groups of four frames. Int16 rounds toward zero; the 24-bit kinds round to
// nearest (ties to even) in the groups and toward zero in the trailing frames.
void interleaveStereoInt16(const float* const* channels, uint8_t* device, uint32_t frames);
void interleaveQuadInt16(const float* const* channels, uint8_t* device, uint32_t frames);
void interleaveStereoInt24(const float* const* channels, uint8_t* device, uint32_t frames);
void interleaveQuadInt24(const float* const* channels, uint8_t* device, uint32_t frames);
void interleaveStereoInt24In32(const float* const* channels, uint8_t* device, uint32_t frames);
void interleaveQuadInt24In32(const float* const* channels, uint8_t* device, uint32_t frames);
void interleaveStereoFloat32(const float* const* channels, uint8_t* device, uint32_t frames);
void interleaveQuadFloat32(const float* const* channels, uint8_t* device, uint32_t frames);

namespace DETAIL {

// The processor features the dispatchers go by (GP::SystemInfo's bits), read once from the foundation
// library on first use; the stream start reads them so the audio thread never has to.
uint32_t conversionFeatures();
// Tests choose the path.
void setConversionFeatures(uint32_t features);

} // namespace DETAIL

} // namespace OV::ZSA
