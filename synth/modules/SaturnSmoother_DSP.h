// Section smoothers: each turns the Saturn slots of one section of the voice path into per-voice
// control values that move without steps. At every control tick the section's slots are evaluated
// for every group of four voices, the section's law is applied (squares for gains, the pan law,
// equal-power crossfades, the resonance curve) and the results become targets; the render then adds
// a step every second sample so that each value reaches its target by the end of the tick.
//
// Audio thread only (construction and the engine's wiring aside); the slots they read carry the
// hand-over from the editing side. The bypass gain of the master smoother is the one value another
// thread may set, as single lane stores.
#pragma once

#include "gp/Aligner_GP.h"
#include "gp/Shared_GP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/ParameterRamp_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"
#include "synth/modules/Saturn_DSP.h"

#include <bit>
#include <cstdint>
#include <initializer_list>

namespace OV::HALVION {

// N slots feed the section, M smoothed outputs per voice.
template <int N, int M> class SaturnSmootherBase : public OV::GP::SIMD::Aligner {
public:
    static constexpr int32_t slotCount = N;
    static constexpr int32_t outputCount = M;
    static constexpr int32_t groupCapacity = EngineContext::laneGroups;

    SaturnSmootherBase() = default;
    SaturnSmootherBase(const SaturnSmootherBase&) = delete;
    SaturnSmootherBase& operator=(const SaturnSmootherBase&) = delete;
    virtual ~SaturnSmootherBase() = default;

    // Voice `to` takes voice `from`'s current value, step and target of every output.
    virtual void copyVoice(int32_t to, int32_t from) {
        if (!validVoice(to) || !validVoice(from)) return;
        touch(static_cast<uint32_t>(to / 4));
        for (int32_t k = 0; k < M; ++k)
            voices[to / 4][k].copyLane(to % 4, voices[from / 4][k], from % 4);
    }
    // A starting voice begins at its targets instead of ramping from the lane's previous voice.
    // The base puts every output of voice v on its present target; the sections compute fresh ones.
    virtual void resetVoice(int32_t v) {
        if (!validVoice(v)) return;
        touch(static_cast<uint32_t>(v / 4));
        for (int32_t k = 0; k < M; ++k) {
            RampVector& r = voices[v / 4][k];
            r.setLane(v % 4, r.target[v % 4]);
        }
    }

    // The voices in use (0-64), dense from voice 0.
    void setVoiceCount(int32_t count) {
        const int32_t n =
            count < 0 ? 0 : (count > EngineContext::voiceLanes ? EngineContext::voiceLanes : count);
        voicesInUse = n;
        groupCount = static_cast<uint32_t>((n + 3) / 4);
        lastGroupLanes = static_cast<uint32_t>(n % 4);
        changedGroups = movingGroups = ~0u;
        restingGroups = 0;
        inputsKept = false;
    }
    int32_t voiceCount() const { return voicesInUse; }

    // `holdTicks` ticks of stillness before the final snap, and the factor from remaining distance to
    // per-step increment (1 / (B / 2) for a tick of B samples ramped every second sample).
    void setTiming(int32_t ticks, OV::DSP::Float4 factor) {
        holdTicks = ticks > 0 ? ticks : 1;
        stepFactor = factor;
    }

    // The ramp rule, run after every tick's targets: steps from the remaining distance, lanes that
    // barely move put on their targets, and once nothing has moved for `holdTicks` ticks every
    // output is snapped. It also notes the groups whose values it moved (a lane put on its target) and
    // those whose ramps move until the next tick.
    // A group whose every output rests on its target is passed over: the rule would leave it as it is.
    void computeSteps() {
        using OV::DSP::bitsAsInt;
        float moving = 0.0f;
        uint32_t ramping = 0;
        const bool restsStay = !updateEveryGroup && RampVector::restsUnderFactor(stepFactor);
        if (!restsStay) restingGroups = 0;
        // After a tick that kept every target, a group that rested and was not written since still
        // rests: such groups are not looked at.
        uint32_t due = groupCount >= 32 ? ~0u : (1u << groupCount) - 1u;
        if (restsStay && targetsKept) due &= ~restingGroups;
        for (; due != 0; due &= due - 1) {
            const auto g = static_cast<uint32_t>(std::countr_zero(due));
            if (restsStay) {
                const uint32_t bit = 1u << g;
                // A group that rested at the last tick and was not written since still rests when its
                // targets are still its values: one comparison per output.
                if ((restingGroups & bit) != 0 && targetsOnValues(g)) continue;
                restingGroups &= ~bit;
                if (resting(g)) {
                    restingGroups |= bit;
                    continue;
                }
            }
            bool moved = false, moves = false;
            for (RampVector& r : voices[g]) {
                const OV::DSP::Int4 before = bitsAsInt(r.currentValue());
                moving += r.prepareStep(stepFactor);
                moved |= !(bitsAsInt(r.currentValue()) == before).allSet();
                moves |= r.advanceMoves();
            }
            if (moved) changedGroups |= 1u << g;
            if (moves) ramping |= 1u << g;
        }
        targetsKept = false;
        movingGroups = ramping;
        if (moving > 0.0f) countdown = holdTicks;
        if (countdown == 0) snap();
        // Rests at -1 once settled, so that a long silence never overflows it.
        if (countdown >= 0) --countdown;
    }
    // The per-sample ramp.
    void stepRamp() {
        for (uint32_t g = 0; g < groupCount; ++g)
            stepRamp(g);
    }
    // The ramp of one group (nothing for a group not in use): the groups step independently, so the
    // render can step each group where it renders it. A group whose ramps add nothing is left as it is.
    void stepRamp(uint32_t group) {
        if (group >= groupCount || (movingGroups >> group & 1u) == 0) return;
        changedGroups |= 1u << group;
        for (RampVector& r : voices[group])
            r.advance();
    }
    // The ramps of the groups among `groups` (bit g for group g), each as stepRamp(g).
    // The moving groups are looked at first: at most steps there are none.
    void stepRamps(uint32_t groups) {
        const uint32_t moving = groups & movingGroups;
        if (moving == 0) return;
        const uint32_t inUse = groupCount >= 32 ? ~0u : (1u << groupCount) - 1u;
        for (uint32_t due = moving & inUse; due != 0; due &= due - 1)
            stepRamp(static_cast<uint32_t>(std::countr_zero(due)));
    }
    // Every output of the groups in use on its target.
    void snap() {
        for (uint32_t g = 0; g < groupCount; ++g) {
            touch(g);
            for (RampVector& r : voices[g])
                r.snap();
        }
    }
    // The groups among `groups` (bit g for group g) of which an output may hold another current value
    // since the last call that took them; they count as unchanged from then on.
    uint32_t takeChanged(uint32_t groups) {
        const uint32_t changed = changedGroups & groups;
        // Written only when some was (at most ramp steps none is).
        if (changed != 0) changedGroups &= ~groups;
        return changed;
    }

    // Output k of group g to write: the group counts as changed.
    RampVector& output(int32_t group, int32_t k) {
        touch(static_cast<uint32_t>(group));
        return voices[group][k];
    }
    const RampVector& output(int32_t group, int32_t k) const { return voices[group][k]; }

    uint32_t groupCount = 0;
    // Voices in use in the last group; 0 means all four.
    uint32_t lastGroupLanes = 0;
    int32_t countdown = 0;
    int32_t holdTicks = 1;
    OV::DSP::Float4 stepFactor;
    RampVector voices[groupCapacity][M];
    // Bit g: an output of group g may hold another current value than when the group's values were
    // last taken (takeChanged); set wherever a current value is written.
    uint32_t changedGroups = ~0u;
    // Bit g: the per-sample ramp of group g may move a value (RampVector::advanceMoves), from the last
    // computeSteps (or a write) on; a group without it is not stepped.
    uint32_t movingGroups = ~0u;
    // Bit g: at the last computeSteps every output of group g rested (RampVector::rests), and no current
    // value or step of the group was written since.
    uint32_t restingGroups = 0;
    // The inputs keepTargets recorded are those of the targets as they are: no output written since.
    bool inputsKept = false;
    // This tick kept every target (keepTargets); computeSteps takes it and clears it.
    bool targetsKept = false;
    // Set by the engine; a missing slot reads 0.
    Saturn* slots[N] = {};
    // Every tick takes every group in full: each slot evaluated for each group and the ramp rule run
    // over resting groups too, what the tick's shortcuts must not change the output against.
    bool updateEveryGroup = false;

protected:
    static bool validVoice(int32_t v) { return v >= 0 && v < EngineContext::voiceLanes; }
    bool resting(uint32_t group) const {
        bool all = true;
        for (const RampVector& r : voices[group])
            all &= r.rests();
        return all;
    }
    // Every output's target the same bits as its current value.
    bool targetsOnValues(uint32_t group) const {
        OV::DSP::Mask4 all = OV::DSP::Mask4::all();
        for (const RampVector& r : voices[group])
            all = all & (OV::DSP::bitsAsInt(r.currentValue()) == OV::DSP::bitsAsInt(r.targetValue()));
        return all.allSet();
    }
    // Group g's current values or steps are written outside the ramp rule.
    void touch(uint32_t group) {
        const uint32_t bit = 1u << (group & 31u);
        changedGroups |= bit;
        movingGroups |= bit;
        restingGroups &= ~bit;
        inputsKept = false;
    }

    OV::DSP::Float4 slotValue(int32_t k, uint32_t group) const {
        return slots[k] ? slots[k]->evaluate(static_cast<int32_t>(group)) : OV::DSP::Float4::zero();
    }
    // The slots for one tick's targets: each takes its changes once, a slot whose value every lane
    // group shares (a missing one reads 0) is evaluated once, and a slot whose groups differ only by
    // an offset input loads its base and range once; tickValue then gives slotValue's values.
    void takeSlots() {
        if (groupCount == 0) return;
        for (int32_t k = 0; k < N; ++k) {
            Saturn* slot = slots[k];
            if (slot) slot->applyChanges();
            sharedSlot[k] = !slot || (!updateEveryGroup && slot->sameForEveryGroup());
            sharedValue[k] = slot && sharedSlot[k] ? slot->evaluateTaken(0) : OV::DSP::Float4::zero();
            offsetForms[k] =
                slot && !sharedSlot[k] && !updateEveryGroup ? slot->offsetForm() : SaturnOffsetForm{};
        }
    }
    // Whether this tick's targets are those the last tick set, so that the section may keep them: the
    // same slot values and forms (takeSlots), the same outputs of `sources` in the groups in use and
    // the same section `values`, bit for bit, and no output written outside the ramp rule since. A
    // slot with live sub-slots, or a tick that takes every group, is never kept. Records this tick's
    // inputs for the next one; the section then sets its targets when it returns false.
    bool keepTargets(std::initializer_list<const SaturnModulator*> sources,
                     std::initializer_list<OV::DSP::Float4> values) {
        using OV::DSP::bitsAsInt;
        using OV::DSP::Float4;
        const bool wasKept = inputsKept;
        inputsKept = false;
        if (updateEveryGroup || sources.size() > maxKeptSources || values.size() > maxKeptValues)
            return false;
        OV::DSP::Mask4 same = OV::DSP::Mask4::all();
        auto keep = [&same](Float4& kept, Float4 now) {
            same = same & (bitsAsInt(kept) == bitsAsInt(now));
            kept = now;
        };
        // Lanes of the groups in use (none: zeros), compared first and copied only when they differ.
        auto keepLanes = [this, &same](Float4* kept, const float* now) {
            const uint32_t n = groupCount;
            OV::DSP::Int4 differ(0);
            if (now) {
                for (uint32_t g = 0; g < n; ++g)
                    differ = differ | (bitsAsInt(Float4::loadUnaligned(now + 4 * g)) ^ bitsAsInt(kept[g]));
            } else {
                for (uint32_t g = 0; g < n; ++g)
                    differ = differ | bitsAsInt(kept[g]);
            }
            if ((differ == OV::DSP::Int4(0)).allSet()) return;
            same = OV::DSP::Mask4::none();
            for (uint32_t g = 0; g < n; ++g)
                kept[g] = now ? Float4::loadUnaligned(now + 4 * g) : Float4::zero();
        };
        bool formsSame = true;
        for (int32_t k = 0; k < N; ++k) {
            const uint8_t form = sharedSlot[k] ? 1 : offsetForms[k].input ? 2 : 0;
            if (form == 0) return false;
            formsSame &= form == keptForm[k];
            keptForm[k] = form;
            if (form == 1) {
                keep(keptSlot[k][0], sharedValue[k]);
                continue;
            }
            const SaturnOffsetForm& f = offsetForms[k];
            keep(keptSlot[k][0], f.base);
            keep(keptSlot[k][1], f.offset);
            keep(keptSlot[k][2], f.scale);
            keep(keptSlot[k][3], f.lower);
            keep(keptSlot[k][4], f.upper);
            // Slots that read one offset input compare its lanes once, at the first of them.
            formsSame &= f.input == keptInput[k];
            keptInput[k] = f.input;
            bool earlier = false;
            for (int32_t j = 0; j < k; ++j)
                earlier |= offsetForms[j].input == f.input;
            if (!earlier) keepLanes(keptInputs[k], f.input);
        }
        int32_t s = 0;
        for (const SaturnModulator* source : sources)
            keepLanes(keptSources[s++], source ? source->output : nullptr);
        s = 0;
        for (Float4 value : values)
            keep(keptValues[s++], value);
        inputsKept = true;
        targetsKept = wasKept && formsSame && same.allSet();
        return targetsKept;
    }
    OV::DSP::Float4 tickValue(int32_t k, uint32_t group) const {
        if (sharedSlot[k]) return sharedValue[k];
        if (offsetForms[k].input) return offsetForms[k](static_cast<int32_t>(group));
        return slots[k]->evaluateTaken(static_cast<int32_t>(group));
    }
    static OV::DSP::Float4 modulatorValue(const SaturnModulator* source, uint32_t group) {
        return source ? OV::DSP::Float4::load(source->output + 4 * group) : OV::DSP::Float4::zero();
    }
    // The lanes of the last group beyond the voices in use hold nothing.
    void silenceUnusedLanes() {
        if (lastGroupLanes == 0 || groupCount == 0) return;
        // (Lanes already silent are not written, so the group does not count as changed every tick.)
        bool silent = true;
        for (const RampVector& r : voices[groupCount - 1])
            for (uint32_t lane = lastGroupLanes; lane < 4; ++lane)
                silent &= zeroBits(r.current[lane]) && zeroBits(r.step[lane]) && zeroBits(r.target[lane]);
        if (silent) return;
        touch(groupCount - 1);
        for (RampVector& r : voices[groupCount - 1])
            for (uint32_t lane = lastGroupLanes; lane < 4; ++lane) {
                r.setLane(static_cast<int32_t>(lane), 0.0f);
            }
    }

    int32_t voicesInUse = 0;
    OV::DSP::Float4 sharedValue[N];
    SaturnOffsetForm offsetForms[N];
    bool sharedSlot[N] = {};

    // The inputs the last tick's targets were set from (keepTargets): for each slot its form (1
    // shared, 2 offset form) with its shared value, or its offset form's five values, input and the
    // input's lanes (kept by the first slot that reads them); the section's sources and values.
    static constexpr int32_t maxKeptSources = 2;
    static constexpr int32_t maxKeptValues = 6;
    uint8_t keptForm[N] = {};
    OV::DSP::Float4 keptSlot[N][5];
    const float* keptInput[N] = {};
    OV::DSP::Float4 keptInputs[N][groupCapacity];
    OV::DSP::Float4 keptSources[maxKeptSources][groupCapacity];
    OV::DSP::Float4 keptValues[maxKeptValues];

private:
    static bool zeroBits(float x) { return std::bit_cast<uint32_t>(x) == 0; }
};

// The sections whose outputs are their slot values (or a law over them), one output per slot: a
// starting voice takes its slots' plain values.
template <int M> class NormalSaturnSmootherBase : public SaturnSmootherBase<M, M> {
public:
    void resetVoice(int32_t v) override {
        if (!this->validVoice(v)) return;
        const auto group = static_cast<uint32_t>(v / 4);
        this->touch(group);
        for (int32_t k = 0; k < M; ++k)
            this->voices[group][k].setLane(v % 4, this->slotValue(k, group).lane(v % 4));
    }
};

// Amplitudes of oscillators 1-3, noise, feedback and the amplifier's envelope product: the squares.
class AmpSaturnSmoother : public NormalSaturnSmootherBase<6> {
public:
    void updateTargets();
};

// Cutoff 1 and 2, second parameter 1 and 2, resonance 1 and 2 of the two filters.
class FilterSaturnSmoother : public NormalSaturnSmootherBase<6> {
public:
    // The filter menu entries whose laws differ.
    static constexpr int32_t menuComb = 10;
    static constexpr int32_t menuNone = 11;
    static constexpr int32_t menuAcid = 12;

    // The selected filter menu index of filter 1 and 2; a filter without a filter keeps its outputs.
    void updateTargets(int32_t filter1MenuType, int32_t filter2MenuType);

    // Lanes 0 and 1: the resonance gain of filter 1 and 2.
    OV::DSP::Float4 filterGain{1.0f, 1.0f, 0.0f, 0.0f};
    const SaturnModulator* vibrato = nullptr;
};

// Insert 1 and insert 2 first parameter, then insert 1 and insert 2 second parameter.
class InsertSaturnSmoother : public NormalSaturnSmootherBase<4> {
public:
    void updateTargets();

    const SaturnModulator* vibrato = nullptr;
    // Lanes 0 and 1: how much of the vibrato insert 1's and insert 2's second parameter follows.
    OV::DSP::Float4 vibratoFollow;
};

// The modulation oscillator: pitch, ring modulation, phase, position and filter FM.
class ModSaturnSmoother : public NormalSaturnSmootherBase<5> {
public:
    void updateTargets();

    // 0.666666985, not the float nearest 2/3: the kernels were tuned with it.
    OV::DSP::Float4 twoThirds{0.666666985f};
    const SaturnModulator* vibrato = nullptr;
};

// Pitch of oscillators 1-3, then their second parameters, then their third parameters.
class OscSaturnSmoother : public NormalSaturnSmootherBase<9> {
public:
    void updateTargets();

    // Each oscillator's fixed pitch offset (its wavetable's tuning), added to its pitch.
    OV::DSP::Float4 pitchOffset[3];
    const SaturnModulator* vibrato = nullptr;
};

// The master section: slot 0 the bypass envelope product, slot 1 the pan. Outputs: 0 the bypass
// gain, 1 the left and 2 the right pan gain.
class MasterSectionSaturnSmoother : public SaturnSmootherBase<2, 3> {
public:
    // The pan law's polynomial in g = (p + 1)^2: (c1 g + c2) g + c0 gives 1.429 at the far side,
    // 1 at the centre and 0 at the near side.
    static constexpr float panC0 = 1.42906201f;
    static constexpr float panC1 = 0.0239321999f;
    static constexpr float panC2 = -0.452993989f;

    void updateTargets();
    void resetVoice(int32_t v) override;
    // Parameter 55 ("BYPASS-GAIN"), clamped to 0 .. 1; any thread.
    void setBypassGain(float value);

    // The same in all four lanes; 0 until set.
    alignas(16) OV::GP::Shared<float> bypassGain[4] = {};
    OV::DSP::Float4 panLaw{panC0, panC1, panC2, 0.0f};
    const SaturnModulator* unisonPan = nullptr;

private:
    // The bypass gain's four lanes.
    OV::DSP::Float4 bypassLanes() const;
    // The three outputs of group `group`: gain, left, right; from the tick's slot values (takeSlots)
    // when `ticked`, at the bypass gain `bypass` (bypassLanes).
    void law(uint32_t group, OV::DSP::Float4 out[3], bool ticked, OV::DSP::Float4 bypass) const;
};

// Noise colour, then the equal-power crossfade pairs of the serial/parallel mix and of the filter
// 1/2 crossfade. Outputs: 0 the colour, 1-2 the serial/parallel pair, 3-4 the filter pair.
class NoiseXFadesSaturnSmoother : public SaturnSmootherBase<3, 5> {
public:
    // 1 + f x^2 + e x^4: 1 at x = 0, about 0.70 at x = 0.5, 0 at x = 1.
    static constexpr float crossfadeE = 0.267949998f;
    static constexpr float crossfadeF = -1.26795006f;

    void updateTargets();
    void resetVoice(int32_t v) override;

    OV::DSP::Float4 e{crossfadeE};
    OV::DSP::Float4 f{crossfadeF};

private:
    // From the tick's slot values (takeSlots) when `ticked`.
    void law(uint32_t group, OV::DSP::Float4 out[5], bool ticked) const;
};

} // namespace OV::HALVION
