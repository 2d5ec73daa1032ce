// The feedback path's saturator: the one-pole filter coefficients, the per-lane filter memory and
// the kernel the voice pass runs on a lane group's feedback signal (the one-pole, then the
// saturation curve), and the DC blocker the feedback signal passes before it. Audio thread, except
// construction, attach and setSampleRate.
//
// The loop from a tap through the saturator back into the filters has a gain of one and more at DC
// when no filter (and so no filter DC blocker) is in it, or a low-pass with gain: turned up, the
// feedback latches at the saturator's limit as a DC offset, or relaxes between its limits at a few
// hertz, and every voice of a chord does so together. A DC blocker at the loop's input keeps the loop
// below unity under 20 Hz, so the feedback only rings at audible frequencies.
//
// A resonant filter in the loop (a comb's low lobe, a narrow band-pass) has a gain of several times
// one, so a loop turned up rings with the saturator at its limit and the filter's gain on top: a voice
// reached 8 at the tap and a chord 8 times full scale at the output. The saturator bounds what enters
// the filters, not what leaves them; the loop's gain therefore falls with the level at the tap (a peak
// follower, FBSaturatorLevel), so the loop settles where the tap stays within the saturator's own
// range whatever gain the filters add. The gain acts after the curve, so the curve shapes what the
// tap feeds it as before; only less of it re-enters.
#pragma once

#include "platform/vector/Float4.h"
#include "platform/vector/WideFloat.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/LaneView_DSP.h"
#include "synth/modules/OldEffectBase_DSP.h"

#include <cstdint>

#pragma GCC diagnostic push
// The wide records are passed by value; their kernels are compiled for the matching instructions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace OV::HALVION {

// The coefficients of FBSaturator::coefficients, each in every lane: drive t, feedback t - 1 and gain
// 1 / (t + 1).
struct FBSaturatorKernel {
    OV::DSP::Float4 drive, feedback, gain;

    explicit FBSaturatorKernel(const OV::DSP::Float4& coefficients)
        : drive(OV::DSP::broadcastLane<0>(coefficients)), feedback(OV::DSP::broadcastLane<2>(coefficients)),
          gain(OV::DSP::broadcastLane<3>(coefficients)) {}

    // One sample of lane group memory `state`: the one-pole of the input, then the curve
    // (1 - |u| / 8) u of its drive clamped to -4..4.
    OV::DSP::Float4 process(OV::DSP::Float4& state, OV::DSP::Float4 v) const {
        return processWith(state, v, drive, feedback, gain);
    }
    // The same on N lanes (several lane groups side by side).
    template <int N> OV::DSP::FloatN<N> process(OV::DSP::FloatN<N>& state, OV::DSP::FloatN<N> v) const {
        using W = OV::DSP::FloatN<N>;
        return processWith(state, v, W(drive.first()), W(feedback.first()), W(gain.first()));
    }
    // The same with the coefficients already on the lanes of V (a caller that keeps them there).
    template <class V> static V process(V& state, V v, V drive, V feedback, V gain) {
        return processWith(state, v, drive, feedback, gain);
    }

private:
    template <class V> static V processWith(V& state, V v, V drive, V feedback, V gain) {
        const V y = (v - feedback * state) * gain;
        const V u = OV::DSP::clamp(drive * (state + y), -4.0f, 4.0f);
        // The vector assigned, not the record: GCC 12 copies a named constant's wide record into
        // memory in halves through the stack.
        state.v = y.v;
        return (V(1.0f) - OV::DSP::abs(u) * 0.125f) * u;
    }
};

// The feedback loop's level-dependent gain: the peak level of the tap (instant attack, a release of
// `releaseSeconds`) up to `kneeLevel` leaves the loop's gain whole; above it the gain is (knee /
// level)^4, so a loop whose own gain is L settles with its tap at the knee times the fourth root of L
// (under 2 for the 16 of the routing's 4 and a filter's 4), however hard it is driven. A gain that
// reached 0 at a level instead (a hard bound) made the loop burst and die at the release's pace, and a
// square law let it reach 3.3; the fourth power settles without pumping. At the stored settings of
// the factory sounds a voice's tap stays below the knee.
struct FBSaturatorLevel {
    static constexpr float kneeLevel = 1.0f;
    static constexpr float releaseSeconds = 0.1f;

    // The gain for the tap value `tap`, with `level` the lane group's follower memory; `release` the
    // follower's factor per sample (FBSaturator::levelRelease). A NaN tap leaves the memory finite.
    template <class V> static V gain(V& level, V tap, V release) {
        level = OV::DSP::max(OV::DSP::abs(tap), level * release);
        const V q = V(kneeLevel) / OV::DSP::max(level, V(kneeLevel));
        const V q2 = q * q;
        return q2 * q2;
    }
};

class FBSaturator : public OV::DSP::OldEffectBase {
public:
    static constexpr int32_t laneGroups = EngineContext::laneGroups;
    static constexpr int32_t voiceLanes = EngineContext::voiceLanes;
    // 2 pi x 2637 Hz.
    static constexpr float cornerOmega = 16568.746f;
    // 2 pi x 20 Hz: the feedback path's DC blocker.
    static constexpr float dcOmega = 125.66371f;

    // (t, t, t - 1, 1 / (t + 1)) with t the series tangent of 16568.746 / rate.
    static OV::DSP::Float4 coefficientsAt(float rate);
    // The level follower's release factor per sample at `rate`, in every lane.
    static OV::DSP::Float4 levelReleaseAt(float rate);

    // Stores the engine, then init (the base's).
    void attach(EngineContext* owner);
    void reset() override;
    // Coefficients at the module rate.
    void setSampleRate() override;
    // Coefficients at the engine's filter rate.
    void refreshRate();
    // The lane groups' memories the module works on (the engine's voice chain): the one-pole's, the
    // DC blocker's and the level follower's.
    void attachLanes(LaneView<OV::DSP::Float4> memories, LaneView<OV::DSP::Float4> dcMemories,
                     LaneView<OV::DSP::Float4> levelMemories) {
        memory = memories;
        dcMemory = dcMemories;
        levelMemory = levelMemories;
    }
    void resetLane(int32_t lane);
    void copyVoice(int32_t to, int32_t from);
    // Lanes = n rounded up to a multiple of 4 (4-64); there is nothing to rebuild.
    void setLaneCount(int32_t n);

    EngineContext* engine = nullptr;
    OV::DSP::Float4 coefficients;
    // The DC blocker's coefficient in every lane, at the rate of the coefficients.
    OV::DSP::Float4 dcCoefficient;
    // The level follower's release factor in every lane, at the same rate.
    OV::DSP::Float4 levelRelease;
    // One memory per voice lane, in the lane groups' records; empty until the engine attaches them.
    LaneView<OV::DSP::Float4> memory;
    LaneView<OV::DSP::Float4> dcMemory;
    LaneView<OV::DSP::Float4> levelMemory;
    int32_t lanes = voiceLanes;
};

} // namespace OV::HALVION

#pragma GCC diagnostic pop
