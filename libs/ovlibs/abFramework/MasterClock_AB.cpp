// Shared operations of the transport clocks (see header). Audio thread except copyStateFrom.
#include "abFramework/MasterClock_AB.h"

#include <cmath>

namespace OV::AB {

namespace {

// Where a pulse at `position` falls in `span`, limited to the span's frames.
int64_t frameOf(const ClockSpan& span, const BeatTickTime& position) {
    // The offset from the span start is scaled by the span's frames per beat: at 24,000 frames per
    // beat, a pulse 6,000 ticks after the start is 0.025 beats in and lands on frame 600.
    const double beats = double(ticksBetween(position, span.start)) * BeatTickTime::beatsPerTick;
    int64_t frame = std::llround(beats * span.framesPerBeat);
    // Rounding can push a pulse just before the span's end onto the frame count itself, which is
    // one past the last frame, so it is pulled back. A span without frames skips this limit, as
    // frames - 1 would be negative.
    if (span.frames != 0 && frame >= span.frames)
        frame = span.frames - 1;
    else if (frame < 0)
        frame = 0;
    return frame;
}

// The start must lie inside the loop, which also implies loopStart < loopEnd. The loop length is
// therefore positive whenever this holds, and the wrapping in generateClockEvents shortens its
// piece on each turn.
bool crossesLoopEnd(const ClockSpan& span, bool loopEnabled, const BeatTickTime& loopStart,
                    const BeatTickTime& loopEnd) {
    return loopEnabled && loopStart <= span.start && span.start < loopEnd && loopEnd < span.end;
}

} // namespace

double ClockSpan::framesPerBeatOf(const BeatTickTime& start, const BeatTickTime& end, int32_t frames) {
    const int64_t ticks = ticksBetween(end, start);
    if (frames == 0 || ticks <= 0) return 0.0;
    // 512 frames over 5,120 ticks are 0.02133 beats, which gives 24,000 frames per beat.
    return double(frames) / (double(ticks) * BeatTickTime::beatsPerTick);
}

namespace DETAIL {

MidiEvent systemEvent(uint8_t status, int32_t port) {
    MidiEvent event = MidiEvent::midiMessage(status, 0, 0);
    event.port = port;
    return event;
}

MidiEvent songPositionEvent(uint8_t status, const BeatTickTime& position, int32_t port) {
    // Beat 2, tick 130,000 gives 2 + 8 = 10 sixteenths, and the remaining 10,000 ticks go into the
    // value word. The two data bytes hold 14 bits, so the count they carry starts again at 0 from
    // beat 4096.
    const uint32_t sixteenths = position.beat < 0
                                    ? 0
                                    : uint32_t(position.tick / BeatTickTime::ticksPerSixteenth) +
                                          uint32_t(position.beat) * BeatTickTime::sixteenthsPerBeat;
    MidiEvent event =
        MidiEvent::midiMessage(status, uint8_t(sixteenths & 0x7F), uint8_t((sixteenths >> 7) & 0x7F));
    event.port = port;
    setSongPositionTicks(event, position.tick % BeatTickTime::ticksPerSixteenth);
    return event;
}

void AtomicPosition::store(const BeatTickTime& position) {
    const BeatTickTime normal = BeatTickTime::fromTicks(position.totalTicks());
    // One word for both parts means a reader can't pair the beat of one store with the tick of
    // another. The order is relaxed, so the word alone publishes nothing else; MasterClockMidi
    // gets its ordering from the request bit it sets afterwards.
    word.store(uint64_t(uint32_t(normal.beat)) << 32 | uint32_t(normal.tick), std::memory_order_relaxed);
}

BeatTickTime AtomicPosition::load() const {
    const uint64_t value = word.load(std::memory_order_relaxed);
    return BeatTickTime(int32_t(uint32_t(value >> 32)), int32_t(uint32_t(value)));
}

} // namespace DETAIL

MasterClock::MasterClock(InterfaceBase* clockHost, float initialTempo)
    : SyncedClock(clockHost, initialTempo) {}

MasterClock::~MasterClock() = default;

double MasterClock::ticksPerSampleFor(double bpm) const {
    const uint32_t rate = engineSampleRate();
    // 120 bpm at 48,000 Hz gives 10 ticks per sample.
    return rate > 0 ? bpm * 4000.0 / rate : 0.0;
}

void MasterClock::advanceBlock() {
    // The carry stops rounding errors from adding up. With 696.6 ticks per block, the first block
    // moves 697 and carries -0.4; the next has 696.2, moves 696 and carries 0.2.
    const double exact = blockFrames * ticksPerSample + tickCarry;
    int64_t whole = std::llround(exact);
    if (whole < 0) whole = 0;
    tickCarry = exact - double(whole);
    const BeatTickTime before = runningPosition;
    runningPosition.addTicks(uint64_t(whole));
    // The running position has moved even when stopped; blockStart and blockEnd then keep their
    // previous span.
    if (playing) {
        blockStart = before;
        blockEnd = runningPosition;
    }
}

void MasterClock::copyStateFrom(const MasterClock& other) {
    setTempo(other.getTempo());
    setTimeSignature(other.getTimeSignatureNumerator(), other.getTimeSignatureDenominator());
    setPosition(other.blockStart);
    setReferencePosition(other.referencePosition);
    setLoopStart(other.loopStart);
    setLoopEnd(other.loopEnd);
    setLoopEnabled(other.loopEnabled);
    // Read through the getter, not the field, so that a mode still waiting to be applied is copied
    // too.
    setSyncMode(other.getSyncMode());
    setLatencyMs(uint32_t(other.getLatencyMs()));
    // A stopped clock is copied without rewinding, because stop(true) would discard the position
    // handed over above.
    if (other.isPlaying())
        start();
    else
        stop(false);
}

void MasterClock::insertClockPulses(const ClockSpan& span, ClockEventList& list, uint32_t firstOffset,
                                    bool plain, bool withPosition) {
    BeatTickTime pulse = span.start;
    pulse.roundUpToPulse();
    // The end is exclusive, so a pulse exactly on a block boundary belongs to the following block
    // and is not sent twice. Bare pulses also run before beat 0, while pulses with a position are
    // left out there.
    for (; pulse < span.end; pulse.addTicks(BeatTickTime::ticksPerPulse)) {
        const uint32_t time = firstOffset + uint32_t(frameOf(span, pulse));
        if (plain)
            list.insertCopy(time, DETAIL::systemEvent(statusClock));
        else if (pulse.beat >= 0 && withPosition)
            list.insertCopy(time, DETAIL::songPositionEvent(statusClock, pulse));
    }
}

BeatTickTime MasterClock::generateClockEvents(const ClockSpan& span, ClockEventList& list, bool plain,
                                              bool withPosition, bool loopEnabled,
                                              const BeatTickTime& loopStart, const BeatTickTime& loopEnd) {
    if (!crossesLoopEnd(span, loopEnabled, loopStart, loopEnd)) {
        insertClockPulses(span, list, 0, plain, withPosition);
        return BeatTickTime();
    }

    const int64_t loopLength = ticksBetween(loopEnd, loopStart);
    int64_t jumped = 0;
    uint32_t offset = 0;
    ClockSpan piece = span;
    // A loop shorter than the block wraps several times here. Example with a loop from 0:0 to 1:0
    // and a block from tick 230,000 to 250,000 over 2,000 frames: the head takes 1,000 frames, the
    // rest runs from 0 to 10,000, and 240,000 is returned.
    while (crossesLoopEnd(piece, loopEnabled, loopStart, loopEnd)) {
        const double beatsToEnd = double(ticksBetween(loopEnd, piece.start)) * BeatTickTime::beatsPerTick;
        int64_t headFrames = std::llround(beatsToEnd * span.framesPerBeat);
        if (headFrames > piece.frames) headFrames = piece.frames;
        if (headFrames < 0) headFrames = 0;
        // The pieces keep the whole block's frames per beat; deriving it again from rounded head
        // frames would shift the pulses.
        insertClockPulses(ClockSpan{piece.start, loopEnd, int32_t(headFrames), span.framesPerBeat}, list,
                          offset, plain, withPosition);
        offset += uint32_t(headFrames);
        jumped += loopLength;
        // A pulse on the MIDI outputs is a beat-clock tick to every receiver, so the wrap's position
        // marker goes only into lists that carry position pulses.
        if (!plain && withPosition && loopStart.tick == 0 && loopStart.beat >= 0)
            list.insertCopy(offset, DETAIL::songPositionEvent(statusClock, loopStart));
        // The end moves back by one loop length along with the start, so the piece covers just the
        // ticks and frames still left.
        piece = ClockSpan{loopStart, BeatTickTime::fromTicks(piece.end.totalTicks() - loopLength),
                          piece.frames - int32_t(headFrames), span.framesPerBeat};
    }
    insertClockPulses(piece, list, offset, plain, withPosition);
    return BeatTickTime::fromTicks(jumped);
}

} // namespace OV::AB
