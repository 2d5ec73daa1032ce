// The factory wavetables in the engine: the memory a 64-voice render takes with every factory table
// loaded, and the aliasing of the saw-like tables at quality 2.
//
// "PeakMemory": loads the factory archive from the share folder (as the application does), renders
// the heavy patch with 64 held voices on a factory table, and reports the process's peak resident set
// (VmHWM, reset through /proc/self/clear_refs before the load where the kernel allows it, else
// getrusage's ru_maxrss) as "peak_rss_MB", and the tables' blocks as "tables_MB". Run it alone
// (--benchmark_filter=PeakMemory) so that no earlier case's memory counts.
//
// "SignalToAlias": one held note of a table at quality 2, 44.1 kHz, through no filter, at the table
// positions 0, 0.5 and 1; a Blackman-Harris window and a real DFT (FFTW3) of 2^16 output samples; the
// energy within 8 bins of each harmonic of the note against all other energy between 10 Hz and
// Nyquist. "SAR_dB" is the worst of the three positions, "SAR_pos0", "SAR_pos05" and "SAR_pos1" each
// (nan where the note is silent: the frame has no harmonic below the level's band limit, as HardSync's
// last frames, whose lowest partial is the 8th, above MIDI 87; "silent_positions" counts them).
#include "synth/engine/bench/RenderSetup.h"

#include "gp/FilePath_GP.h"
#include "platform/vector/RealDft.h"
#include "synth/modules/StaticTables_DSP.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>

namespace {

using namespace OV::HALVION;

constexpr float rate = 44100.0f;
constexpr uint32_t blockFrames = 64;

// VmHWM in MB, or ru_maxrss when /proc does not answer.
double peakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The factory tables, loaded once for the process; false when the archive is not there.
bool factoryTablesLoaded() {
    static const bool loaded = [] {
        // Resets the peak to the present resident set (Linux 4.0 on); where it cannot, the peak
        // includes whatever ran before.
        std::ofstream("/proc/self/clear_refs") << "5";
        return loadStaticTables(OV::GP::getProgramFilesCommonX86MakerFolder() / "Halvion");
    }();
    return loaded;
}

double tableMegabytes() {
    size_t bytes = 0;
    for (int32_t id = 0; id < wavetableCount(); ++id)
        bytes += wavetableAt(id)->blockBytes();
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

struct FactorySetup {
    FactorySetup(const Wavetable& table, int32_t quality, const TEST::PatchOptions& options) {
        buildOversamplingTables();
        engine = std::make_unique<HalvionAudio>(&instrument);
        TEST::startEngine(*engine, rate, quality);
        TEST::applyPatch(*engine, table, options);
        left.assign(blockFrames, 0.0f);
        right.assign(blockFrames, 0.0f);
    }
    void render() { engine->render(left.data(), right.data(), blockFrames); }

    TEST::FakeInstrument instrument;
    std::unique_ptr<HalvionAudio> engine;
    std::vector<float> left, right;
};

void PeakMemory(benchmark::State& state) {
    if (!factoryTablesLoaded()) {
        state.SkipWithError("the factory table archive did not load (build factory_tables)");
        return;
    }
    FactorySetup setup(*wavetableAt(0), 2, {true, 64, 36});
    for (auto _ : state) {
        setup.render();
        benchmark::DoNotOptimize(setup.left.data());
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
    state.counters["tables_MB"] = tableMegabytes();
}
BENCHMARK(PeakMemory)->Unit(benchmark::kMicrosecond);

constexpr size_t dftLength = size_t{1} << 16;

// The signal-to-alias ratio in dB of one held note: harmonics of f0 (Hz) against everything else.
double signalToAlias(std::vector<float> x, double f0) {
    const size_t n = x.size();
    for (size_t i = 0; i < n; ++i) {
        const double t = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        const double w =
            0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        x[i] = static_cast<float>(x[i] * w);
    }
    const OV::PLATFORM::RealDft* dft = OV::PLATFORM::RealDft::forLength(n);
    if (dft == nullptr || !dft->forward(x.data())) return 0.0;
    const double binHz = rate / static_cast<double>(n);
    double signal = 0.0, alias = 0.0;
    for (size_t k = static_cast<size_t>(std::ceil(10.0 / binHz)); k < n / 2; ++k) {
        const double energy = double(x[2 * k]) * x[2 * k] + double(x[2 * k + 1]) * x[2 * k + 1];
        const double hz = static_cast<double>(k) * binHz;
        const double harmonic = std::max(1.0, std::round(hz / f0));
        (std::abs(hz - harmonic * f0) <= 8.0 * binHz ? signal : alias) += energy;
    }
    // A position whose frame keeps no harmonic at this pitch is silent: no ratio.
    if (signal == 0.0) return std::numeric_limits<double>::quiet_NaN();
    return 10.0 * std::log10(signal / std::max(alias, 1e-30));
}

// The oversampled rate of quality 2 at 44.1 kHz.
constexpr double qualityTwoRate = 3.0 * rate;

double heldNoteRatio(const Wavetable& table, int32_t key, float position) {
    FactorySetup setup(table, 2, {false, 1, key});
    HalvionAudio& engine = *setup.engine;
    // One oscillator into no filter; no drift, so that the note holds its pitch.
    engine.filters().setType(0, TEST::filterMenuIndex(FilterKind::none), false);
    TEST::setSectionOutput(HalvionAudioTestProbe::oscSmoother(engine), 3, position, 1);
    engine.wavetableOscillators().randomizePending = 1;
    for (VoiceGroup& group : HalvionAudioTestProbe::chain(engine).groups)
        for (OscillatorLanes& o : group.oscillators)
            o.driftA = o.driftB = OV::DSP::Float4::zero();
    for (int i = 0; i < 200; ++i)
        setup.render();
    std::vector<float> out;
    out.reserve(dftLength);
    while (out.size() < dftLength) {
        setup.render();
        out.insert(out.end(), setup.left.begin(), setup.left.end());
    }
    out.resize(dftLength);
    const double f0 =
        HalvionAudioTestProbe::chain(engine).groups[0].oscillators[0].increment.lane(0) * qualityTwoRate;
    return signalToAlias(std::move(out), f0);
}

struct SawLikeTable {
    int32_t id;
    const char* name;
};
constexpr SawLikeTable sawLikeTables[] = {
    {0, "Square-Saw_I"}, {73, "Square-Saw_II"}, {44, "Polysaw_I"}, {46, "Polysaw_II"}, {9, "HardSync"},
};

void SignalToAlias(benchmark::State& state) {
    if (!factoryTablesLoaded()) {
        state.SkipWithError("the factory table archive did not load (build factory_tables)");
        return;
    }
    const SawLikeTable& entry = sawLikeTables[state.range(0)];
    const int32_t key = static_cast<int32_t>(state.range(1));
    const Wavetable* table = wavetableAt(entry.id);
    if (table == nullptr) {
        state.SkipWithError("no such factory table");
        return;
    }
    double ratios[3] = {};
    for (auto _ : state) {
        const float positions[3] = {0.0f, 0.5f, 1.0f};
        for (int p = 0; p < 3; ++p)
            ratios[p] = heldNoteRatio(*table, key, positions[p]);
    }
    double worst = std::numeric_limits<double>::infinity();
    int silent = 0;
    for (const double r : ratios) {
        if (std::isnan(r))
            ++silent;
        else
            worst = std::min(worst, r);
    }
    state.counters["SAR_dB"] = worst;
    state.counters["silent_positions"] = silent;
    state.counters["SAR_pos0"] = ratios[0];
    state.counters["SAR_pos05"] = ratios[1];
    state.counters["SAR_pos1"] = ratios[2];
    state.SetLabel(std::string(entry.name) + " MIDI " + std::to_string(key));
}
BENCHMARK(SignalToAlias)
    ->ArgNames({"table", "key"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, benchmark::CreateDenseRange(48, 96, 3)})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
