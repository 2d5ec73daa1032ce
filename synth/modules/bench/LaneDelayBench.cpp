// Cost of the delay insert's per-sample line work at 64 voices: each of 16 lane groups writes one
// sample into its four lines and reads the four-point interpolated sample about 0.09 s back, on lines
// sized as the voice chain sizes them (0.1 s at 132.3 kHz). "allLanes" 1 gives every lane a line (the
// engine's case), 0 leaves one lane of each group without one. Times are per block of 64 frames.
#include "synth/modules/LaneDelayKernels_DSP.h"
#include "synth/modules/LaneDelayLine_DSP.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace OV::HALVION;
using OV::DSP::Float4;
using OV::DSP::Int4;

constexpr int32_t groups = 16;
constexpr int32_t frames = 64;

void BM_LaneDelayWriteAndRead(benchmark::State& state) {
    const bool allLanes = state.range(0) != 0;
    const DelayLineSize size = DelayLineSize::forSeconds(132300.0f, 0.1f);
    DelayBuffer buffer;
    if (!size.valid ||
        !buffer.allocate(static_cast<size_t>(groups * 4) * static_cast<size_t>(size.footprint()))) {
        state.SkipWithError("no delay buffer");
        return;
    }
    std::vector<LaneDelayGroup> lines(groups);
    for (int32_t g = 0; g < groups; ++g)
        for (int32_t lane = 0; lane < 4; ++lane) {
            const bool present = allLanes || lane != 2;
            float* start =
                buffer.data() + static_cast<size_t>(g * 4 + lane) * static_cast<size_t>(size.footprint());
            lines[static_cast<size_t>(g)].setLane(lane, size, present ? start : nullptr, 4.0f);
        }
    // Past the first wrap, so that every read finds written history.
    Float4 x(0.25f, -0.5f, 0.75f, -1.0f);
    const Float4 turn(0.999f, 0.998f, 0.997f, 0.996f);
    for (int32_t t = 0; t < size.delayLength + 16; ++t) {
        for (LaneDelayGroup& line : lines)
            LaneDelay::write(line, x);
        x = x * turn;
    }
    const Int4 delay(11910, 11911, 11912, 11913);
    const Float4 fraction(0.1f, 0.3f, 0.5f, 0.7f);
    Float4 sum;
    for (auto _ : state) {
        for (int32_t f = 0; f < frames; ++f) {
            for (LaneDelayGroup& line : lines) {
                LaneDelay::write(line, x);
                sum += LaneDelay::read(line, delay, fraction);
            }
            x = x * turn + 0.001f;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * frames * groups);
}

} // namespace

BENCHMARK(BM_LaneDelayWriteAndRead)->ArgName("allLanes")->Arg(1)->Arg(0);
