// The WASAPI capture and render steps of one stereo 480-frame period over scripted endpoints, in the
// stream formats the kernels know, with the allocations made while they ran (the goal: well under 5 µs a
// step, and none).
#include "drivers/wasapi/WASAPITransfer_ZSA.h"

#include "gp/SystemInfo_GP.h"
#include "platform/audio/ScriptedAudioEndpoints.h"
#include "testing/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace OV::ZSA {
namespace {

using namespace OV::PLATFORM;

constexpr uint32_t period = 480;

WaveFormatExtensible formatFor(int kind) {
    switch (kind) {
    case 1:
        return makeExtensibleFormat(2, 48000, 16, 16, 3, KSDATAFORMAT_SUBTYPE_PCM);
    case 2:
        return makeExtensibleFormat(2, 48000, 24, 24, 3, KSDATAFORMAT_SUBTYPE_PCM);
    case 3:
        return makeExtensibleFormat(2, 48000, 32, 24, 3, KSDATAFORMAT_SUBTYPE_PCM);
    default:
        return makeExtensibleFormat(2, 48000, 32, 32, 3, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
    }
}

// A started stereo stream on a scripted endpoint, and a block of noise-like samples on its side.
struct Rig {
    Rig(bool exclusive, bool capture, int kind) {
        // As at the library start: the kernels' dispatch reads the processor's features once.
        static const bool started = GP::SystemInfo::initialize();
        (void)started;
        ScriptedEndpointScript s;
        s.flow = capture ? AudioFlow::capture : AudioFlow::render;
        s.mixFormat = formatFor(kind);
        s.deviceFormat = formatFor(kind);
        s.supportedFormats = {formatFor(kind)};
        s.minimumPeriod = 100000;
        ScriptedPacket p;
        p.frames = period;
        p.bytes.resize(std::size_t(period) * s.mixFormat.blockAlign);
        for (std::size_t i = 0; i < p.bytes.size(); ++i)
            p.bytes[i] = uint8_t(i * 37 + 11);
        s.packets = {p};
        scripted = provider.add(std::move(s));
        endpoint = std::make_unique<WASAPIEndpoint>(scripted, "Adapter", "Line", exclusive, capture, u"id",
                                                    int(DEVICE_STATE_ACTIVE));
        endpoint->event = std::make_shared<Event>(false, true);
        endpoint->requestedBlock = period;
        endpoint->activateIfActive();
        endpoint->queryFormat();
        ok = endpoint->setChannelEnabled(0, true) && endpoint->periodFrames == period;
        block.allocateChannels(2, period);
        for (uint32_t f = 0; f < period; ++f) {
            block.channel(0)[f] = float(f % 97) / 48.0f - 1.0f;
            block.channel(1)[f] = float(f % 89) / 44.0f - 1.0f;
        }
        context.inputBlock = &block;
        context.outputBlock = &block;
    }
    ScriptedAudioEndpoints provider;
    std::shared_ptr<ScriptedAudioEndpoint> scripted;
    std::unique_ptr<WASAPIEndpoint> endpoint;
    AB::AudioBlock block;
    WASAPIThreadContext context;
    bool ok = false;
};

void captureStep(benchmark::State& state) {
    Rig rig(state.range(0) != 0, true, int(state.range(1)));
    if (!rig.ok) return state.SkipWithError("stream did not start");
    AudioResult result = S_OK;
    rig.scripted->script.waiting = 1;
    captureEndpoint(rig.context, *rig.endpoint, 0, 2, result);
    const long before = AllocationCounter::count();
    for (auto _ : state) {
        rig.scripted->script.waiting = 1;
        benchmark::DoNotOptimize(captureEndpoint(rig.context, *rig.endpoint, 0, 2, result));
    }
    state.counters["allocations"] = double(AllocationCounter::count() - before);
    if (result != S_OK) state.SkipWithError("capture failed");
}

void renderStep(benchmark::State& state) {
    Rig rig(state.range(0) != 0, false, int(state.range(1)));
    if (!rig.ok) return state.SkipWithError("stream did not start");
    AudioResult result = S_OK;
    renderEndpoint(rig.context, *rig.endpoint, 0, 2, result);
    const long before = AllocationCounter::count();
    for (auto _ : state)
        benchmark::DoNotOptimize(renderEndpoint(rig.context, *rig.endpoint, 0, 2, result));
    state.counters["allocations"] = double(AllocationCounter::count() - before);
    if (result != S_OK) state.SkipWithError("render failed");
}

// Arguments: exclusive (0 shared, 1 exclusive), kind (1 Int16, 2 Int24, 3 Int24In32, 4 Float32).
BENCHMARK(captureStep)->ArgsProduct({{0, 1}, {1, 2, 3, 4}})->Unit(benchmark::kMicrosecond);
BENCHMARK(renderStep)->ArgsProduct({{0, 1}, {1, 2, 3, 4}})->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace OV::ZSA
