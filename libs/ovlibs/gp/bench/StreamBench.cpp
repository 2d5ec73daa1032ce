// Costs of the stream layer: typed reads from memory (one virtual storage call per value), short
// wide strings (no heap), and a compressed document written and read back.
#include "gp/CompressedStream_GP.h"
#include "gp/MemoryStream_GP.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace OV::GP;

// Times the stream classes over memory storages, so no file access enters the figures. Each
// benchmark prepares its data before the timed loop and seeks back to the start before reading
// again. The round trip also builds its target and both compressed streams inside the loop, so
// their setup and teardown count as part of the cost.
static void BM_ReadUInt32FromMemory(benchmark::State& state) {
    std::vector<uint8_t> bytes(4096 * 4, 0x5A);
    MemoryStream stream;
    stream.memoryStorage.openBuffer(IStorage::ModeRead, bytes.data(), bytes.size());
    stream.setByteOrder(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        stream.memoryStorage.seek64(0, IStorage::FromStart);
        for (int i = 0; i < 4096; ++i)
            benchmark::DoNotOptimize(stream.readUInt32());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 4096);
}
// The argument goes to setByteOrder. All bytes are 0x5A, so a value reads as 0x5A5A5A5A in either
// order and only the cost can differ.
BENCHMARK(BM_ReadUInt32FromMemory)->Arg(1)->Arg(2);

static void BM_ReadShortWideString(benchmark::State& state) {
    MemoryStream stream;
    stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 1024);
    stream.writeWideString("Wavetable Position");
    for (auto _ : state) {
        stream.memoryStorage.seek64(0, IStorage::FromStart);
        benchmark::DoNotOptimize(stream.readWideString());
    }
}
BENCHMARK(BM_ReadShortWideString);

static void BM_CompressedDocumentRoundTrip(benchmark::State& state) {
    std::vector<uint8_t> content(static_cast<size_t>(state.range(0)));
    // The low byte of i * 31 repeats every 256 bytes; the term i >> 7 changes every 128 bytes and
    // breaks that repetition. At i = 128, 3968 ^ 1 = 3969 is stored as 129.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<uint8_t>((i * 31) ^ (i >> 7));
    std::vector<uint8_t> back(content.size());
    for (auto _ : state) {
        MemoryStream target;
        target.memoryStorage.openWithGrowthFactor(IStorage::ModeReadWrite, 4096, 1.0f);
        {
            // The inner scope destroys the writing stream before the target is rewound, so nothing
            // its destructor does can disturb the reading half.
            CompressedStream document;
            document.create(target, "Bench", 1);
            document.write(content.data(), content.size());
        }
        target.memoryStorage.seek64(0, IStorage::FromStart);
        CompressedStream document;
        document.create(target, "Bench", 1);
        if (document.read(back.data(), back.size()) != back.size())
            state.SkipWithError("document read back short");
    }
    // Counts the uncompressed size once per iteration, although the content is both written and
    // read back.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CompressedDocumentRoundTrip)->Arg(64 * 1024)->Arg(1024 * 1024);
