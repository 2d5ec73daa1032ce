// Real-time factor of the block render for 1, 16, 32 and 64 voices, every quality mode, at 44.1, 48
// and 96 kHz, with a light patch (one oscillator, one filter) and a heavy one (three oscillators, both
// filters, both inserts, feedback, both master effects), in blocks of 512 frames; each as a played
// chord (notes started, envelopes, smoothers and ramps live, timed from three seconds after its notes) and
// "frozen" (the voices held without notes, the section smoothers still). Counters:
// "realtime" is seconds of audio per second of CPU, "ms_per_voice_s" the CPU milliseconds one voice
// costs per second of audio; "path" is the vector path (0 four lanes, 1 AVX2, 2 AVX-512; a path the
// processor lacks is skipped), "frozen" 1 for the frozen case. "RenderAllocations" renders the heavy
// patch (played) and fails if any operator new ran inside render.
#include "testing/AllocationCounter.h"

#include "synth/engine/bench/RenderSetup.h"

#include <benchmark/benchmark.h>

namespace {

using namespace OV::HALVION;

constexpr uint32_t blockFrames = 512;

struct Bench : TEST::RenderSetup {
    Bench(float rate, int32_t quality, const TEST::PatchOptions& options,
          VectorPath path = VoiceChain::defaultPath(), TEST::Hold hold = TEST::Hold::played)
        : RenderSetup(rate, quality, options, path, blockFrames, hold) {
        // Past the chord's envelope segments and its ramps' time.
        if (hold == TEST::Hold::played)
            for (uint32_t frames = 0; frames < 3 * uint32_t(rate); frames += blockFrames)
                render();
    }
};

void RenderBlock(benchmark::State& state) {
    const int32_t voices = static_cast<int32_t>(state.range(0));
    const int32_t quality = static_cast<int32_t>(state.range(1));
    const float rate = static_cast<float>(state.range(2));
    const bool heavy = state.range(3) != 0;
    const auto path = static_cast<VectorPath>(state.range(4));
    const TEST::Hold hold = state.range(5) != 0 ? TEST::Hold::frozen : TEST::Hold::played;
    if (!VoiceChain::supports(path)) {
        state.SkipWithError("the processor lacks this vector path");
        return;
    }
    Bench bench(rate, quality, {heavy, voices, 36}, path, hold);
    for (auto _ : state) {
        bench.render();
        benchmark::DoNotOptimize(bench.left.data());
        benchmark::ClobberMemory();
    }
    const double audioSeconds = static_cast<double>(state.iterations()) * blockFrames / rate;
    state.counters["realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    state.counters["ms_per_voice_s"] = benchmark::Counter(
        audioSeconds * voices * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    static const char* const pathNames[] = {"sse4.1", "avx2", "avx512"};
    state.SetLabel(std::string(heavy ? "heavy" : "light") + " q" + std::to_string(quality) + " " +
                   pathNames[state.range(4)] + (hold == TEST::Hold::frozen ? " frozen" : " played"));
}
BENCHMARK(RenderBlock)
    ->ArgNames({"voices", "quality", "rate", "heavy", "path", "frozen"})
    ->ArgsProduct({{1, 16, 32, 64}, {0, 1, 2}, {44100, 48000, 96000}, {0, 1}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void RenderAllocations(benchmark::State& state) {
    Bench bench(44100.0f, 2, {true, 64, 36});
    long allocated = 0;
    for (auto _ : state) {
        const long before = AllocationCounter::count();
        bench.render();
        allocated += AllocationCounter::count() - before;
        benchmark::DoNotOptimize(bench.left.data());
    }
    state.counters["allocations"] = static_cast<double>(allocated);
    if (allocated != 0) state.SkipWithError("render allocated");
}
BENCHMARK(RenderAllocations)->Unit(benchmark::kMicrosecond);

} // namespace
