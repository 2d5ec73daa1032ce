// The real-time synthesis engine: it owns every module and modulation source of the synth, the voice
// manager and the engine-level state (global controls, gain smoother, quality and voice settings,
// macro names, the list of all Saturn slots), and drives the modules' life cycle.
//
// Threads: the user-interface thread runs construction, init, exit and setSampleRate (with host
// processing suspended by the instrument) and the setters; the audio thread runs reset, the reset
// request and everything the render calls. Settings cross as single stores plus a changed word that
// the audio thread takes by atomic exchange; the reset request is a word that any thread sets and the
// audio thread exchanges. Nothing on the audio thread allocates: every module is a member and every
// list has its room reserved at construction.
#pragma once

#include "synth/engine/VoiceManager_HALVION.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/Float4_DSP.h"
#include "synth/modules/Glide_DSP.h"
#include "synth/modules/OldEffectBase_DSP.h"
#include "synth/modules/SampleRateConstants_DSP.h"
#include "synth/modules/Saturn_DSP.h"
#include "synth/modules/UnisonoSaturnModulator_DSP.h"
#include "synth/modules/VibratoModulator_DSP.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OV::HALVION {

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
struct GlobalControlVector {
    static constexpr int32_t entryCount = 10;
    struct Entry {
        alignas(16) float value[4] = {};
        alignas(16) float increment[4] = {};
        alignas(16) float target[4] = {};
    };

    void setTarget(int32_t slot, float x);
    float target(int32_t slot) const;
    // Every value jumps to its target.
    void snap();

    Entry entries[entryCount];
    int32_t stepCounter = 0;
    int32_t stepCount = 0;
    OV::DSP::Float4 stepFraction;
};

// Output and routing gains (13 of the 16 target lanes are used).
struct GainSmoother {
    struct Entry {
        OV::DSP::Float4 value;
        OV::DSP::Float4 increment;
        OV::DSP::Float4 target;
    };

    Entry entries[4];
    uint8_t changed = 0;
    uint8_t ramping = 0;
    int32_t counter = 0;
    int32_t count = 0;
    OV::DSP::Float4 stepFraction;
    int32_t rampState = 0;
};

struct PeakMeterChannel {
    float runningPeak = 0.0f;
    float displayedPeak = 0.0f;
    int32_t overCounter = 0;
    int32_t holdCounter = 0;
};

class HalvionAudio : public OV::DSP::OldEffectBase, public EngineContext {
public:
    // Quality-mode targets of the internal rate.
    static constexpr float highQualityRate = 132000.0f; // quality mode 2
    static constexpr float midQualityRate = 88000.0f;   // quality mode 1
    static constexpr int32_t macroCount = 8;
    static constexpr int32_t insertChainLength = 7;
    static constexpr int32_t saturnListCapacity = 105;
    static constexpr int32_t voiceKeyCapacity = 10000;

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
    void requestReset();
    // Audio thread: takes the request and, when one was pending, runs reset. Returns whether it did.
    bool runRequestedReset();

    // Sets the decimator and the active rate record for the applied quality mode and has the
    // rate-dependent modules re-read it.
    void applyQualityMode();
    // The quality mode that applies: the sound's when the global mode is 3, else the global mode.
    int32_t effectiveQualityModeFor(int32_t globalMode, int32_t soundMode) const {
        return globalMode == 3 ? soundMode : globalMode;
    }
    // The sound's quality mode 0-2.
    void setSoundQualityMode(int32_t mode);
    // 0-2, or 3 to follow the sound; stored as option.
    void setGlobalQualityMode(int32_t mode);

    // 1-64; resizes the per-voice state with host processing suspended and stores the option.
    void setMaxVoices(int32_t count);
    void setVoiceCount(int32_t count, bool force);

    // Picks (up, down) for an internal-rate target at a host rate: target / rate up to 1.001 gives
    // 1/1, up to 1.501 gives 3/2, up to 2.001 gives 2/1, up to 3.001 gives 3/1, beyond that 4/1.
    static std::pair<int32_t, int32_t> oversamplingFor(float targetRate, float hostRate);

    bool isInitialised() const { return initialised; }

    // Members -------------------------------------------------------------------------------------

    std::unique_ptr<VoiceManager> voiceManager;
    int32_t samplesSinceTick = 0;
    // (voice, note / 127) of every sounding voice in start order.
    std::vector<std::pair<int32_t, float>> voiceKeys;

    // High-quality family, mid-quality family, plain rate.
    SampleRateConstants rateRecords[3];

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

    GlobalControlVector globalControls;
    GainSmoother gainSmoother;
    OversamplerSetting oversampler;

    // One value per voice each; the feedback position picks one (none for -1).
    alignas(16) float feedbackTaps[4][voiceLanes] = {};
    float* selectedFeedbackTap = nullptr;

    int32_t bypassSource = 0;
    int32_t bypassTarget = 0;
    OV::DSP::Float4 bypassTargets[4];
    OV::DSP::Float4* selectedBypassTarget = nullptr;
    OV::DSP::Float4 bypassGate;

    int32_t noiseTableIndex = 0;
    // -1 empty, 0 insert 1, 1 insert 2.
    int32_t insertChain[insertChainLength] = {-1, -1, -1, -1, -1, -1, -1};
    uint8_t bypassOff = 0;
    uint8_t ampOff = 0;

    int32_t soundQualityMode = 2;
    int32_t globalQualityMode = 3;
    int32_t appliedQualityMode = 2;
    int32_t effectiveQualityMode = 2;

    int32_t voiceMode = 0;
    int32_t pendingVoiceMode = 0;
    int32_t triggerMode = 0;
    int32_t pendingTriggerMode = 0;

    uint8_t externalSync = 0;
    int32_t externalSyncChanged = 0;
    std::atomic<int32_t> tempoChanged{1};
    std::atomic<int32_t> resetRequest{0};
    float internalTempo = 120.0f;
    int32_t pendingUnisonCount = 1;

    uint8_t oscillatorRetrigger = 1;
    uint8_t pendingOscillatorRetrigger = 1;
    uint8_t phaseReset = 0;
    float pitchBendDownOctaves = 0.0f;
    float pitchBendUpOctaves = 0.0f;
    float pitchBendDownSemitones = 0.0f;
    float pitchBendUpSemitones = 0.0f;
    float pitchBendOffset = 0.0f;
    // Pitch, wavetable position, pan, spread on.
    uint8_t unisonSpread[4] = {};

    int32_t controlCounter = 1;
    int32_t rampCounter = 1;
    int32_t rampPeriod = 2;
    int32_t slowInnerCounter = 1;
    int32_t slowInnerReload = 1;
    int32_t slowOuterCounter = 1;
    int32_t slowOuterReload = 1;

    // (up, down) of the high-quality and of the mid-quality family.
    int32_t highQualityUp = 1;
    int32_t highQualityDown = 1;
    int32_t midQualityUp = 1;
    int32_t midQualityDown = 1;

    PeakMeterChannel peakMeter[2];
    int32_t meterHoldTime = 0;
    uint8_t meterFlag = 1;

    // Bits of tuning and pitch-bend settings the audio thread must apply again.
    int32_t tuneChanged = 0;
    uint8_t envelopeHoldRelease = 1;
    // Per voice: bit 0 the amp path sounds, bit 1 the bypass path sounds.
    int32_t voiceState[voiceLanes] = {};
    std::string macroNames[macroCount];
    // Every Saturn slot of the engine, in section order.
    std::vector<Saturn*> saturnList;
    uint32_t randomSeed = 0;

    // Step count and fraction that the section smoothers ramp with.
    int32_t smootherStepCount = 1;
    OV::DSP::Float4 smootherStepFraction;

    // Modulation ------------------------------------------------------------------------------------

    static constexpr int32_t envelopeCount = 4;
    static constexpr int32_t internalEnvelopeCount = 5;
    static constexpr int32_t keyTrackingSourceCount = 9;

    // The numbered sources by kind (`sources` owns them): envelopes 0-3, motion slots 0-3, internal
    // envelopes 0-4 (sources 8-12), key-tracking sources 0-8 (sources 25-33).
    EnvelopeMotion& envelope(int32_t n) const;
    MotionBase& motionSlot(int32_t n) const;
    InternalADMotion& internalEnvelope(int32_t n) const;
    KTRSaturnModulator& keyTrackingSource(int32_t n) const;
    // The listener of motion slot n for a type (MotionType::lfo, performer, stepper); null for none.
    MotionListener* motionListener(int32_t n, int32_t type) const;

    // The glide every key-tracking source's glide follows; built before those sources.
    DummyGlide dummyGlide{this};
    VibratoModulator vibrato{this};
    UnisonoSaturnModulator unisonPitch{this, &unisonPitchCrossfade};
    UnisonoSaturnModulator unisonPosition{this, &unisonPositionCrossfade};
    UnisonoSaturnModulator unisonPan{this, &unisonPanCrossfade};
    std::unique_ptr<LFOMotion> lfoMotions[motionSlots];
    std::unique_ptr<PerformerMotion> performerMotions[motionSlots];
    std::unique_ptr<StepperMotion> stepperMotions[motionSlots];

private:
    void createSources();
    void bindSaturnSlots();
    void buildSaturnList();
    void markForRefresh(uint32_t bits, int32_t origin) const;

    bool initialised = false;
};

} // namespace OV::HALVION
