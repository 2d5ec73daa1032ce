// The real-time synthesis engine: it owns every module and modulation source of the synth, the voice
// manager and the engine-level state (global controls, gain smoother, quality and voice settings,
// macro names, the list of all Saturn slots), and drives the modules' life cycle.
//
// Threads: the user-interface thread runs construction, init, exit and setSampleRate (with host
// processing suspended by the instrument) and the setters; the audio thread runs reset, the reset
// request and everything the render calls. Settings cross as single stores plus a changed word that
// the audio thread takes by atomic exchange; the reset request is a word that any thread sets and the
// audio thread exchanges. What other threads read of the running engine (voices, voice maximum,
// meters, quality modes) they take from the published snapshot (PublishedSnapshot), which the engine
// alone writes, never from its fields. Nothing on the audio thread allocates: every module is a member
// and every list has its room reserved at construction.
//
// The flow, per output sample of a block (HalvionAudioRender_HALVION.cpp: render keeps the block loop,
// the control tick and the master section; the voice pass is VoicePass_HALVION.h):
// - Control tick, every `blockSize` samples: the events due up to here, the slow tick every 128
//   samples (meters, quality mode, routing and selection changes), the global control vector's step
//   and its hand-over to the Saturn slots the parameter table names, envelopes and motions, the
//   section smoothers' targets and steps from their Saturn slots, and the modules' control updates
//   (the oscillators, filters and inserts write the shapes and set-ups the kernels play).
// - Ramp step and coefficient stage, every second sample (or when a voice starts): the section
//   smoothers step, each lane group copies their current values into its lane records, and the
//   kernels turn them into per-sample coefficients.
// - Voice pass at the oversampled rate, once per run of outputs (up to the next control tick, the
//   RunPlan with the ramp steps inside it): VoicePass<width, groups> takes four lane groups (eight on
//   AVX-512) through the run's frames, stage by stage: modulation, oscillators, noise, mix and
//   feedback, filters and insert chain (ChainPosition), output; the sums go into the oversampling
//   ring output by output and the decimator brings it down to the output rate.
// - Master section at the output rate: the two master effects (whose modules write the kernels'
//   parameters at their control and ramp steps), the equalizer, volume and meters.
//
// Lane groups: voice v is lane v % 4 of group v / 4; the voice chain holds every group's lane records
// (the one lane store; the filter and insert modules work on theirs through views). Section
// smoothers: amp, noise/crossfades, oscillators, modulation oscillator, filters, inserts and master,
// each an array of Saturn slots evaluated per group. Saturn slots: the engine's own, and the modules',
// each bound to the parameter id the table gives it. Number spaces: the parameter ids by name
// (ParameterId, synth/params) and their table (ParameterTable_HALVION.h), the 40 scalars of the global
// control vector (GlobalSlot), the 16 gain lanes (GainLane) and the 34 modulation sources (Source).
//
// Parts with interfaces of their own: the parameter router (ids to setters, ParameterRouter), the
// engine-state codec (EngineStateCodec), the transport (EngineTransport), the tick counters
// (ControlTick), the master section (MasterSection) and the voice manager's view of the engine
// (VoiceHost). The router knows the engine only as a ParameterHost (what a parameter sets), the codec
// only as an EngineStateHost (what a state reads and writes); the engine implements both.
//
// Data: every member is private. The editor, the instrument and the voice pass reach the modules and
// the engine's own Saturn slots through accessors named for them (wavetableOscillators(), insert(n),
// masterEffect(n), noiseAmpSlot(), voiceChain(), ...); tests reach the rest (section smoothers,
// settings as set, meters, modulators) through HalvionAudioTestProbe (synth/engine/tests). What the
// setters changed waits in the change set, one word per ChangedWord, until the slow tick takes it.
#pragma once

#include "abFramework/BeatTickTimeEventList_AB.h"
#include "abFramework/MasterClock_AB.h"
#include "abFramework/MidiEvent_AB.h"
#include "gp/Shared_GP.h"
#include "platform/vector/Float4.h"
#include "synth/engine/ControlTick_HALVION.h"
#include "synth/engine/EngineStateCodec_HALVION.h"
#include "synth/engine/EngineStateHost_HALVION.h"
#include "synth/engine/EngineTransport_HALVION.h"
#include "synth/engine/KeyTracker_HALVION.h"
#include "synth/engine/ParameterHost_HALVION.h"
#include "synth/engine/ParameterRouter_HALVION.h"
#include "synth/engine/PublishedSnapshot_HALVION.h"
#include "synth/engine/VoiceChain_HALVION.h"
#include "synth/engine/VoiceHost_HALVION.h"
#include "synth/engine/VoiceManager_HALVION.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/FBSaturator_DSP.h"
#include "synth/modules/FilterPack_DSP.h"
#include "synth/modules/Glide_DSP.h"
#include "synth/modules/KTRSaturnModulator_DSP.h"
#include "synth/modules/ModulationOscillator_DSP.h"
#include "synth/modules/MotionClock_DSP.h"
#include "synth/modules/NoiseOsc_DSP.h"
#include "synth/modules/OldEffectBase_DSP.h"
#include "synth/modules/PiecewiseLinearCurve_DSP.h"
#include "synth/modules/SampleRateConstants_DSP.h"
#include "synth/modules/SaturnSmoother_DSP.h"
#include "synth/modules/Saturn_DSP.h"
#include "synth/modules/SingleInsert_DSP.h"
#include "synth/modules/SingleMasterEQ_DSP.h"
#include "synth/modules/SingleMasterEffect_DSP.h"
#include "synth/modules/TimerService_DSP.h"
#include "synth/modules/UnisonoSaturnModulator_DSP.h"
#include "synth/modules/VibratoModulator_DSP.h"
#include "synth/modules/WavetableOSC_DSP.h"
#include "synth/params/ParameterTable_HALVION.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace OV::GP {
class Stream;
}

namespace OV::HALVION {

// The block render's voice pass (VoicePass_HALVION.h).
struct VoiceBlock;
struct RunPlan;
struct RunSums;

class EnvelopeMotion;
class InstrumentServices;
class InternalADMotion;
class KTRSaturnModulator;
class LFOMotion;
class MotionBase;
class MotionListener;
class PerformerMotion;
class StepperMotion;

// The oversampling the quality mode asks of the decimator: (up, down) factors and the filter order,
// 4 when oversampling and 0 for the plain rate.
struct OversamplerSetting {
    int32_t up = 1;
    int32_t down = 1;
    int32_t order = 0;

    // Only 1/1, 2/1, 3/1, 3/2 and 4/1 exist; anything else leaves 1/1.
    void configure(int32_t upFactor, int32_t downFactor, int32_t filterOrder);
};

// Smoothed scalar settings: slot s lives in lane s % 4 of entry s / 4. Writers store targets; the
// slow tick computes increments and the control tick adds them.
class GlobalControlVector {
public:
    static constexpr int32_t entryCount = 10;

    void setTarget(int32_t slot, float x);
    float target(int32_t slot) const;
    float value(int32_t slot) const;
    void setTarget(GlobalSlot slot, float x) { setTarget(slotNumber(slot), x); }
    float value(GlobalSlot slot) const { return value(slotNumber(slot)); }
    // Every value jumps to its target.
    void snap();
    // Control tick: every value moves by its increment.
    void addIncrements();
    // Slow tick: increments towards the targets over the step count.
    void slowStep();
    // The rate code: the ramp's count of slow steps (at least 1); each slow step sets the increments
    // to 1 / (2 x steps) of the distance left.
    void setStepCount(int32_t steps);
    int32_t stepCount() const { return steps; }
    float stepFraction() const { return fraction.first(); }
    // Slow steps left of the current ramp; -1 after a snap.
    int32_t stepsLeft() const { return stepCounter; }

private:
    struct Entry {
        alignas(16) float value[4] = {};
        alignas(16) float increment[4] = {};
        alignas(16) OV::GP::Shared<float> target[4] = {};
    };
    Entry entries[entryCount];
    int32_t stepCounter = 0;
    int32_t steps = 0;
    OV::DSP::Float4 fraction;
};

// Output and routing gains (13 of the 16 target lanes are used).
class GainSmoother {
public:
    // States the render reads: 2 ramping started, 3 ramping, 4 settled, 0 idle.
    static constexpr int32_t stateStarted = 2;
    static constexpr int32_t stateRamping = 3;
    static constexpr int32_t stateSettled = 4;

    void setTarget(int32_t lane, float x);
    float target(int32_t lane) const;
    // A routing's lane and the next.
    void setTarget(GainLane lane, float x) { setTarget(laneNumber(lane), x); }
    void setPairTargets(GainLane lane, float first, float second) {
        setTarget(laneNumber(lane), first);
        setTarget(laneNumber(lane) + 1, second);
    }
    void slowStep();
    void addIncrements();
    // Lane `lane` takes `x` at once, as its value and its target.
    void snap(int32_t lane, float x);
    // The rate code: a ramp takes `count` slow steps (at least 1).
    void setStepCount(int32_t count);

    // The current gains of lanes 4k .. 4k + 3, as the render reads them.
    const OV::DSP::Float4& gains(int32_t k) const { return entries[k].value; }
    // What addIncrements adds to gains(k).
    const OV::DSP::Float4& increments(int32_t k) const { return entries[k].increment; }
    int32_t stepCount() const { return count; }
    float stepFraction() const { return fraction.first(); }
    int32_t rampState() const { return state; }

private:
    struct Entry {
        OV::DSP::Float4 value;
        OV::DSP::Float4 increment;
        alignas(16) OV::GP::Shared<float> target[4];
    };

    Entry entries[4];
    std::atomic<uint8_t> changed{0};
    uint8_t ramping = 0;
    int32_t counter = 0;
    int32_t count = 0;
    OV::DSP::Float4 fraction;
    int32_t state = 0;
};

// The audio thread's meter state of one channel; the peak it displays is published (PublishedSnapshot).
struct PeakMeterChannel {
    float runningPeak = 0.0f;
    int32_t overCounter = 0;
    int32_t holdCounter = 0;
};

class HalvionAudio final : public OV::DSP::OldEffectBase,
                           public EngineContext,
                           public TimerTarget,
                           public VoiceHost,
                           public EngineStateHost,
                           public ParameterHost {
public:
    using MidiEventList = OV::AB::BeatTickTimeEventList<OV::AB::MidiEvent>;
    static constexpr int32_t parameterCount = parameterIdCount;
    // The performance controls: pitch bend, performance control, sustain and sostenuto pedal.
    static constexpr int32_t firstPerformanceParameter = 1000;
    static constexpr int32_t lastPerformanceParameter = 1003;
    static constexpr bool isInstrumentParameter(int32_t id) {
        return (id >= 0 && id < parameterCount) ||
               (id >= firstPerformanceParameter && id <= lastPerformanceParameter);
    }
    static constexpr int32_t pitchKeyTrackerCount = 5;
    static constexpr int32_t filterKeyTrackerCount = 2;
    static constexpr int32_t filterKeyCurveCount = 4;
    static constexpr uint32_t settingsChunkVersion = 8;
    static constexpr uint32_t sectionVersion = 1;
    static constexpr uint32_t noEventTime = 0xFFFFFFFFu;

    // Quality-mode targets of the internal rate.
    static constexpr float highQualityRate = 132000.0f; // quality mode 2
    static constexpr float midQualityRate = 88000.0f;   // quality mode 1
    static constexpr int32_t macroCount = 8;
    static constexpr int32_t saturnListCapacity = 105;
    static constexpr int32_t voiceKeyCapacity = 10000;

    // The settings' ranges and the chain's length: EngineStateHost.

    // Indices of the rate records.
    static constexpr int32_t rateHighQuality = 0;
    static constexpr int32_t rateMidQuality = 1;
    static constexpr int32_t ratePlain = 2;

    explicit HalvionAudio(InstrumentServices* owner);
    ~HalvionAudio() override;

    bool init() override;
    void exit() override;
    // Audio thread, or with the audio thread stopped.
    void reset() override;
    void suspend() override;
    // The caller stores sampleRate (Hz) and blockSize first.
    void setSampleRate() override;

    // Any thread: asks the audio thread to run reset.
    void requestReset() override;
    // Audio thread: takes the request and, when one was pending, runs reset. Returns whether it did.
    bool runRequestedReset();

    // Applies quality mode 0-2 now: the decimator, the active rate record, and the rate-dependent
    // modules re-read it.
    void applyQualityMode(int32_t mode);
    // The global mode (0-2, or 3 to follow the sound), the mode that applies and the applied mode.
    int32_t globalQuality() const { return globalQualityMode; }
    int32_t effectiveQuality() const { return effectiveQualityMode; }
    int32_t appliedQuality() const { return appliedQualityMode; }
    // The quality mode that applies: the sound's when the global mode is 3, else the global mode.
    int32_t effectiveQualityModeFor(int32_t globalMode, int32_t soundMode) const {
        return globalMode == 3 ? soundMode : globalMode;
    }
    // The sound's quality mode 0-2.
    void setSoundQualityMode(int32_t mode) override;
    // 0-2, or 3 to follow the sound; stored as option.
    void setGlobalQualityMode(int32_t mode);

    // 1-64; resizes the per-voice state with host processing suspended and stores the option.
    // From the audio thread (origin 2) the change is handed to the main thread.
    void setMaxVoices(int32_t count, int32_t origin = originUserInterface) override;
    void setVoiceCount(int32_t count, bool force);

    // Voice slots (audio thread) ---------------------------------------------------------------

    // Starts voice v (a new slot when v is the voice count) on a note; `held`: other keys were
    // already held.
    void startVoice(int32_t voice, int32_t note, int32_t velocity, int32_t unisonIndex, bool stolen,
                    bool held) override;
    void releaseVoice(int32_t voice) override;
    void clearVoice(int32_t voice);
    // Moves voice b into slot a.
    void copyVoice(int32_t a, int32_t b);
    // The last voice moves into v and the count shrinks.
    void removeVoice(int32_t voice);
    void updateVoiceKey(int32_t voice, float key);
    // Fast release for a legato start.
    void killVoice(int32_t voice) override;
    // The voice manager's view of the voice settings, the receive channel and program changes.
    VoiceSettings voiceSettings() const override;
    int32_t receiveChannel() const override;
    void programChange(int32_t program) override;
    void onEnvelopeEnded(int32_t envelope, int32_t voice);
    // The envelopes' report of an ended voice.
    void envelopeDone(int32_t envelope, int32_t voice) override { onEnvelopeEnded(envelope, voice); }
    void releaseHeldEnvelopes();
    // The key of the voice started last, -1 without voices.
    float lastVoiceKey() const;
    // Per-voice random value in [0, 1) from the engine's seed.
    float nextRandom();

    // Key trackers and curves -------------------------------------------------------------------

    void markKeyTrackerChanged(int32_t n, bool pitch);
    void markCurvesChanged();
    KeyTracker* keyTracker(int32_t n, bool pitch);

    // Parameters ----------------------------------------------------------------------------------

    // The instrument's parameter path for ids 0-201 (the router's). Returns whether a setter took
    // the id.
    bool dispatchParameter(int32_t id, float value, int32_t origin);

    // Main thread: applies the structural changes the audio thread handed over. The engine's own
    // timer calls it; the instrument may call it too.
    void runDeferredParameters();
    bool onEvent(uint32_t id, const void* data) override;

    void setGlobalTune(float semitones);
    // The global tune as set, in semitones.
    float globalTuneSet() const { return globalTune.load(); }
    void setExternalSync(bool on);
    // Any thread: the engine clock and the motion slots' clocks start again from the host position at
    // the next clock check, unless the engine follows external sync and the host plays.
    void restartMotionClocks() { changes(ChangedWord::clockRestart).store(1, std::memory_order_release); }
    void setEnvelopeHoldRelease(bool on);
    void setTempo(float bpm, bool force) override;
    void setBendRangeDown(float semitones);
    void setBendRangeUp(float semitones);
    // b in -1..1.
    void setPitchBend(float bend) override;
    // MIDI channel pressure 0-127.
    void setChannelPressure(int32_t value) override;
    // 0..1 (instrument parameter 1001).
    void setChannelPressureValue(float value);
    // Sustain (1002) and sostenuto (1003) from any thread: the audio thread applies them; from
    // another thread they are posted and applied at the next event delivery or control tick.
    void setSustainPedal(bool down, int32_t origin);
    void setSostenutoPedal(bool down, int32_t origin);
    void midiControllerToParameter(int32_t controller, int32_t value) override;
    void setOscillatorRetrigger(bool on);
    void setPhaseReset(bool on);
    void setOscillatorPhase(int32_t n, float phase) override;
    // The glide's traversal mode (true Equal, false Rate): stored as pending for the slow tick, which
    // puts it in force.
    void setGlideTraversalEqual(bool equal);
    bool glideTraversalEqual() const { return voiceSetup.applied.glideEqual.load() != 0; }
    void setMotionSlotType(int32_t slot, int32_t type, int32_t origin) override;
    // Step range of motion slot 0-3 for its step sequencers, within steps 0 .. the slot's last
    // step: the start stays at most the end, the end at least the start; a move keeps the length.
    void setMotionRangeStart(int32_t slot, int32_t start);
    void setMotionRangeEnd(int32_t slot, int32_t end);
    void moveMotionRange(int32_t slot, int32_t start);
    void setAmpOff(bool off) override;
    void setBypassOff(bool off) override;
    void setBypassSource(int32_t source) override;
    void setBypassTarget(int32_t target) override;
    void setOscillatorOff(int32_t n, bool off) override;
    void setModOscillatorOff(bool off) override;
    void setNoiseOff(bool off) override;
    void setNoiseType(int32_t index) override;
    void setFeedbackPosition(int32_t position) override;
    void setFilterOff(int32_t n, bool off) override;
    void setInsertOff(int32_t n, bool off) override;
    void setMasterEffectOff(int32_t n, bool off) override;
    // Master effect 0-1 plays type 0-17 (17 none; effect 2 has no type 13): the same hand-over as a
    // write of the effect's type parameter, with its refresh and host notice by origin. False for an
    // effect or type out of range and for the type already selected.
    bool switchMasterEffectType(int32_t effect, int32_t type, int32_t origin);
    void resetEnvelopeHolds() override;
    // The voice settings the slow tick applies: each stores the value and marks the voice-settings
    // word when it differs from the one pending, and returns whether it did.
    bool setPendingUnisonCount(int32_t count) override;
    bool setPendingVoiceMode(int32_t mode) override;
    bool setPendingTriggerMode(int32_t mode) override;
    // Unison spread flag 0 pitch, 1 wavetable position, 2 pan.
    bool setUnisonSpread(int32_t k, bool on) override;
    // The unison pan distribution: true centered, false chord; marks the voice settings' bit 4.
    void setUnisonPanCentered(bool centered);
    // What a parameter sets of the smoothed controls: a global control's target, a gain lane's
    // target, or a routing's two lanes.
    void setGlobalTarget(GlobalSlot slot, float x) override { globalControls.setTarget(slot, x); }
    void setGainTarget(GainLane lane, float x) override { gainSmoother.setTarget(lane, x); }
    void setGainPairTargets(GainLane lane, float first, float second) override {
        gainSmoother.setPairTargets(lane, first, second);
    }
    // The bypass path's gain as the master section's smoother ramps it.
    void setBypassGain(float value) override { masterSmoother.setBypassGain(value); }
    // The smoothed controls as the ticks and the voice pass read them.
    const GlobalControlVector& globalControlVector() const { return globalControls; }
    const GainSmoother& gains() const { return gainSmoother; }
    // The editor is told to refresh `bits` (the instrument's refresh bits).
    void markForRefresh(uint32_t bits, int32_t origin) const override;

    // Insert chain: 1-based position of the first chain entry holding the insert, 0 for none.
    int32_t insert1Position() const override;
    int32_t insert2Position() const override;
    void setInsert1Position(int32_t position) override;
    void setInsert2Position(int32_t position) override;
    void setChainPosition(int32_t position, int32_t value) override;

    // Macro names.
    void setMacroName(int32_t n, const std::string& text);
    std::string macroName(int32_t n) const;
    void clearMacroNames() override;
    void clearMacro(int32_t n);
    void swapMacros(int32_t a, int32_t b);
    uint32_t usedMacroMask() const;

    // Read accessors for the editor.
    uint8_t oscillatorOff(int32_t n) const override {
        return n >= 0 && n < 3 ? pendingSourceOff[n].load() : 1;
    }
    uint8_t noiseOff() const override { return pendingSourceOff[3].load(); }
    uint8_t filterOff(int32_t n) const override { return n >= 0 && n < 2 ? filterOffFlags[n].load() : 1; }
    uint8_t insertOff(int32_t n) const override { return n >= 0 && n < 2 ? insertOffFlags[n].load() : 1; }
    uint8_t masterEffectOff(int32_t n) const override {
        return n >= 0 && n < 2 ? masterEffectOffFlags[n].load() : 1;
    }
    bool feedbackOff() const override { return feedbackAmp.off.load() != 0; }
    int32_t motionSlotType(int32_t slot) const { return motionType(slot); }
    // (first step, last step) of motion slot 0-3.
    std::pair<int32_t, int32_t> motionRange(int32_t slot) const;
    float pitchPanelValue(int32_t n) const;
    // The filter's selected menu type.
    int32_t filterType(int32_t n) const override;
    Saturn& motionRateSaturn(int32_t slot) const;
    Saturn& motionAmpSaturn(int32_t slot) const;
    Saturn& motionCrossfadeSaturn(int32_t slot) const;
    Saturn& motionIndLevelSaturn(int32_t slot) const;
    Saturn& vibratoRateSaturn() { return vibrato.rateSaturn; }
    Saturn& vibratoDepthSaturn() { return vibrato.depthSaturn; }
    bool vibratoMono() const { return vibrato.mono.load() != 0; }
    // The vibrato modulator (its slots, mono switch and state record).
    VibratoModulator& vibratoModulator() override { return vibrato; }
    const VibratoModulator& vibratoModulator() const override { return vibrato; }
    // What the voice pass reads: the pitch offset in octaves (bend plus tune) and the feedback tap
    // the feedback position selects (null for none).
    const OV::DSP::Float4& pitchOffsetOctaves() const { return pitchOffset; }
    float* feedbackTapSelected() const { return selectedFeedbackTap; }

    // What waits for the slow tick, for the editor and for tests ---------------------------------

    // The change set's words: set by the setters, taken by the slow tick.
    enum class ChangedWord : uint8_t {
        tune,           // 1 tune, 2 bend down, 4 bend up
        noise,          // 8 the table index
        insertChain,    // bit i: chain position i
        motionTypes,    // bit i: motion slot i
        curves,         // a key curve
        keyTrackers,    // bits 0-4 pitch trackers, 5-6 filter trackers
        voiceSettings,  // 1 unison count, 2 spread flags, 4 spread on, 8 voice and trigger mode
        editorRefresh,  // refresh bits the slow tick passes to the editor
        tempo,          // 1 the tempo changed
        externalSync,   // 1 the sync setting changed
        sourceOff,      // 1 an oscillator's or the noise's switch
        phaseReset,     // 1 the restart mode
        glideTraversal, // 1 the glide's traversal mode
        retrigger,      // 1 the oscillator retrigger
        bypassRouting,  // 1 the bypass source or target
        feedbackTap,    // 1 the feedback position
        clockRestart,   // 1 the clocks start again from the host position
        count
    };
    uint32_t pendingChanges(ChangedWord word) const;
    bool resetRequested() const { return resetRequest.load(std::memory_order_acquire) != 0; }
    // The editor's ticks since the last slow tick.
    int32_t uiTicksCounted() const { return uiTickCounter.load(std::memory_order_relaxed); }

    // Settings as the slow tick applied them ---------------------------------------------------

    // (up, down) of the high-quality and of the mid-quality family.
    std::pair<int32_t, int32_t> highQualityFactors() const { return {highQualityUp, highQualityDown}; }
    std::pair<int32_t, int32_t> midQualityFactors() const { return {midQualityUp, midQualityDown}; }
    // Step count and fraction that the section smoothers ramp with.
    int32_t sectionStepCount() const { return smootherStepCount; }
    const OV::DSP::Float4& sectionStepFraction() const { return smootherStepFraction; }
    // The bend ranges in octaves and the current bend, in octaves.
    float bendRangeDownOctaves() const { return pitchBendDownOctaves; }
    float bendRangeUpOctaves() const { return pitchBendUpOctaves; }
    float bendOffset() const { return pitchBendOffset; }
    // The global tune in octaves.
    float tuneOctaves() const { return tuneOffset; }
    // Oscillator retrigger as set and as applied; phase reset (restart mode) as applied.
    bool oscillatorRetriggerSet() const { return voiceSetup.set.oscillatorRetrigger.load() != 0; }
    bool oscillatorRetriggerApplied() const { return voiceSetup.applied.oscillatorRetrigger != 0; }
    bool phaseResetApplied() const { return phaseReset.load() != 0; }
    // The seed of the engine's per-voice random values.
    uint32_t seed() const { return randomSeed; }
    // Room of the list of sounding voices' keys (taken at construction).
    size_t voiceKeyRoom() const { return voiceKeys.capacity(); }
    // The paths voice v still sounds on: bit 0 the amp path, bit 1 the bypass path.
    int32_t voicePaths(int32_t v) const { return v >= 0 && v < voiceLanes ? voiceState[v] : 0; }
    // Whether the next ramp step recomputes the coefficients first (a new voice slot).
    bool coefficientRefreshPending() const { return coefficientRefresh != 0; }
    // The rate records (rateHighQuality, rateMidQuality, ratePlain) and the decimator's setting.
    const SampleRateConstants& rateRecord(int32_t k) const { return rateRecords[k]; }
    const OversamplerSetting& oversampling() const { return oversampler; }
    // Slow ticks a displayed peak is held for.
    int32_t meterHoldTicks() const { return meterHoldTime; }
    // Every Saturn slot of the engine in section order (the order the macro operations and the state
    // stream walk), built by init.
    const std::vector<Saturn*>& saturnSlots() const { return saturnList; }
    // The bypass routing and the amp switch as set.
    int32_t bypassTargetSelected() const override { return bypassTarget.load(); }
    bool bypassSwitchedOff() const override { return bypassOff.load() != 0; }
    bool ampSwitchedOff() const override { return ampOff.load() != 0; }
    bool externalSyncOn() const { return externalSync.load() != 0; }
    bool envelopeHoldReleaseOn() const { return envelopeHoldRelease.load() != 0; }
    // The routings and switches as set (the slow tick or the render applies them): the bypass source,
    // the feedback position (-1 none), the noise table, chain position i's entry (-1 empty, 0 insert
    // 1, 1 insert 2) and the modulation oscillator's switch.
    int32_t bypassSourceSelected() const override { return bypassSource.load(); }
    int32_t feedbackPositionSelected() const override { return feedbackPosition.load(); }
    int32_t noiseTableSelected() const override { return noiseTableIndex.load(); }
    int32_t chainEntry(int32_t i) const override {
        return i >= 0 && i < insertChainLength ? insertChain[i].load() : -1;
    }
    bool modOscillatorOff() const override { return modOscOff.load() != 0; }
    // The sound's quality mode 0-2, the internal tempo and the bend ranges (semitones) as set.
    int32_t soundQuality() const override { return soundQualityMode; }
    float tempoSet() const override { return internalTempo.load(); }
    float bendRangeDownSet() const { return pitchBendDownSemitones.load(); }
    float bendRangeUpSet() const { return pitchBendUpSemitones.load(); }
    // The voice settings as set: the unison count, the voice mode and the trigger mode.
    int32_t unisonCountSet() const override { return voiceSetup.set.unisonCount.load(); }
    int32_t voiceModeSet() const override { return voiceSetup.set.voiceMode.load(); }
    int32_t triggerModeSet() const override { return voiceSetup.set.triggerMode.load(); }
    // The unison spread flags as set: 0 pitch, 1 wavetable position, 2 pan, 3 spread on.
    bool unisonSpreadOn(int32_t k) const override { return k >= 0 && k < 4 && unisonSpread[k].load() != 0; }
    // The unison pan distribution as set (the fourth spread flag): true centered, false chord.
    bool unisonPanCentered() const { return unisonSpread[3].load() != 0; }

    // Initial sound, in this order.
    void initEffectDefaults();
    void initRoutingDefaults();
    void initMotionDefaults();
    void initSourceDefaults();

    // Event delivery and ticks (audio thread) ----------------------------------------------------

    // The host's time-sorted list of the current block and its delivery cursor (the node delivered
    // last), both owned by the host; null unbinds.
    void bindEvents(const MidiEventList* list, MidiEventList::Node** cursor);
    // Delivers the events with sample times below offset + count; `cursor` ends at the time of the
    // first event not delivered, or noEventTime.
    void processEvents(uint32_t offset, uint32_t& cursor, uint32_t count);
    void deliverEvent(const OV::AB::MidiEvent& event);
    void controlUpdate();
    void slowUpdate();
    void stepRamps();
    // stepRamps in its two parts: the voice part of some lane groups (bit g for group g: their section
    // smoothers and noise colour), which the render runs pass by pass inside a run of outputs, and the
    // master part (the
    // gain ramps, the master effects and the equalizer), which it runs at the output: the gains
    // before the voices, the master section's (effects, whose modules write their kernels' ramped
    // parameters then, and equalizer) after the oversampled frames of the output went through effect 1.
    void stepVoiceRamps(uint32_t groups);
    // The noise module's lanes of the groups among `groups` in use take the smoothed colour.
    void copyNoiseColours(uint32_t groups);
    void stepMasterRamps();
    void stepMasterSectionRamps();
    // The render's start of a run of outputs: the voice ramp step and coefficient stage when due,
    // the run's plan up to the next control tick (at most `outputsLeft` outputs, the first of
    // `framesDue` frames) and the voice pass over it into `sums`.
    void startVoiceRun(const VoiceBlock& voices, RunPlan& plan, RunSums& sums, bool rampDue,
                       uint32_t outputsLeft, int32_t framesDue);
    // User-interface thread: counts the editor's ticks since the last slow tick.
    int32_t countUiTick();
    void forceFullUpdate();
    // The control, ramp and slow ticks' counters.
    const ControlTick& tickCounters() const { return ticks; }
    void snapGlobalControls();
    // Pedal changes posted from other threads.
    void applyPostedPedals();

    // Engine clock and transport ------------------------------------------------------------------

    // Block render ---------------------------------------------------------------------------------

    // Audio thread: renders `frames` output samples; a null channel is computed but not written.
    void render(float* left, float* right, uint32_t frames);

    // The engine's clocks: the engine clock and the motion slots' clocks, following the host's clock
    // under external sync.
    const EngineTransport& transport() const { return clockTransport; }
    // With the hold-release option on, turning external sync off releases every held envelope.
    void triggerHoldReset();
    // The render's per-tick look at the host's sync flag: a change restarts the clocks; under sync
    // the engine follows the host's tempo.
    void checkClockSync();

    // Settings chunk and engine-settings sections (user-interface thread) -------------------------

    bool writeSettingsChunk(OV::GP::Stream& stream) const;
    bool readSettingsChunk(OV::GP::Stream& stream);
    bool writeTrackingSection(OV::GP::Stream& stream) const override;
    bool readTrackingSection(OV::GP::Stream& stream, int32_t mode) override;
    bool writeMacroNamesSection(OV::GP::Stream& stream) const override;
    bool readMacroNamesSection(OV::GP::Stream& stream) override;
    bool writeOscillatorOptionsSection(OV::GP::Stream& stream) const override;
    bool readOscillatorOptionsSection(OV::GP::Stream& stream) override;
    bool writeVoiceSettingsSection(OV::GP::Stream& stream) const override;
    bool readVoiceSettingsSection(OV::GP::Stream& stream) override;
    // The MIDI controller table that engine-state streams of versions 3-6 carry.
    bool readControllerMapSection(OV::GP::Stream& stream) override;

    // The engine-state stream of a sound and the parameters derived from it.
    EngineStateCodec& engineState() { return stateCodec; }
    const EngineStateCodec& engineState() const { return stateCodec; }

    // Picks (up, down) for an internal-rate target at a host rate: target / rate up to 1.001 gives
    // 1/1, up to 1.501 gives 3/2, up to 2.001 gives 2/1, up to 3.001 gives 3/1, beyond that 4/1.
    static std::pair<int32_t, int32_t> oversamplingFor(float targetRate, float hostRate);

    bool isInitialised() const { return initialised; }

    // What other threads read of the running engine (voices, maximum, peaks, quality modes).
    const PublishedSnapshot& published() const { return snapshot; }
    // The editor has read the peaks: the next slow tick starts them afresh.
    void peaksRead() { meterFlag.store(1); }

    // The modules and Saturn slots ---------------------------------------------------------------

    // The voice modules, the inserts (0-1), the master effects (0-1) and the master equalizer.
    WavetableOSC& wavetableOscillators() override { return wavetableOsc; }
    const WavetableOSC& wavetableOscillators() const override { return wavetableOsc; }
    NoiseOsc& noise() { return noiseOsc; }
    const NoiseOsc& noise() const { return noiseOsc; }
    FilterPack& filters() override { return voiceFilters; }
    const FilterPack& filters() const { return voiceFilters; }
    FBSaturator& saturator() { return feedbackSaturator; }
    const FBSaturator& saturator() const { return feedbackSaturator; }
    ModulationOscillator& modOscillator() override { return modOsc; }
    const ModulationOscillator& modOscillator() const override { return modOsc; }
    SingleInsert& insert(int32_t n) override { return inserts[n]; }
    const SingleInsert& insert(int32_t n) const override { return inserts[n]; }
    SingleMasterEffect& masterEffect(int32_t n) override { return masterEffects[n]; }
    const SingleMasterEffect& masterEffect(int32_t n) const override { return masterEffects[n]; }
    SingleMasterEQ& masterEqualizer() override { return masterEQ; }
    const SingleMasterEQ& masterEqualizer() const override { return masterEQ; }

    // The engine's own Saturn slots (the parameter each one's base value follows in brackets).
    Saturn& oscillatorAmpSlot(int32_t n) override { return oscillatorAmp[n]; } // 0-2
    Saturn& noiseAmpSlot() override { return noiseAmp; }
    Saturn& feedbackAmpSlot() override { return feedbackAmp; }
    Saturn& noiseColorSlot() override { return noiseColor; }
    Saturn& modOscPitchSlot() override { return modOscPitch; }
    Saturn& modOscRingModSlot() override { return modOscRingMod; }
    Saturn& modOscPhaseSlot() override { return modOscPhase; }
    Saturn& modOscPositionSlot() override { return modOscPosition; }
    Saturn& modOscFilterFmSlot() override { return modOscFilterFm; }
    Saturn& serialParallelSlot() override { return serialParallel; }
    Saturn& filterCrossfadeSlot() override { return filterCrossfade; }
    ModulationOnlySaturn& ampGainSlot() override { return ampGain; }
    Saturn& panSlot() override { return pan; }
    ModulationOnlySaturn& bypassGainSlot() override { return bypassGain; }
    Saturn& glideTimeSlot() override { return glideTime; }
    OrSaturn& unisonPitchCrossfadeSlot() override { return unisonPitchCrossfade; }
    OrSaturn& unisonPositionCrossfadeSlot() override { return unisonPositionCrossfade; }
    OrSaturn& unisonPanCrossfadeSlot() override { return unisonPanCrossfade; }
    const Saturn& oscillatorAmpSlot(int32_t n) const { return oscillatorAmp[n]; }
    const Saturn& noiseAmpSlot() const { return noiseAmp; }
    const Saturn& feedbackAmpSlot() const { return feedbackAmp; }
    const Saturn& noiseColorSlot() const { return noiseColor; }
    const Saturn& modOscPitchSlot() const { return modOscPitch; }
    const Saturn& modOscRingModSlot() const { return modOscRingMod; }
    const Saturn& modOscPhaseSlot() const { return modOscPhase; }
    const Saturn& modOscPositionSlot() const { return modOscPosition; }
    const Saturn& modOscFilterFmSlot() const { return modOscFilterFm; }
    const Saturn& serialParallelSlot() const { return serialParallel; }
    const Saturn& filterCrossfadeSlot() const { return filterCrossfade; }
    const ModulationOnlySaturn& ampGainSlot() const { return ampGain; }
    const Saturn& panSlot() const { return pan; }
    const ModulationOnlySaturn& bypassGainSlot() const { return bypassGain; }
    const Saturn& glideTimeSlot() const { return glideTime; }
    const OrSaturn& unisonPitchCrossfadeSlot() const { return unisonPitchCrossfade; }
    const OrSaturn& unisonPositionCrossfadeSlot() const { return unisonPositionCrossfade; }
    const OrSaturn& unisonPanCrossfadeSlot() const { return unisonPanCrossfade; }

    // What the voice pass reads and writes: the voice chain, the feedback tap of position k (0-3), the
    // insert (0-1, -1 none) at chain position k, and the section smoothers' values of lane group g
    // copied into the kernels' lane records (VoicePass_HALVION.h).
    VoiceChain& voiceChain() { return chain; }
    const VoiceChain& voiceChain() const { return chain; }
    float* feedbackTap(int32_t k) { return feedbackTaps[k]; }
    int32_t insertAt(int32_t k) const { return insertSlots[k]; }
    void loadSectionInputs(int32_t g);
    // The groups among `groups` (bit g for group g) whose coefficient stages' inputs from the section
    // smoothers (or the global pitch offset) may have moved since the stages last took them; they
    // count as taken from then on.
    uint32_t takeCoefficientInputs(uint32_t groups) {
        uint32_t changed = coefficientGroupsDue & groups;
        coefficientGroupsDue &= ~groups;
        forEachSmoother([groups, &changed](auto& smoother) { changed |= smoother.takeChanged(groups); });
        return changed;
    }
    // The oscillator, modulation, filter and insert sections take their slots' values at once,
    // without ramping (a state read between two blocks).
    void snapVoiceSections() override;

    // What the state codec and the parameter router read of the engine context.
    InstrumentServices* instrumentServices() const override { return instrument; }
    std::span<SaturnModulator* const> modulationSources() const override { return sources; }
    int32_t motionSlotTypeSet(int32_t slot) const override { return motionSlotTypes[slot].load(); }
    int32_t maxVoiceCount() const override { return maxVoices.load(); }

    // Modulation ------------------------------------------------------------------------------------

    static constexpr int32_t envelopeCount = EngineRanges::envelopeCount;
    static constexpr int32_t internalEnvelopeCount = 5;
    static constexpr int32_t keyTrackingSourceCount = 9;

    // The numbered sources by kind (`sources` owns them): envelopes 0-3, motion slots 0-3, internal
    // envelopes 0-4 (sources 8-12), key-tracking sources 0-8 (sources 25-33).
    EnvelopeMotion& envelope(int32_t n) const override;
    MotionBase& motionSlot(int32_t n) const override;
    // The motion objects of motion slot n (0-3), whichever type the slot plays.
    LFOMotion& lfoMotion(int32_t n) const { return *lfoMotions[std::clamp(n, 0, motionSlots - 1)]; }
    PerformerMotion& performerMotion(int32_t n) const {
        return *performerMotions[std::clamp(n, 0, motionSlots - 1)];
    }
    StepperMotion& stepperMotion(int32_t n) const {
        return *stepperMotions[std::clamp(n, 0, motionSlots - 1)];
    }
    InternalADMotion& internalEnvelope(int32_t n) const;
    KTRSaturnModulator& keyTrackingSource(int32_t n) const;
    // The listener of motion slot n for a type (MotionType::lfo, performer, stepper); null for none.
    MotionListener* motionListener(int32_t n, int32_t type) const override;

    // The Saturn slot a table row names as the owner of its id's base value; null for none.
    Saturn* saturnSlotOf(const ParameterRow& row);

private:
    // The voice modules.
    WavetableOSC wavetableOsc{randomSeeds};
    NoiseOsc noiseOsc;
    FilterPack voiceFilters;
    FBSaturator feedbackSaturator;
    ModulationOscillator modOsc{randomSeeds};

    // The engine's own Saturn slots. Those of the oscillators, filters, inserts, effects, envelopes
    // and motions belong to their modules.
    Saturn oscillatorAmp[3];      // 11, 16, 21
    Saturn noiseAmp;              // 24
    Saturn feedbackAmp;           // 26
    Saturn noiseColor;            // 23
    Saturn modOscPitch;           // 28
    Saturn modOscRingMod;         // 29
    Saturn modOscPhase;           // 30
    Saturn modOscPosition;        // 31
    Saturn modOscFilterFm;        // 32
    Saturn serialParallel;        // 39
    Saturn filterCrossfade;       // 54
    ModulationOnlySaturn ampGain; // the amplifier's envelope product
    Saturn pan;                   // 56
    ModulationOnlySaturn bypassGain;
    Saturn glideTime;                 // 126
    OrSaturn unisonPitchCrossfade;    // 129
    OrSaturn unisonPositionCrossfade; // 130
    OrSaturn unisonPanCrossfade;      // 131

    SingleInsert inserts[2];
    SingleMasterEffect masterEffects[2];
    SingleMasterEQ masterEQ;

    // Section smoothers; their slots and modulators are connected in init.
    AmpSaturnSmoother ampSmoother;
    NoiseXFadesSaturnSmoother noiseXFadesSmoother;
    OscSaturnSmoother oscSmoother;
    ModSaturnSmoother modSmoother;
    FilterSaturnSmoother filterSmoother;
    InsertSaturnSmoother insertSmoother;
    MasterSectionSaturnSmoother masterSmoother;

    // One value per voice each; the feedback position picks one (none for -1).
    alignas(16) float feedbackTaps[4][voiceLanes] = {};

    // The signal state of the voices and the master section.
    VoiceChain chain;

    // Insert 1 or 2 at each chain position, as the render reads them.
    int32_t insertSlots[insertChainLength] = {-1, -1, -1, -1, -1, -1, -1};

    // The slots of a section smoother.
    Saturn** sectionSlots(Section section);
    // The scalars of the global control vector the control tick hands to Saturn slots as their base
    // values (from the table: all but the macros, the pressure and the pitch offset). Bandwidth and
    // resonance never go below 0.
    struct GlobalHandOver {
        Saturn* slot = nullptr;
        int32_t scalar = 0;
        bool floored = false;
    };
    GlobalHandOver globalHandOver[globalSlotCount];
    int32_t globalHandOverCount = 0;
    void createSources();
    void bindSaturnSlots();
    // Attaches the inserts, master effects and equalizer and binds their slots.
    void attachEffectModules();
    void connectSmoothers();
    template <class F> void forEachSmoother(F&& f) {
        f(ampSmoother);
        f(noiseXFadesSmoother);
        f(oscSmoother);
        f(modSmoother);
        f(filterSmoother);
        f(insertSmoother);
        f(masterSmoother);
    }
    void buildSaturnList();
    // The host is told that macro n's parameter information changed.
    void notifyMacroInfoChanged(int32_t n) const;
    void applyMaxVoices(int32_t count);
    void setVoiceCountOf(int32_t count);
    void setInsertPosition(int32_t insert, int32_t position);
    void distributeGlobalControls();
    // The slow tick's phase-reset step: restart mode on, or a random draw for the free lanes.
    void applyPhaseReset();
    void updatePeakMeter();
    // The slow tick's tempo step: the host's tempo with external sync, else the internal tempo.
    void applyTempoChange(uint32_t bits);
    // Under external sync: the host's tempo into the engine's tempo and every clock.
    void followHostTempo();
    bool followsExternalSync() const;

    // Tests reach the engine's internals through this one class (synth/engine/tests).
    friend class HalvionAudioTestProbe;

    bool initialised = false;
    // Written by the engine only; read by any thread.
    PublishedSnapshot snapshot;
    // Settings as set (the slow tick or the render applies them), and the meters.
    OV::GP::Shared<int32_t> bypassSource = 0;

    OV::GP::Shared<int32_t> feedbackPosition = -1;
    OV::GP::Shared<int32_t> noiseTableIndex = 0;
    // -1 empty, 0 insert 1, 1 insert 2.
    OV::GP::Shared<int32_t> insertChain[insertChainLength] = {-1, -1, -1, -1, -1, -1, -1};
    OV::GP::Shared<uint8_t> modOscOff = 0;

    int32_t soundQualityMode = 2;

    OV::GP::Shared<float> internalTempo = 120.0f;

    OV::GP::Shared<float> pitchBendDownSemitones = 0.0f;
    OV::GP::Shared<float> pitchBendUpSemitones = 0.0f;

    PeakMeterChannel peakMeter[2];
    // Set by the editor when it has read the peaks; the next slow tick starts them afresh.
    OV::GP::Shared<uint8_t> meterFlag = 1;

    TimerService* timerService = nullptr;
    TimerHandle deferredTimer = nullptr;
    // The parameter path (ids to the engine's setters).
    ParameterRouter router{*this};
    // Posted pedals: bit 0 sustain posted, bit 1 its state, bit 2 sostenuto posted, bit 3 its state.
    std::atomic<uint32_t> postedPedals{0};
    // Reads and writes the engine's state through its accessors and setters.
    EngineStateCodec stateCodec{*this};
    const MidiEventList* events = nullptr;
    MidiEventList::Node** eventCursor = nullptr;
    // The engine's tempo clock; motion slots keep their own, which it moves along.
    EngineTransport clockTransport;
    // The host's external-sync flag as the last clock check saw it.
    uint8_t hostSyncSeen = 0;

    // Engine samples since the last control tick.
    int32_t samplesSinceTick = 0;
    ControlTick ticks;
    // The bypass path's targets: the one the routing selects, and the gate of the direct target.
    OV::DSP::Float4 bypassTargets[4];
    OV::DSP::Float4* selectedBypassTarget = nullptr;
    OV::DSP::Float4 bypassGate;
    // Oscillators 1-3 and noise as set (sourceOff: as the render applies them).
    OV::GP::Shared<uint8_t> pendingSourceOff[4] = {};
    // Source n's off flag (0-2 the oscillators, 3 the noise), with the editor told of a change.
    void setSourceOff(int32_t n, bool off);
    OV::GP::Shared<uint8_t> filterOffFlags[2] = {};
    OV::GP::Shared<uint8_t> insertOffFlags[2] = {};
    OV::GP::Shared<uint8_t> masterEffectOffFlags[2] = {};
    // Main thread writes the names; hosts ask for them from any thread (parameter names), so every
    // access holds the lock, and no notice is sent while it is held.
    mutable std::mutex macroNameLock;
    std::string macroNames[macroCount];

    // The change set, one word per ChangedWord: set by the writers with an atomic OR or store,
    // taken by the slow tick with an atomic exchange, so a bit set between the audio thread's read
    // and its clear is never lost.
    std::atomic<uint32_t> changeSet[static_cast<size_t>(ChangedWord::count)] = {};
    std::atomic<uint32_t>& changes(ChangedWord word) { return changeSet[static_cast<size_t>(word)]; }
    const std::atomic<uint32_t>& changes(ChangedWord word) const {
        return changeSet[static_cast<size_t>(word)];
    }
    std::atomic<int32_t> resetRequest{0};
    std::atomic<int32_t> uiTickCounter{0};

    // The voice settings in one block: as set (the setters store them and mark their word of the
    // change set) and as the slow tick applied them. The applied unison count is the engine
    // context's, which the modules read.
    struct VoiceSettingsBlock {
        struct AsSet {
            OV::GP::Shared<int32_t> unisonCount = 1;
            OV::GP::Shared<int32_t> voiceMode = 0;
            OV::GP::Shared<int32_t> triggerMode = 0;
            OV::GP::Shared<uint8_t> oscillatorRetrigger = 1;
            OV::GP::Shared<uint8_t> glideEqual = 0;
        } set;
        struct Applied {
            int32_t voiceMode = 0;
            int32_t triggerMode = 0;
            uint8_t oscillatorRetrigger = 1;
            OV::GP::Shared<uint8_t> glideEqual = 0;
        } applied;
    } voiceSetup;
    // Settings as the slow tick applied them.
    OV::GP::Shared<uint8_t> phaseReset = 0;
    float pitchBendDownOctaves = 0.0f;
    float pitchBendUpOctaves = 0.0f;
    float pitchBendOffset = 0.0f;
    float tuneOffset = 0.0f;
    // The global quality mode (0-2, 3 follows the sound), the mode that applies, and the one the
    // rate code last applied.
    int32_t globalQualityMode = 3;
    int32_t appliedQualityMode = 2;
    int32_t effectiveQualityMode = 2;
    // Settings as set.
    OV::GP::Shared<int32_t> bypassTarget = 0;
    OV::GP::Shared<uint8_t> bypassOff = 0;
    OV::GP::Shared<uint8_t> ampOff = 0;
    OV::GP::Shared<uint8_t> externalSync = 0;
    OV::GP::Shared<uint8_t> envelopeHoldRelease = 1;
    // Pitch, wavetable position, pan, spread on.
    OV::GP::Shared<uint8_t> unisonSpread[4] = {};

    // The rate code's results: the rate records (high-quality family, mid-quality family, plain
    // rate), (up, down) of the two oversampling families, the decimator, the section smoothers' step
    // count and fraction, and the meter hold time in slow ticks.
    SampleRateConstants rateRecords[3];
    int32_t highQualityUp = 1;
    int32_t highQualityDown = 1;
    int32_t midQualityUp = 1;
    int32_t midQualityDown = 1;
    OversamplerSetting oversampler;
    int32_t smootherStepCount = 1;
    OV::DSP::Float4 smootherStepFraction;
    int32_t meterHoldTime = 0;

    // Voices: (voice, note / 127) of every sounding voice in start order; per voice bit 0 the amp
    // path sounds, bit 1 the bypass path sounds; set when coefficients must be recomputed before the
    // next ramp step (a new voice slot); the seed of the per-voice random values.
    std::vector<std::pair<int32_t, float>> voiceKeys;
    int32_t voiceState[voiceLanes] = {};
    uint8_t coefficientRefresh = 0;
    // Bit g: lane group g's coefficient stage takes all its inputs again at its next step (set for every
    // group when the settings the stage reads beside the section smoothers change).
    uint32_t coefficientGroupsDue = ~0u;
    // Those settings as the stage last took them: the rate, the sources on, the filter and insert kinds,
    // the oscillators' modes and kind thresholds.
    struct CoefficientSettings {
        const SampleRateConstants* rate = nullptr;
        uint32_t rateBits = 0;
        uint32_t switches = 0;
        int32_t filterKinds[2] = {};
        int32_t insertKinds[2] = {};
        int32_t oscillatorModes[3] = {};
        // The oscillators' phase shaping flags, and whether the position moves at audio rate (bit 8).
        int32_t oscillatorFlags[3] = {};
        uint32_t kindThresholdBits[3][4] = {};
        bool operator==(const CoefficientSettings&) const = default;
    } coefficientSettings;
    uint32_t randomSeed = 0;
    // Every Saturn slot of the engine, in section order.
    std::vector<Saturn*> saturnList;

    // The smoothed global controls and the output and routing gains.
    GlobalControlVector globalControls;
    GainSmoother gainSmoother;

    // The voice manager, the key curves and trackers.
    std::unique_ptr<VoiceManager> voiceManager;
    // Curves exist from init to exit; the trackers point at them meanwhile.
    std::unique_ptr<PiecewiseLinearCurve> pitchKeyCurve;
    PitchKeyTracker pitchKeyTrackers[pitchKeyTrackerCount];
    std::unique_ptr<PiecewiseLinearCurve> filterKeyCurves[filterKeyCurveCount];
    FilterKeyTracker filterKeyTrackers[filterKeyTrackerCount];
    // The feedback tap the feedback position selects (null for none).
    float* selectedFeedbackTap = nullptr;

    // Pitch offset in octaves (bend plus tune) that the voice kernels read.
    OV::DSP::Float4 pitchOffset;

    // The modulators the engine owns itself, and the motion slots' three kinds.
    // The glide every key-tracking source's glide follows; built before those sources.
    DummyGlide dummyGlide{this};
    VibratoModulator vibrato{this};
    UnisonoSaturnModulator unisonPitch{this, &unisonPitchCrossfade};
    // The unison pitch offsets as the key-tracking sources last took them.
    KeyTrackingOffsets unisonPitchTaken;
    UnisonoSaturnModulator unisonPosition{this, &unisonPositionCrossfade};
    UnisonoSaturnModulator unisonPan{this, &unisonPanCrossfade};
    std::unique_ptr<LFOMotion> lfoMotions[motionSlots];
    std::unique_ptr<PerformerMotion> performerMotions[motionSlots];
    std::unique_ptr<StepperMotion> stepperMotions[motionSlots];
};

} // namespace OV::HALVION
