// The engine clock and transport: the engine's tempo clock and the clocks of the motion slots follow
// the host's clock block by block while the engine follows external sync and the host plays,
// including the host's loop (a block that crosses the loop end continues from the loop start inside
// the same block); otherwise they run freely from the engine clock's tempo.
//
// Threads: the audio thread, except reset and setTempo, which the engine's setters and state readers
// also run and which only set clock fields.
#pragma once

#include "abFramework/MasterClock_AB.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/MotionClock_DSP.h"

#include <cstdint>
#include <memory>

namespace OV::AB {
class SyncedClock;
}

namespace OV::HALVION {

class InstrumentServices;

class EngineTransport {
public:
    static constexpr int32_t slotClockCount = EngineContext::motionSlots;

    // A block that crosses the host's loop end: the part up to the end, then the part from the loop
    // start on.
    struct LoopJump {
        bool pending = false;
        OV::AB::ClockSpan first;
        OV::AB::ClockSpan second;
    };

    // The engine clock runs on the instrument's host interface; the host's current clock is the
    // instrument's.
    explicit EngineTransport(InstrumentServices* instrument);
    EngineTransport(const EngineTransport&) = delete;
    EngineTransport& operator=(const EngineTransport&) = delete;

    // The clocks of the motion slots (null for a slot without one).
    void attachSlotClocks(MotionClock* const clocks[slotClockCount]);

    // `synced` below: the engine follows external sync. Once per block before the sample loop: the
    // span the clocks run through, at the engine's sample rate.
    void update(uint32_t frames, bool synced, float sampleRate);
    // Every control tick: the clocks move on by n engine samples (into the loop's second part once the
    // first has played).
    void advance(uint32_t n);
    // MIDI Start or Reset under external sync: every clock jumps to the host position.
    void restartAtHost();
    // Synced to a playing host: restartAtHost. Otherwise the engine clock starts again from the start
    // at `bpm`, in the host's time signature. Then every clock follows the host's loop, or none.
    void reset(bool synced, float bpm);
    void restartUnlessSynced(bool synced);
    // The engine clock and every motion slot's clock take the tempo.
    void setTempo(float bpm);
    // The engine clock jumps to the start (reset and suspend of the engine).
    void rewind();

    // The host's current transport clock, or null.
    OV::AB::SyncedClock* hostClock() const;
    const MotionClock& engineClock() const { return *clock; }
    // The span of the current block, as the engine clock runs through it.
    const OV::AB::ClockSpan& blockSpan() const { return span; }
    const LoopJump& loopJump() const { return jump; }

    // False when the clock is not playing; else the span of its current block.
    static bool readClockTransport(const OV::AB::SyncedClock& clock, OV::AB::ClockSpan& out);
    // The clock follows the block of `span`; the position inside the block starts again.
    static void setClockTransport(MotionClock& clock, const OV::AB::ClockSpan& span);

private:
    void followHostLoop(bool synced);
    template <class F> void forEachSlotClock(F&& f) {
        for (MotionClock* slot : slotClocks)
            if (slot) f(*slot);
    }

    InstrumentServices* instrument = nullptr;
    std::unique_ptr<MotionClock> clock;
    MotionClock* slotClocks[slotClockCount] = {};
    OV::AB::ClockSpan span;
    LoopJump jump;
};

} // namespace OV::HALVION
