// The factory wavetables in the engine: the memory a 64-voice render takes with every factory table
// loaded, and the aliasing of the saw-like tables at quality 2.
//
// "PeakMemory": loads the factory archive from the share folder (as the application does), renders
// the heavy patch with 64 held voices on a factory table, and reports the process's peak resident set
// (VmHWM, reset through /proc/self/clear_refs before the load where the kernel allows it, else
// getrusage's ru_maxrss) as "peak_rss_MB", and the tables' blocks as "tables_MB". Run it alone
// (--benchmark_filter=PeakMemory) so that no earlier case's memory counts.
//
// "SignalToAlias": one held note of a table at quality 2 (and, labelled, at quality 0), 44.1 kHz,
// through no filter, at the table positions 0, 0.5 and 1; a Blackman-Harris window and a real DFT
// (FFTW3) of 2^16 output samples; the energy within 8 bins of each harmonic of the note against all
// other energy between 10 Hz and Nyquist. "SAR_dB" is the worst of the three positions, "SAR_pos0",
// "SAR_pos05" and "SAR_pos1" each (nan where the note is silent: the frame has no harmonic below the
// level's band limit; "silent_positions" counts them). A ratio bought by cutting the note's top is no
// gain, so beside it the note's brightness, at its darkest position: "kept_kHz", the highest harmonic
// below Nyquist up to which every harmonic keeps at least half its amplitude (-6 dB) against the
// frame's own spectrum (the table's top level, morphed as the note reads it; harmonics 60 dB below the
// frame's strongest do not count), and "above10k_dB", the harmonics' energy above 10 kHz against all of
// theirs. With OV_FACTORY_TABLES_WAV set to a folder, each note (position 0) is also written there as
// "<table>-<key>-q<quality>.wav" (32-bit float) for listening and for sox.
#include "synth/engine/bench/RenderSetup.h"

#include "gp/FilePath_GP.h"
#include "platform/vector/RealDft.h"
#include "synth/modules/StaticTables_DSP.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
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

struct NoteSpectrum {
    double ratio = 0.0;      // signal to alias, dB (nan when silent)
    double keptKHz = 0.0;    // the highest harmonic kept at -6 dB or better
    double above10kDb = 0.0; // harmonic energy above 10 kHz against all harmonic energy
};

// The frame the note reads at a position: the table's top level (its fullest spectrum) of the two
// frames around it, weighted as the morph weights them, as harmonic amplitudes (index = harmonic).
std::vector<double> frameAmplitudes(const Wavetable& table, float position) {
    const int32_t length = table.levelLength(Wavetable::topLevel);
    const float q = std::clamp(position, 0.0f, 1.0f) * static_cast<float>(table.frameCount() - 1);
    const int32_t k = static_cast<int32_t>(q);
    const float high = q - static_cast<float>(k);
    const float* a = table.levelData(k, Wavetable::topLevel);
    const float* b = table.levelData(std::min(k + 1, table.frameCount() - 1), Wavetable::topLevel);
    std::vector<float> x(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i)
        x[static_cast<size_t>(i)] = a[i] * (1.0f - high) + b[i] * high;
    const OV::PLATFORM::RealDft* dft = OV::PLATFORM::RealDft::forLength(static_cast<size_t>(length));
    std::vector<double> amplitude(static_cast<size_t>(length / 2), 0.0);
    if (dft == nullptr || !dft->forward(x.data())) return amplitude;
    for (size_t h = 1; h < amplitude.size(); ++h)
        amplitude[h] = std::hypot(double(x[2 * h]), double(x[2 * h + 1]));
    return amplitude;
}

// The ratio and the brightness of one held note of fundamental f0 (Hz) read from `frame`.
NoteSpectrum analyseNote(std::vector<float> x, double f0, const std::vector<double>& frame) {
    const size_t n = x.size();
    for (size_t i = 0; i < n; ++i) {
        const double t = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        const double w =
            0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        x[i] = static_cast<float>(x[i] * w);
    }
    NoteSpectrum result;
    const OV::PLATFORM::RealDft* dft = OV::PLATFORM::RealDft::forLength(n);
    if (dft == nullptr || !dft->forward(x.data())) return result;
    const double binHz = rate / static_cast<double>(n);
    const size_t harmonics = static_cast<size_t>(rate / 2.0 / f0) + 1;
    std::vector<double> harmonicEnergy(harmonics + 1, 0.0);
    double signal = 0.0, alias = 0.0;
    for (size_t k = static_cast<size_t>(std::ceil(10.0 / binHz)); k < n / 2; ++k) {
        const double energy = double(x[2 * k]) * x[2 * k] + double(x[2 * k + 1]) * x[2 * k + 1];
        const double hz = static_cast<double>(k) * binHz;
        const double harmonic = std::max(1.0, std::round(hz / f0));
        if (std::abs(hz - harmonic * f0) <= 8.0 * binHz) {
            signal += energy;
            harmonicEnergy[std::min(static_cast<size_t>(harmonic), harmonics)] += energy;
        } else {
            alias += energy;
        }
    }
    // A position whose frame keeps no harmonic at this pitch is silent: no ratio.
    if (signal == 0.0) {
        result.ratio = std::numeric_limits<double>::quiet_NaN();
        return result;
    }
    result.ratio = 10.0 * std::log10(signal / std::max(alias, 1e-30));

    // Gains against the frame's own amplitudes, relative to its strongest harmonic below Nyquist.
    size_t strongest = 1;
    for (size_t h = 1; h <= harmonics && h < frame.size(); ++h)
        if (frame[h] > frame[strongest]) strongest = h;
    const double outStrongest = std::sqrt(harmonicEnergy[strongest]);
    double above = 0.0;
    bool kept = true;
    for (size_t h = 1; h <= harmonics && h < frame.size(); ++h) {
        const double hz = static_cast<double>(h) * f0;
        if (hz >= rate / 2.0) break;
        if (hz > 10000.0) above += harmonicEnergy[h];
        if (!kept || frame[h] < frame[strongest] * 1e-3) continue;
        const double gain =
            (std::sqrt(harmonicEnergy[h]) / std::max(outStrongest, 1e-30)) / (frame[h] / frame[strongest]);
        if (gain >= 0.5)
            result.keptKHz = hz / 1000.0;
        else
            kept = false;
    }
    result.above10kDb = 10.0 * std::log10(std::max(above, 1e-30) / signal);
    return result;
}

// A mono 32-bit float WAVE file of the note, for listening and for sox.
void writeWave(const std::filesystem::path& path, const std::vector<float>& samples) {
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [&](uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 4);
    out.write("RIFF", 4);
    u32(50 + bytes);
    // A float format carries the format's extension size (none) and a fact chunk.
    out.write("WAVEfmt ", 8);
    u32(18);
    u16(3); // IEEE float
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 4);
    u16(4);
    u16(32);
    u16(0);
    out.write("fact", 4);
    u32(4);
    u32(static_cast<uint32_t>(samples.size()));
    out.write("data", 4);
    u32(bytes);
    for (const float v : samples)
        u32(std::bit_cast<uint32_t>(v));
}

// The internal rate of a quality mode at 44.1 kHz: quality 2 runs three times as fast, 0 at the rate.
double internalRate(int32_t quality) {
    return quality == 2 ? 3.0 * rate : rate;
}

NoteSpectrum heldNote(const Wavetable& table, int32_t key, float position, int32_t quality,
                      const std::string& waveName) {
    FactorySetup setup(table, quality, {false, 1, key});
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
    if (const char* folder = std::getenv("OV_FACTORY_TABLES_WAV"); folder != nullptr && !waveName.empty())
        writeWave(std::filesystem::path(folder) / waveName, out);
    const double f0 = HalvionAudioTestProbe::chain(engine).groups[0].oscillators[0].increment.lane(0) *
                      internalRate(quality);
    return analyseNote(std::move(out), f0, frameAmplitudes(table, position));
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
    const int32_t quality = static_cast<int32_t>(state.range(2));
    NoteSpectrum notes[3];
    for (auto _ : state) {
        const float positions[3] = {0.0f, 0.5f, 1.0f};
        for (int p = 0; p < 3; ++p) {
            const std::string waveName = p == 0 ? std::string(entry.name) + "-" + std::to_string(key) + "-q" +
                                                      std::to_string(quality) + ".wav"
                                                : std::string();
            notes[p] = heldNote(*table, key, positions[p], quality, waveName);
        }
    }
    double worst = std::numeric_limits<double>::infinity();
    double kept = std::numeric_limits<double>::infinity();
    double above = std::numeric_limits<double>::infinity();
    int silent = 0;
    for (const NoteSpectrum& note : notes) {
        if (std::isnan(note.ratio)) {
            ++silent;
            continue;
        }
        worst = std::min(worst, note.ratio);
        kept = std::min(kept, note.keptKHz);
        above = std::min(above, note.above10kDb);
    }
    state.counters["SAR_dB"] = worst;
    state.counters["silent_positions"] = silent;
    state.counters["SAR_pos0"] = notes[0].ratio;
    state.counters["SAR_pos05"] = notes[1].ratio;
    state.counters["SAR_pos1"] = notes[2].ratio;
    state.counters["kept_kHz"] = kept;
    state.counters["above10k_dB"] = above;
    state.SetLabel(std::string(entry.name) + " MIDI " + std::to_string(key) + (quality == 2 ? "" : " q0"));
}
BENCHMARK(SignalToAlias)
    ->ArgNames({"table", "key", "quality"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, benchmark::CreateDenseRange(48, 96, 3), {2, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
