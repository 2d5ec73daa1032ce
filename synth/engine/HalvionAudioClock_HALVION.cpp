// The engine's side of its clocks: the external-sync setting as the render checks it, the tempo the
// clocks and the motions run at (the host's under sync, else the engine's own), and the release of
// held envelopes when sync ends. The clocks themselves are the transport's (EngineTransport).
// Audio thread.
#include "synth/engine/HalvionAudio_HALVION.h"

#include "abFramework/SyncedClock_AB.h"
#include "synth/modules/InstrumentServices_DSP.h"

namespace OV::HALVION {

using OV::DSP::Float4;

bool HalvionAudio::followsExternalSync() const {
    return externalSync.load() != 0;
}

void HalvionAudio::applyTempoChange(uint32_t bits) {
    OV::AB::SyncedClock* host = clockTransport.hostClock();
    if (followsExternalSync() && host)
        tempo = Float4(host->currentTempo());
    else if (bits & 1)
        tempo = Float4(internalTempo.load());
    clockTransport.setTempo(tempo.first());
}

void HalvionAudio::followHostTempo() {
    OV::AB::SyncedClock* host = clockTransport.hostClock();
    if (!host) return;
    tempo = Float4(host->currentTempo());
    clockTransport.setTempo(tempo.first());
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::triggerHoldReset() {
    if (envelopeHoldRelease.load() && instrument)
        instrument->setParameter(ParameterId::envelopeHoldReset, 1.0f, originAudio);
}

void HalvionAudio::checkClockSync() {
    const uint8_t sync = externalSync.load();
    if (hostSyncSeen && !sync) triggerHoldReset();
    const bool changed = changes(ChangedWord::externalSync).exchange(0, std::memory_order_acq_rel) != 0;
    const bool flipped = sync != hostSyncSeen;
    hostSyncSeen = sync;
    if (changed || flipped) clockTransport.reset(sync != 0, tempo.first());
    if (changes(ChangedWord::clockRestart).exchange(0, std::memory_order_acq_rel) != 0)
        clockTransport.restartUnlessSynced(sync != 0);
    if (sync) followHostTempo();
}

} // namespace OV::HALVION
