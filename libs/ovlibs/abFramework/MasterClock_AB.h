// The operation set of the host's transport clocks, the block advance they share and the
// generation of MIDI clock events for a block.
// Threads: the setters (slots 2-14 and 17) are called from the main thread while processBlock runs
// on the audio thread; each concrete clock hands such requests over lock-free. processBlock and the
// shared helpers run on the audio thread: no locks, no allocation beyond the event lists' pools.
#pragma once

#include "abFramework/BeatTickTime_AB.h"
#include "abFramework/ClockEventList_AB.h"
#include "abFramework/MidiEvent_AB.h"
#include "abFramework/SyncedClock_AB.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace OV::AB {

// The musical span of one block (or of the piece of a block up to a loop end).
struct ClockSpan {
    BeatTickTime start;
    BeatTickTime end;
    int32_t frames = 0;
    // Frames / (end - start in beats); 0 without frames or for an empty or backward span.
    double framesPerBeat = 0.0;

    static double framesPerBeatOf(const BeatTickTime& start, const BeatTickTime& end, int32_t frames);
    static ClockSpan of(const BeatTickTime& start, const BeatTickTime& end, int32_t frames) {
        return {start, end, frames, framesPerBeatOf(start, end, frames)};
    }
};

namespace DETAIL {

// Song-position events made by the clocks carry the ticks below the sixteenth (0 to 59,999) in the
// event's value word; events from a MIDI input carry 0 there.
inline void setSongPositionTicks(MidiEvent& event, int32_t ticks) {
    std::memcpy(event.value, &ticks, 4);
}
inline int32_t songPositionTicks(const MidiEvent& event) {
    int32_t ticks;
    std::memcpy(&ticks, event.value, 4);
    return ticks;
}

// A system message for every MIDI output (port -1).
MidiEvent systemEvent(uint8_t status, int32_t port = -1);
// `status` with the song position of `position` in sixteenths (0 before beat 0) in its data bytes,
// low 7 bits first.
MidiEvent songPositionEvent(uint8_t status, const BeatTickTime& position, int32_t port = -1);

// A position handed between threads as one atomic word: the beat in the high half, the tick in the
// low half. Values are normalised when stored.
class AtomicPosition {
public:
    void store(const BeatTickTime& position);
    BeatTickTime load() const;

private:
    std::atomic<uint64_t> word{0};
};

// position - distance, both in ticks.
inline BeatTickTime movedBack(const BeatTickTime& position, const BeatTickTime& distance) {
    return BeatTickTime::fromTicks(position.totalTicks() - distance.totalTicks());
}

} // namespace DETAIL

class MasterClock : public SyncedClock {
public:
    enum SyncMode : int32_t {
        syncInternal = 0,
        // Follow an external clock (MIDI clock input, JACK transport).
        syncFollow = 1,
        // Send MIDI clock, or be JACK timebase master.
        syncMaster = 2,
    };
    // Bits of processBlock's flags word.
    enum ProcessFlag : uint32_t {
        // Append tempo and time-signature changes to the instrument's list.
        appendTempoEvents = 4,
        // Copy clock messages into the instrument's list as well.
        copyClockMessages = 8,
    };
    // MIDI system messages the clocks send and follow.
    enum : uint8_t {
        statusSongPosition = 0xF2,
        statusClock = 0xF8,
        statusStart = 0xFA,
        statusContinue = 0xFB,
        statusStop = 0xFC,
    };

    MasterClock(InterfaceBase* host, float tempo);
    ~MasterClock() override;

    // Slot 1: ticks per sample and latency in samples from the host's engine rate. Main thread, with
    // processing suspended or before the clock becomes current.
    void updateSampleRateDependents() override = 0;
    virtual void setTempo(float bpm) = 0;
    virtual void setTimeSignature(int32_t numerator, int32_t denominator) = 0;
    virtual float getTempo() const = 0;
    virtual int32_t getTimeSignatureNumerator() const = 0;
    virtual int32_t getTimeSignatureDenominator() const = 0;
    virtual void start() = 0;
    // Stops; with `rewind` also moves to 0:0.
    virtual void stop(bool rewind) = 0;
    virtual void setPosition(const BeatTickTime& position) = 0;
    virtual void setReferencePosition(const BeatTickTime& position) = 0;
    virtual void setLoopEnabled(bool enabled) = 0;
    virtual void setLoopStart(const BeatTickTime& position) = 0;
    virtual void setLoopEnd(const BeatTickTime& position) = 0;
    virtual void setSyncMode(int32_t mode) = 0;
    // Slot 15, the per-block step on the audio thread. `clockEvents`: the MIDI system messages received
    // during the block; `outgoing`: events for the MIDI outputs (port -1 means every output);
    // `instrumentEvents`: the instrument's events of this block; `flags`: ProcessFlag bits;
    // `deviceFrames`: the device block length; `time`: the output time, which the clocks ignore.
    virtual void processBlock(ClockEventList& clockEvents, ClockEventList& outgoing,
                              ClockEventList& instrumentEvents, uint32_t flags, int32_t deviceFrames,
                              uint64_t time) = 0;
    // The host's delay compensation in milliseconds.
    virtual int32_t getLatencyMs() const = 0;
    virtual void setLatencyMs(uint32_t ms) = 0;
    virtual double getLatencySamples() const = 0;
    virtual double getTicksPerSample() const = 0;
    // Takes over the other clock's state through this clock's own setters. Main thread, while the
    // other clock is not being stepped (processing suspended, or the other no longer current).
    virtual void copyStateFrom(const MasterClock& other);

    // The sync mode, including one requested but not yet applied. Any thread.
    virtual int32_t getSyncMode() const { return loadRelaxed(syncMode); }

    // Engine-rate length of a device block: the host runs the instrument at the device rate.
    int32_t engineFrames(int32_t deviceFrames) const { return deviceFrames; }
    // The internal step: the running position moves on by the block (ticks rounded, the remainder
    // carried), and while playing the block spans that step.
    void advanceBlock();

    // Clock pulses (0xF8) on every pulse boundary in [span.start, span.end), at their frames after
    // `firstOffset`. `plain`: bare pulses for the MIDI outputs; otherwise, with `withPosition`, pulses
    // that carry their song position (from beat 0 on).
    static void insertClockPulses(const ClockSpan& span, ClockEventList& list, uint32_t firstOffset,
                                  bool plain, bool withPosition);
    // insertClockPulses over a block that may cross the loop end any number of times; returns the
    // distance the position jumped back (one loop length per wrap), which the caller subtracts from
    // its running position.
    static BeatTickTime generateClockEvents(const ClockSpan& span, ClockEventList& list, bool plain,
                                            bool withPosition, bool loopEnabled,
                                            const BeatTickTime& loopStart, const BeatTickTime& loopEnd);

    int32_t syncMode = syncInternal;
    // The clock's own position accumulator.
    BeatTickTime runningPosition;
    double ticksPerSample = 0.0;
    // Fractional ticks carried from block to block.
    double tickCarry = 0.0;

protected:
    // tempo x 4000 / engine rate: 240,000 ticks per beat over 60 seconds; 0 without a rate.
    double ticksPerSampleFor(double bpm) const;
};

} // namespace OV::AB
