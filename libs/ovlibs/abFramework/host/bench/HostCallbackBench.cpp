// The audio host's real-time path against the engine alone: a device block delivered through the audio
// callback and the host base to the synth test instrument (eight held voices, 48 kHz, four MIDI input
// events a block), and the same voices rendered by the engine without the host. "allocations" must
// stay 0; "host_overhead_percent" is the callback's cost above the engine's render for that block size.
#include "abFramework/host/InterfaceZSA_AB.h"
#include "framework/AsyncEventTarget_UIA.h"
#include "testing/AllocationCounter.h"
#include "testing/ScriptedDriver.h"
#include "testing/SynthTestInstrument.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using OV::AB::InterfaceZSA;
using OV::AB::MidiEvent;
using OV::HALVION::TEST::SynthTestInstrument;
using OV::ZSA::TEST::ScriptedAudioDevice;
using OV::ZSA::TEST::ScriptedAudioDriver;

constexpr uint32_t rate = 48000;
constexpr int voices = 8;

// A host with one scripted stereo device at 48 kHz, driven from the benchmark's thread.
struct Rig {
    explicit Rig(uint32_t frames) : host(0, 2) {
        auto driver = std::make_unique<ScriptedAudioDriver>(&host);
        device = driver->addDevice("Bench", 2);
        device->blockSize = frames;
        host.audioDrivers.push_back(std::move(driver));
        synth = new SynthTestInstrument(&host);
        host.instrument = synth;
        ok = host.init();
        host.currentDevice->setDeviceRemembering(device);
        ok = ok && device->open() && device->setOutputChannelEnabled(0, true) &&
             device->setOutputChannelEnabled(1, true);
        host.outputChannelMap = {0, 1};
        host.negotiateSampleRate(rate);
        ok = ok && host.isProcessingActive();
        blockUs = int64_t(frames) * 1000000 / rate;
        for (int v = 0; v < voices; ++v)
            input(0x90, uint8_t(48 + 3 * v), 100, time);
        for (int i = 0; i < 32; ++i)
            block({});
    }
    void input(uint8_t status, uint8_t data1, uint8_t data2, int64_t at) {
        MidiEvent event = MidiEvent::midiMessage(status, data1, data2);
        event.timeMicroseconds = at;
        host.midiEventReceived(nullptr, event);
    }
    // One block; `events` mod-wheel moves spread over it.
    void block(int events) {
        for (int e = 0; e < events; ++e)
            input(0xB0, 1, uint8_t((step * 4 + e) & 0x7F), time + blockUs * e / events);
        device->deliverBlock(time, time + blockUs);
        time += blockUs;
        ++step;
    }

    InterfaceZSA host;
    ScriptedAudioDevice* device = nullptr;
    SynthTestInstrument* synth = nullptr;
    bool ok = false;
    int64_t blockUs = 0;
    int64_t time = 1000000;
    int step = 0;
};

// The callback's cost above the render alone, with the two interleaved block by block, so both see the
// same voice states and the same load of the machine.
double hostOverheadPercent(Rig& rig, uint32_t frames) {
    using Clock = std::chrono::steady_clock;
    std::vector<float> left(frames), right(frames);
    double hostNs = 0.0, engineNs = 0.0;
    for (int i = 0; i < 4000; ++i) {
        const auto a = Clock::now();
        rig.block(4);
        const auto b = Clock::now();
        rig.synth->engine.render(left.data(), right.data(), frames);
        const auto c = Clock::now();
        hostNs += std::chrono::duration<double, std::nano>(b - a).count();
        engineNs += std::chrono::duration<double, std::nano>(c - b).count();
    }
    benchmark::DoNotOptimize(left[0]);
    return (hostNs - engineNs) / engineNs * 100.0;
}

void DeliverBlockThroughTheHost(benchmark::State& state) {
    const auto frames = uint32_t(state.range(0));
    Rig rig(frames);
    if (!rig.ok) {
        state.SkipWithError("the host did not start");
        return;
    }
    const long before = AllocationCounter::count();
    for (auto _ : state)
        rig.block(4);
    state.counters["allocations"] = double(AllocationCounter::count() - before);
    state.counters["voices"] = double(rig.synth->engine.voiceCount);
    state.counters["host_overhead_percent"] = hostOverheadPercent(rig, frames);
}
BENCHMARK(DeliverBlockThroughTheHost)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

void RenderAlone(benchmark::State& state) {
    const auto frames = uint32_t(state.range(0));
    Rig rig(frames);
    if (!rig.ok) {
        state.SkipWithError("the host did not start");
        return;
    }
    std::vector<float> left(frames), right(frames);
    for (auto _ : state) {
        rig.synth->engine.render(left.data(), right.data(), frames);
        benchmark::DoNotOptimize(left[0]);
    }
    state.counters["voices"] = double(rig.synth->engine.voiceCount);
}
BENCHMARK(RenderAlone)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    OV::UIA::createAsyncEventWindow(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    OV::UIA::DETAIL::drainAsyncEvents(OV::UIA::asyncEventQueueCapacity);
    OV::UIA::destroyAsyncEventWindow();
    return 0;
}
