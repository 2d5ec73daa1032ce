// The clock that shares tempo and beat with other applications through an Ableton Link session.
// Tempo, play state and beat come from the session each block. Threads: transport requests from
// the main thread travel as commands on a lock-free stack of 128 entries and are applied on the
// audio thread inside the session's capture/commit pair; loop points, sync mode, latency and the
// take-over of another clock's state travel as pending values with request bits. The Link library
// runs its own network threads; this clock joins the network session only while enabled with
// setSessionEnabled, which the host does while the Link clock is the current clock.
#pragma once

#include "abFramework/EventStack_AB.h"
#include "abFramework/MasterClock_AB.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace OV::AB {

// One transport request; only the values present are applied.
struct LinkCommand {
    std::optional<int32_t> numerator;
    std::optional<int32_t> denominator;
    std::optional<bool> playing;
    std::optional<BeatTickTime> position;
    std::optional<BeatTickTime> referencePosition;
    std::optional<bool> rewind;
    std::optional<float> tempo;
};

class alignas(64) MasterClockLink : public MasterClock {
public:
    enum RequestBit : uint32_t {
        requestLoop = 8,
        requestSyncMode = 64,
        requestLatency = 128,
        // Restart the host-time filter (taking over another clock's state).
        requestResetHostTime = 256,
        requestStart = 512,
    };

    using CommandStack = EventStack<LinkCommand, linkCommandStackCapacity>;

    // The Link instance starts with `tempo`, outside any network session.
    MasterClockLink(InterfaceBase* host, float tempo);
    ~MasterClockLink() override;

    void updateSampleRateDependents() override;
    // Commands; a full stack drops the request. Link keeps session tempos within 20 to 999 bpm.
    void setTempo(float bpm) override;
    void setTimeSignature(int32_t numerator, int32_t denominator) override;
    float getTempo() const override;
    int32_t getTimeSignatureNumerator() const override;
    int32_t getTimeSignatureDenominator() const override;
    void start() override;
    void stop(bool rewind) override;
    void setPosition(const BeatTickTime& position) override;
    void setReferencePosition(const BeatTickTime& position) override;
    void setLoopEnabled(bool enabled) override;
    void setLoopStart(const BeatTickTime& position) override;
    void setLoopEnd(const BeatTickTime& position) override;
    // 2 sends MIDI clock; anything else is 0: Link never follows an external clock.
    void setSyncMode(int32_t mode) override;
    void processBlock(ClockEventList& clockEvents, ClockEventList& outgoing, ClockEventList& instrumentEvents,
                      uint32_t flags, int32_t deviceFrames, uint64_t time) override;
    int32_t getLatencyMs() const override;
    void setLatencyMs(uint32_t ms) override;
    double getLatencySamples() const override;
    double getTicksPerSample() const override;
    void copyStateFrom(const MasterClock& other) override;
    int32_t getSyncMode() const override;

    // Microseconds added to the host time of every block: the device's output latency. Any thread.
    void setHostTimeOffset(int64_t microseconds) {
        hostTimeOffset.store(microseconds, std::memory_order_relaxed);
    }

    // Joins (true) or leaves (false) the Link network session. Main thread.
    void setSessionEnabled(bool enabled);
    bool isSessionEnabled() const;
    // Other applications in the session. Any thread.
    std::size_t sessionPeerCount() const;

    // Session beats at the current block's host time and one block later. Audio thread.
    const BeatTickTime& sessionBlockStart() const { return blockStartSession; }
    const BeatTickTime& sessionBlockEnd() const { return blockEndSession; }
    const BeatTickTime& midiClockPosition() const { return midiClockPos; }

private:
    struct LinkHolder;

    void request(uint32_t bits) { requestWord.fetch_or(bits, std::memory_order_release); }
    void push(const LinkCommand& command) { commands.push(command); }
    void applyRequests(uint32_t bits);
    template <class SessionState>
    void applyCommand(const LinkCommand& command, SessionState& session, std::chrono::microseconds hostTime);
    // Where a start (or a position while a start waits) begins and which beat is asked of the
    // session for it.
    template <class SessionState>
    void placeStart(const BeatTickTime& from, bool dropToBar, SessionState& session,
                    std::chrono::microseconds hostTime, BeatTickTime& requested);
    std::chrono::microseconds hostTimeAtBlock(int64_t blockDuration);
    void advancePosition(ClockEventList& outgoing);
    double quantum() const;
    double latencySamplesNow() const;
    int64_t latencyTicks() const;

    CommandStack commands;
    std::unique_ptr<LinkHolder> link;
    BeatTickTime blockStartSession;
    BeatTickTime blockEndSession;
    // Drives the MIDI clock output.
    BeatTickTime midiClockPos;
    double midiClockTickCarry = 0.0;
    int32_t latencyMs = 0;
    // A start waits for its beat to arrive in the session.
    bool waitingForStart = false;
    BeatTickTime startPosition;
    // Start/Continue not yet sent to the MIDI outputs.
    bool startToSend = false;
    // The MIDI-clock position must be re-seated this block.
    bool positionChanged = false;
    std::atomic<int64_t> hostTimeOffset{0};
    // Engine frames since the host-time filter was reset.
    double framesCounted = 0.0;

    std::atomic<uint32_t> requestWord{0};
    std::atomic<bool> pendingLoopEnabled{false};
    DETAIL::AtomicPosition pendingLoopStart;
    DETAIL::AtomicPosition pendingLoopEnd;
    std::atomic<int32_t> requestedSyncMode{syncInternal};
    std::atomic<int32_t> pendingLatencyMs{0};
};

} // namespace OV::AB
