// Speed of the payload codec (compress and expand, random and engine-state-like bytes, 4 KiB to
// 16 MiB) and of saving and loading a preset whose state chunk is 256 KiB.
#include "ov-sound/BinaryChunkItem_SOUND.h"
#include "ov-sound/ItemFactory_SOUND.h"
#include "ov-sound/ItemReader_SOUND.h"
#include "ov-sound/ItemWriter_SOUND.h"
#include "ov-sound/LzCodec_SOUND.h"
#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/RepositoryFactory_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/SubtreeItem_SOUND.h"
#include "ov-sound/WriteContext_SOUND.h"

#include "gp/MemoryStream_GP.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes randomBytes(size_t n) {
    // The fixed seed gives the same bytes on each run, which keeps results comparable. Random
    // bytes offer the codec next to no repeats to exploit.
    std::mt19937 rng(42);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<uint8_t>(rng());
    return b;
}

// Parameter blocks as an engine saves them: slowly moving floats, flags, and long zeroed tables.
Bytes engineState(size_t n) {
    std::mt19937 rng(7);
    Bytes b;
    b.reserve(n + 64);
    float value = 0.5f;
    while (b.size() < n) {
        // Kinds 0 to 3 write drifting floats, 4 writes flags of 0 or 1, and 5 to 7 leave zeros: on
        // average half, an eighth and three eighths of the blocks. A block has 4 to 63 words.
        const uint32_t kind = rng() % 8;
        const size_t words = 4 + rng() % 60;
        for (size_t i = 0; i < words; ++i) {
            float f = 0.0f;
            if (kind < 4) {
                // The remainder is cast to int before 2 is taken off, as an unsigned 0 - 2 would
                // wrap to a huge number. The steps run from -0.002 to +0.002, and rounding to
                // three decimals makes values recur.
                value += 0.001f * static_cast<float>(static_cast<int>(rng() % 5) - 2);
                f = std::round(value * 1000.0f) / 1000.0f;
            } else if (kind == 4) {
                f = static_cast<float>(rng() % 2);
            }
            uint8_t bytes[4];
            std::memcpy(bytes, &f, 4);
            b.insert(b.end(), bytes, bytes + 4);
        }
    }
    // The last block, up to 252 bytes long, may run past n, so the surplus is cut off.
    b.resize(n);
    return b;
}

Bytes makeInput(int kind, size_t n) {
    return kind == 0 ? randomBytes(n) : engineState(n);
}

void BM_Compress(benchmark::State& state) {
    const Bytes input = makeInput(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1)));
    // Allocated once outside the loop, so the timing covers compression and not the buffer.
    Bytes out(OV::SOUND::lzCompressBound(static_cast<uint32_t>(input.size())));
    uint32_t n = 0;
    for (auto _ : state) {
        n = OV::SOUND::lzCompress(input.data(), static_cast<uint32_t>(input.size()), out.data());
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(1));
    // Compressed size over original size, so lower is better: 0.25 means a quarter of the input.
    // Each pass compresses the same input, so the last n stands for all of them.
    state.counters["ratio"] = static_cast<double>(n) / static_cast<double>(input.size());
}

void BM_Expand(benchmark::State& state) {
    const Bytes input = makeInput(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1)));
    Bytes block(OV::SOUND::lzCompressBound(static_cast<uint32_t>(input.size())));
    // Compression finishes before the resize, which then trims the block from its worst-case size
    // to the bytes produced. The loop passes block.size() as the input length, so the trim is
    // needed.
    block.resize(OV::SOUND::lzCompress(input.data(), static_cast<uint32_t>(input.size()), block.data()));
    Bytes out(input.size());
    for (auto _ : state) {
        const uint32_t n = OV::SOUND::lzDecompress(block.data(), static_cast<uint32_t>(block.size()),
                                                   out.data(), static_cast<uint32_t>(out.size()));
        if (n != input.size()) state.SkipWithError("expanded size differs");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(1));
}

// Two kinds of input times four sizes make eight runs for each benchmark that applies this. The
// first argument is the kind for makeInput: 0 for random bytes, 1 for engine state.
void codecArgs(benchmark::internal::Benchmark* b) {
    for (int kind : {0, 1})
        for (int64_t size : {4 << 10, 64 << 10, 1 << 20, 16 << 20})
            b->Args({kind, size});
    b->ArgNames({"engine", "bytes"});
}

BENCHMARK(BM_Compress)->Apply(codecArgs);
BENCHMARK(BM_Expand)->Apply(codecArgs);

// A preset whose state subtree is packed around a 256 KiB state chunk.
std::unique_ptr<OV::SOUND::Preset> presetWithState() {
    // The factory has to be installed before the preset is built, because subtree holders are
    // requested from the installed factory during construction.
    OV::SOUND::setItemFactory(&OV::SOUND::getItemFactory());
    auto preset = std::make_unique<OV::SOUND::Preset>();
    auto* subtree = dynamic_cast<OV::SOUND::EncryptionItem*>(preset->getChildren().get(1));
    if (subtree == nullptr) return nullptr;
    auto* chunk = dynamic_cast<OV::SOUND::PresetChunkItem*>(subtree->getChildren().get(0));
    if (chunk == nullptr) return nullptr;
    const Bytes state = engineState(256 << 10);
    chunk->getChunk().assign(state.data(), state.size());
    // Packing comes last: it moves the chunk into the holder, after which the lookup under key 0
    // of the subtree would no longer find it.
    subtree->setPacked(true);
    return preset;
}

// The subtree was packed in memory and holds no payload, so each pass writes the holder and
// compresses it again. Opening and growing the output stream is part of the measured time.
void BM_PresetSave(benchmark::State& state) {
    const auto preset = presetWithState();
    if (!preset) return state.SkipWithError("no state subtree");
    for (auto _ : state) {
        OV::GP::MemoryStream out;
        out.memoryStorage.openWithGrowthFactor(OV::GP::IStorage::ModeReadWrite, 1024, 1.0f);
        OV::SOUND::WriteContext context;
        if (OV::SOUND::writeItem(*preset, out, context) != OV::SOUND::ResultSuccess)
            state.SkipWithError("write");
        state.counters["bytes"] = static_cast<double>(out.memoryStorage.tell64());
    }
}

void BM_PresetLoad(benchmark::State& state) {
    const auto preset = presetWithState();
    if (!preset) return state.SkipWithError("no state subtree");
    OV::GP::MemoryStream document;
    document.memoryStorage.openWithGrowthFactor(OV::GP::IStorage::ModeReadWrite, 1024, 1.0f);
    OV::SOUND::WriteContext writeContext;
    // The document is written once, outside the timing; the loop only reads it.
    OV::SOUND::writeItem(*preset, document, writeContext);
    const int64_t size = document.memoryStorage.tell64();
    for (auto _ : state) {
        OV::GP::MemoryStream in;
        in.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, document.memoryStorage.data(),
                                    static_cast<uint64_t>(size));
        // A new context per pass starts with a fresh expansion budget. The state payload is not
        // enciphered, so each load includes expanding it, along with building and destroying a
        // preset.
        OV::SOUND::ReadContext context;
        OV::SOUND::Preset back;
        if (OV::SOUND::readItem(back, in, context) != OV::SOUND::ResultSuccess) state.SkipWithError("read");
    }
}

BENCHMARK(BM_PresetSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresetLoad)->Unit(benchmark::kMillisecond);

} // namespace
