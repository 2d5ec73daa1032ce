// One of the two master effect slots ("FX 1", "FX 2"): the selected effect type, the dry/wet and
// three effect parameters as Saturn slots, the tempo sync of the synced delay, and the parameters
// mapped and ramped over 20 ms at every control tick. The module writes what the engine's
// master-effect kernels play, the kernels' parameters of its slot, and clears their memories and
// delay lines (the engine's master section holds both; the module works on them through pointers).
// It writes them at its own steps only: the type's fixed parameters when a type is applied, the
// mapped ones at the control tick and the ramped ones at each ramp step; the render only reads them.
//
// Threads: the editing side stores the type, the off flag and the sync settings, raises `changed`
// and publishes slot blocks through the hand-over reader; the audio thread applies them at its
// control tick, maps the parameters and writes the kernels' parameters. Nothing here allocates.
#pragma once

#include "gp/Shared_GP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/AtomicReader_DSP.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/MasterEffectKernels_DSP.h"
#include "synth/modules/OldEffectBase_DSP.h"
#include "synth/modules/ParameterRamp_DSP.h"
#include "synth/modules/Saturn_DSP.h"

#include <atomic>
#include <cstdint>

namespace OV::HALVION {

class SingleMasterEffect : public OV::DSP::OldEffectBase {
public:
    // The hand-over block: dry/wet, parameters 2, 3, 4.
    using ReadData = SaturnReadData<4>;

    static constexpr uint32_t recordVersion = 3;

    // Internal types, as the kernels number them.
    enum Type : int32_t {
        reverb = 0,
        smallReverb = 1,
        flangerPositive = 2,
        flangerPositiveMono = 3,
        flangerNegative = 4,
        flangerNegativeMono = 5,
        chorus = 6,
        chorusMono = 7,
        chorusEnsemble = 8,
        phaser = 9,
        phaserMono = 10,
        delay = 11,
        syncedDelay = 12,
        dimensionExpander = 13,
        classicTube = 14,
        teleTube = 15,
        braunerTube = 16,
        none = 17,
    };
    static constexpr int32_t typeCount = 18;

    struct TypeName {
        const char* shortName;
        const char* longName;
        int32_t internalType;
    };
    static constexpr int32_t menuTypeCount = 18;
    static constexpr int32_t menuNone = 17;
    static const TypeName menuTypes[menuTypeCount];
    // The internal type of a menu index, or -1 for an index the menu does not have.
    static int32_t internalTypeFor(int32_t menuIndex);
    // "C Tube", "T Tube", "B Tube": the second slot does not take them.
    static bool isTubeMenu(int32_t menuIndex) {
        return menuIndex == 13 || menuIndex == 15 || menuIndex == 16;
    }

    // Slot indexes.
    static constexpr int32_t dryWetSlot = 0;
    static constexpr int32_t slotCount = 4;

    // Tempo sync of the synced delay, per side (left 0, right 1): ratio = numerator / denominator,
    // a fraction of a 4/4 bar.
    static constexpr int32_t left = 0;
    static constexpr int32_t right = 1;
    static constexpr int32_t denominatorCount = 8;
    static constexpr int32_t denominators[denominatorCount] = {1, 2, 4, 8, 12, 16, 24, 32};
    struct SyncSettings {
        OV::GP::Shared<int32_t> numerator[2] = {1, 1};
        OV::GP::Shared<int32_t> denominatorIndex[2] = {2, 2};
        OV::GP::Shared<float> ratio[2] = {0.25f, 0.25f};
    };
    // The delay lines of the delay types hold this long a history (seconds), left and right.
    static constexpr float delayLineSeconds[2] = {1.5f, 1.5008f};

    // The applied type and what the module keeps of it between its steps: the tube flag, the master
    // rate R and the filter rate R2 it is set up for, the reverbs' taps into the pre-delay and the
    // lanes that feed the network the direct signal instead of the pre-delayed one (both for the
    // small reverb), and the ramps of the type's target vectors (for the reverbs: bank A's four base
    // times in seconds, bank B's being 2^0.0916667 times longer; bank A's and bank B's decay gains;
    // diffusion, the two damping gains and dry/wet).
    struct State {
        int32_t type = none;
        uint8_t tube = 0;
        float masterRate = 1.0f;
        float filterRate = 1.0f;
        int32_t preDelayTaps[2] = {};
        OV::DSP::Mask4 directInput;
        RampSet<4> ramps;
    };

    SingleMasterEffect() = default;
    ~SingleMasterEffect() override = default;

    // Binding and life cycle -------------------------------------------------------------------------

    // The kernels' parameters and memories of this slot (the engine's master section).
    void attachKernel(MasterEffectParameters* parameters, MasterEffectState* memories);
    // Stores the engine and the slot index (0 "FX 1", 1 "FX 2"), then init.
    void attach(EngineContext* owner, int32_t slotIndex);
    bool init() override;
    // Binds the four slots to this effect's parameters and gives the hand-over reader those settings
    // as its newest ones.
    void bindSlots();
    // Clears the kernels' memories and restarts their delay lines.
    void reset() override;
    // Ramp timing and rates, then the effective type; the kernels' memories start afresh.
    void setSampleRate() override;
    // The master rate R and the filter rate R2 the kernels' parameters are computed for; at a new
    // master rate the kernels start the applied type afresh at it (applyType then writes its fixed
    // parameters for the rate).
    void configure(float masterRate, float filterRate);
    // The tube coefficients follow the engine's current filter rate (after a quality-mode change).
    void refreshRate();

    bool readState(OV::GP::Stream& stream, int32_t origin) override;
    bool writeState(OV::GP::Stream& stream) override;

    // Editing side -----------------------------------------------------------------------------------

    // Selects a menu index; unknown or unchanged indexes are ignored (false). Deferred: the audio
    // thread applies it at its next control update; immediate (audio thread only): applied now.
    bool setType(int32_t menuIndex, bool deferred);
    // While off the kernels see type "None"; the selected type is kept.
    void setOff(bool value);
    // 1 to 32, clamped.
    void setSyncNumerator(int32_t side, int32_t value);
    // Index 0 to 7 into `denominators`, clamped.
    void setSyncDenominator(int32_t side, int32_t index);
    // Applies parameter `id` when it is one of this slot's four sync parameters (normalised value:
    // numerators 1 + floor(32 v), denominators floor(8 v), clamped); false for any other id.
    bool setSyncParameter(int32_t id, float value);
    // The normalised value of sync parameter `id` from the settings ((n - 1) / 31, index / 7), or
    // -1 when the id is not one of this slot's.
    float syncParameterValue(int32_t id) const;
    // Which of this effect's sync parameters ("SD.LN", "SD.LD", "SD.RN", "SD.RD") `id` is (0-3), -1
    // for any other id.
    int32_t syncSettingOf(int32_t id) const;
    template <class Edit> bool editSlots(Edit&& edit) {
        if (!reader.publish(edit)) return false;
        changed.store(1, std::memory_order_release);
        return true;
    }

    // Audio side -------------------------------------------------------------------------------------

    // Takes `changed`; when it was set, applies the newest published block and the effective type;
    // then maps the parameters (ramps restarted after a change) and clears `restartRamps`.
    void controlUpdate();
    // Evaluates the slots at the engine's lane column, sets the ramp targets and writes the mapped
    // values the kernels take unramped (nothing for "None").
    void mapParameters(bool restart);
    // The applied type becomes `effectiveType`: its tube flag, fresh ramps, and the kernels' fixed
    // parameters of the type; a type the kernels do not play yet starts from their defaults at the
    // master rate with their memories cleared.
    void applyType(int32_t effectiveType);
    // The ramp step of the four parameter vectors, and the kernels' ramped parameters after it.
    void stepRamps();

    // The type the kernels should see now: "None" while off and while the kernels have no delay
    // lines.
    int32_t effectiveType() const;
    int32_t rampTicks() const { return state.ramps.holdTicks; }
    // The synced delay's times (seconds) at tempo `bpm`, each held within its line.
    void syncedDelayTimes(float bpm, float& leftSeconds, float& rightSeconds) const;

    // Fields -----------------------------------------------------------------------------------------

    OV::GP::Shared<int32_t> menuType = menuNone;
    OV::GP::Shared<int32_t> type = none;
    OV::GP::Shared<uint8_t> off = 0;
    std::atomic<int32_t> changed{0};
    uint8_t restartRamps = 0;

    Saturn slots[slotCount];
    SyncSettings sync;
    float dryWet = 1.0f;
    State state;

    EngineContext* engine = nullptr;
    int32_t index = 0;
    AtomicReader<SingleMasterEffect> reader;
    // What the kernels play, or null before the engine attaches them.
    MasterEffectParameters* kernel = nullptr;
    MasterEffectState* kernelState = nullptr;
    // The inputs of the last mapping (sameMapping); `mappingHeld` is cleared wherever the kernels'
    // parameters or the ramps' targets are set otherwise.
    static constexpr int32_t mappedCount = 9;
    bool mappingHeld = false;
    int32_t mappedType = none;
    float mappedValues[mappedCount] = {};
    // Every ramp rested (RampVector::rests) at the last control update, and the kernels' ramped
    // parameters were written from them then; cleared with `mappingHeld`.
    bool rampsResting = false;

private:
    // The kernels take up the applied type: their defaults at the master rate and fresh memories.
    void startKernel();
    // The kernels' fixed parameters of type `t` (from the rates) and the tube flag.
    void computeCoefficients(int32_t t);
    // The kernels' parameters that follow the ramps' current values, for the applied type. Fields
    // the type does not supply, and the kind, are left as they are.
    void writeRampedParameters();
    // What the kernels take in Hz from a value in cycles per sample at the master rate.
    OV::DSP::Float4 hz(float increment) const;
    void mapReverb(int32_t t, float p2, float p3, float p4, float w);
    void mapDelay(int32_t t, float p2, float p3, float p4, float w);
    float frequencyFactor() const;
    int32_t laneColumn() const;
    // Whether the inputs of this mapping (type and `values`, bit for bit) are those of the last one,
    // whose targets and kernel values are then still in place; records them for the next.
    bool sameMapping(int32_t t, const float (&values)[mappedCount]);
    // Notes whether every ramp rests.
    void noteResting();
    void refresh(uint32_t bits, int32_t origin) const;
    void syncWorkingFromLive(bool audioSide);
    void recomputeRatio(int32_t side);
    int32_t selectedType() const;
};

} // namespace OV::HALVION
