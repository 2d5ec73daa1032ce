// What a WASAPI device keeps for its audio thread, and the thread itself: the device event that is part
// of every wait, the thread object, the wait time-out, the discontinuity count the capture step keeps,
// the device's callables, its blocks and its endpoint vectors. The thread waits until every endpoint
// event and the device event are signalled, runs one capture and one render pass over the endpoints and
// hands the block to the engine.
// Threads: the device starts and joins the thread from the thread that drives it; the audio thread reads
// the context without a lock (the device fixes the callables and pointers at construction) and neither
// allocates nor locks inside its loop. Other threads change endpoint records only between passes
// (pausePasses), since a halted stream's clients go away under the thread otherwise.
#pragma once

#include "abFramework/AudioBlock_AB.h"
#include "platform/audio/Event.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace OV::ZSA {

class WASAPIEndpoint;

struct WASAPIThreadContext {
    WASAPIThreadContext() = default;
    // Joins a thread that ended by itself; the device is stopped before it goes.
    ~WASAPIThreadContext();
    WASAPIThreadContext(const WASAPIThreadContext&) = delete;
    WASAPIThreadContext& operator=(const WASAPIThreadContext&) = delete;

    // The wait time-out for a block: its period to the nearest whole millisecond, times ten, and never
    // below 1 ms (a wait of 0 would poll).
    static uint64_t waitTimeoutFor(uint32_t blockSize, uint32_t sampleRate);

    // Sets the time-out, joins a thread that ended by itself and creates a new one. False (and no
    // thread) when the thread cannot be created.
    bool startThread(uint32_t blockSize, uint32_t sampleRate);
    // Joins a previous thread that is still joinable because it ended by itself.
    void joinEndedThread();
    // Resets the device event so no pass can start, then waits for the thread to end. False, without
    // waiting, when called on the audio thread itself.
    bool join();
    // Brackets a change of endpoint records while the thread may run: no pass is under way once
    // pausePasses returns, and none begins before the last resumePasses. Nests; never on the audio thread.
    void pausePasses();
    void resumePasses() { pauseCount.fetch_sub(1); }
    // Whether the calling thread is this context's audio thread.
    bool onAudioThread() const { return thread.joinable() && thread.get_id() == std::this_thread::get_id(); }

    // Manual reset; made signalled by the device's open, set by start, reset before a join.
    std::shared_ptr<PLATFORM::Event> deviceEvent;
    std::thread thread;
    uint64_t waitTimeoutMs = 0;
    // Data discontinuities the capture buffers reported since the thread started.
    int32_t discontinuityCount = 0;
    int32_t reserved = 0;
    std::function<void()> selfStopFn;
    std::function<bool()> isRunningFn;
    std::function<void(int64_t, int64_t)> deliverFn;
    AB::AudioBlock* inputBlock = nullptr;
    AB::AudioBlock* outputBlock = nullptr;
    std::vector<WASAPIEndpoint>* captureEndpoints = nullptr;
    std::vector<WASAPIEndpoint>* renderEndpoints = nullptr;
    // The system keeps 15 bytes of it.
    std::string threadName = "WASAPI";
    std::atomic<int> pauseCount{0};
    // Set by the audio thread from the end of a completed wait to the end of its passes.
    std::atomic<bool> inPass{false};
};

// The audio thread's body; it ends when the device stops, a wait fails or the endpoints are lost.
void wasapiAudioThread(WASAPIThreadContext& context);

} // namespace OV::ZSA
