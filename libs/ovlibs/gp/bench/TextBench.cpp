// Costs of the hot text services: interning a known name, hashing, base64 and code-page conversion.
#include "gp/Base64_GP.h"
#include "gp/InternedName_GP.h"
#include "gp/TextConversion_GP.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace OV::GP;

// Times text helpers on inputs built before the loop, with DoNotOptimize keeping the otherwise
// unused results alive. The name is interned once beforehand, so every timed call meets a known
// name and no first insertion is measured. The other benchmarks take the input length as their
// argument and report bytes per second.
static void BM_InternExistingName(benchmark::State& state) {
    const std::string name = "gp.resource.tracker";
    internName(name);
    for (auto _ : state)
        benchmark::DoNotOptimize(internName(name));
}
BENCHMARK(BM_InternExistingName);

static void BM_HashName64(benchmark::State& state) {
    const std::string text(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(hashName64(text.data(), text.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_HashName64)->Arg(8)->Arg(24)->Arg(64)->Arg(4096);

// The rate counts the raw bytes once, although each iteration encodes and decodes them.
static void BM_Base64RoundTrip(benchmark::State& state) {
    const std::string bytes(static_cast<size_t>(state.range(0)), '\x5A');
    for (auto _ : state)
        benchmark::DoNotOptimize(base64Decode(base64Encode(bytes)));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Base64RoundTrip)->Arg(64)->Arg(65536);

// 0xE9 lies outside ASCII, so no byte of the input can take an ASCII shortcut. The rate counts
// input bytes, not converted ones.
static void BM_Windows1252ToUtf8(benchmark::State& state) {
    const std::string text(static_cast<size_t>(state.range(0)), '\xE9');
    for (auto _ : state)
        benchmark::DoNotOptimize(multiByteToWide(text, kEncodingWindows1252));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Windows1252ToUtf8)->Arg(32)->Arg(65536);
