// The Ableton Link clock (see header). processBlock runs on the audio thread between the capture
// and the commit of Link's audio session state, as Link requires: no locks, no allocation.
#include "abFramework/MasterClockLink_AB.h"

#include "abFramework/TimeMicroseconds_AB.h"

#include <ableton/Link.hpp>
#include <ableton/link/HostTimeFilter.hpp>

#include <algorithm>
#include <cmath>

namespace OV::AB {

namespace {

// Link's clock is the microsecond clock that stamps the audio blocks and MIDI events.
struct LinkClock {
    std::chrono::microseconds micros() const {
        return std::chrono::microseconds(int64_t(OV::ZSA::getTimeMicroseconds()));
    }
};

using Link = ableton::BasicLink<LinkClock>;
using SessionState = Link::SessionState;

// NaN fails the comparison and infinity fails isfinite, so both are refused together with zero and
// negative tempos.
bool validTempo(float bpm) {
    return bpm > 0.0f && std::isfinite(bpm);
}

// Works on the total tick count, so the offset may be negative and may cross beat boundaries.
BeatTickTime shifted(const BeatTickTime& position, int64_t ticks) {
    return BeatTickTime::fromTicks(position.totalTicks() + ticks);
}

} // namespace

// The header only forward-declares this struct, so code that includes it does not need the Link
// library. placeStart and applyCommand take the session state as a template parameter, which
// likewise keeps Link's types out of the header.
struct MasterClockLink::LinkHolder {
    explicit LinkHolder(double bpm) : session(bpm) {}

    Link session;
    // A line fitted through (frames counted, microseconds) pairs turns the block count into a steady
    // host time; its point store is reserved up front, so feeding it does not allocate.
    ableton::link::HostTimeFilter<LinkClock> hostTimeFilter;
};

MasterClockLink::MasterClockLink(InterfaceBase* clockHost, float initialTempo)
    : MasterClock(clockHost, initialTempo), link(std::make_unique<LinkHolder>(initialTempo)) {}

MasterClockLink::~MasterClockLink() {
    // The Link instance (and its network threads) goes before the command stack.
    link.reset();
}

// Nothing derived from the sample rate is stored in this class: processBlock and the latency
// functions read engineSampleRate() afresh each time, so a rate change needs no action here.
void MasterClockLink::updateSampleRateDependents() {}

void MasterClockLink::setSessionEnabled(bool enabled) {
    link->session.enable(enabled);
}

bool MasterClockLink::isSessionEnabled() const {
    return link->session.isEnabled();
}

std::size_t MasterClockLink::sessionPeerCount() const {
    return link->session.numPeers();
}

void MasterClockLink::setTempo(float bpm) {
    if (!validTempo(bpm)) return;
    LinkCommand command;
    command.tempo = bpm;
    push(command);
}

// Both parts must be positive: quantum() divides by the denominator, and placeStart takes a modulo
// by the whole beats of the bar.
void MasterClockLink::setTimeSignature(int32_t newNumerator, int32_t newDenominator) {
    if (newNumerator <= 0 || newDenominator <= 0) return;
    LinkCommand command;
    command.numerator = newNumerator;
    command.denominator = newDenominator;
    push(command);
}

// Returns the applied value. A tempo still travelling as a command is not looked up, whereas
// getSyncMode and getLatencyMs do prefer a pending value.
float MasterClockLink::getTempo() const {
    return currentTempo();
}

int32_t MasterClockLink::getTimeSignatureNumerator() const {
    return currentNumerator();
}

int32_t MasterClockLink::getTimeSignatureDenominator() const {
    return currentDenominator();
}

void MasterClockLink::start() {
    LinkCommand command;
    command.playing = true;
    push(command);
}

// Play state and rewind travel in one command, so they are applied in the same block or, on a full
// stack, dropped together.
void MasterClockLink::stop(bool rewind) {
    LinkCommand command;
    command.playing = false;
    command.rewind = rewind;
    push(command);
}

void MasterClockLink::setPosition(const BeatTickTime& position) {
    LinkCommand command;
    command.position = position;
    push(command);
}

void MasterClockLink::setReferencePosition(const BeatTickTime& position) {
    LinkCommand command;
    command.referencePosition = position;
    push(command);
}

// The value is stored before the bit is raised: the release in request() pairs with the acquire in
// processBlock's exchange, so a block that sees the bit also sees the value. One bit covers all
// three loop values, and the block then re-reads all three.
void MasterClockLink::setLoopEnabled(bool enabled) {
    pendingLoopEnabled.store(enabled, std::memory_order_relaxed);
    request(requestLoop);
}

void MasterClockLink::setLoopStart(const BeatTickTime& position) {
    pendingLoopStart.store(position);
    request(requestLoop);
}

void MasterClockLink::setLoopEnd(const BeatTickTime& position) {
    pendingLoopEnd.store(position);
    request(requestLoop);
}

void MasterClockLink::setSyncMode(int32_t mode) {
    requestedSyncMode.store(mode == syncMaster ? syncMaster : syncInternal, std::memory_order_relaxed);
    request(requestSyncMode);
}

int32_t MasterClockLink::getSyncMode() const {
    if (requestWord.load(std::memory_order_acquire) & requestSyncMode)
        return requestedSyncMode.load(std::memory_order_relaxed);
    return loadRelaxed(syncMode);
}

int32_t MasterClockLink::getLatencyMs() const {
    if (requestWord.load(std::memory_order_acquire) & requestLatency)
        return pendingLatencyMs.load(std::memory_order_relaxed);
    return loadRelaxed(latencyMs);
}

void MasterClockLink::setLatencyMs(uint32_t ms) {
    pendingLatencyMs.store(int32_t(ms), std::memory_order_relaxed);
    request(requestLatency);
}

double MasterClockLink::getLatencySamples() const {
    return double(engineSampleRate()) * getLatencyMs() * 0.001;
}

double MasterClockLink::getTicksPerSample() const {
    return ticksPerSampleFor(currentTempo());
}

// The audio thread's own figure, from the applied latencyMs; getLatencySamples goes through
// getLatencyMs and so may already report a pending value. At 48000 Hz, 10 ms gives 480 samples.
double MasterClockLink::latencySamplesNow() const {
    return double(engineSampleRate()) * latencyMs * 0.001;
}

int64_t MasterClockLink::latencyTicks() const {
    return std::llround(latencySamplesNow() * ticksPerSampleFor(tempo));
}

// The bar length in quarter-note beats, which Link uses as its phase quantum: 4/4 gives 4.0 and
// 6/8 gives 3.0.
double MasterClockLink::quantum() const {
    return double(numerator) * 4.0 / double(denominator);
}

void MasterClockLink::copyStateFrom(const MasterClock& other) {
    request(requestResetHostTime);
    LinkCommand command;
    command.numerator = other.getTimeSignatureNumerator();
    command.denominator = other.getTimeSignatureDenominator();
    command.position = other.blockStart;
    push(command);
    pendingLoopStart.store(other.loopStart);
    pendingLoopEnd.store(other.loopEnd);
    pendingLoopEnabled.store(other.loopEnabled, std::memory_order_relaxed);
    request(requestLoop);
    setSyncMode(other.getSyncMode());
    setLatencyMs(uint32_t(other.getLatencyMs()));
    // A running clock is taken over by a request bit instead of the start command. The command
    // would go through placeStart, which can drop to the bar and waits for the beat to arrive; the
    // bit makes processBlock start the transport at once.
    if (other.isPlaying())
        request(requestStart);
    else
        stop(false);
}

void MasterClockLink::applyRequests(uint32_t bits) {
    // The filter and the frame count must restart together, because the filter fits host time
    // against framesCounted; old points beside a count back at zero would bend the fitted line.
    if (bits & requestResetHostTime) {
        link->hostTimeFilter.reset();
        framesCounted = 0.0;
    }
    if (bits & requestLatency) storeRelaxed(latencyMs, pendingLatencyMs.load(std::memory_order_relaxed));
    if (bits & requestSyncMode) storeRelaxed(syncMode, requestedSyncMode.load(std::memory_order_relaxed));
    if (bits & requestLoop) {
        SyncedClock::setLoopEnabled(pendingLoopEnabled.load(std::memory_order_relaxed));
        SyncedClock::setLoopStart(pendingLoopStart.load());
        SyncedClock::setLoopEnd(pendingLoopEnd.load());
    }
}

// Needs blockFrames to be set for this block already. The fit uses the frame count before this
// block is added, so the first block after a reset maps frame 0. The result lies one block
// duration plus the output latency offset after the fitted time.
std::chrono::microseconds MasterClockLink::hostTimeAtBlock(int64_t blockDuration) {
    const std::chrono::microseconds fitted = link->hostTimeFilter.sampleTimeToHostTime(framesCounted);
    framesCounted += blockFrames;
    return fitted + std::chrono::microseconds(blockDuration + hostTimeOffset.load(std::memory_order_relaxed));
}

// Sets startPosition, the beat at which the transport starts, and requested, the beat asked of the
// session at hostTime. With peers the start follows the shared bar; alone it may begin at once,
// and a clock master then only rounds and allows for latency.
template <class State>
void MasterClockLink::placeStart(const BeatTickTime& from, bool dropToBar, State& session,
                                 std::chrono::microseconds hostTime, BeatTickTime& requested) {
    const bool master = syncMode == syncMaster;
    const int64_t latency = latencyMs != 0 ? latencyTicks() : 0;
    const double bar = quantum();
    startPosition = from;
    requested = from;
    if (sessionPeerCount() > 0) {
        const int32_t wholeBar = int32_t(bar);
        // A bar shorter than one beat, such as 1/8 with a quantum of 0.5, gives wholeBar 0 and
        // must skip the modulo. Adding wholeBar before the second modulo keeps negative beats
        // right: beat -3 in 4/4 is 1 beat into its bar and drops to -4.
        if (dropToBar && wholeBar > 0) {
            const int32_t intoBar = ((startPosition.beat % wholeBar) + wholeBar) % wholeBar;
            startPosition = BeatTickTime(startPosition.beat - intoBar, 0);
        }
        requested = startPosition;
        if (master) {
            // The clock output runs `latency` ahead of the session; when the session's next bar comes
            // sooner than that, the start moves on to the bar after.
            const double beatsToNextBar = bar - session.phaseAtTime(hostTime, bar);
            // For example, with a bar of 4 beats and a phase of 3.5, half a beat is left; a
            // latency worth 0.75 beat does not fit, so the start moves on by 4 beats.
            if (beatsToNextBar * BeatTickTime::ticksPerBeat < double(latency)) {
                startPosition = shifted(startPosition, std::llround(bar * BeatTickTime::ticksPerBeat));
                requested = shifted(startPosition, -latency);
            }
        }
    } else if (master) {
        // Song position messages count in sixteenths, so the start is moved onto one. Asking the
        // session for a beat `latency` earlier leaves the MIDI output time to send its start ahead
        // of the transport.
        startPosition.roundUpToSixteenth();
        requested = latency > 0 ? shifted(startPosition, -latency) : startPosition;
    }
}

// Runs between capture and commit, so its changes to the session reach the peers in one step. A
// start only arms the two flags; processBlock's frame loop carries it out. The time signature is
// applied before the position, so a command holding both, as copyStateFrom sends, requests its
// beat with the new bar length.
template <class State>
void MasterClockLink::applyCommand(const LinkCommand& command, State& session,
                                   std::chrono::microseconds hostTime) {
    if (command.playing) {
        if (*command.playing) {
            BeatTickTime requested;
            placeStart(blockStart, true, session, hostTime, requested);
            session.setIsPlaying(true, hostTime);
            session.requestBeatAtTime(requested.beats, hostTime, quantum());
            startToSend = true;
            waitingForStart = true;
        } else {
            startToSend = false;
            waitingForStart = false;
            session.setIsPlaying(false, hostTime);
            SyncedClock::stop(command.rewind.value_or(false));
        }
    }
    if (command.tempo) session.setTempo(*command.tempo, hostTime);
    if (command.numerator && command.denominator) {
        storeRelaxed(numerator, *command.numerator);
        storeRelaxed(denominator, *command.denominator);
    }
    if (command.referencePosition) SyncedClock::setReferencePosition(*command.referencePosition);
    if (command.position) {
        BeatTickTime requested = *command.position;
        // While a start is still waiting, a new position also moves the beat it waits for, this
        // time without dropping to the bar.
        if (waitingForStart) placeStart(*command.position, false, session, hostTime, requested);
        SyncedClock::setPosition(*command.position);
        session.requestBeatAtTime(requested.beats, hostTime, quantum());
        positionChanged = true;
    }
}

void MasterClockLink::processBlock(ClockEventList&, ClockEventList& outgoing, ClockEventList&, uint32_t,
                                   int32_t deviceFrames, uint64_t) {
    const uint32_t bits = requestWord.exchange(0, std::memory_order_acq_rel);
    applyRequests(bits);

    blockFrames = engineFrames(deviceFrames);
    const uint32_t rate = engineSampleRate();
    const double microsecondsPerFrame = rate > 0 ? 1000000.0 / rate : 0.0;
    const int64_t blockDuration = std::llround(blockFrames * microsecondsPerFrame);
    const std::chrono::microseconds hostTime = hostTimeAtBlock(blockDuration);

    SessionState session = link->session.captureAudioSessionState();
    // Taken before the commands run, so MIDI Stop goes out only in a block where a command ends
    // actual playback; cancelling a start that was still waiting sends none.
    const bool wasPlaying = playing;
    commands.consumeAll([&](const LinkCommand& command) { applyCommand(command, session, hostTime); });
    link->session.commitAudioSessionState(session);
    if (bits & requestStart) SyncedClock::start();

    const bool master = syncMode == syncMaster;
    if (wasPlaying && !playing && master) outgoing.insertCopy(0, DETAIL::systemEvent(statusStop));
    // Read back from the session in each block, so a tempo set by a peer takes effect here just
    // like one set by a command.
    SyncedClock::setTempo(float(session.tempo()));

    const double bar = quantum();
    // Searches the block frame by frame for two moments: when the session reaches startPosition,
    // and, `latency` earlier, when MIDI start must leave. They may fall in different blocks, so
    // each has its own flag. At 10 ms latency the MIDI message goes out about 10 ms before the
    // transport starts.
    if (waitingForStart || startToSend) {
        const int64_t latencyMicroseconds = std::llround(latencySamplesNow() * microsecondsPerFrame);
        for (int32_t frame = 0; frame < blockFrames; ++frame) {
            const bool sending = startToSend && master;
            if (!waitingForStart && !sending) break;
            const auto at = hostTime + std::chrono::microseconds(std::llround(frame * microsecondsPerFrame));
            if (waitingForStart && session.beatAtTime(at, bar) >= startPosition.beats) {
                waitingForStart = false;
                SyncedClock::start();
            }
            if (sending && session.beatAtTime(at + std::chrono::microseconds(latencyMicroseconds), bar) >=
                               startPosition.beats) {
                startToSend = false;
                // Start and Continue go out at the frame whose clock pulse is the first the
                // receivers count, so the position they start from lines up with that pulse.
                const bool peers = sessionPeerCount() > 0;
                if (!peers)
                    outgoing.insertCopy(uint32_t(frame),
                                        DETAIL::songPositionEvent(statusSongPosition, startPosition));
                const bool fromTop = peers || startPosition == BeatTickTime();
                outgoing.insertCopy(uint32_t(frame),
                                    DETAIL::systemEvent(fromTop ? statusStart : statusContinue));
                positionChanged = true;
            }
        }
    }

    blockStartSession.setFromBeats(session.beatAtTime(hostTime, bar));
    blockEndSession.setFromBeats(
        session.beatAtTime(hostTime + std::chrono::microseconds(blockDuration), bar));
    // A stopped transport keeps its position although the session's beat runs on.
    if (playing) {
        blockStart = blockStartSession;
        blockEnd = blockEndSession;
    }
    // Re-seated only after a jump or a sent start. Otherwise the position advances by its own tick
    // count in advancePosition, so the pulses stay evenly spaced.
    if (positionChanged) midiClockPos = blockStartSession;
    advancePosition(outgoing);
    positionChanged = false;
}

// Moves the MIDI clock by whole ticks and carries the rounding rest: at 10.4 ticks a block it
// steps 10, 11, 10 with carries 0.4, -0.2, 0.2, so no drift builds up. The position advances in
// every sync mode, but events are made only as master, over a span shifted ahead by the latency.
void MasterClockLink::advancePosition(ClockEventList& outgoing) {
    const double ticksPerFrame = ticksPerSampleFor(tempo);
    const BeatTickTime before = midiClockPos;
    const double exact = blockFrames * ticksPerFrame + midiClockTickCarry;
    const int64_t whole = std::max<int64_t>(0, std::llround(exact));
    midiClockTickCarry = exact - double(whole);
    midiClockPos.addTicks(uint64_t(whole));
    if (syncMode != syncMaster) return;
    const int64_t latency = latencyTicks();
    const ClockSpan span{shifted(before, latency), shifted(midiClockPos, latency), blockFrames,
                         ClockSpan::framesPerBeatOf(before, midiClockPos, blockFrames)};
    const BeatTickTime jump =
        generateClockEvents(span, outgoing, true, playing, loopEnabled, loopStart, loopEnd);
    midiClockPos = DETAIL::movedBack(midiClockPos, jump);
}

} // namespace OV::AB
