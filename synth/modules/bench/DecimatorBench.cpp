// Cost of one host-rate output of the decimator in each oversampling mode, with the internal-rate
// frames written as the render writes them.
#include "synth/modules/Decimator_DSP.h"
#include "synth/modules/OversamplingTables_DSP.h"

#include <benchmark/benchmark.h>

namespace {

void decimateAt(benchmark::State& state) {
    OV::HALVION::buildOversamplingTables();
    const int factor = static_cast<int>(state.range(0));
    const int divisor = static_cast<int>(state.range(1));
    OV::HALVION::Decimator d;
    d.configure(factor, divisor, 4);
    float out[4];
    float x = 0.0f;
    for (auto _ : state) {
        for (int k = 0; k < d.framesPerOutput; ++k) {
            const float frame[4] = {x, x, x, x};
            d.write(frame);
            x += 0.001f;
        }
        OV::HALVION::decimate(out, d);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(decimateAt)->Args({1, 1})->Args({2, 1})->Args({3, 1})->Args({4, 1})->Args({3, 2});

} // namespace
