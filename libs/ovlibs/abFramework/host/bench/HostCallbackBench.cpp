// The audio host's real-time path against the engine alone: a device block delivered through the audio
// callback and the host base to the synth test instrument (eight held voices, 48 kHz, four MIDI input
// events a block), and the same voices rendered by the engine without the host. "allocations" must
// stay 0; "host_overhead_percent" is the callback's cost above the engine's render for that block size.
// The WASAPI path adds a shared stereo float stream's capture and render steps over scripted endpoints
// around the host's block, at the stream's 480-frame period: "wasapi_overhead_percent" is its cost above
// the engine's render (the goal: under 5).
#include "abFramework/host/InterfaceZSA_AB.h"
#include "drivers/wasapi/WASAPIEndpoint_ZSA.h"
#include "drivers/wasapi/WASAPIThreadContext_ZSA.h"
#include "drivers/wasapi/WASAPITransfer_ZSA.h"
#include "framework/AsyncEventTarget_UIA.h"
#include "gp/SystemInfo_GP.h"
#include "platform/audio/Event.h"
#include "platform/audio/ScriptedAudioEndpoints.h"
#include "testing/AllocationCounter.h"
#include "testing/ScriptedDriver.h"
#include "testing/SynthTestInstrument.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdint>
#include <cstring>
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
    explicit Rig(uint32_t frames, unsigned inputs = 0) : host(0, 2) {
        auto driver = std::make_unique<ScriptedAudioDriver>(&host);
        device = driver->addDevice("Bench", 2, inputs);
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
    state.counters["voices"] = double(rig.synth->engine.voiceCount.load());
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
    state.counters["voices"] = double(rig.synth->engine.voiceCount.load());
}
BENCHMARK(RenderAlone)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

// A shared stereo float stream's capture and render endpoints over scripted clients, moving samples
// between the stream buffers and the host device's blocks as the WASAPI audio thread does each period.
struct WasapiSteps {
    static constexpr uint32_t period = 480;

    explicit WasapiSteps(Rig& rig) {
        // As at the library start: the kernels' dispatch reads the processor's features once.
        static const bool started = OV::GP::SystemInfo::initialize();
        (void)started;
        for (bool capture : {true, false}) {
            using namespace OV::PLATFORM;
            ScriptedEndpointScript s;
            s.id = capture ? u"capture" : u"render";
            s.flow = capture ? AudioFlow::capture : AudioFlow::render;
            s.mixFormat = makeExtensibleFormat(2, rate, 32, 32, 3, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
            s.deviceFormat = s.mixFormat;
            ScriptedPacket p;
            p.frames = period;
            p.bytes.resize(std::size_t(period) * s.mixFormat.blockAlign);
            for (std::size_t i = 0; i < p.bytes.size() / 4; ++i) {
                const float v = float(i % 97) / 97.0f - 0.5f;
                std::memcpy(p.bytes.data() + 4 * i, &v, 4);
            }
            s.packets = {p};
            scripted[capture] = provider.add(std::move(s));
            auto& endpoint = capture ? captureEndpoint : renderEndpoint;
            endpoint = std::make_unique<OV::ZSA::WASAPIEndpoint>(scripted[capture], "Adapter", "Line", false,
                                                                 capture, capture ? u"capture" : u"render",
                                                                 int(DEVICE_STATE_ACTIVE));
            endpoint->event = std::make_shared<Event>(false, true);
            endpoint->requestedBlock = period;
            endpoint->activateIfActive();
            endpoint->queryFormat();
            ok = ok && endpoint->setChannelEnabled(0, true) && endpoint->periodFrames == period;
        }
        ok = ok && rig.device->setInputChannelEnabled(0, true) && rig.device->setInputChannelEnabled(1, true);
        context.inputBlock = &rig.device->inputBlock;
        context.outputBlock = &rig.device->outputBlock;
        for (int i = 0; i < 8; ++i)
            ok = step(rig) && ok;
    }
    // Capture, the host's block, render: one period of the audio thread.
    bool step(Rig& rig) {
        OV::PLATFORM::AudioResult result = OV::PLATFORM::S_OK;
        scripted[1]->script.waiting = 1;
        const bool captured = OV::ZSA::captureEndpoint(context, *captureEndpoint, 0, 2, result) == period;
        rig.block(4);
        return OV::ZSA::renderEndpoint(context, *renderEndpoint, 0, 2, result) == period && captured;
    }

    OV::PLATFORM::ScriptedAudioEndpoints provider;
    std::shared_ptr<OV::PLATFORM::ScriptedAudioEndpoint> scripted[2];
    std::unique_ptr<OV::ZSA::WASAPIEndpoint> captureEndpoint;
    std::unique_ptr<OV::ZSA::WASAPIEndpoint> renderEndpoint;
    OV::ZSA::WASAPIThreadContext context;
    bool ok = true;
};

void DeliverBlockThroughWASAPISteps(benchmark::State& state) {
    Rig rig(WasapiSteps::period, 2);
    if (!rig.ok) {
        state.SkipWithError("the host did not start");
        return;
    }
    WasapiSteps steps(rig);
    if (!steps.ok) {
        state.SkipWithError("the scripted streams did not start");
        return;
    }
    bool ok = true;
    const long before = AllocationCounter::count();
    for (auto _ : state)
        ok = steps.step(rig) && ok;
    state.counters["allocations"] = double(AllocationCounter::count() - before);
    if (!ok) state.SkipWithError("a step failed");
    // The steps and the render alone, interleaved period by period as in hostOverheadPercent.
    using Clock = std::chrono::steady_clock;
    std::vector<float> left(WasapiSteps::period), right(WasapiSteps::period);
    double pathNs = 0.0, engineNs = 0.0;
    for (int i = 0; i < 4000; ++i) {
        const auto a = Clock::now();
        steps.step(rig);
        const auto b = Clock::now();
        rig.synth->engine.render(left.data(), right.data(), WasapiSteps::period);
        const auto c = Clock::now();
        pathNs += std::chrono::duration<double, std::nano>(b - a).count();
        engineNs += std::chrono::duration<double, std::nano>(c - b).count();
    }
    benchmark::DoNotOptimize(left[0]);
    state.counters["wasapi_overhead_percent"] = (pathNs - engineNs) / engineNs * 100.0;
    state.counters["voices"] = double(rig.synth->engine.voiceCount.load());
}
BENCHMARK(DeliverBlockThroughWASAPISteps)->Unit(benchmark::kMicrosecond);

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
