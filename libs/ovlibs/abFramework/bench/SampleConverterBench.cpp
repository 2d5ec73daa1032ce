// Converter throughput per sample format: one block of frames per iteration, as the buffer-switch
// callback converts one channel buffer per call.
#include "abFramework/SampleConverter_AB.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using OV::AB::SampleFormat;

constexpr uint32_t blockFrames = 512;

struct Pair {
    const char* name;
    SampleFormat source, destination;
};

constexpr SampleFormat mono(bool isFloat, int32_t bits) {
    return {1, 0, isFloat, bits};
}
// Two channels, each in a buffer of its own.
constexpr SampleFormat twoBuffers(bool isFloat, int32_t bits) {
    return {2, 0, isFloat, bits};
}
// Two channels sharing one buffer; only the second field tells this layout from twoBuffers.
constexpr SampleFormat interleaved(bool isFloat, int32_t bits) {
    return {2, 1, isFloat, bits};
}

const Pair pairs[] = {
    {"int8->float32", mono(false, 8), mono(true, 32)},
    {"int16->float32", mono(false, 16), mono(true, 32)},
    {"int24->float32", mono(false, 24), mono(true, 32)},
    {"int32->float32", mono(false, 32), mono(true, 32)},
    {"float32->float32", mono(true, 32), mono(true, 32)},
    {"float32->int16", mono(true, 32), mono(false, 16)},
    {"float32->int24", mono(true, 32), mono(false, 24)},
    {"float32->int32", mono(true, 32), mono(false, 32)},
    {"int16->int32", mono(false, 16), mono(false, 32)},
    {"int32->int16", mono(false, 32), mono(false, 16)},
    {"int24->int16", mono(false, 24), mono(false, 16)},
    {"interleaved int16->two float32", interleaved(false, 16), twoBuffers(true, 32)},
    {"two float32->interleaved int32", twoBuffers(true, 32), interleaved(false, 32)},
    {"two float32->one int24", twoBuffers(true, 32), mono(false, 24)},
    {"one float32->two int16", mono(true, 32), twoBuffers(false, 16)},
};

int channelsOf(const SampleFormat& f) {
    return f.layoutKind == 2 ? 2 : 1;
}
// One buffer holds everything except in the two-buffer layout, so channelsOf divided by buffersOf
// is always a whole number: 1/1, 2/2 or 2/1.
int buffersOf(const SampleFormat& f) {
    return f.layoutKind == 2 && f.subKind == 0 ? 2 : 1;
}

void convertBlock(benchmark::State& state, const Pair& pair) {
    OV::AB::SampleConverter converter;
    OV::AB::buildSampleConverterTable(converter, pair.source, pair.destination);
    // Number 0 means the table builder found no converter. The pair is then reported as an error,
    // and the converter is not called.
    if (converter.number == 0) {
        state.SkipWithError("no converter for this pair");
        return;
    }
    auto makeBuffers = [](const SampleFormat& f) {
        // Bytes in one buffer, not in all of them. Interleaved int16 gives 512 * 2 * 2 = 2048 in a
        // single buffer; two-buffer float32 gives 512 * 4 * 1 = 2048 in each of two.
        const std::size_t bytes = blockFrames * std::size_t(f.bits / 8) * (channelsOf(f) / buffersOf(f));
        return std::vector<std::vector<uint8_t>>(buffersOf(f), std::vector<uint8_t>(bytes));
    };
    auto source = makeBuffers(pair.source);
    auto destination = makeBuffers(pair.destination);
    // Samples within the converters' contract: float data in -1..1, integers anywhere.
    for (auto& buffer : source) {
        if (pair.source.isFloat) {
            for (std::size_t i = 0; i < buffer.size() / 4; ++i) {
                // Runs from -1.0 to 1.0 in steps of 0.001 and starts over after 2001 samples. The
                // value is copied in with memcpy because the buffer is made of bytes.
                const float v = float(int(i % 2001) - 1000) / 1000.0f;
                std::memcpy(buffer.data() + 4 * i, &v, 4);
            }
        } else {
            // The factor 37 is odd, so the bytes pass through all 256 values before the pattern
            // repeats.
            for (std::size_t i = 0; i < buffer.size(); ++i)
                buffer[i] = uint8_t(i * 37 + 11);
        }
    }
    std::vector<const void*> in;
    std::vector<void*> out;
    for (auto& b : source)
        in.push_back(b.data());
    for (auto& b : destination)
        out.push_back(b.data());

    for (auto _ : state) {
        converter(in.data(), 0, out.data(), 0, blockFrames);
        // Together with the clobber below, this makes the compiler treat the output as read, so it
        // cannot drop the conversion's writes.
        benchmark::DoNotOptimize(out[0]);
        benchmark::ClobberMemory();
    }
    // Throughput is counted on the source side. Two float32 to one int24 counts 1024 samples and
    // 4096 bytes per block, while one float32 to two int16 counts 512 and 2048.
    const int64_t samples = int64_t(state.iterations()) * blockFrames * channelsOf(pair.source);
    state.SetItemsProcessed(samples);
    state.SetBytesProcessed(samples * (pair.source.bits / 8));
}

// The initializer registers the pairs during static initialization, before main runs. Each lambda
// keeps a reference to its table entry, which is valid because the table has static storage.
const bool registered = [] {
    for (const Pair& pair : pairs)
        benchmark::RegisterBenchmark(pair.name,
                                     [&pair](benchmark::State& state) { convertBlock(state, pair); });
    return true;
}();

} // namespace
