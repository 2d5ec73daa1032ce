// The WASAPI audio thread and its start and join. The loop runs on the audio thread: it takes no lock
// and allocates nothing; the wait list lives on its stack.
#include "drivers/wasapi/WASAPIThreadContext_ZSA.h"

#include "abFramework/TimeMicroseconds_AB.h"
#include "drivers/wasapi/WASAPIEndpoint_ZSA.h"
#include "drivers/wasapi/WASAPITransfer_ZSA.h"
#include "gp/DebugTrace_GP.h"
#include "gp/RealtimeSection_GP.h"
#include "platform/threads/ThreadControl.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace OV::ZSA {

using namespace OV::PLATFORM;

namespace {

// The channels an endpoint takes in the device's layout: an unplugged endpoint that reports none still
// holds its two.
uint32_t layoutChannels(const WASAPIEndpoint& endpoint) {
    const uint32_t count = endpoint.channelCount();
    return count == 0 && endpoint.state == int(DEVICE_STATE_UNPLUGGED) ? 2u : count;
}

// Whether the endpoint takes part in a pass; every other one is signalled instead, so that no endpoint
// holds up the wait for all events (one disabled or gone while it streamed is not started any more but
// keeps its status and channels).
bool takesPart(const WASAPIEndpoint& endpoint) {
    return endpoint.activated && endpoint.started && endpoint.state != int(DEVICE_STATE_UNPLUGGED) &&
           endpoint.status == WASAPIEndpoint::statusRunning && !endpoint.enabledChannels.empty();
}

using Step = uint32_t (*)(WASAPIThreadContext&, WASAPIEndpoint&, uint32_t, uint32_t, AudioResult&);

// One pass over a direction's endpoints; idle ones are signalled so the next wait for all events is not
// held up by them.
void runPass(WASAPIThreadContext& context, std::vector<WASAPIEndpoint>& endpoints, Step step, bool& processed,
             uint32_t& failures) {
    uint32_t offset = 0;
    for (WASAPIEndpoint& e : endpoints) {
        const uint32_t count = layoutChannels(e);
        if (takesPart(e)) {
            AudioResult result = S_OK;
            step(context, e, offset, count, result);
            if (result == S_OK) {
                processed = true;
            } else if (result == AUDCLNT_E_DEVICE_INVALIDATED) {
                e.status = WASAPIEndpoint::statusInUse;
                e.signalEvent();
                ++failures;
            }
        }
        offset += count;
    }
    for (WASAPIEndpoint& e : endpoints)
        if (!takesPart(e)) e.signalEvent();
}

} // namespace

WASAPIThreadContext::~WASAPIThreadContext() {
    if (thread.joinable() && !onAudioThread()) {
        if (deviceEvent) deviceEvent->reset();
        thread.join();
    }
}

uint64_t WASAPIThreadContext::waitTimeoutFor(uint32_t blockSize, uint32_t sampleRate) {
    if (sampleRate == 0) return 1;
    const uint64_t periodUs = uint64_t(blockSize) * 1'000'000 / sampleRate;
    const uint64_t timeout = (periodUs + 500) / 1000 * 10;
    return timeout == 0 ? 1 : timeout;
}

void WASAPIThreadContext::joinEndedThread() {
    if (thread.joinable() && !onAudioThread()) thread.join();
}

bool WASAPIThreadContext::startThread(uint32_t blockSize, uint32_t sampleRate) {
    waitTimeoutMs = waitTimeoutFor(blockSize, sampleRate);
    joinEndedThread();
    if (thread.joinable()) return false;
    try {
        thread = std::thread([this] { wasapiAudioThread(*this); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool WASAPIThreadContext::join() {
    if (deviceEvent) deviceEvent->reset();
    if (!thread.joinable()) return true;
    if (onAudioThread()) return false;
    thread.join();
    return true;
}

void WASAPIThreadContext::pausePasses() {
    pauseCount.fetch_add(1);
    // A pass takes one period's conversions at most; it never waits for anything.
    while (inPass.load())
        std::this_thread::yield();
}

void wasapiAudioThread(WASAPIThreadContext& context) {
    context.discontinuityCount = 0;
    if (!context.captureEndpoints || !context.renderEndpoints || !context.deviceEvent) return;

    std::array<Event*, Event::maxWaitEvents> waitList{};
    std::size_t waitCount = 0;
    for (std::vector<WASAPIEndpoint>* endpoints : {context.captureEndpoints, context.renderEndpoints})
        for (WASAPIEndpoint& e : *endpoints) {
            if (!e.event || waitCount + 1 >= waitList.size()) return;
            waitList[waitCount++] = e.event.get();
        }
    waitList[waitCount++] = context.deviceEvent.get();

    int error = 0;
    (void)setCurrentThreadDescription(context.threadName, error);
    if (!requestRealtimeScheduling(error) && !realtimeSchedulingSwitchedOff()) {
        char text[96];
        std::snprintf(text, sizeof text, "%s runs without real-time scheduling: %s",
                      std::string(fitThreadDescription(context.threadName)).c_str(), std::strerror(error));
        GP::debugTrace("+WASAPI", text);
    }

    GP::enterRealtimeSection();
    bool processed = false;
    bool stopSelf = false;
    uint32_t failures = 0;
    for (;;) {
        if (processed) {
            context.deliverFn(0, int64_t(getTimeMicroseconds()));
            processed = false;
        }
        const WaitResult waited = Event::waitAll(waitList.data(), waitCount, int64_t(context.waitTimeoutMs));
        if (waited == WaitResult::timedOut) {
            if (context.isRunningFn()) continue;
            break;
        }
        if (waited != WaitResult::completed) break;
        context.inPass.store(true);
        // The records are being changed: the pass is skipped, and whoever changes them signals every
        // endpoint when done.
        if (context.pauseCount.load() != 0) {
            context.inPass.store(false);
            continue;
        }
        runPass(context, *context.captureEndpoints, &captureEndpoint, processed, failures);
        runPass(context, *context.renderEndpoints, &renderEndpoint, processed, failures);
        context.inPass.store(false);
        // The count is never reset: once an endpoint was lost, the first pass that yields nothing ends it.
        if (!processed && failures != 0) {
            stopSelf = true;
            break;
        }
    }
    GP::leaveRealtimeSection();
    // Stopping releases the streams: that is no work for the real-time section.
    if (stopSelf && context.isRunningFn()) context.selfStopFn();
}

} // namespace OV::ZSA
