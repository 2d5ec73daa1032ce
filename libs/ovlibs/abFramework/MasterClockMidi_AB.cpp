// The host's default clock: internal, MIDI clock follower or MIDI clock master (see header).
#include "abFramework/MasterClockMidi_AB.h"

#include <algorithm>
#include <cmath>

namespace OV::AB {

namespace {

// A Start/Continue more than this long after the newest pulse finds no running clock to sync to.
constexpr int64_t startWithoutSyncMicroseconds = 500000;
// Half the estimator ring: a start index further ahead than this lies behind after a wrap.
constexpr uint32_t halfRing = MidiClockTempoEstimator::pulseCount / 2;

bool validTempo(float bpm) {
    return bpm > 0.0f && std::isfinite(bpm);
}

BeatTickTime shifted(const BeatTickTime& position, int64_t ticks) {
    return BeatTickTime::fromTicks(position.totalTicks() + ticks);
}

} // namespace

// ticksPerSample is filled in here because getTicksPerSample may be called before any block has
// run. The estimator is seeded from tempo, which the base constructor has set by then.
MasterClockMidi::MasterClockMidi(InterfaceBase* clockHost, float initialTempo)
    : MasterClock(clockHost, initialTempo), pendingTempo(initialTempo), tempoEstimator(&traceChannel) {
    ticksPerSample = ticksPerSampleFor(tempo);
    resetEstimator();
}

MasterClockMidi::~MasterClockMidi() = default;

// An index of -1 means that no start or stop is awaited. The received song position is cleared as
// well, so a caller that still needs it must save it first, as the Start/Continue case in
// followMidiClock does.
void MasterClockMidi::resetEstimator() {
    tempoEstimator.reset(tempo);
    startPulseIndex = -1;
    stopPulseIndex = -1;
    receivedSongPosition = BeatTickTime();
}

void MasterClockMidi::updateSampleRateDependents() {
    request(requestRateDependents);
}

// Also needed for the latency: its milliseconds stay the same, but their sample count depends on
// the rate.
void MasterClockMidi::applyRateDependents() {
    storeRelaxed(ticksPerSample, ticksPerSampleFor(tempo));
    applyLatency(latencyMs);
}

// Keeps the milliseconds and the samples in step: 10 ms at 44100 Hz gives 441 samples.
void MasterClockMidi::applyLatency(uint32_t ms) {
    storeRelaxed(latencyMs, ms);
    storeRelaxed(latencySamples, ms != 0 ? double(engineSampleRate()) * ms * 0.001 : 0.0);
}

int64_t MasterClockMidi::latencyTicks() const {
    return std::llround(latencySamples * ticksPerSample);
}

void MasterClockMidi::setTempo(float bpm) {
    if (!validTempo(bpm)) return;
    const bool pending = requestWord.load(std::memory_order_acquire) & requestTempo;
    // The second test lets a caller take back a tempo not yet applied. With 120 current and 130
    // pending, setting 120 equals the current tempo, yet it must replace the 130 or the next block
    // would apply that.
    if (bpm != currentTempo() || (pending && bpm != pendingTempo.load(std::memory_order_relaxed))) {
        pendingTempo.store(bpm, std::memory_order_relaxed);
        request(requestTempo);
    }
}

void MasterClockMidi::setTimeSignature(int32_t newNumerator, int32_t newDenominator) {
    if (newNumerator <= 0 || newDenominator <= 0) return;
    // The getters return pending values first, so the comparison is with the newest request and
    // going back to the applied signature still gets through.
    if (newNumerator == getTimeSignatureNumerator() && newDenominator == getTimeSignatureDenominator())
        return;
    pendingNumerator.store(newNumerator, std::memory_order_relaxed);
    pendingDenominator.store(newDenominator, std::memory_order_relaxed);
    request(requestTimeSignature);
}

float MasterClockMidi::getTempo() const {
    if (requestWord.load(std::memory_order_acquire) & requestTempo)
        return pendingTempo.load(std::memory_order_relaxed);
    return currentTempo();
}

int32_t MasterClockMidi::getTimeSignatureNumerator() const {
    if (requestWord.load(std::memory_order_acquire) & requestTimeSignature)
        return pendingNumerator.load(std::memory_order_relaxed);
    return currentNumerator();
}

int32_t MasterClockMidi::getTimeSignatureDenominator() const {
    if (requestWord.load(std::memory_order_acquire) & requestTimeSignature)
        return pendingDenominator.load(std::memory_order_relaxed);
    return currentDenominator();
}

void MasterClockMidi::start() {
    pendingPlaying.store(true, std::memory_order_relaxed);
    request(requestPlayState);
}

// With rewind, the position request makes zero the place where the next start resumes; without it,
// processBlock stores the running position in stoppedPosition and the next start resumes there.
void MasterClockMidi::stop(bool rewind) {
    pendingPlaying.store(false, std::memory_order_relaxed);
    request(requestPlayState);
    if (rewind) setPosition(BeatTickTime());
}

void MasterClockMidi::setPosition(const BeatTickTime& position) {
    pendingPosition.store(position);
    request(requestPosition);
}

void MasterClockMidi::setReferencePosition(const BeatTickTime& position) {
    pendingReferencePosition.store(position);
    request(requestReferencePosition);
}

void MasterClockMidi::setLoopEnabled(bool enabled) {
    pendingLoopEnabled.store(enabled, std::memory_order_relaxed);
    request(requestLoop);
}

void MasterClockMidi::setLoopStart(const BeatTickTime& position) {
    pendingLoopStart.store(position);
    request(requestLoop);
}

void MasterClockMidi::setLoopEnd(const BeatTickTime& position) {
    pendingLoopEnd.store(position);
    request(requestLoop);
}

void MasterClockMidi::setSyncMode(int32_t mode) {
    if (mode < syncInternal || mode > syncMaster) return;
    requestedSyncMode.store(mode, std::memory_order_relaxed);
    request(requestSyncMode);
}

int32_t MasterClockMidi::getSyncMode() const {
    if (requestWord.load(std::memory_order_acquire) & requestSyncMode)
        return requestedSyncMode.load(std::memory_order_relaxed);
    return loadRelaxed(syncMode);
}

int32_t MasterClockMidi::getLatencyMs() const {
    if (requestWord.load(std::memory_order_acquire) & requestLatency)
        return int32_t(pendingLatencyMs.load(std::memory_order_relaxed));
    return int32_t(loadRelaxed(latencyMs));
}

void MasterClockMidi::setLatencyMs(uint32_t ms) {
    pendingLatencyMs.store(ms, std::memory_order_relaxed);
    request(requestLatency);
}

// While a latency or sample rate change is waiting, the stored sample count is out of date, so it
// is worked out from the newest values.
double MasterClockMidi::getLatencySamples() const {
    if (requestWord.load(std::memory_order_acquire) & (requestLatency | requestRateDependents))
        return double(engineSampleRate()) * getLatencyMs() * 0.001;
    return loadRelaxed(latencySamples);
}

double MasterClockMidi::getTicksPerSample() const {
    if (requestWord.load(std::memory_order_acquire) & (requestTempo | requestRateDependents))
        return ticksPerSampleFor(getTempo());
    return loadRelaxed(ticksPerSample);
}

void MasterClockMidi::copyStateFrom(const MasterClock& other) {
    // The base copies through the virtual setters, so every value goes through this clock's requests.
    MasterClock::copyStateFrom(other);
    // Makes the next block set runningPosition to blockEnd before it handles the copied position,
    // so the pulse grid used for the jump starts from there.
    request(requestRunningFromBlockEnd);
}

// MIDI Start makes receivers play from the top, while Continue resumes at the song position sent
// before it. So Start is used only at exactly zero, and only with startAtZeroMode 1; beat 4 gives
// Continue.
uint8_t MasterClockMidi::startStatusFor(const BeatTickTime& position) const {
    return position == BeatTickTime() && startAtZeroMode == 1 ? statusStart : statusContinue;
}

// Works in a fixed order: take the requests, settle mode, tempo and loop, handle transport
// changes, move the position by one block, then make the clock events for that step. The later
// parts rely on the values settled earlier.
void MasterClockMidi::processBlock(ClockEventList& clockEvents, ClockEventList& outgoing,
                                   ClockEventList& instrumentEvents, uint32_t flags, int32_t deviceFrames,
                                   uint64_t) {
    // Takes and clears all requests in one step; one raised after this waits for the next block.
    // The local copy is also added to below, where one change implies another.
    uint32_t bits = requestWord.exchange(0, std::memory_order_acq_rel);
    if (bits & requestRunningFromBlockEnd) runningPosition = blockEnd;
    // The new milliseconds go in first, because applyRateDependents recomputes the sample count
    // from latencyMs.
    if (bits & requestLatency) applyLatency(pendingLatencyMs.load(std::memory_order_relaxed));
    if (bits & requestRateDependents) applyRateDependents();
    if (bits & requestSyncMode) {
        const int32_t requested = requestedSyncMode.load(std::memory_order_relaxed);
        // Asking for the mode already in use must do nothing, since entering follow mode stops and
        // rewinds the transport.
        if (requested != syncMode) {
            if (requested == syncFollow) {
                // Following starts from a stopped, rewound transport.
                pendingPlaying.store(false, std::memory_order_relaxed);
                pendingPosition.store(BeatTickTime());
                bits |= requestPlayState | requestPosition;
                resetEstimator();
            } else if (requested == syncMaster) {
                // Receivers learn the song position first.
                bits |= requestPosition;
            }
            storeRelaxed(syncMode, requested);
        }
    }

    const bool master = syncMode == syncMaster;
    const bool copyToInstrument = flags & copyClockMessages;
    // As master, the MIDI outputs run ahead by the latency, so the instruments get the same
    // transport messages that much later: with 10 ms at 44100 Hz, frame 441 against frame 0.
    const uint32_t instrumentOffset = master && latencyMs != 0 ? uint32_t(std::llround(latencySamples)) : 0;

    if (bits & requestTempo) {
        const float requested = pendingTempo.load(std::memory_order_relaxed);
        if (requested != tempo) {
            SyncedClock::setTempo(requested);
            storeRelaxed(ticksPerSample, ticksPerSampleFor(tempo));
        }
    }
    if (bits & requestTimeSignature)
        SyncedClock::setTimeSignature(pendingNumerator.load(std::memory_order_relaxed),
                                      pendingDenominator.load(std::memory_order_relaxed));
    // Comes after both values are applied, because the event carries tempo and signature together
    // even when only one of them changed.
    if ((flags & appendTempoEvents) && (bits & (requestTempo | requestTimeSignature)))
        instrumentEvents.addTempoEvent(instrumentOffset, tempo, numerator, denominator);
    if (bits & requestLoop) {
        SyncedClock::setLoopEnabled(pendingLoopEnabled.load(std::memory_order_relaxed));
        SyncedClock::setLoopStart(pendingLoopStart.load());
        SyncedClock::setLoopEnd(pendingLoopEnd.load());
    }

    if (bits & (requestPlayState | requestPosition)) {
        // pendingPlaying keeps the last requested play state, so this is also true when only a
        // position is set during playback. Such a jump moves the running position without sending
        // a new Start.
        const bool starting = pendingPlaying.load(std::memory_order_relaxed);
        // The next pulse of the running grid; the new position is placed on it so that the pulses
        // continue evenly in time across the jump.
        BeatTickTime nextPulse = runningPosition;
        nextPulse.roundUpToPulse();
        if (master && latencyMs != 0) nextPulse.addTicks(uint64_t(std::max<int64_t>(0, latencyTicks())));
        const int64_t toNextPulse = ticksBetween(nextPulse, runningPosition);

        BeatTickTime target = runningPosition;
        if (bits & requestPosition) {
            target = pendingPosition.load();
        } else if (starting) {
            // A plain start resumes where the last stop left off. As master, the place is rounded
            // to a sixteenth, the unit of song position messages, and the position bit is added so
            // that the message is sent. Adding it only here keeps the target from being replaced
            // by pendingPosition.
            target = stoppedPosition;
            if (master) {
                target.roundUpToSixteenth();
                bits |= requestPosition;
            }
        } else {
            stoppedPosition = runningPosition;
        }
        // For example, 3 ticks before the next pulse with no latency, a jump to beat 8 places the
        // running position 3 ticks before beat 8, so beat 8 falls on that pulse. A plain stop
        // leaves the position alone and the pulses run on.
        if ((bits & requestPosition) || starting) runningPosition = shifted(target, -toNextPulse);

        if (bits & requestPosition) {
            if (!starting) {
                stoppedPosition = target;
                SyncedClock::setPosition(target);
            }
            // Inserted before the Start or Continue below, because receivers must know the
            // position before they resume from it.
            if (master) outgoing.insertCopy(0, DETAIL::songPositionEvent(statusSongPosition, target));
            if (copyToInstrument)
                instrumentEvents.insertCopy(instrumentOffset,
                                            DETAIL::songPositionEvent(statusSongPosition, target, 0));
        }

        if (bits & requestPlayState) {
            // A new play request drops any start still held back, so stopping during a count-in
            // cannot let a Start through later.
            outputStartPending = false;
            instrumentStartPending = false;
            if (starting) {
                SyncedClock::start();
                // Song position cannot express a place before zero, so a start at a negative beat,
                // a count-in, holds its MIDI start back until the running position reaches beat 0.
                // The transport itself starts at once.
                const bool negative = target.beat < 0;
                if (master) {
                    if (negative)
                        outputStartPending = true;
                    else
                        outgoing.insertCopy(0, DETAIL::systemEvent(startStatusFor(target)));
                }
                if (copyToInstrument) {
                    if (negative)
                        instrumentStartPending = true;
                    else
                        instrumentEvents.insertCopy(instrumentOffset,
                                                    DETAIL::systemEvent(startStatusFor(target), 0));
                }
            } else {
                SyncedClock::stop(false);
                if (master) outgoing.insertCopy(0, DETAIL::systemEvent(statusStop));
                if (copyToInstrument)
                    instrumentEvents.insertCopy(instrumentOffset, DETAIL::systemEvent(statusStop, 0));
            }
        }
    }

    blockFrames = engineFrames(deviceFrames);
    // The clock events of this block span the running position's step. (The transport's block start
    // only moves while playing, so it cannot stand for the span of a stopped clock that keeps
    // sending pulses.)
    BeatTickTime spanStart = runningPosition;
    if (syncMode == syncFollow) {
        followMidiClock(clockEvents);
        // followMidiClock may re-seat the start of the block when playback begins in it, so the
        // span begins at the blockStart it has set.
        spanStart = blockStart;
    } else {
        advanceBlock();
    }

    if (bits & requestReferencePosition) SyncedClock::setReferencePosition(pendingReferencePosition.load());

    if (runningPosition.beat >= 0) {
        if (master && outputStartPending) {
            outgoing.insertCopy(0, DETAIL::systemEvent(startStatusFor(runningPosition)));
            outputStartPending = false;
        }
        if (copyToInstrument && instrumentStartPending) {
            instrumentEvents.insertCopy(instrumentOffset,
                                        DETAIL::systemEvent(startStatusFor(runningPosition), 0));
            instrumentStartPending = false;
        }
    }

    // Saved before a loop jump can move runningPosition, so both event lists are made from the
    // same unwrapped step.
    const BeatTickTime spanEnd = runningPosition;
    const double framesPerBeat = ClockSpan::framesPerBeatOf(spanStart, spanEnd, blockFrames);
    if (master) {
        const int64_t latency = latencyTicks();
        const ClockSpan span{shifted(spanStart, latency), shifted(spanEnd, latency), blockFrames,
                             framesPerBeat};
        const BeatTickTime jump =
            generateClockEvents(span, outgoing, true, playing, loopEnabled, loopStart, loopEnd);
        runningPosition = DETAIL::movedBack(runningPosition, jump);
    }
    if (copyToInstrument) {
        const ClockSpan span{spanStart, spanEnd, blockFrames, framesPerBeat};
        const BeatTickTime jump =
            generateClockEvents(span, instrumentEvents, false, playing, loopEnabled, loopStart, loopEnd);
        // Both lists describe the same step; the position wraps once.
        if (!master) runningPosition = DETAIL::movedBack(runningPosition, jump);
    }
}

// Goes through the block's MIDI events in list order. Pulses feed the tempo estimate and, while
// playing, set the position at the end of the block; Start, Continue and Stop only note a pulse
// index, which is acted on at the next pulse or after the loop.
void MasterClockMidi::followMidiClock(ClockEventList& clockEvents) {
    BeatTickTime start = runningPosition;
    bool positioned = false;
    const double rate = engineSampleRate();

    for (const ClockEventList::Node* node = clockEvents.first(); node; node = node->next) {
        const MidiEvent& event = node->event;
        if (event.kind != MidiEvent::kindMidi) continue;
        switch (event.status()) {
        case statusSongPosition: {
            // Two 7-bit halves, low half first: data1 8 and data2 1 give 136 sixteenths, which is
            // beat 34 and, at 6 pulses a sixteenth, pulse 816. During playback only the pulse
            // count changes, so the jump shows at the next pulse.
            const uint32_t sixteenths = uint32_t(event.data2() & 0x7F) << 7 | uint32_t(event.data1() & 0x7F);
            if (!playing)
                receivedSongPosition =
                    BeatTickTime::fromTicks(int64_t(sixteenths / 4) * BeatTickTime::ticksPerBeat +
                                            int64_t(sixteenths % 4) * BeatTickTime::ticksPerSixteenth +
                                            DETAIL::songPositionTicks(event));
            pulses = sixteenths * 6;
            break;
        }
        case statusClock: {
            // Pulses are measured while stopped too, so a tempo is usually known by the time Start
            // arrives.
            tempoEstimator.estimateTempo(event);
            const float estimate = tempoEstimator.tempoEstimate();
            if (estimate != tempo) {
                SyncedClock::setTempo(estimate);
                storeRelaxed(ticksPerSample, ticksPerSampleFor(tempo));
            }
            if (playing) {
                // The start pulse itself is not counted: it is the position sent beforehand. After
                // Start the count is 0, and the second pulse makes it 1.
                ++pulses;
                runningPosition =
                    BeatTickTime(int32_t(pulses / BeatTickTime::pulsesPerBeat),
                                 int32_t(pulses % BeatTickTime::pulsesPerBeat) * BeatTickTime::ticksPerPulse);
                const MidiClockPulseRecord& newest = tempoEstimator.newestRecord();
                // Where the pulse belongs in this block once its arrival jitter is taken out.
                const int64_t pulseFrame =
                    int64_t(newest.frameOffset) - std::llround(newest.offset * 1e-6 * rate);
                const int64_t blockLength = blockFrames;
                // The position is wanted at the end of the block, so the ticks from the pulse to
                // there are added. At 48000 Hz, a pulse at frame 200 with an offset of 500
                // microseconds belongs at frame 176; in a block of 256 frames, 80 frames' worth of
                // ticks is added. A pulse placed past the end has ticks taken off.
                if (pulseFrame < blockLength) {
                    runningPosition.addTicks(
                        uint64_t(std::llround(double(blockLength - pulseFrame) * ticksPerSample)));
                } else {
                    runningPosition.subtractTicks(
                        uint32_t(std::llround(double(pulseFrame - blockLength) * ticksPerSample)));
                    // Time must move forward within a block, so a late pulse advances the position
                    // by at least one tick.
                    if (runningPosition <= start) {
                        traceChannel.write("Slave Sync Panic - start position %f, calculated end position %f",
                                           start.beats, runningPosition.beats);
                        runningPosition = start;
                        runningPosition.addTicks(1);
                    }
                }
                positioned = true;
            } else if (startPulseIndex >= 0) {
                const uint32_t next = tempoEstimator.nextIndex();
                const uint32_t startIndex = uint32_t(startPulseIndex);
                // True once the awaited pulse has been recorded. The second test covers the ring's
                // wrap: with the start in the last slot, the next index is 0, far behind it.
                if (next > startIndex || startIndex - next > halfRing) {
                    // The pulse came partway into the block, so the position at frame 0 lies
                    // before the song position. With frame offset 64 and 0.05 ticks per sample
                    // that is 3.2 ticks: 3 are taken off and a carry of -0.2 keeps the rest.
                    // advanceBlock then moves on from there, unless a further pulse sets the
                    // position.
                    const double back = tempoEstimator.record(startIndex).frameOffset * ticksPerSample;
                    const int64_t wholeBack = std::llround(back);
                    runningPosition = shifted(receivedSongPosition, -wholeBack);
                    tickCarry = double(wholeBack) - back;
                    start = runningPosition;
                    startPulseIndex = -1;
                    SyncedClock::start();
                } else {
                    positioned = true;
                }
            } else {
                positioned = true;
            }
            break;
        }
        case statusStart:
            receivedSongPosition = BeatTickTime();
            stopPulseIndex = -1;
            pulses = 0;
            [[fallthrough]];
        case statusContinue:
            // After a pause of more than half a second the old pulses would spoil the estimate, so
            // it starts again from the current tempo. The song position survives the reset because
            // Continue needs it.
            if (tempoEstimator.holdsPulse() &&
                event.timeMicroseconds - int64_t(tempoEstimator.newestRecord().time) >
                    startWithoutSyncMicroseconds) {
                traceChannel.write("No sync on start/continue, using Tempo of %f!", double(tempo));
                const BeatTickTime keep = receivedSongPosition;
                resetEstimator();
                receivedSongPosition = keep;
            }
            // Playback begins with the next pulse, not with this message. The index must be read
            // after a possible reset of the estimator.
            startPulseIndex = int32_t(tempoEstimator.nextIndex());
            stopPulseIndex = -1;
            break;
        case statusStop:
            stopPulseIndex = int32_t(tempoEstimator.nextIndex());
            break;
        default:
            break;
        }
    }

    // Without a pulse, a playing clock runs on at the estimated tempo. At 120 bpm pulses are about
    // 20.8 ms apart while 256 frames at 48000 Hz last 5.3 ms, so about three blocks in four have
    // none.
    if (!playing || positioned) {
        blockStart = start;
        blockEnd = runningPosition;
    } else {
        advanceBlock();
    }
    // Carried out after the positions are set, so the clock still moves through the block in which
    // Stop arrived. A start waiting for its pulse is dropped as well, while a Start or Continue
    // after the Stop has already cleared the stop index.
    if (stopPulseIndex >= 0) {
        startPulseIndex = -1;
        stopPulseIndex = -1;
        SyncedClock::stop(false);
    }
}

} // namespace OV::AB
