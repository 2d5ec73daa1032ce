// One of the synth's two polyphonic insert effects: the selected type, the two modulated insert
// parameters, the kind's set-up the engine's insert kernels play (`InsertSetup`), and the insert's
// record in the engine-state stream. The per-voice lanes (memories, coefficients, the voice's key
// and the delay lines) live in the engine's lane store, the voice chain; the module sees them
// through a view and clears, moves and keys them there.
//
// Threads: the editing side (user interface or a state load on another thread) only stores the type
// and the off flag, raises `needsApply` and publishes slot blocks through the hand-over reader. The
// audio thread applies them at its control tick (set-up, ranges, lanes) and runs the voice
// operations. Nothing here allocates.
#pragma once

#include "gp/Shared_GP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/AtomicReader_DSP.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/InsertKernels_DSP.h"
#include "synth/modules/LaneView_DSP.h"
#include "synth/modules/OldEffectBase_DSP.h"
#include "synth/modules/Saturn_DSP.h"

#include <atomic>
#include <cstdint>

namespace OV::HALVION {

class SingleInsert : public OV::DSP::OldEffectBase {
public:
    // The hand-over block: slot 1, slot 2.
    using ReadData = SaturnReadData<2>;

    static constexpr uint32_t recordVersion = 4;

    // Internal types, as the kernels number them.
    enum Type : int32_t {
        delay = 0,
        sampleAndHold = 1,
        bitcrusher = 2,
        frequencyShifter = 3,
        highLowFilter = 4,
        sineShaper = 5,
        parabolicShaper = 6,
        hardclipper = 7,
        none = 8,
    };
    static constexpr int32_t typeCount = 9;

    // The type parameter's menu, in menu order.
    struct TypeName {
        const char* shortName;
        const char* longName;
        int32_t internalType;
    };
    static constexpr int32_t menuTypeCount = 9;
    static const TypeName menuTypes[menuTypeCount];
    // The internal type of a menu index, or -1 for an index the menu does not have.
    static int32_t internalTypeFor(int32_t menuIndex);

    // The key-tracking source whose output slot 2 adds for the pitched types ("S & H", "FrqShift"),
    // and the scale that source must divide by so that the tracked key keeps its octaves through
    // slot 2's range mapping.
    static constexpr int32_t keyTrackingSource = Source::firstKeyTracking + 4;
    static constexpr float keyTrackingScale = 32.0f / 3.0f;

    // Saturn range of one slot for one internal type.
    using SlotRange = SaturnRange;
    struct TypeRanges {
        SlotRange slot1;
        SlotRange slot2;
        bool keyTracked;
    };
    static TypeRanges rangesFor(int32_t internalType);

    SingleInsert() = default;
    ~SingleInsert() override = default;

    // Binding and life cycle -------------------------------------------------------------------------

    // Stores the engine, then init.
    void attach(EngineContext* owner);
    bool init() override;
    // Binds slot 1 and slot 2 to the parameters of insert `insertIndex` (0 or 1) and gives the
    // hand-over reader those settings as its newest ones.
    void bindSlots(int32_t insertIndex);
    // The insert's lanes in the engine's lane store.
    void attachLanes(LaneView<InsertLanes> lanes);
    // Every lane starts afresh (states zeroed, lines restarted, the oscillator at (1, 0)).
    void reset() override;
    // Applies the type at the rate the voices run at (the engine's filter rate, else `sampleRate`).
    void setSampleRate() override;
    // Voice lanes, rounded up to a multiple of 4 (4 to 64).
    void setLaneCount(int32_t count);
    // The set-up follows the engine's voice-chain rate.
    void refreshRate();

    bool readState(OV::GP::Stream& stream, int32_t origin) override;
    bool writeState(OV::GP::Stream& stream) override;

    // Editing side -----------------------------------------------------------------------------------

    // Selects a menu index; unknown or unchanged indexes are ignored (false). Deferred: the audio
    // thread applies it at its next control update; immediate (audio thread only): applied now.
    bool setType(int32_t menuIndex, bool deferred);
    // While off the kernels see type "None"; the selected type is kept.
    void setOff(bool value);
    // Publishes an edit of the slots for the audio thread: `edit(block)` changes a copy of the
    // newest settings. False when no block could be had (the edit is lost).
    template <class Edit> bool editSlots(Edit&& edit) {
        if (!reader.publish(edit)) return false;
        needsApply.store(1, std::memory_order_release);
        return true;
    }

    // Audio side -------------------------------------------------------------------------------------

    // Takes `needsApply`; when it was set, applies the newest published slot block and the type.
    // Returns whether anything changed.
    bool controlUpdate();
    // Writes the effective kind's set-up (a new kind starts every lane afresh) and sets the ranges.
    void applyType();
    // A voice starts in `lane`: its states are zeroed, its line restarts, its oscillator is at (1, 0).
    void resetLane(int32_t lane);
    // The voice's key in octaves, the frequency shifter's reference pitch.
    void setVoiceKey(int32_t lane, float value);
    // The engine moves a voice from lane `from` to lane `to`: values, coefficients and states are
    // copied and the delay lines exchanged, so the delayed signal moves with the voice.
    void copyVoice(int32_t to, int32_t from);

    // The type the kernels see: "None" while off, and a delay without lines in the lane store.
    int32_t effectiveType() const { return setup.kind; }
    // How much of the vibrato the insert's second parameter follows: the sample-and-hold rate is a
    // pitch, so while that type is selected and the insert is on it moves with the vibrato like the
    // oscillators; every other type ignores it.
    float vibratoFollow() const;
    bool hasDelayLines() const { return !store.empty() && store[0].line.lanes[0] != nullptr; }

    // Fields -----------------------------------------------------------------------------------------

    OV::GP::Shared<int32_t> menuType = 0;
    OV::GP::Shared<int32_t> type = none;
    OV::GP::Shared<uint8_t> off = 0;
    // Set by the editing side, taken by the control update.
    std::atomic<int32_t> needsApply{0};

    Saturn slot1;
    Saturn slot2;
    // What the kernels play and the rate it is computed for.
    InsertSetup setup;
    float rate = 1.0f;
    // The insert's lanes in the engine's lane store; empty until the engine attaches them.
    LaneView<InsertLanes> store;

    int32_t lanes = EngineContext::voiceLanes;

    EngineContext* engine = nullptr;
    AtomicReader<SingleInsert> reader;

private:
    float voiceRate() const;
    void refresh(uint32_t bits, int32_t origin) const;
    // The reader's newest settings become the live slots' (audio side: only when no producer holds
    // the reader).
    void syncWorkingFromLive(bool audioSide);
    int32_t selectedType() const;
};

} // namespace OV::HALVION
