// Master effect slots: type coefficients, parameter mapping and ramps, tempo sync, the delay-line
// layout, the control update and the record.
#include "synth/modules/SingleMasterEffect_DSP.h"

#include "gp/Stream_GP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/SectionMath_DSP.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace OV::HALVION {

using DETAIL::decibelsToGain;
using DETAIL::pitchToHz;
using DETAIL::refinedReciprocal;
using DETAIL::tanSeries;
using OV::DSP::Float4;

namespace {

constexpr float pi = 3.14159265f;

// 1 / 8.175799: 2^x times this is the exponential of the pitch table without its note-0 factor,
// which the reverb's line times are built from.
constexpr float pitchTableScale = 0.122312196f;
// Echo and reverb-line decays below this many decibels per pass are as good as silent.
constexpr float quietestPassDb = -300.0f;
// The reverb banks' line times lie 0.045833334 octaves either side of the size's centre, so bank
// B's times are bank A's times 2^0.091666668.
constexpr float reverbBankSpread = 0.045833334f;
// About 1.0656. Only bank A's times are ramped; writeRampedParameters derives bank B's from them
// with this factor.
const float reverbBankRatio = std::exp2(2.0f * reverbBankSpread);

// Reverb constants per reverb type: U and V (the size and tone mapping C = U + (P4, P4, s, s) * V)
// and the diffusion constants c and d.
struct ReverbConstants {
    // Lanes 0 and 1 of C are exponents of two for the damping gains, lane 2 sets the octave of the
    // line times, and lane 3 is a level in decibels that slows the decay.
    float u[4];
    float v[4];
    float c;
    float d;
};
// mapReverb indexes this table with the internal type, so the two reverb types must be numbered 0
// and 1 in this order.
constexpr ReverbConstants reverbConstants[2] = {
    {{-1.0f / 6.0f, -0.5f, 4.0f, 1.0f}, {1.0f / 6.0f, 0.5f, -49.0f / 12.0f, 73.0f}, 0.92f, 0.2f},
    {{-0.25f, -11.0f / 3.0f, 4.0f, 1.0f}, {1.0f / 6.0f, 43.0f / 12.0f, -35.0f / 12.0f, 55.0f}, 0.68f, 0.16f},
};

// floor((n + 1) x) clamped to 0 .. n: a normalised choice parameter as an index.
int32_t choiceIndex(float x, int32_t n) {
    const float scaled = std::floor(static_cast<float>(n + 1) * x);
    // Written as a negated comparison so that a NaN ends at 0 too, instead of reaching the integer
    // conversion.
    if (!(scaled >= 0.0f)) return 0;
    return scaled >= static_cast<float>(n) ? n : static_cast<int32_t>(scaled);
}

} // namespace

// The record stores the index into this table, so rows cannot be moved without changing what older
// records select.
const SingleMasterEffect::TypeName SingleMasterEffect::menuTypes[menuTypeCount] = {
    {"Reverb", "Reverb", reverb},
    {"Reverb Sm", "Small Reverb", smallReverb},
    {"Flanger +", "Flanger Positive", flangerPositive},
    {"Flanger +1", "Flanger Pos Mono", flangerPositiveMono},
    {"Flanger -", "Flanger Negative", flangerNegative},
    {"Flanger -1", "Flanger Negative Mono", flangerNegativeMono},
    {"Chorus", "Chorus", chorus},
    {"Chorus 1", "Chorus Mono", chorusMono},
    {"Chorus E", "Chorus Ensemble", chorusEnsemble},
    {"Phaser", "Phaser", phaser},
    {"Phaser 1", "Phaser Mono", phaserMono},
    {"Delay", "Delay", delay},
    {"Delay S", "Delay Synced", syncedDelay},
    {"C Tube", "Classic Tube", classicTube},
    {"Dim Exp", "Dimension Expander", dimensionExpander},
    {"T Tube", "Tele Tube", teleTube},
    {"B Tube", "Brauner Tube", braunerTube},
    {"None", "None", none},
};

int32_t SingleMasterEffect::internalTypeFor(int32_t menuIndex) {
    if (menuIndex < 0 || menuIndex >= menuTypeCount) return -1;
    return menuTypes[menuIndex].internalType;
}

void SingleMasterEffect::refresh(uint32_t bits, int32_t origin) const {
    if (engine && engine->instrument) engine->instrument->markForRefresh(bits, origin);
}

int32_t SingleMasterEffect::selectedType() const {
    const int32_t t = type.load();
    return t >= 0 && t < typeCount ? t : none;
}

// Switching off and missing delay lines both show the kernels "none" while the selected type stays
// stored, so the effect returns as it was. Without attached memories the lines are not asked
// about.
int32_t SingleMasterEffect::effectiveType() const {
    if (off.load() || (kernelState && !kernelState->hasLines())) return none;
    return selectedType();
}

// Binding and life cycle ---------------------------------------------------------------------------------

void SingleMasterEffect::attachKernel(MasterEffectParameters* parameters, MasterEffectState* memories) {
    kernel = parameters;
    kernelState = memories;
    // Some mapped values, such as the flanger's rate and the phaser's factor, are written straight
    // into the parameter block. A newly attached block lacks them, so the next mapping must run in
    // full.
    mappingHeld = false;
    rampsResting = false;
}

void SingleMasterEffect::attach(EngineContext* owner, int32_t slotIndex) {
    engine = owner;
    // Any index but 1 counts as the first slot; bindSlots and the sync parameters use it, and
    // readState refuses tubes for index 1.
    index = slotIndex == 1 ? 1 : 0;
    init();
}

bool SingleMasterEffect::init() {
    dryWet = 1.0f;
    if (menuType.load() != menuNone) {
        menuType.store(menuNone);
        type.store(internalTypeFor(menuNone));
    }
    slots[dryWetSlot].setBaseValue(0.5f);
    changed.store(1, std::memory_order_release);
    syncWorkingFromLive(false);
    return true;
}

// The slot index comes from attach, which therefore has to run first.
void SingleMasterEffect::bindSlots() {
    for (int32_t k = 0; k < slotCount; ++k)
        slots[k].bind(engine, SaturnOwner::masterEffect, index, k);
    syncWorkingFromLive(false);
}

void SingleMasterEffect::syncWorkingFromLive(bool audioSide) {
    auto fill = [this](ReadData& working) {
        for (int32_t k = 0; k < slotCount; ++k)
            working.slots[k].copyFrom(slots[k]);
    };
    if (audioSide)
        reader.tryResetWorking(fill);
    else
        reader.resetWorking(fill);
}

void SingleMasterEffect::reset() {
    if (kernelState) kernelState->clear();
}

// configure must run before applyType, because the coefficients are computed from the rates it
// stores. The memories are cleared at the end whether or not the rate changed.
void SingleMasterEffect::setSampleRate() {
    setTwentyMillisecondRamp(state.ramps, sampleRate, blockSize);
    const float master = engine && engine->masterRate > 0.0f ? engine->masterRate : sampleRate;
    const float filter = engine && engine->filterRate > 0.0f ? engine->filterRate : sampleRate;
    configure(master, filter);
    applyType(effectiveType());
    reset();
}

void SingleMasterEffect::refreshRate() {
    if (!engine || !(engine->filterRate > 0.0f)) return;
    state.filterRate = engine->filterRate;
    // Among the types, only the classic tube has corners computed from the filter rate; the others
    // use the master rate and need no new coefficients here.
    if (state.type == classicTube) computeCoefficients(state.type);
}

void SingleMasterEffect::configure(float masterRate, float filterRate) {
    const float r = masterRate > 0.0f ? masterRate : 1.0f;
    // applyType restarts the kernel only for a new kind, so a new rate under the same kind has to
    // be caught here. The rate is stored first since startKernel reads it.
    const bool newRate = r != state.masterRate;
    state.masterRate = r;
    if (newRate && kernel && kernel->kind != MasterEffectKind::none) startKernel();
    state.filterRate = filterRate > 0.0f ? filterRate : r;
}

// Editing side -------------------------------------------------------------------------------------------

bool SingleMasterEffect::setType(int32_t menuIndex, bool deferred) {
    const int32_t internal = internalTypeFor(menuIndex);
    if (internal < 0 || menuIndex == menuType.load()) return false;
    menuType.store(menuIndex);
    type.store(internal);
    if (deferred) {
        changed.store(1, std::memory_order_release);
    } else {
        applyType(effectiveType());
        // applyType has cleared the ramps. The next mapping must jump to its targets rather than
        // glide there from the cleared values.
        restartRamps = 1;
    }
    return true;
}

void SingleMasterEffect::setOff(bool value) {
    const uint8_t b = value ? 1 : 0;
    if (off.load() == b) return;
    off.store(b);
    changed.store(1, std::memory_order_release);
}

// The ratio is the delay time as a fraction of a bar: 3 over a denominator of 8 gives 0.375. No
// flag is raised for it, because mapParameters compares both ratios at each control update.
void SingleMasterEffect::recomputeRatio(int32_t side) {
    const int32_t n = sync.numerator[side].load();
    const int32_t d = denominators[std::clamp(sync.denominatorIndex[side].load(), 0, denominatorCount - 1)];
    sync.ratio[side].store(static_cast<float>(n) / static_cast<float>(d));
}

void SingleMasterEffect::setSyncNumerator(int32_t side, int32_t value) {
    if (side != left && side != right) return;
    const int32_t n = std::clamp(value, 1, 32);
    if (sync.numerator[side].load() == n) return;
    sync.numerator[side].store(n);
    recomputeRatio(side);
    refresh(refreshSettings, originAnyThread);
}

void SingleMasterEffect::setSyncDenominator(int32_t side, int32_t denominatorIndex) {
    if (side != left && side != right) return;
    const int32_t d = std::clamp(denominatorIndex, 0, denominatorCount - 1);
    if (sync.denominatorIndex[side].load() == d) return;
    sync.denominatorIndex[side].store(d);
    recomputeRatio(side);
    refresh(refreshSettings, originAnyThread);
}

// A row counts only if it belongs to this effect slot. Its slot number then encodes side and kind:
// half of it is the side, even numbers are numerators and odd ones denominators.
int32_t SingleMasterEffect::syncSettingOf(int32_t id) const {
    const ParameterRow& row = parameterRow(id);
    const bool sync = row.setter == ParameterSetter::masterEffect && row.owner == SaturnOwner::none &&
                      !row.structural && row.index == index;
    return sync ? row.slot : -1;
}

bool SingleMasterEffect::setSyncParameter(int32_t id, float value) {
    const int32_t k = syncSettingOf(id);
    if (k < 0) return false;
    const int32_t side = k / 2;
    // A value of 0.5 selects index 16, numerator 17. syncParameterValue reports that as 16 / 31 =
    // 0.516, which selects index 16 again, so reading a value and setting it does not move the
    // numerator.
    if (k % 2 == 0)
        setSyncNumerator(side, choiceIndex(value, 31) + 1);
    else
        setSyncDenominator(side, choiceIndex(value, denominatorCount - 1));
    return true;
}

float SingleMasterEffect::syncParameterValue(int32_t id) const {
    const int32_t k = syncSettingOf(id);
    if (k < 0) return -1.0f;
    const int32_t side = k / 2;
    if (k % 2 == 0) return static_cast<float>(sync.numerator[side].load() - 1) / 31.0f;
    return static_cast<float>(sync.denominatorIndex[side].load()) / 7.0f;
}

// Audio side ---------------------------------------------------------------------------------------------

void SingleMasterEffect::controlUpdate() {
    // The load keeps unchanged ticks cheap. The flag is taken before the block, so a later edit
    // raises it again for the next update.
    if (changed.load(std::memory_order_relaxed) != 0 && changed.exchange(0, std::memory_order_acq_rel) != 0) {
        // A change of type or switch alone brings no block, and the slots stay. When there is one,
        // it is copied before applyType and the mapping, which then work with the new settings.
        if (ReadData* block = reader.takeLatest()) {
            for (int32_t k = 0; k < slotCount; ++k)
                slots[k].copyFrom(block->slots[k]);
            reader.recycle(block);
            refresh(refreshModulation, originAnyThread);
        }
        applyType(effectiveType());
        restartRamps = 1;
    }
    // Runs at each update, changed or not, because the slots are modulated. The restart request is
    // used up by one mapping.
    mapParameters(restartRamps != 0);
    restartRamps = 0;
}

// The order matters: startKernel reads state.type and writes defaults, computeCoefficients puts
// the type's constants over them, and the ramped values come last. A kernel already playing this
// kind is not restarted, so its memories carry on.
void SingleMasterEffect::applyType(int32_t effectiveType) {
    const int32_t t = effectiveType >= 0 && effectiveType < typeCount ? effectiveType : none;
    state.tube = 0;
    for (RampVector& ramp : state.ramps.vectors)
        ramp = RampVector{};
    state.directInput = OV::DSP::Mask4::none();
    state.type = t;
    if (kernel && kernel->kind != t) startKernel();
    computeCoefficients(t);
    writeRampedParameters();
}

void SingleMasterEffect::stepRamps() {
    // Resting ramps keep their values, and the parameters written from them at the control update.
    if (rampsResting) return;
    state.ramps.advance();
    writeRampedParameters();
}

OV::DSP::Float4 SingleMasterEffect::hz(float increment) const {
    // The LFO increments are kept in cycles per sample; the kernels take the rate in Hz.
    const float r = state.masterRate > 0.0f ? state.masterRate : 1.0f;
    return Float4(increment * r);
}

void SingleMasterEffect::computeCoefficients(int32_t t) {
    // Recomputing sets the flanger's rate and the phaser's factor to zero. If the last mapping
    // still counted as held, unchanged slots would skip the mapping and those zeros would stay.
    mappingHeld = false;
    rampsResting = false;
    if (t == classicTube || t == teleTube || t == braunerTube) state.tube = 1;
    if (t == reverb) {
        // At 48 kHz the taps are 970 + 3 = 973 and 950 + 3 = 953 samples, so the two sides are
        // offset by 20 samples.
        state.preDelayTaps[0] = static_cast<int32_t>(std::lround(state.masterRate * 0.0202f)) + 3;
        state.preDelayTaps[1] = static_cast<int32_t>(std::lround(state.masterRate * 0.0198f)) + 3;
        state.directInput = OV::DSP::Mask4::none();
    } else if (t == smallReverb) {
        state.preDelayTaps[0] = 2;
        state.preDelayTaps[1] = 2;
        // The mask is inverted into usePreDelayed below, so the small reverb takes its input
        // directly and the large one takes it from the pre-delay.
        state.directInput = OV::DSP::Mask4::all();
    }
    // The state above is kept up even without a kernel; everything below writes into the attached
    // block.
    if (!kernel) return;
    MasterEffectParameters& p = *kernel;
    const float r = state.masterRate > 0.0f ? state.masterRate : 1.0f;
    switch (t) {
    case reverb:
    case smallReverb: {
        p.rate = hz(0.5f / r);
        p.preDelay = OV::DSP::Int4(state.preDelayTaps[0], state.preDelayTaps[1], state.preDelayTaps[0],
                                   state.preDelayTaps[1]);
        p.usePreDelayed = ~state.directInput;
        // The two corners (radians per sample); the damping gains between them follow the ramps.
        p.tone = Float4(pi * 130.81f / r, p.tone.lane(1), pi * (t == reverb ? 3520.0f : 1174.7f) / r,
                        p.tone.lane(3));
        break;
    }
    case flangerPositive:
    case flangerPositiveMono:
    case flangerNegative:
    case flangerNegativeMono: {
        const bool negative = t == flangerNegative || t == flangerNegativeMono;
        const bool mono = t == flangerPositiveMono || t == flangerNegativeMono;
        const float w = tanSeries(198.2889f / r); // 63.1 Hz: pi f / r
        p.sign = Float4(negative ? -1.0f : 1.0f);
        p.stereo = Float4(mono ? 1.0f : -1.0f);
        p.time = Float4(negative ? 0.0002f : 0.0f);
        // The section is stored as w - 1 and 1 / (w + 1), whose product is the coefficient of a
        // bilinear one-pole. The division is thus done once here. The phaser, the delays and the
        // classic tube store the same pair in highpassA and highpassB.
        p.feedbackSection = Float4(w * -0.3724588f, w - 1.0f, refinedReciprocal(w + 1.0f), 0.0f);
        // No rate until the first mapping.
        p.rate = hz(0.0f);
        break;
    }
    case chorus:
    case chorusMono:
    case chorusEnsemble: {
        p.lowpass = Float4(tanSeries(19634.9375f / r)); // 6250 Hz: pi f / r
        if (t == chorus) {
            p.sign = Float4(0.0f, -1.0f, 0.0f, 0.0f);
            p.stereo = Float4(0.0f, 0.5f, 0.0f, 0.0f);
        } else {
            p.sign = Float4(0.0f, 1.0f, 0.0f, 0.0f);
            p.stereo = Float4::zero();
        }
        break;
    }
    case phaser:
    case phaserMono: {
        const float w = tanSeries(1681.0f * (0.5f / r));
        p.stereo = Float4(t == phaser ? -1.0f : 1.0f);
        p.highpassA = Float4(w - 1.0f);
        p.highpassB = Float4(refinedReciprocal(w + 1.0f));
        // No LFO factor until the first mapping.
        p.phaserFactor = 0.0f;
        break;
    }
    case delay:
    case syncedDelay: {
        // At 48 kHz w is 0.00183, and the two factors multiply to about -0.9963.
        const float w = tanSeries(87.964525f / r); // 28 Hz: pi f / r
        p.highpassA = Float4(w - 1.0f);
        p.highpassB = Float4(refinedReciprocal(w + 1.0f));
        break;
    }
    case dimensionExpander:
        // A fixed 0.455 Hz: neither the mapping nor the ramps write this type's rate later.
        p.rate = hz(0.455f / r);
        break;
    case classicTube: {
        // One-pole coefficients 2 pi f / R2: the bias follower takes its own, the high-pass and the
        // low-pass become the kernels' bilinear sections at the same corners.
        const float c = 6.28318531f / (state.filterRate > 0.0f ? state.filterRate : r);
        // Below a filter rate of about 83.5 kHz the corner is held at 1. Halved for the tangent,
        // that is 0.5, the end of the range in which tanSeries is accurate, and gives a
        // coefficient of 0.5458.
        const float top = std::min(13289.4f * c, 1.0f);
        p.biasSmoothing = Float4(14.57f * c);
        const float high = tanSeries(0.5f * (16.3543f * c));
        p.highpassA = Float4(high - 1.0f);
        p.highpassB = Float4(refinedReciprocal(high + 1.0f));
        p.lowpass = Float4(tanSeries(0.5f * top));
        break;
    }
    default:
        break;
    }
}

float SingleMasterEffect::frequencyFactor() const {
    if (engine && engine->masterFrequencyFactor > 0.0f) return engine->masterFrequencyFactor;
    return pi / (state.masterRate > 0.0f ? state.masterRate : 1.0f);
}

int32_t SingleMasterEffect::laneColumn() const {
    // The master section is not per voice: it follows the voice of the newest note.
    return engine ? std::clamp(engine->leadVoice.load(), 0, EngineContext::voiceLanes - 1) : 0;
}

void SingleMasterEffect::syncedDelayTimes(float bpm, float& leftSeconds, float& rightSeconds) const {
    // A tempo below 1, or a NaN, is taken as 1, which keeps the bar length finite.
    const float beats = bpm >= 1.0f ? bpm : 1.0f;
    // Four beats of 60 / bpm seconds. At 120 bpm a bar lasts 2 s, so a ratio of 1/4 gives 0.4992 s
    // on the left and 0.5008 s on the right.
    const float bar = 240.0f / beats;
    // The two sides are set 0.8 ms apart; a time the line cannot hold is held at the line's length.
    leftSeconds = std::clamp(bar * sync.ratio[left].load() - 0.0008f, 0.0f, delayLineSeconds[left]);
    rightSeconds = std::clamp(bar * sync.ratio[right].load() + 0.0008f, 0.0f, delayLineSeconds[right]);
}

// Evaluates the slots and turns them into ramp targets, which stepRamps then moves along and
// writeRampedParameters hands to the kernel. The lanes chosen for each target here must match the
// lanes read there.
void SingleMasterEffect::mapParameters(bool restart) {
    const int32_t t = state.type;
    if (t == none) return;
    const int32_t column = laneColumn();
    const float w = slots[dryWetSlot].evaluateVoice(column);
    const float p2 = slots[1].evaluateVoice(column);
    const float p3 = slots[2].evaluateVoice(column);
    const float p4 = slots[3].evaluateVoice(column);
    dryWet = w;
    const float k = frequencyFactor();
    // Whatever a mapping below reads must stand in this list. An input left out could change
    // without a new mapping, and the kernel would keep the old value until one of the listed
    // inputs moved.
    RampVector* targets = state.ramps.vectors;
    // What the mappings read beside the slots: the rates, the tempo and the synced delay's ratios.
    const float values[mappedCount] = {w,
                                       p2,
                                       p3,
                                       p4,
                                       k,
                                       state.masterRate,
                                       engine ? engine->tempo.first() : 120.0f,
                                       sync.ratio[left].load(),
                                       sync.ratio[right].load()};
    if (sameMapping(t, values)) {
        // Ramps that rest stay as they are, and so do the parameters written from them.
        const bool resting = rampsResting;
        state.ramps.update(restart);
        if (!resting) writeRampedParameters();
        noteResting();
        return;
    }

    switch (t) {
    case reverb:
    case smallReverb:
        mapReverb(t, p2, p3, p4, w);
        break;
    case flangerPositive:
    case flangerPositiveMono:
    case flangerNegative:
    case flangerNegativeMono:
        if (kernel) kernel->rate = hz(std::min(0.5f, pitchToHz((p2 - 1.0f) * 6.6666665f) * k));
        targets[0].setTarget(Float4(p4 * p4 * 0.165f + 0.00125f, p3, w, 0.0f));
        break;
    case chorus:
    case chorusMono:
    case chorusEnsemble:
        // The rate runs from 0.080 Hz at p2 = 0 to 8.18 Hz at p2 = 1, in equal octaves per step.
        // Squaring p4 and p3 leaves finer control near zero.
        targets[0].setTarget(
            Float4(pitchToHz((p2 - 1.0f) * 6.6666665f), p4 * p4 * 0.02f + 0.001f, p3 * p3, w));
        break;
    case phaser:
    case phaserMono: {
        const float f = pitchToHz((p2 - 1.0f) * 6.6666665f) * k * -2.0f;
        if (kernel) kernel->phaserFactor = std::exp2(f);
        // The curve rises steeply at first and keeps the sign: 0.5 gives 0.75, -0.5 gives -0.75
        // and 1 gives 1. Since q also lowers the centre, p3 = 0.5 puts that at 5.725 - 1.281 =
        // 4.444.
        const float q = p3 * (2.0f - std::fabs(p3));
        // The tiny addend keeps the feedback target off exact zero and is lost in rounding for
        // ordinary values of q.
        targets[0].setTarget(Float4(q + 1e-20f, p4 * 2.7916667f, 5.725f - q * 1.708333f, w));
        break;
    }
    case delay:
    case syncedDelay:
        mapDelay(t, p2, p3, p4, w);
        break;
    case dimensionExpander:
        targets[0].setTarget(Float4(0.1f * p2 + 0.015f, 0.0f, 0.0f, w));
        break;
    default: // the tubes
        targets[0].setTarget(Float4(p2, 0.0f, 0.0f, w));
        break;
    }
    state.ramps.update(restart);
    writeRampedParameters();
    noteResting();
}

// Resting means that every ramp of the set rests. stepRamps then skips both the advance and the
// parameter write.
void SingleMasterEffect::noteResting() {
    bool all = true;
    for (const RampVector& ramp : state.ramps.vectors)
        all &= ramp.rests();
    rampsResting = all;
}

bool SingleMasterEffect::sameMapping(int32_t t, const float (&values)[mappedCount]) {
    bool same = mappingHeld && t == mappedType;
    for (int32_t i = 0; i < mappedCount; ++i) {
        // Comparing bits lets an unchanged NaN count as unchanged; with == it would force a new
        // mapping at each update. The loop has no early exit, because each value must also be
        // stored for the next comparison.
        same &= std::bit_cast<uint32_t>(values[i]) == std::bit_cast<uint32_t>(mappedValues[i]);
        mappedValues[i] = values[i];
    }
    mappedType = t;
    mappingHeld = true;
    return same;
}

void SingleMasterEffect::mapReverb(int32_t t, float p2, float p3, float p4, float w) {
    const ReverbConstants& k = reverbConstants[t];
    // Same rising curve as the phaser's feedback; it drives both the line times and the decay.
    const float s = (2.0f - std::fabs(p2)) * p2;
    const float controls[4] = {p4, p4, s, s};
    float c[4];
    for (int32_t j = 0; j < 4; ++j)
        c[j] = k.u[j] + controls[j] * k.v[j];
    // -60000 * 10^(-C4 / 20) decibels per second.
    const float decayPerSecond = pitchToHz(-c[3] * 0.1660964f) * -7338.732f;

    alignas(16) float timesA[4];
    alignas(16) float gainsA[4];
    alignas(16) float gainsB[4];
    for (int32_t j = 0; j < 4; ++j) {
        // Each line is a quarter octave shorter than the one before. The large reverb at p2 = 1
        // has bank A times of about 0.1255, 0.1056, 0.0888 and 0.0746 s.
        const float quarter = 0.25f * static_cast<float>(j);
        timesA[j] = pitchTableScale * std::exp2(-(c[2] + reverbBankSpread) - quarter);
        const float timeB = pitchTableScale * std::exp2(-(c[2] - reverbBankSpread) - quarter);
        // The gain is the decay over one pass of the line, so long and short lines fade at the
        // same rate per second. The 0.1255 s line at -12 dB per second loses 1.5 dB a pass, a gain
        // of 0.841.
        gainsA[j] = decibelsToGain(std::max(timesA[j] * decayPerSecond, quietestPassDb));
        gainsB[j] = decibelsToGain(std::max(timeB * decayPerSecond, quietestPassDb));
    }
    // The share from p2 stops growing at 0.5. The large reverb then reaches 0.5 * 0.92 + 0.2 =
    // 0.66 at p3 = 1, and half of that at p3 = 0.
    const float diffusion = (std::min(p2, 0.5f) * k.c + k.d) * ((p3 + 1.0f) * 0.5f);
    RampVector* targets = state.ramps.vectors;
    targets[0].setTarget(Float4::load(timesA));
    targets[1].setTarget(Float4::load(gainsA));
    targets[2].setTarget(Float4::load(gainsB));
    targets[3].setTarget(Float4(diffusion, std::exp2(c[0]), std::exp2(c[1]), w));
}

void SingleMasterEffect::mapDelay(int32_t t, float p2, float p3, float p4, float w) {
    // The damping frequency runs from one octave above note 0, 16.35 Hz, to eleven octaves above
    // it, 16744 Hz.
    const float damping = tanSeries(pitchToHz(p2 * 10.0f + 1.0f) * frequencyFactor());
    float times[2];
    float decayPerSecond = -60000.0f;
    if (t == delay) {
        // In the free delay p3 and p4 are the times of the two sides, 0.5 to 200.5 ms. That leaves
        // no slot for the decay, which keeps the fixed -60000 dB per second: -30 dB a pass at the
        // shortest time.
        times[left] = 0.2f * p3 + 0.0005f;
        times[right] = 0.2f * p4 + 0.0005f;
    } else {
        const float tempo = engine ? engine->tempo.first() : 120.0f;
        syncedDelayTimes(tempo, times[left], times[right]);
        // Here p3 is the decay instead, and p4 has no effect. At p3 = 0.5 the decay is -24 dB per
        // second, so a 0.5 s echo returns at -12 dB, a gain of 0.25. The floor avoids a division
        // by zero and ends at the same -60000 as the free delay.
        decayPerSecond = -6.0f / std::max(p3 * p3, 0.0001f);
    }
    float gains[2];
    for (int32_t side = 0; side < 2; ++side)
        gains[side] = decibelsToGain(std::max(decayPerSecond * times[side], quietestPassDb));
    RampVector* targets = state.ramps.vectors;
    targets[0].setTarget(Float4(damping, 0.0f, 0.0f, w));
    targets[1].setTarget(Float4(times[left], times[right], gains[left], gains[right]));
}

void SingleMasterEffect::writeRampedParameters() {
    using OV::DSP::broadcastLane;
    const int32_t t = state.type;
    // A type "none" leaves the block as it is, with what startKernel last put there.
    if (t == none || !kernel) return;
    MasterEffectParameters& p = *kernel;
    const RampVector* ramps = state.ramps.vectors;
    const Float4 r0 = ramps[0].currentValue();
    p.oversampled = state.tube;

    switch (t) {
    case reverb:
    case smallReverb: {
        const Float4 r3 = ramps[3].currentValue();
        p.bankDelay[0] = r0;
        // Ramping one bank and scaling it keeps the ratio between the banks fixed while the size
        // moves. The gains of both banks are ramped separately.
        p.bankDelay[1] = r0 * reverbBankRatio;
        p.bankFeedback[0] = ramps[1].currentValue();
        p.bankFeedback[1] = ramps[2].currentValue();
        p.lattice = broadcastLane<0>(r3);
        // The two damping gains beside their corners.
        p.tone = Float4(p.tone.lane(0), r3.lane(1), p.tone.lane(2), r3.lane(2));
        p.mix = broadcastLane<3>(r3);
        break;
    }
    case flangerPositive:
    case flangerPositiveMono:
    case flangerNegative:
    case flangerNegativeMono:
        p.depth = broadcastLane<0>(r0);
        p.feedback = broadcastLane<1>(r0);
        p.mix = broadcastLane<2>(r0);
        break;
    case chorus:
    case chorusMono:
    case chorusEnsemble:
        p.rate = broadcastLane<0>(r0);
        p.depth = broadcastLane<1>(r0);
        p.time = broadcastLane<2>(r0);
        p.mix = broadcastLane<3>(r0);
        break;
    case phaser:
    case phaserMono:
        p.feedback = broadcastLane<0>(r0);
        p.depth = broadcastLane<1>(r0);
        p.centre = broadcastLane<2>(r0);
        p.mix = broadcastLane<3>(r0);
        break;
    case delay:
    case syncedDelay: {
        const Float4 r1 = ramps[1].currentValue();
        p.lowpass = broadcastLane<0>(r0);
        p.mix = broadcastLane<3>(r0);
        p.time = Float4(r1.lane(0), r1.lane(1), 0.0f, 0.0f);
        p.feedback = Float4(r1.lane(2), r1.lane(3), 0.0f, 0.0f);
        break;
    }
    case dimensionExpander:
        p.depth = broadcastLane<0>(r0);
        p.mix = broadcastLane<3>(r0);
        break;
    default: // the tubes
        p.drive = broadcastLane<0>(r0);
        p.mix = broadcastLane<3>(r0);
        break;
    }
}

void SingleMasterEffect::startKernel() {
    // The defaults overwrite what earlier mappings wrote, so the next control update has to map
    // and write again. Callers check that a kernel is attached.
    mappingHeld = false;
    rampsResting = false;
    kernel->setDefaults(state.type, state.masterRate);
    if (kernelState) kernelState->clear();
}

// Record -------------------------------------------------------------------------------------------------

bool SingleMasterEffect::writeState(OV::GP::Stream& stream) {
    stream.writeUInt32(recordVersion);
    stream.writeInt32(menuType.load());
    bool slotsWritten = true;
    // Settings still waiting for the audio thread are newer than the live slots, so the record
    // takes them from the reader.
    if (reader.hasPending()) {
        ReadData newest;
        reader.readWorking([&](const ReadData& working) { newest.copyFrom(working); });
        // Each slot is written even after a failure, because the call stands before the &&; the
        // failure still shows in the result.
        for (SaturnData& slot : newest.slots)
            slotsWritten = slot.writeState(stream) && slotsWritten;
    } else {
        for (Saturn& slot : slots)
            slotsWritten = slot.writeState(stream) && slotsWritten;
    }
    stream.writeUInt8(off.load());
    for (int32_t side = 0; side < 2; ++side) {
        stream.writeInt32(sync.numerator[side].load());
        stream.writeInt32(sync.denominatorIndex[side].load());
    }
    return slotsWritten && !stream.hasFailed();
}

bool SingleMasterEffect::readState(OV::GP::Stream& stream, int32_t origin) {
    const uint32_t version = stream.readUInt32();
    int32_t menu = stream.readInt32();
    if (stream.hasFailed()) return false;
    // The first records had no tube types above the dimension expander.
    if (version < 2 && menu >= 15) menu = menuNone;

    // The whole record is read before any of it is applied: a record cut short or refused leaves
    // the effect exactly as it was.
    const bool onAudioThread = origin == originAudio;
    // The audio thread decodes into records and applies them to the live slots further down; other
    // threads fill a private block for the hand-over.
    Saturn::Record records[slotCount];
    ReadData loaded;
    if (onAudioThread) {
        for (int32_t k = 0; k < slotCount; ++k)
            if (!slots[k].readRecord(stream, records[k])) return false;
    } else {
        // Read into a copy of the live slots, so that the stream is consumed even when no block can
        // be had for the hand-over.
        for (int32_t k = 0; k < slotCount; ++k)
            loaded.slots[k].copyFrom(slots[k]);
        for (SaturnData& slot : loaded.slots)
            if (slot.readState(stream, origin) == 0) return false;
    }
    const uint8_t storedOff = version >= 3 ? stream.readUInt8() : 0;
    // Records of version 1 hold no sync settings and get numerator 1 and denominator index 2 on
    // both sides.
    int32_t numerators[2] = {1, 1};
    int32_t denominatorIndices[2] = {2, 2};
    if (version > 1) {
        for (int32_t side = 0; side < 2; ++side) {
            // Stored settings go through the same limits as the setters: an index outside the
            // table would read past it.
            numerators[side] = std::clamp(stream.readInt32(), 1, 32);
            denominatorIndices[side] = std::clamp(stream.readInt32(), 0, denominatorCount - 1);
        }
    }
    if (stream.hasFailed()) return false;

    if (onAudioThread) {
        for (int32_t k = 0; k < slotCount; ++k)
            slots[k].applyRecord(records[k], origin);
        uint8_t newOff = 0;
        if (version >= 3) {
            newOff = storedOff != 0 ? 1 : 0;
        } else {
            // Older records kept the slot's switch in the dry/wet slot's own off flag.
            newOff = slots[dryWetSlot].off.load();
            slots[dryWetSlot].setOff(false);
        }
        // Stored before setType, whose immediate path works out the effective type from this flag.
        off.store(newOff);
        reader.discardPending();
        syncWorkingFromLive(true);
        refresh(refreshModulation, originAudio);
    } else {
        uint8_t newOff = 0;
        if (version > 2) {
            newOff = storedOff != 0 ? 1 : 0;
        } else {
            newOff = loaded.slots[dryWetSlot].off.load();
            // Cleared in the copy, or the dry/wet slot would stay off after the effect is switched
            // on again.
            loaded.slots[dryWetSlot].off.store(0);
        }
        off.store(newOff);
        reader.publish([&](ReadData& block) { block.copyFrom(loaded); });
        changed.store(1, std::memory_order_release);
    }

    // The second effect slot does not take tube types; a record naming one loads there as "None",
    // with its slots and sync settings kept.
    if (index == 1 && isTubeMenu(menu)) menu = menuNone;
    // Only the audio thread may change what the kernels read; every other thread defers.
    setType(menu, !onAudioThread);

    // The limits were applied while reading, so the values are stored directly, without the
    // setters. The ratio is computed after both of its parts are in place.
    for (int32_t side = 0; side < 2; ++side) {
        sync.numerator[side].store(numerators[side]);
        sync.denominatorIndex[side].store(denominatorIndices[side]);
        recomputeRatio(side);
    }

    if (onAudioThread) {
        // setType does nothing when the menu index is unchanged, yet the switch may have changed.
        // Applying here covers that case, and the restart lets the loaded values start without a
        // glide.
        applyType(effectiveType());
        restartRamps = 1;
    }
    return true;
}

} // namespace OV::HALVION
