// One of the synth's two polyphonic insert effects: the selected type, the two modulated insert
// parameters, the type's fixed coefficients, the per-voice memories and delay lines that the
// engine's insert kernels work on, and the insert's record in the engine-state stream.
//
// Threads: the editing side (user interface or a state load on another thread) only stores the type
// and the off flag, raises `needsApply` and publishes slot blocks through the hand-over reader. The
// audio thread applies them at its control tick (coefficients, ranges, memories) and runs the voice
// operations. The delay buffer is (re)allocated only by setSampleRate and setLaneCount, which the
// engine calls while the audio thread does not render.
#pragma once

#include "synth/modules/AtomicReader_DSP.h"
#include "synth/modules/EngineContext_DSP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/LaneDelayLine_DSP.h"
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

    // Per-lane values of a lane group: m0 is the voice's key in octaves (`setVoiceKey`), the others
    // belong to the kernels (their coefficients and states).
    static constexpr int32_t laneValueCount = 20;
    static constexpr int32_t keyValueIndex = 0;
    // The frequency shifter's quadrature oscillator, which a cleared lane restarts at (1, 0).
    static constexpr int32_t phasorCosineIndex = 18;
    static constexpr int32_t phasorSineIndex = 19;

    struct LaneGroup {
        alignas(16) float values[laneValueCount][4] = {};
        // Each lane's own region of the delay buffer; null without a buffer.
        float* delay[4] = {};

        OV::DSP::Float4 value(int32_t k) const { return OV::DSP::Float4::load(values[k]); }
        void setValue(int32_t k, OV::DSP::Float4 x) { x.store(values[k]); }
    };

    // What the kernels read of the type: three vectors of coefficients, the effective type and the
    // rate they were computed for.
    struct Coefficients {
        alignas(16) float vectors[3][4] = {};
        int32_t type = none;
        float rate = 1.0f;

        OV::DSP::Float4 vector(int32_t k) const { return OV::DSP::Float4::load(vectors[k]); }
    };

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
    // Binds slot 1 and slot 2 to their parameters (two sub-slots each) and gives the hand-over
    // reader those settings as its newest ones.
    void bindSlots(int32_t slot1Parameter, int32_t slot2Parameter);
    // Clears the memories of the effective type in every lane.
    void reset() override;
    // Rebuilds the delay buffer for the module rate, then applies the type.
    void setSampleRate() override;
    // Voice lanes, rounded up to a multiple of 4 (4 to 64); a change rebuilds the delay buffer.
    void setLaneCount(int32_t count);
    // The coefficients follow the engine's voice-chain rate.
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
    // Computes the type's coefficients, clears every lane's memories for it and sets the ranges.
    void applyType();
    void resetLane(int32_t lane);
    void setVoiceKey(int32_t lane, float value);
    // The engine moves a voice from lane `from` to lane `to`.
    void copyVoice(int32_t to, int32_t from);

    // The type the kernels see: "None" while off, and while there is no delay buffer.
    int32_t effectiveType() const { return coefficients.type; }
    // How much of the vibrato the insert's second parameter follows: the sample-and-hold rate is a
    // pitch, so while that type is selected and the insert is on it moves with the vibrato like the
    // oscillators; every other type ignores it.
    float vibratoFollow() const;
    bool hasDelayBuffer() const { return !delayBuffer.empty(); }

    // Fields -----------------------------------------------------------------------------------------

    int32_t menuType = 0;
    int32_t type = none;
    uint8_t off = 0;
    // Set by the editing side, taken by the control update.
    std::atomic<int32_t> needsApply{0};

    Saturn slot1;
    Saturn slot2;
    Coefficients coefficients;
    LaneGroup groups[EngineContext::laneGroups];

    // The lines' common sizes (each lane's line is `delaySize.length` samples, `stride` apart).
    DelayLineSize delaySize;
    int32_t stride = 0;
    OV::DSP::Int4 delayLength;
    OV::DSP::Int4 delayReadLimit;
    OV::DSP::Float4 maxDelay;
    OV::DSP::Float4 minDelay;

    int32_t lanes = EngineContext::voiceLanes;
    DelayBuffer delayBuffer;

    EngineContext* engine = nullptr;
    AtomicReader<SingleInsert> reader;

private:
    void rebuildDelayBuffer();
    void clearLane(int32_t lane, int32_t internalType);
    void refresh(uint32_t bits, int32_t origin) const;
    // The reader's newest settings become the live slots' (audio side: only when no producer holds
    // the reader).
    void syncWorkingFromLive(bool audioSide);
    int32_t selectedType() const;
};

} // namespace OV::HALVION
