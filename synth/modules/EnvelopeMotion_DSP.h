// One of the four envelopes (modulation sources 0-3): a per-voice stage machine at the control rate
// with delay, attack, decay, a loop that morphs between two drawn envelope shapes, hold, release and
// a quick fade for stolen voices. Times, levels and the morph are Saturn slots, so each can itself
// be modulated per voice.
//
// Threads: the setters and the state reader run on the user-interface thread (or in the engine's
// parameter dispatch) and store plain values; the loop count carries its change mark in bit 31,
// which the audio thread clears atomically. startVoice, releaseVoice, flushReleases, fadeOutVoice,
// copyVoice and process run on the audio thread: no locks, no allocation.
#pragma once

#include "gp/Shared_GP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"
#include "synth/modules/Saturn_DSP.h"

#include <atomic>
#include <cstdint>

namespace OV::HALVION {

class EnvelopeMotion : public SaturnModulator {
public:
    static constexpr uint32_t recordVersion = 3;
    static constexpr int32_t saturnCount = 9;
    static constexpr uint32_t loopCountChanged = 0x80000000u;
    // Loop counts above this loop without end.
    static constexpr int32_t endlessLoopCount = 32;

    enum Stage : int32_t {
        idle = 0,
        delay = 1,
        attackRising = 2,
        attackFromAboveCurved = 3,
        attackFromAboveLinear = 4,
        decayExponential = 5,
        decayCurved = 6,
        decayLinear = 7,
        loop = 8,
        hold = 9,
        release = 10,
        quickFade = 11,
    };

    // Values of `gateMode`.
    static constexpr int32_t gateReleaseAtNoteOff = 0;
    static constexpr int32_t gateSelfRelease = 1;
    static constexpr int32_t gateReleaseAtNextNote = 2;

    // Values of the per-voice `holdSlot` and `curve`.
    static constexpr int32_t holdDecayLevel = 0;
    static constexpr int32_t holdSustainLevel = 1;
    static constexpr int32_t curveAttack = 0;
    static constexpr int32_t curveRelease = 1;

    struct Curve {
        float x = 1.0f;
        float y = 1.0f;
        float z = 0.0f;
    };

    EnvelopeMotion(EngineContext* owner, int32_t envelopeIndex);

    bool init() override;
    void setSampleRate() override;
    bool readState(OV::GP::Stream& stream, int32_t origin) override;
    bool writeState(OV::GP::Stream& stream) override;
    void copyVoice(int32_t dst, int32_t src) override;

    // newNote is false for a legato continuation.
    void startVoice(int32_t voice, int32_t note, int32_t velocity, bool newNote);
    // Note-off.
    void releaseVoice(int32_t voice);
    // Starts the deferred releases; answers whether any voice had one.
    bool flushReleases();
    // Voice stealing: the quick fade.
    void fadeOutVoice(int32_t voice);
    // The control tick.
    void process();

    void setMorphShape(int32_t k, int32_t shapeIndex);
    void setLoopCount(int32_t count);
    void setGateMode(int32_t mode);
    void setFromZero(bool on);
    void setLinear(bool on);
    void setVelocityAmount(float x);
    void setKeyTracking(float x);

    int32_t loopCountValue() const { return static_cast<int32_t>(loopCount.load() & ~loopCountChanged); }
    // The Saturn slots in their record order: delay, attack time, attack level, decay time, decay
    // level, loop rate, sustain level, loop morph, release time.
    Saturn& saturn(int32_t k);

    EngineContext* engine;
    int32_t index;
    float controlRate = 1.0f;
    float tickTime = 1.0f;
    OV::GP::Shared<float> velocityAmount = 0.0f;
    OV::GP::Shared<float> keyTracking = 0.0f;
    OV::GP::Shared<uint32_t> morphShape[2] = {0, 0};
    std::atomic<uint32_t> loopCount{1};
    OV::GP::Shared<int32_t> gateMode = gateReleaseAtNoteOff;
    OV::GP::Shared<uint8_t> gateModeChanged = 0;
    OV::GP::Shared<uint8_t> fromZero = 1;
    OV::GP::Shared<uint8_t> linear = 0;
    Curve attackCurve;
    Curve releaseCurve;

    Saturn delaySaturn;
    Saturn attackTimeSaturn;
    Saturn attackLevelSaturn;
    Saturn decayTimeSaturn;
    Saturn decayLevelSaturn;
    Saturn loopRateSaturn;
    Saturn sustainLevelSaturn;
    Saturn loopMorphSaturn;
    Saturn releaseTimeSaturn;

    // Per voice.
    alignas(16) int32_t stage[voiceLanes] = {};
    alignas(16) float position[voiceLanes] = {};
    alignas(16) float direction[voiceLanes] = {};
    alignas(16) float levelScale[voiceLanes] = {};
    alignas(16) float startLevel[voiceLanes] = {};
    alignas(16) int32_t holdSlot[voiceLanes] = {};
    alignas(16) int32_t curve[voiceLanes] = {};
    alignas(16) int32_t loopsLeft[voiceLanes] = {};
    alignas(16) int32_t loopStep[voiceLanes] = {};
    alignas(16) int32_t voiceGateMode[voiceLanes] = {};
    uint8_t releasePending[voiceLanes] = {};
    uint8_t voiceLinear[voiceLanes] = {};

    // Stage rates in stages per second, as the kernels compute them (public for the tests that
    // hold the envelope to its formulas).
    static float delayRate(float d);
    static float linearRate(float t);
    static float curvedRate(float t, const Curve& c);
    // Seconds of the exponential decay's time constant at decay time t.
    static float decayTimeConstant(float t);

private:
    // What a tick looks up once for all its groups: the loop stage's two shapes, at the first group
    // with a looping lane, and the stage rates (and the exponential decay's factor) that come from
    // one slot alone, at the first group that reads them, for a slot that gives every group the same
    // value.
    struct TickLookUps {
        enum Rate : int32_t {
            delayRate,
            attackRate,
            decayTime,
            linearDecayRate,
            decayFall,
            loopRate,
            releaseRate
        };
        const float* first = nullptr;
        const float* second = nullptr;
        bool looked = false;
        // Bit k: `rates[k]` holds rate k for this tick.
        uint32_t known = 0;
        OV::DSP::Float4 rates[releaseRate + 1];
    };
    // What the groups at rest read and wrote at their last tick. A settled group (bit g of
    // `settled`) whose state and levels are still as they were then would write the same again.
    struct RestGroups {
        alignas(16) int32_t stage[voiceLanes] = {};
        alignas(16) int32_t holdSlot[voiceLanes] = {};
        alignas(16) float levelScale[voiceLanes] = {};
        alignas(16) float output[voiceLanes] = {};
        alignas(16) float position[voiceLanes] = {};
        alignas(16) float sustainLevel[4] = {};
        alignas(16) float decayLevel[4] = {};
        int32_t voices = 0;
        uint32_t settled = 0;

        // Takes this tick's voice count and hold levels; a change of either (or levels that differ
        // between groups, which also answer false: no group may settle then) unsettles every group.
        bool takeLevels(int32_t voiceCount, const SaturnTickValues& sustain, const SaturnTickValues& decay);
        bool unchanged(const EnvelopeMotion& envelope, int32_t group) const;
        void keep(const EnvelopeMotion& envelope, int32_t group);
    };
    // A group with a lane in a stage other than idle and hold.
    void processGroup(int32_t group, int32_t activeLanes, TickLookUps& lookUps);
    // A group whose lanes are idle or held (bit k of `holdBits` for lane k held): the held lanes' hold
    // levels through their level scale.
    void holdGroup(int32_t group, int32_t holdBits, const SaturnTickValues& sustainLevel,
                   const SaturnTickValues& decayLevel);
    void handleStageEnd(int32_t voice);
    void enterAttack(int32_t voice);
    void enterDecay(int32_t voice);
    void startRelease(int32_t voice);
    void endVoice(int32_t voice);
    void refresh(int32_t origin = originAnyThread) const;

    RestGroups rest;
};

} // namespace OV::HALVION
