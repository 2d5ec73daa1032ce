// Engine clock and transport: the engine's tempo clock and the clocks of the motion slots follow
// the host's clock block by block while external sync is on and the host plays, including the
// host's loop (a block that crosses the loop end continues from the loop start inside the same
// block); otherwise they run freely from the engine's own tempo.
// Audio thread, except resetClocks and resetAllClocks, which the setters and state readers also
// run and which only set clock fields.
#include "synth/engine/HalvionAudio_HALVION.h"

#include "abFramework/SyncedClock_AB.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/Relaxed_DSP.h"

#include <cmath>

namespace OV::HALVION {

using OV::AB::BeatTickTime;
using OV::AB::ClockSpan;
using OV::DSP::Float4;
using OV::DSP::relaxedLoad;

OV::AB::SyncedClock* HalvionAudio::hostClock() const {
    return instrument ? instrument->hostClock() : nullptr;
}

MotionClock* HalvionAudio::motionSlotClock(int32_t slot) const {
    if (slot < 0 || slot >= motionSlots) return nullptr;
    SaturnModulator* source = sources[Source::firstMotionSlot + slot];
    return source ? static_cast<MotionBase*>(source) : nullptr;
}

bool HalvionAudio::readClockTransport(const OV::AB::SyncedClock& clock, ClockSpan& out) {
    if (!clock.playing) return false;
    out = ClockSpan::of(clock.blockStart, clock.blockEnd, clock.blockFrames);
    return true;
}

void HalvionAudio::setClockTransport(MotionClock& clock, const ClockSpan& span) {
    clock.followBlock(span.start, span.frames);
    clock.samplesIntoBlock = 0;
    clock.currentPosition = clock.blockStart;
    clock.insideLoop =
        clock.loopEnabled && clock.loopStart <= clock.blockStart && clock.blockStart < clock.loopEnd ? 1 : 0;
}

void HalvionAudio::followHostLoop() {
    OV::AB::SyncedClock* host = hostClock();
    const bool on = relaxedLoad(externalSync) && host && host->playing && host->loopEnabled;
    auto apply = [&](MotionClock& clock) {
        clock.setLoopEnabled(on);
        if (!on) return;
        clock.setLoopStart(host->loopStart);
        clock.setLoopEnd(host->loopEnd);
    };
    apply(*engineClock);
    for (int32_t slot = 0; slot < motionSlots; ++slot)
        if (MotionClock* clock = motionSlotClock(slot)) apply(*clock);
}

void HalvionAudio::updateTransport(uint32_t frames) {
    followHostLoop();
    OV::AB::SyncedClock* host = hostClock();
    ClockSpan out;
    if (relaxedLoad(externalSync) && host && readClockTransport(*host, out)) {
        loopJump.pending = false;
        if (host->loopEnabled && host->loopStart <= out.start && out.start < host->loopEnd &&
            host->loopEnd < out.end) {
            const double toEnd = host->loopEnd.beats - out.start.beats;
            const int32_t firstFrames =
                std::min(out.frames, static_cast<int32_t>(std::lround(toEnd * out.framesPerBeat)));
            loopJump.pending = true;
            loopJump.first = ClockSpan::of(out.start, host->loopEnd, firstFrames);
            const int64_t length = OV::AB::ticksBetween(host->loopEnd, host->loopStart);
            const BeatTickTime secondEnd = BeatTickTime::fromTicks(out.end.totalTicks() - length);
            loopJump.second = ClockSpan::of(host->loopStart, secondEnd, out.frames - firstFrames);
            out = loopJump.first;
        }
    } else {
        const double rate = sampleRate > 0.0f ? static_cast<double>(sampleRate) : 1.0;
        out.start = blockTransport.end;
        out.end.setFromBeats(out.start.beats +
                             static_cast<double>(engineClock->tempo) * frames / (rate * 60.0));
        out.frames = static_cast<int32_t>(frames);
        out.framesPerBeat = ClockSpan::framesPerBeatOf(out.start, out.end, out.frames);
        loopJump.pending = false;
        loopJump.first = out;
    }
    setClockTransport(*engineClock, out);
    readClockTransport(*engineClock, blockTransport);
    for (int32_t slot = 0; slot < motionSlots; ++slot)
        if (MotionClock* clock = motionSlotClock(slot)) setClockTransport(*clock, out);
}

void HalvionAudio::advanceClocks(uint32_t n) {
    // The clock wraps into the loop by itself, so its position may never pass the loop end: the
    // first part's frames tell as well.
    if (loopJump.pending && (engineClock->samplesIntoBlock >= static_cast<uint32_t>(loopJump.first.frames) ||
                             engineClock->currentPosition >= loopJump.first.end)) {
        loopJump.pending = false;
        setClockTransport(*engineClock, loopJump.second);
        readClockTransport(*engineClock, blockTransport);
        engineClock->advance(0);
        for (int32_t slot = 0; slot < motionSlots; ++slot) {
            if (MotionClock* clock = motionSlotClock(slot)) {
                setClockTransport(*clock, loopJump.second);
                clock->advance(0);
            }
        }
    }
    engineClock->advance(n);
    for (int32_t slot = 0; slot < motionSlots; ++slot)
        if (MotionClock* clock = motionSlotClock(slot)) clock->advance(n);
}

void HalvionAudio::restartMotionClocks() {
    OV::AB::SyncedClock* host = hostClock();
    const BeatTickTime position = host ? host->blockStart : BeatTickTime();
    engineClock->jumpTo(position);
    blockTransport = ClockSpan();
    for (int32_t slot = 0; slot < motionSlots; ++slot)
        if (MotionClock* clock = motionSlotClock(slot)) clock->jumpTo(position);
}

void HalvionAudio::resetClocks() {
    OV::AB::SyncedClock* host = hostClock();
    if (relaxedLoad(externalSync) && host && host->isPlaying()) {
        restartMotionClocks();
    } else {
        engineClock->setTempo(tempo.first());
        if (host) engineClock->setTimeSignature(host->currentNumerator(), host->currentDenominator());
        engineClock->startFrom(BeatTickTime());
    }
    followHostLoop();
}

void HalvionAudio::resetAllClocks() {
    resetClocks();
}

void HalvionAudio::restartClocksUnlessSynced() {
    OV::AB::SyncedClock* host = hostClock();
    if (!relaxedLoad(externalSync) || !host || !host->isPlaying()) restartMotionClocks();
}

void HalvionAudio::applyTempoChange(uint32_t bits) {
    OV::AB::SyncedClock* host = hostClock();
    if (relaxedLoad(externalSync) && host)
        tempo = Float4(host->currentTempo());
    else if (bits & 1)
        tempo = Float4(relaxedLoad(internalTempo));
    engineClock->setTempo(tempo.first());
    for (int32_t slot = 0; slot < motionSlots; ++slot)
        if (MotionClock* clock = motionSlotClock(slot)) clock->setTempo(tempo.first());
}

void HalvionAudio::followHostTempo() {
    OV::AB::SyncedClock* host = hostClock();
    if (!host) return;
    tempo = Float4(host->currentTempo());
    engineClock->setTempo(tempo.first());
    for (int32_t slot = 0; slot < motionSlots; ++slot)
        if (MotionClock* clock = motionSlotClock(slot)) clock->setTempo(tempo.first());
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::triggerHoldReset() {
    if (relaxedLoad(envelopeHoldRelease) && instrument) instrument->setParameter(136, 1.0f, originAudio);
}

void HalvionAudio::checkClockSync() {
    const uint8_t sync = relaxedLoad(externalSync);
    if (hostSyncSeen && !sync) triggerHoldReset();
    const bool changed = externalSyncChanged.exchange(0, std::memory_order_acq_rel) != 0;
    const bool flipped = sync != hostSyncSeen;
    hostSyncSeen = sync;
    if (changed || flipped) resetAllClocks();
    if (sync) followHostTempo();
}

} // namespace OV::HALVION
