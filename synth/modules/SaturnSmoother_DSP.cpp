// The section laws of the seven section smoothers.
#include "synth/modules/SaturnSmoother_DSP.h"

#include "gp/Shared_GP.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace OV::HALVION {

using OV::DSP::Float4;

// Amplifier --------------------------------------------------------------------------------------------

void AmpSaturnSmoother::updateTargets() {
    takeSlots();
    // Both lists are empty because this law reads nothing but its slots; the other smoothers name
    // their further inputs in this call.
    if (keepTargets({}, {})) return;
    for (uint32_t g = 0; g < groupCount; ++g)
        for (int32_t k = 0; k < outputCount; ++k) {
            const Float4 x = tickValue(k, g);
            // A level of 0.5 becomes a target of 0.25, about -12 dB; the smoothing runs between
            // squared values.
            voices[g][k].setTarget(x * x);
        }
    // Follows the loop because setTarget has just been given values for all four lanes of each
    // group.
    silenceUnusedLanes();
}

// Filters ----------------------------------------------------------------------------------------------

void FilterSaturnSmoother::updateTargets(int32_t filter1MenuType, int32_t filter2MenuType) {
    takeSlots();
    // The menu types are packed as raw bits to fit a float vector; the law below reads them from
    // the parameters.
    const Float4 menus(std::bit_cast<float>(filter1MenuType), std::bit_cast<float>(filter2MenuType), 0.0f,
                       0.0f);
    // The comb holds its second parameter within that slot's range.
    auto range = [](const Saturn* second) {
        // The 1 in the third lane tells a slot whose range is 0 to 0 from no slot at all.
        return second ? Float4(second->lower.load(), second->upper.load(), 1.0f, 0.0f) : Float4::zero();
    };
    if (keepTargets({vibrato}, {menus, filterGain, range(slots[2]), range(slots[3])})) return;
    const int32_t menu[2] = {filter1MenuType, filter2MenuType};
    for (int32_t filter = 0; filter < 2; ++filter) {
        // A filter set to menuNone gets no new targets and keeps its earlier ones.
        if (menu[filter] == menuNone) continue;
        const Float4 gain = filterGain.lane(filter);
        const Saturn* second = slots[2 + filter];
        for (uint32_t g = 0; g < groupCount; ++g) {
            const Float4 cutoff = tickValue(filter, g) + modulatorValue(vibrato, g);
            Float4 secondValue = tickValue(2 + filter, g);
            // The comb's second parameter is its delay pitch relative to the cutoff, held within the
            // slot's own range.
            if (menu[filter] == menuComb && second) {
                // With a cutoff of 60, a second value of -12 and a range of 0 to 40, the sum 48 is
                // held at 40. The cutoff already contains the vibrato, so the sum follows it.
                secondValue =
                    OV::DSP::clamp(secondValue + cutoff, second->lower.load(), second->upper.load());
            }
            const Float4 r = tickValue(4 + filter, g);
            // Outside menuAcid the resonance follows r * (2 - r), steep at first and flat towards
            // 1: 0.5 gives 0.75 and 1 gives 1. With menuAcid it stays linear.
            const Float4 resonance = menu[filter] == menuAcid ? gain * r : gain * (Float4(2.0f) - r) * r;
            // Slots and outputs share one layout in pairs, cutoff, second value, resonance, so the
            // second filter uses 1, 3 and 5.
            voices[g][filter].setTarget(cutoff);
            voices[g][2 + filter].setTarget(secondValue);
            voices[g][4 + filter].setTarget(resonance);
        }
    }
}

// Inserts ----------------------------------------------------------------------------------------------

void InsertSaturnSmoother::updateTargets() {
    takeSlots();
    if (keepTargets({vibrato}, {vibratoFollow})) return;
    const Float4 follow1 = vibratoFollow.lane(0);
    const Float4 follow2 = vibratoFollow.lane(1);
    for (uint32_t g = 0; g < groupCount; ++g) {
        const Float4 vib = modulatorValue(vibrato, g);
        voices[g][0].setTarget(tickValue(0, g));
        voices[g][1].setTarget(tickValue(1, g));
        // The follow factor scales how much vibrato reaches this output: 0 leaves the slot's value
        // alone, 1 adds the vibrato in full.
        voices[g][2].setTarget(vib * follow1 + tickValue(2, g));
        voices[g][3].setTarget(vib * follow2 + tickValue(3, g));
    }
}

// Modulation oscillator --------------------------------------------------------------------------------

void ModSaturnSmoother::updateTargets() {
    takeSlots();
    if (keepTargets({vibrato}, {})) return;
    for (uint32_t g = 0; g < groupCount; ++g) {
        voices[g][0].setTarget(tickValue(0, g) + modulatorValue(vibrato, g));
        for (int32_t k = 1; k < outputCount; ++k)
            voices[g][k].setTarget(tickValue(k, g));
    }
}

// Oscillators ------------------------------------------------------------------------------------------

void OscSaturnSmoother::updateTargets() {
    takeSlots();
    if (keepTargets({vibrato}, {pitchOffset[0], pitchOffset[1], pitchOffset[2]})) return;
    for (uint32_t g = 0; g < groupCount; ++g) {
        const Float4 vib = modulatorValue(vibrato, g);
        // The first three outputs are sums: a slot at 60, an offset of 12 and a vibrato of 0.3
        // give 72.3. The outputs after them take their slots unchanged.
        for (int32_t k = 0; k < 3; ++k)
            voices[g][k].setTarget(tickValue(k, g) + pitchOffset[k] + vib);
        for (int32_t k = 3; k < outputCount; ++k)
            voices[g][k].setTarget(tickValue(k, g));
    }
}

// Master section ---------------------------------------------------------------------------------------

void MasterSectionSaturnSmoother::setBypassGain(float value) {
    // NaN is tested first because std::clamp would pass it through: both of its comparisons fail.
    const float x = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    for (OV::GP::Shared<float>& lane : bypassGain)
        lane.store(x);
}

Float4 MasterSectionSaturnSmoother::bypassLanes() const {
    alignas(16) float bypass[4];
    for (int32_t lane = 0; lane < 4; ++lane)
        bypass[lane] = bypassGain[lane].load();
    return Float4::load(bypass);
}

inline void MasterSectionSaturnSmoother::law(uint32_t group, Float4 out[3], bool ticked,
                                             Float4 bypass) const {
    const Float4 c0 = panLaw.lane(0);
    const Float4 c1 = panLaw.lane(1);
    const Float4 c2 = panLaw.lane(2);
    const Float4 one = 1.0f;

    // A pan of 0.5 leaves room for 0.5, so a spread of -1 gives 0 and +1 gives 1; at a pan of 1
    // the spread has no effect.
    const Float4 pan = ticked ? tickValue(1, group) : slotValue(1, group);
    // The unison spread moves a voice only within the room its pan leaves.
    const Float4 p = pan + (one - OV::DSP::abs(pan)) * modulatorValue(unisonPan, group);
    // At p = 0 both g and h are 1 and the two sides match. At p = 1 they are 4 and 0, which leaves
    // out[2] at c0 alone.
    const Float4 g = (p + one) * (p + one);
    const Float4 h = (one - p) * (one - p);
    // The bypass gain is applied before the square, so a gain of 0.5 quarters the level output.
    const Float4 level = (ticked ? tickValue(0, group) : slotValue(0, group)) * bypass;
    out[0] = level * level;
    out[1] = (c1 * g + c2) * g + c0;
    out[2] = (c1 * h + c2) * h + c0;
}

void MasterSectionSaturnSmoother::updateTargets() {
    takeSlots();
    // One reading of the bypass gain for the tick's groups.
    const Float4 bypass = bypassLanes();
    if (keepTargets({unisonPan}, {bypass, panLaw})) return;
    for (uint32_t g = 0; g < groupCount; ++g) {
        Float4 out[3];
        law(g, out, true, bypass);
        for (int32_t k = 0; k < outputCount; ++k)
            voices[g][k].setTarget(out[k]);
    }
    silenceUnusedLanes();
}

// The law yields a whole lane group, but only the lane of v is set, so its three neighbours keep
// their smoothing. Voice 13 is lane 1 of group 3.
void MasterSectionSaturnSmoother::resetVoice(int32_t v) {
    if (!validVoice(v)) return;
    Float4 out[3];
    law(static_cast<uint32_t>(v / 4), out, false, bypassLanes());
    touch(static_cast<uint32_t>(v / 4));
    for (int32_t k = 0; k < outputCount; ++k)
        voices[v / 4][k].setLane(v % 4, out[k].lane(v % 4));
}

// Noise colour and crossfades --------------------------------------------------------------------------

void NoiseXFadesSaturnSmoother::law(uint32_t group, Float4 out[5], bool ticked) const {
    const Float4 one = 1.0f;
    out[0] = ticked ? tickValue(0, group) : slotValue(0, group);
    for (int32_t pair = 0; pair < 2; ++pair) {
        const Float4 x = ticked ? tickValue(1 + pair, group) : slotValue(1 + pair, group);
        const Float4 x2 = x * x;
        const Float4 y = one - x;
        const Float4 y2 = y * y;
        // The two outputs of a pair are one curve read from opposite ends: at x = 0 the first is
        // exactly 1, at x = 1 the second is, and at 0.5 they are equal. Slot 1 drives outputs 1
        // and 2, slot 2 drives 3 and 4.
        out[1 + 2 * pair] = one + f * x2 + e * x2 * x2;
        out[2 + 2 * pair] = one + f * y2 + e * y2 * y2;
    }
}

void NoiseXFadesSaturnSmoother::updateTargets() {
    takeSlots();
    if (keepTargets({}, {e, f})) return;
    // Slots that every lane group shares give every group the same law: it is evaluated once.
    const bool shared = sharedSlot[0] && sharedSlot[1] && sharedSlot[2];
    Float4 out[5];
    // The result stays in out for every pass of the loop below. All three slots must be shared for
    // this, since the law reads each of them.
    if (shared && groupCount > 0) law(0, out, true);
    for (uint32_t g = 0; g < groupCount; ++g) {
        if (!shared) law(g, out, true);
        for (int32_t k = 0; k < outputCount; ++k)
            voices[g][k].setTarget(out[k]);
    }
}

void NoiseXFadesSaturnSmoother::resetVoice(int32_t v) {
    if (!validVoice(v)) return;
    Float4 out[5];
    law(static_cast<uint32_t>(v / 4), out, false);
    touch(static_cast<uint32_t>(v / 4));
    for (int32_t k = 0; k < outputCount; ++k)
        voices[v / 4][k].setLane(v % 4, out[k].lane(v % 4));
}

} // namespace OV::HALVION
