// The host base's real-time path: the resampler per frame and channel for the two conversions a
// 48 kHz or 96 kHz device most often needs, and one device block through processBlock with the synth
// test instrument behind a resampled device. "allocations" must stay 0: neither path may allocate.
#include "abFramework/InterfaceBase_AB.h"
#include "abFramework/Resampler_AB.h"

#include "testing/AllocationCounter.h"
#include "testing/SynthTestInstrument.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

using OV::AB::AudioBlock;
using OV::AB::PortBlockList;
using OV::AB::Resampler;

constexpr uint32_t blockFrames = 256;
constexpr uint32_t channels = 2;

std::unique_ptr<PortBlockList> makeList(uint32_t frames) {
    auto list = std::make_unique<PortBlockList>();
    auto block = std::make_unique<AudioBlock>();
    block->allocateChannels(channels, frames);
    list->add(std::move(block));
    list->setFrames(frames);
    return list;
}

void resample(benchmark::State& state, uint32_t source, uint32_t destination) {
    Resampler r;
    r.configure(source, destination, channels, 2);
    auto in = makeList(blockFrames);
    auto out = makeList(r.outputFramesFor(blockFrames) + 2);
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t i = 0; i < blockFrames; ++i)
            in->block(0).channel(c)[i] = float(std::sin(0.05 * i + c));
    const long before = AllocationCounter::count();
    for (auto _ : state) {
        out->setCurrentFrames(r.outputFramesFor(blockFrames));
        r.process(*in, *out);
        benchmark::DoNotOptimize(out->block(0).channel(0)[0]);
    }
    state.counters["allocations"] = double(AllocationCounter::count() - before);
    // Per input frame and channel.
    state.counters["ns_per_frame_channel"] =
        benchmark::Counter(double(state.iterations()) * blockFrames * channels,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Resample48000To44100(benchmark::State& state) {
    resample(state, 48000, 44100);
}
void Resample96000To48000(benchmark::State& state) {
    resample(state, 96000, 48000);
}
BENCHMARK(Resample48000To44100)->Unit(benchmark::kNanosecond);
BENCHMARK(Resample96000To48000)->Unit(benchmark::kNanosecond);

// One 256-frame block of a held note: merge, resample around the engine, render, clip.
void ProcessBlockBehindA48kDevice(benchmark::State& state) {
    OV::AB::InterfaceBase host(0, 2);
    auto* synth = new OV::HALVION::TEST::SynthTestInstrument(&host);
    synth->onlyRates = {44100};
    host.instrument = synth;
    if (!host.init()) {
        state.SkipWithError("the instrument did not start");
        return;
    }
    host.negotiateSampleRate(48000);
    host.deviceOutputs->setFrames(blockFrames);
    host.postMidiEvent(OV::AB::MidiEvent::midiMessage(0x90, 69, 100));
    for (int i = 0; i < 16; ++i) {
        host.mergePostedEvents();
        host.processBlock();
    }
    const long before = AllocationCounter::count();
    for (auto _ : state) {
        host.mergePostedEvents();
        host.processBlock();
    }
    state.counters["allocations"] = double(AllocationCounter::count() - before);
    state.counters["load_percent"] = host.processingLoad;
}
BENCHMARK(ProcessBlockBehindA48kDevice)->Unit(benchmark::kMicrosecond);

} // namespace
