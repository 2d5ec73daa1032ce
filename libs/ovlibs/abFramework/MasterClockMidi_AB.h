// The host's default clock: runs on its own tempo (sync mode 0), follows MIDI clock received on the
// MIDI inputs (mode 1) or sends MIDI clock, Start/Continue/Stop and song position to the MIDI
// outputs (mode 2).
// Threads: the setters run on the main thread and only store pending values, each followed by its
// request bit (atomic OR); processBlock on the audio thread takes all bits with one exchange and then
// reads the pending values. A value set twice before a block is applied once, with the later value.
#pragma once

#include "abFramework/ClockTrace_AB.h"
#include "abFramework/MasterClock_AB.h"
#include "abFramework/MidiClockTempoEstimator_AB.h"

#include <atomic>
#include <cstdint>

namespace OV::AB {

class MasterClockMidi : public MasterClock {
public:
    enum RequestBit : uint32_t {
        requestTempo = 1,
        requestTimeSignature = 2,
        requestPlayState = 4,
        requestLoop = 8,
        requestPosition = 16,
        requestReferencePosition = 32,
        requestSyncMode = 64,
        requestLatency = 128,
        // The running position restarts from this clock's block end (taking over another clock).
        requestRunningFromBlockEnd = 256,
        // Ticks per sample and latency samples follow a new engine rate.
        requestRateDependents = 512,
    };

    MasterClockMidi(InterfaceBase* host, float tempo);
    ~MasterClockMidi() override;

    // Applied at the next block, so that a clock that is already being stepped is never written
    // from the main thread.
    void updateSampleRateDependents() override;
    // Tempos that are not positive and finite are ignored.
    void setTempo(float bpm) override;
    // Ignored unless both parts are positive.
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
    // Takes effect at the next block; switching into mode 1 stops and rewinds the transport.
    void setSyncMode(int32_t mode) override;
    void processBlock(ClockEventList& clockEvents, ClockEventList& outgoing, ClockEventList& instrumentEvents,
                      uint32_t flags, int32_t deviceFrames, uint64_t time) override;
    int32_t getLatencyMs() const override;
    void setLatencyMs(uint32_t ms) override;
    double getLatencySamples() const override;
    double getTicksPerSample() const override;
    void copyStateFrom(const MasterClock& other) override;
    int32_t getSyncMode() const override;

    // The channel of this clock's debug traces.
    ClockTrace& trace() { return traceChannel; }
    const MidiClockTempoEstimator& estimator() const { return tempoEstimator; }
    uint32_t pulseCounter() const { return pulses; }
    const BeatTickTime& songPosition() const { return receivedSongPosition; }

    // When 1, a start at exactly 0:0 sends Start (0xFA) instead of Continue (0xFB). Set before use.
    int32_t startAtZeroMode = 0;

private:
    void request(uint32_t bits) { requestWord.fetch_or(bits, std::memory_order_release); }
    void resetEstimator();
    void followMidiClock(ClockEventList& clockEvents);
    void applyLatency(uint32_t ms);
    void applyRateDependents();
    int64_t latencyTicks() const;
    // Start (0xFA) for a start at 0:0 when the start-at-zero mode asks for it, else Continue (0xFB).
    uint8_t startStatusFor(const BeatTickTime& position) const;

    ClockTrace traceChannel;
    // Position remembered at a stop, for a later Continue.
    BeatTickTime stoppedPosition;
    // Pulses counted from the song position.
    uint32_t pulses = 0;
    // A Start/Continue waits until the position is no longer negative.
    bool outputStartPending = false;
    bool instrumentStartPending = false;
    uint32_t latencyMs = 0;
    double latencySamples = 0.0;

    std::atomic<uint32_t> requestWord{0};
    std::atomic<float> pendingTempo;
    std::atomic<int32_t> pendingNumerator{4};
    std::atomic<int32_t> pendingDenominator{4};
    std::atomic<bool> pendingPlaying{false};
    std::atomic<bool> pendingLoopEnabled{false};
    DETAIL::AtomicPosition pendingPosition;
    DETAIL::AtomicPosition pendingReferencePosition;
    DETAIL::AtomicPosition pendingLoopStart;
    DETAIL::AtomicPosition pendingLoopEnd;
    std::atomic<int32_t> requestedSyncMode{syncInternal};
    std::atomic<uint32_t> pendingLatencyMs{0};

    MidiClockTempoEstimator tempoEstimator;
    // Estimator index at which Start/Continue (or Stop) arrived; -1 none.
    int32_t startPulseIndex = -1;
    int32_t stopPulseIndex = -1;
    // Position received by Song Position Pointer (0:0 after Start).
    BeatTickTime receivedSongPosition;
};

} // namespace OV::AB
