// The engine clock and transport (see the header). Audio thread, except reset and setTempo.
#include "synth/engine/EngineTransport_HALVION.h"

#include "abFramework/SyncedClock_AB.h"
#include "synth/modules/InstrumentServices_DSP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

using OV::AB::BeatTickTime;
using OV::AB::ClockSpan;

// Runs the engine clock and the slot clocks through one span per block. update picks the span,
// either the host's block or a free-running one that begins where the last span ended, and advance
// then moves the clocks along it tick by tick. When the host's loop end falls inside a block,
// update splits it, hands out the first part and leaves the second pending for advance to switch
// to. update therefore has to come before the block's advance calls.
EngineTransport::EngineTransport(InstrumentServices* owner)
    : instrument(owner), clock(std::make_unique<MotionClock>(owner ? owner->hostInterface() : nullptr)) {}

// Copies the pointers, so the caller's array may go away, but the clocks themselves are not owned
// and must outlive their use here.
void EngineTransport::attachSlotClocks(MotionClock* const clocks[slotClockCount]) {
    std::copy(clocks, clocks + slotClockCount, slotClocks);
}

OV::AB::SyncedClock* EngineTransport::hostClock() const {
    return instrument ? instrument->hostClock() : nullptr;
}

// On false, out is left untouched; update relies on this when it reads the span back from the
// engine clock.
bool EngineTransport::readClockTransport(const OV::AB::SyncedClock& clock, ClockSpan& out) {
    if (!clock.playing) return false;
    out = ClockSpan::of(clock.blockStart, clock.blockEnd, clock.blockFrames);
    return true;
}

// followBlock comes first because the position is taken from the blockStart it sets. The loop
// fields must already be current, since insideLoop is worked out from them; a block starting
// exactly on loopEnd counts as outside.
void EngineTransport::setClockTransport(MotionClock& clock, const ClockSpan& span) {
    clock.followBlock(span.start, span.frames);
    clock.samplesIntoBlock = 0;
    clock.currentPosition = clock.blockStart;
    clock.insideLoop =
        clock.loopEnabled && clock.loopStart <= clock.blockStart && clock.blockStart < clock.loopEnd ? 1 : 0;
}

// With the loop off only the flag changes: the clocks keep their old loop bounds, which then mean
// nothing.
void EngineTransport::followHostLoop(bool synced) {
    OV::AB::SyncedClock* host = hostClock();
    const bool on = synced && host && host->playing && host->loopEnabled;
    auto apply = [&](MotionClock& c) {
        c.setLoopEnabled(on);
        if (!on) return;
        c.setLoopStart(host->loopStart);
        c.setLoopEnd(host->loopEnd);
    };
    apply(*clock);
    forEachSlotClock(apply);
}

void EngineTransport::update(uint32_t frames, bool synced, float sampleRate) {
    followHostLoop(synced);
    OV::AB::SyncedClock* host = hostClock();
    ClockSpan out;
    if (synced && host && readClockTransport(*host, out)) {
        jump.pending = false;
        if (host->loopEnabled && host->loopStart <= out.start && out.start < host->loopEnd &&
            host->loopEnd < out.end) {
            // For a loop from beat 0 to 4 and a block of 1000 frames from 3.9 to 4.1, a beat is
            // 5000 frames, so the first part gets 500 frames. The second gets the other 500 and
            // runs from 0 to 0.1. The min stops rounding from giving the first part more frames
            // than the block has.
            const double toEnd = host->loopEnd.beats - out.start.beats;
            const int32_t firstFrames =
                std::min(out.frames, static_cast<int32_t>(std::lround(toEnd * out.framesPerBeat)));
            jump.pending = true;
            jump.first = ClockSpan::of(out.start, host->loopEnd, firstFrames);
            const int64_t length = OV::AB::ticksBetween(host->loopEnd, host->loopStart);
            const BeatTickTime secondEnd = BeatTickTime::fromTicks(out.end.totalTicks() - length);
            jump.second = ClockSpan::of(host->loopStart, secondEnd, out.frames - firstFrames);
            out = jump.first;
        }
    } else {
        // The rate of 1 avoids a division by zero. At 120 bpm, 480 frames at 48000 Hz move the end
        // on by 0.02 beats.
        const double rate = sampleRate > 0.0f ? static_cast<double>(sampleRate) : 1.0;
        out.start = span.end;
        out.end.setFromBeats(out.start.beats + static_cast<double>(clock->tempo) * frames / (rate * 60.0));
        out.frames = static_cast<int32_t>(frames);
        out.framesPerBeat = ClockSpan::framesPerBeatOf(out.start, out.end, out.frames);
        jump.pending = false;
        jump.first = out;
    }
    setClockTransport(*clock, out);
    readClockTransport(*clock, span);
    forEachSlotClock([&](MotionClock& c) { setClockTransport(c, out); });
}

void EngineTransport::advance(uint32_t n) {
    // The clock wraps into the loop by itself, so its position may never pass the loop end: the
    // first part's frames tell as well.
    if (jump.pending && (clock->samplesIntoBlock >= static_cast<uint32_t>(jump.first.frames) ||
                         clock->currentPosition >= jump.first.end)) {
        // Cleared so that the switch happens once per block. The test runs before the n samples
        // are added, so a first part that ends inside a tick is left on the following call.
        jump.pending = false;
        setClockTransport(*clock, jump.second);
        readClockTransport(*clock, span);
        clock->advance(0);
        forEachSlotClock([&](MotionClock& c) {
            setClockTransport(c, jump.second);
            c.advance(0);
        });
    }
    clock->advance(n);
    forEachSlotClock([&](MotionClock& c) { c.advance(n); });
}

void EngineTransport::restartAtHost() {
    OV::AB::SyncedClock* host = hostClock();
    const BeatTickTime position = host ? host->blockStart : BeatTickTime();
    clock->jumpTo(position);
    span = ClockSpan();
    forEachSlotClock([&](MotionClock& c) { c.jumpTo(position); });
}

void EngineTransport::reset(bool synced, float bpm) {
    OV::AB::SyncedClock* host = hostClock();
    if (synced && host && host->isPlaying()) {
        restartAtHost();
    } else {
        clock->setTempo(bpm);
        if (host) clock->setTimeSignature(host->currentNumerator(), host->currentDenominator());
        clock->startFrom(BeatTickTime());
    }
    followHostLoop(synced);
}

// Under sync a playing host already places the clocks through update, so only the other cases
// jump.
void EngineTransport::restartUnlessSynced(bool synced) {
    OV::AB::SyncedClock* host = hostClock();
    if (!synced || !host || !host->isPlaying()) restartAtHost();
}

void EngineTransport::setTempo(float bpm) {
    clock->setTempo(bpm);
    forEachSlotClock([&](MotionClock& c) { c.setTempo(bpm); });
}

void EngineTransport::rewind() {
    clock->jumpTo(BeatTickTime());
}

} // namespace OV::HALVION
