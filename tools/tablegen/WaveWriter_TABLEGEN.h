// RIFF/WAVE files of the factory content, written with the media library's own chunk classes so
// that what the generator writes is laid out by the same code that reads it.
#pragma once

#include <cstdint>
#include <vector>

namespace OV::TABLEGEN {

enum class SampleFormat { pcm16, float32 };

// One channel at 44.1 kHz.
std::vector<uint8_t> waveFile(const std::vector<float>& samples, SampleFormat format);

} // namespace OV::TABLEGEN
