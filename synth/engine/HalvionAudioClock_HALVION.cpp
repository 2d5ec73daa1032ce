// Engine clock and transport: the tempo the engine runs at, following the host's clock when
// external sync is on. Audio thread, except resetClocks and resetAllClocks, which the setters and
// state readers also run and which only set clock fields.
#include "synth/engine/HalvionAudio_HALVION.h"

#include "abFramework/SyncedClock_AB.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/Relaxed_DSP.h"

namespace OV::HALVION {

using OV::DSP::Float4;
using OV::DSP::relaxedLoad;

OV::AB::SyncedClock* HalvionAudio::hostClock() const {
    return instrument ? instrument->hostClock() : nullptr;
}

void HalvionAudio::applyTempoChange(uint32_t bits) {
    OV::AB::SyncedClock* host = hostClock();
    if (relaxedLoad(externalSync) && host)
        tempo = Float4(host->currentTempo());
    else if (bits & 1)
        tempo = Float4(relaxedLoad(internalTempo));
}

void HalvionAudio::updateTransport(uint32_t frames) {
    followHostLoop();
    const double rate = sampleRate > 0.0f ? static_cast<double>(sampleRate) : 1.0;
    OV::AB::BeatTickTime start = blockTransport.end;
    OV::AB::BeatTickTime end;
    end.setFromBeats(start.beats + static_cast<double>(tempo.first()) * frames / (rate * 60.0));
    blockTransport = OV::AB::ClockSpan::of(start, end, static_cast<int32_t>(frames));
}

void HalvionAudio::advanceClocks(uint32_t n) {
    (void)n;
}

void HalvionAudio::restartMotionClocks() {
    blockTransport = OV::AB::ClockSpan();
    if (OV::AB::SyncedClock* host = hostClock()) {
        blockTransport.start = host->blockStart;
        blockTransport.end = host->blockStart;
    }
}

void HalvionAudio::resetClocks() {
    OV::AB::SyncedClock* host = hostClock();
    if (relaxedLoad(externalSync) && host && host->isPlaying())
        restartMotionClocks();
    else
        blockTransport = OV::AB::ClockSpan();
    followHostLoop();
}

void HalvionAudio::resetAllClocks() {
    resetClocks();
}

void HalvionAudio::restartClocksUnlessSynced() {
    OV::AB::SyncedClock* host = hostClock();
    if (!relaxedLoad(externalSync) || !host || !host->isPlaying()) restartMotionClocks();
}

void HalvionAudio::followHostLoop() {}

void HalvionAudio::followHostTempo() {
    if (OV::AB::SyncedClock* host = hostClock()) tempo = Float4(host->currentTempo());
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::triggerHoldReset() {
    if (relaxedLoad(envelopeHoldRelease) && instrument) instrument->setParameter(136, 1.0f, originAudio);
}

void HalvionAudio::checkClockSync() {
    OV::AB::SyncedClock* host = hostClock();
    const uint8_t sync = relaxedLoad(externalSync);
    if (hostSyncSeen && !sync) triggerHoldReset();
    const bool changed = externalSyncChanged.exchange(0, std::memory_order_acq_rel) != 0;
    const bool flipped = sync != hostSyncSeen;
    hostSyncSeen = sync;
    if (changed || flipped) resetAllClocks();
    if (sync && host) followHostTempo();
}

} // namespace OV::HALVION
