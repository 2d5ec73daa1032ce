// Engine object: construction, init, exit, reset, suspend, sample-rate and quality-mode changes, and
// the reset request.
#include "synth/engine/HalvionAudio_HALVION.h"

#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/InternalADMotion_DSP.h"
#include "synth/modules/KTRSaturnModulator_DSP.h"
#include "synth/modules/LFOMotion_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/PerformerMotion_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"
#include "synth/modules/StepperMotion_DSP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

using OV::DSP::Float4;

namespace {

// Rounds halves away from zero, where a plain cast would cut the fraction off: 241.17 gives 241
// and 241.5 gives 242.
int32_t nearestInt(double x) {
    return static_cast<int32_t>(std::lround(x));
}

} // namespace

// OversamplerSetting ----------------------------------------------------------------------------------

void OversamplerSetting::configure(int32_t upFactor, int32_t downFactor, int32_t filterOrder) {
    // The accepted pairs are the ones oversamplingFor returns: 1:1, 2:1, 3:1, 4:1 and 3:2. Any
    // other pair, such as 4:2 or 0:1, falls back to 1:1, so neither factor can be zero. The filter
    // order is stored unchecked in both cases.
    const bool known =
        (downFactor == 1 && upFactor >= 1 && upFactor <= 4) || (upFactor == 3 && downFactor == 2);
    up = known ? upFactor : 1;
    down = known ? downFactor : 1;
    order = filterOrder;
}

// GlobalControlVector ---------------------------------------------------------------------------------

void GlobalControlVector::setTarget(int32_t slot, float x) {
    // Slots are numbered straight through the entries, four to an entry: slot 6 is entry 1, lane
    // 2. A number outside the vector is dropped without a report.
    if (slot < 0 || slot >= entryCount * 4) return;
    entries[slot / 4].target[slot % 4].store(x);
}

// Reads where the slot is heading. This is the atomic half of an entry, while value() reads the
// plain floats that the ramp itself moves.
float GlobalControlVector::target(int32_t slot) const {
    if (slot < 0 || slot >= entryCount * 4) return 0.0f;
    return entries[slot / 4].target[slot % 4].load();
}

// Reads where the ramp stands now, which trails target() until the slot lands. The floats are not
// atomic, so this belongs on the thread that runs addIncrements and slowStep.
float GlobalControlVector::value(int32_t slot) const {
    if (slot < 0 || slot >= entryCount * 4) return 0.0f;
    return entries[slot / 4].value[slot % 4];
}

// Adds without testing for arrival. It relies on slowStep to renew the increments and to zero them
// for lanes that have landed; left alone, a moving lane would run past its target.
void GlobalControlVector::addIncrements() {
    for (Entry& e : entries)
        (Float4::load(e.value) + Float4::load(e.increment)).store(e.value);
}

// Each call takes the increment afresh as a fixed fraction of the distance still left, so the
// steps shrink as a lane nears its target and a target changed on the way is followed from the
// next call on, with no flag needed.
void GlobalControlVector::slowStep() {
    bool moving = false;
    for (Entry& e : entries) {
        for (int32_t lane = 0; lane < 4; ++lane) {
            const float target = e.target[lane].load();
            const float inc = (target - e.value[lane]) * fraction.lane(lane);
            // A lane that counts as arrived is put exactly on its target. As the increments shrink
            // with the distance, adding them alone would only creep closer.
            if (RampVector::arrived(target, e.value[lane], inc)) {
                e.value[lane] = target;
                e.increment[lane] = 0.0f;
            } else {
                e.increment[lane] = inc;
                moving = true;
            }
        }
    }
    // While a lane moves the counter is reloaded on each call, so it runs down only after the last
    // lane has arrived. With steps = 3 the last moving call leaves 2, the next two calls leave 1
    // and 0, and the third settled call snaps.
    if (moving) stepCounter = steps;
    if (stepCounter == 0) snap();
    --stepCounter;
}

// GainSmoother ----------------------------------------------------------------------------------------

void GainSmoother::setTarget(int32_t lane, float x) {
    // Lanes outside the table are ignored here, in target() and in snap(), so callers may pass a
    // lane number they have not checked.
    if (lane < 0 || lane >= gainLaneCount) return;
    entries[lane / 4].target[lane % 4].store(x);
    // Raised after the target is stored, with release order. It pairs with the exchange in
    // slowStep, so a step that sees the flag also sees the target that came with it.
    changed.store(1, std::memory_order_release);
}

float GainSmoother::target(int32_t lane) const {
    if (lane < 0 || lane >= gainLaneCount) return 0.0f;
    return entries[lane / 4].target[lane % 4].load();
}

// Moves target and value together, so the lane jumps instead of ramping. The value is written
// without any guard, so this must not run at the same time as addIncrements or slowStep.
void GainSmoother::snap(int32_t lane, float x) {
    if (lane < 0 || lane >= gainLaneCount) return;
    // Also raises the changed flag. The next slowStep then works out the increments again and
    // gives this lane 0, as no distance is left.
    setTarget(lane, x);
    alignas(16) float v[4];
    // The value is a four-lane vector, so it is unpacked, one lane replaced and the whole packed
    // again; the other three lanes keep their place in their ramps.
    entries[lane / 4].value.store(v);
    v[lane % 4] = x;
    entries[lane / 4].value = Float4::load(v);
}

// A ramp lasts count slow steps with 64 increments to each, so one increment is 1 / (64 * count)
// of the distance: count 7 gives 1/448. The lower bound of 1 keeps the division from meeting zero.
void GainSmoother::setStepCount(int32_t steps) {
    count = std::max(steps, 1);
    fraction = 1.0f / (64.0f * static_cast<float>(count));
}

// Runs over each entry whether or not a ramp is in progress; settled lanes have an increment of 0
// and stay put.
void GainSmoother::addIncrements() {
    for (Entry& e : entries)
        e.value += e.increment;
}

// Unlike the global controls, the increments are worked out only after an edit and then held, so a
// gain moves in a straight line. One call starts the ramp, the following calls count it down, and
// the last puts the lanes on their targets. An edit during a ramp starts a new one of full length
// from the values reached so far.
void GainSmoother::slowStep() {
    // The flag is cleared before the targets are read. An edit that arrives during the loop raises
    // it again and is taken up by the next call, where clearing it afterwards would lose that
    // edit.
    if (changed.exchange(0, std::memory_order_acq_rel) != 0) {
        state = stateStarted;
        bool moving = false;
        // One edited lane restarts the others too: a lane still on its way gets a new increment
        // for the whole count, and a lane already there gets 0.
        for (Entry& e : entries) {
            alignas(16) float value[4], target[4], inc[4];
            e.value.store(value);
            for (int32_t lane = 0; lane < 4; ++lane) {
                target[lane] = e.target[lane].load();
                inc[lane] = (target[lane] - value[lane]) * fraction.lane(lane);
                if (RampVector::arrived(target[lane], value[lane], inc[lane])) {
                    value[lane] = target[lane];
                    inc[lane] = 0.0f;
                } else {
                    moving = true;
                }
            }
            // The values are written back as well as the increments, because the lanes that
            // counted as arrived have just been put on their targets.
            e.value = Float4::load(value);
            e.increment = Float4::load(inc);
        }
        // With nothing to move, counter and ramping keep what they held. If an earlier ramp was
        // still counting, it runs out with increments of 0 and clears ramping when it ends.
        if (moving) {
            counter = count;
            ramping = 1;
        } else {
            state = stateSettled;
        }
        // The call that starts a ramp does not count as one of its steps. With count = 7 the
        // counter is still 7 here, and the seventh call after this one lands.
        return;
    }
    // Many small additions leave a rounding error, so the last step copies the targets instead of
    // trusting the sum, and zeroes the increments so that addIncrements no longer moves anything.
    if (--counter <= 0) {
        for (Entry& e : entries) {
            alignas(16) float target[4];
            for (int32_t lane = 0; lane < 4; ++lane)
                target[lane] = e.target[lane].load();
            e.value = Float4::load(target);
            e.increment = Float4::zero();
        }
        counter = 0;
        ramping = 0;
        state = stateSettled;
    } else if (state == stateSettled) {
        state = 0;
    } else if (state == stateStarted) {
        state = stateRamping;
    }
}

// A slow step is meant to cover two increments, hence the 2 in the fraction: 14 steps give 1/28 of
// the remaining distance per increment. A count below 1 is raised to 1, so the division holds.
void GlobalControlVector::setStepCount(int32_t count) {
    steps = std::max(count, 1);
    fraction = 1.0f / (2.0f * static_cast<float>(steps));
}

// Drops any ramp and puts each slot on its target at once. slowStep calls it to finish a ramp, and
// reset calls it so that new notes do not start in the middle of one.
void GlobalControlVector::snap() {
    // slowStep snaps when it finds the counter at exactly 0, so a negative value marks the
    // countdown as over until a moving lane reloads it.
    stepCounter = -1;
    for (Entry& e : entries) {
        for (int32_t lane = 0; lane < 4; ++lane) {
            e.value[lane] = e.target[lane].load();
            e.increment[lane] = 0.0f;
        }
    }
}

// Construction ----------------------------------------------------------------------------------------

HalvionAudio::HalvionAudio(InstrumentServices* owner) : EngineContext(owner), clockTransport(owner) {
    // The first slow tick takes the tempo.
    changes(ChangedWord::tempo).store(1, std::memory_order_relaxed);
    for (auto& target : bypassTargets)
        target = Float4::zero();
    bypassGate = Float4::zero();
    // Room is taken now so that a later name of up to 256 characters can be assigned without
    // allocating.
    for (std::string& name : macroNames)
        name.reserve(256);
    randomSeed = randomSeeds.next();
    // updateVoiceKey adds an entry only while the list is below its capacity, so this reservation
    // also sets how many keys can be remembered. Without it lastVoiceKey could have nothing to
    // report but -1.
    voiceKeys.reserve(voiceKeyCapacity);
    saturnList.reserve(saturnListCapacity);
    // A valid record to point at until setSampleRate runs and applyQualityMode chooses the one
    // that matches the mode. The record's rates are not filled in yet.
    activeRate = &rateRecords[rateHighQuality];
    oscillators = &wavetableOsc;
    filterPack = &voiceFilters;
    // The oscillators', modulation oscillator's, filters' and inserts' lanes are the voice chain's;
    // the modules work on them through views.
    for (int32_t n = 0; n < WavetableOSC::oscillatorCount; ++n) {
        // The view starts at the member in group 0 and steps by the size of a whole VoiceGroup, so
        // element g is the same member of chain.groups[g]. The groups therefore have to stay one
        // contiguous array, and the chain must not move while the modules hold their views.
        wavetableOsc.attachLanes(n, LaneView<OscillatorLanes>(&chain.groups[0].oscillators[n],
                                                              sizeof(VoiceGroup), VoiceChain::groupCount));
        wavetableOsc.attachShape(n, &chain.oscillators[n]);
    }
    modOsc.attachLanes(LaneView<ModulationOscillatorLanes>(&chain.groups[0].modulation, sizeof(VoiceGroup),
                                                           VoiceChain::groupCount));
    for (int32_t n = 0; n < 2; ++n) {
        voiceFilters.attachLanes(n, LaneView<FilterLanes>(&chain.groups[0].filters[n], sizeof(VoiceGroup),
                                                          VoiceChain::groupCount));
        inserts[n].attachLanes(
            LaneView<InsertLanes>(&chain.groups[0].inserts[n], sizeof(VoiceGroup), VoiceChain::groupCount));
    }
    noiseOsc.attachLanes(
        LaneView<NoiseOsc::LaneGroup>(&chain.groups[0].noise, sizeof(VoiceGroup), VoiceChain::groupCount));
    feedbackSaturator.attachLanes(
        LaneView<OV::DSP::Float4>(&chain.groups[0].saturatorMemory, sizeof(VoiceGroup),
                                  VoiceChain::groupCount),
        LaneView<OV::DSP::Float4>(&chain.groups[0].feedbackDc, sizeof(VoiceGroup), VoiceChain::groupCount),
        LaneView<OV::DSP::Float4>(&chain.groups[0].feedbackLevel, sizeof(VoiceGroup),
                                  VoiceChain::groupCount));
    // The master effects write the kernels' parameters and clear the kernels' memories there too.
    for (int32_t n = 0; n < 2; ++n)
        masterEffects[n].attachKernel(&chain.masterEffects[n], &chain.masterEffectStates[n]);
    masterEQ.attachKernel(&chain.equalizer);
    modulationOscillator = &modOsc;
    voiceManager = std::make_unique<VoiceManager>(this);
    // Has to come before the slot clocks are gathered below, which cast the pointers this call
    // puts in the source table.
    createSources();
    MotionClock* slotClocks[motionSlots];
    // The cast goes to MotionBase first because the table knows its entries only as
    // SaturnModulator; from there the pointer converts to the clock interface, which the table's
    // type does not offer.
    for (int32_t n = 0; n < motionSlots; ++n)
        slotClocks[n] = static_cast<MotionBase*>(sources[Source::firstMotionSlot + n]);
    clockTransport.attachSlotClocks(slotClocks);
    // Without a timer service no timer is added. The destructor tests both the service and the
    // timer before it removes anything.
    timerService = TimerService::current();
    if (timerService) deferredTimer = timerService->addTimer(this, 20, 0);
}

HalvionAudio::~HalvionAudio() {
    // The timer goes first, so that it cannot call into an engine whose curves and sources are
    // already gone.
    if (timerService && deferredTimer) timerService->removeTimer(this, deferredTimer);
    exit();
    // The table owns its sources through raw pointers and deletes them through the base class,
    // which therefore needs a virtual destructor. Whoever puts another object in a place hands it
    // over for deletion here and has to delete the one it replaces.
    for (SaturnModulator*& source : sources) {
        delete source;
        source = nullptr;
    }
}

// Each range of the table gets one concrete type, and envelope(), motionSlot(), internalEnvelope()
// and keyTrackingSource() cast back to that type unchecked. A range and its accessor have to be
// changed together.
void HalvionAudio::createSources() {
    for (int32_t n = 0; n < envelopeCount; ++n)
        sources[Source::firstEnvelope + n] = new EnvelopeMotion(this, n);
    for (int32_t n = 0; n < motionSlots; ++n)
        sources[Source::firstMotionSlot + n] = new MotionBase(this, n);
    for (int32_t n = 0; n < internalEnvelopeCount; ++n)
        sources[Source::firstInternalEnvelope + n] = new InternalADMotion(this, n);
    // The macros and the performance sources K, V, R and A hold values the engine writes itself.
    for (int32_t n = Source::firstMacro; n <= Source::pressure; ++n)
        sources[n] = new SaturnModulator();
    for (int32_t n = 0; n < keyTrackingSourceCount; ++n)
        sources[Source::firstKeyTracking + n] = new KTRSaturnModulator(this, &dummyGlide);
    for (int32_t n = 0; n < motionSlots; ++n) {
        // A motion of each kind is made for each slot up front, so motionListener can hand out a
        // ready object for whichever type the slot is set to, with nothing to build at that
        // moment.
        lfoMotions[n] = std::make_unique<LFOMotion>(this);
        performerMotions[n] = std::make_unique<PerformerMotion>(this);
        stepperMotions[n] = std::make_unique<StepperMotion>(this);
    }
    unisonPosition.setCentreEven(true);
    unisonPosition.setDivideByHalfCount(true);
    unisonPan.setCentreEven(true);
    unisonPan.setAlternate(true);
}

// The index is clamped, not checked: -1 gives envelope 0, and a number past the end gives the last
// one. The cast is unchecked, so the place must hold an EnvelopeMotion; buildSaturnList, which has
// to cope with other kinds, uses dynamic_cast instead. The three accessors below follow the same
// pattern.
EnvelopeMotion& HalvionAudio::envelope(int32_t n) const {
    return *static_cast<EnvelopeMotion*>(
        sources[Source::firstEnvelope + std::clamp(n, 0, envelopeCount - 1)]);
}

MotionBase& HalvionAudio::motionSlot(int32_t n) const {
    return *static_cast<MotionBase*>(sources[Source::firstMotionSlot + std::clamp(n, 0, motionSlots - 1)]);
}

InternalADMotion& HalvionAudio::internalEnvelope(int32_t n) const {
    return *static_cast<InternalADMotion*>(
        sources[Source::firstInternalEnvelope + std::clamp(n, 0, internalEnvelopeCount - 1)]);
}

// Place n is source 25 + n. startVoice uses 0-4 for the pitch trackers, 5 and 6 for the filter
// trackers' first values and 7 and 8 for their second ones.
KTRSaturnModulator& HalvionAudio::keyTrackingSource(int32_t n) const {
    return *static_cast<KTRSaturnModulator*>(
        sources[Source::firstKeyTracking + std::clamp(n, 0, keyTrackingSourceCount - 1)]);
}

// An unknown slot gives null here, where motionSlot() would clamp it, and so does a type without a
// motion object. init passes the result straight to setListener, so a slot can be left without a
// listener.
MotionListener* HalvionAudio::motionListener(int32_t n, int32_t type) const {
    if (n < 0 || n >= motionSlots) return nullptr;
    switch (type) {
    case MotionType::lfo:
        return lfoMotions[n].get();
    case MotionType::performer:
        return performerMotions[n].get();
    case MotionType::stepper:
        return stepperMotions[n].get();
    default:
        return nullptr;
    }
}

void HalvionAudio::markForRefresh(uint32_t bits, int32_t origin) const {
    // An engine built without an owner has nobody to tell, and the mark is dropped.
    if (instrument) instrument->markForRefresh(bits, origin);
}

// init and exit ---------------------------------------------------------------------------------------

Saturn* HalvionAudio::saturnSlotOf(const ParameterRow& row) {
    // Oscillators, filters, inserts and master effects are indexed with the row's number as it
    // stands, so the parameter table must stay within those arrays; envelopes and motion slots go
    // through accessors that clamp. The address may lie inside a source object and is good only
    // while that source stays in its place.
    const int32_t i = row.index;
    using O = SaturnOwner;
    switch (row.owner) {
    case O::oscillatorPitch:
        return &wavetableOsc.oscillators[i].pitch;
    case O::oscillatorPosition:
        return &wavetableOsc.oscillators[i].position;
    case O::oscillatorIntensity:
        return &wavetableOsc.oscillators[i].intensity;
    case O::oscillatorAmp:
        return &oscillatorAmp[i];
    case O::noiseAmp:
        return &noiseAmp;
    case O::feedbackAmp:
        return &feedbackAmp;
    case O::noiseColor:
        return &noiseColor;
    case O::modOscPitch:
        return &modOscPitch;
    case O::modOscRingMod:
        return &modOscRingMod;
    case O::modOscPhase:
        return &modOscPhase;
    case O::modOscPosition:
        return &modOscPosition;
    case O::modOscFilterFm:
        return &modOscFilterFm;
    case O::filterCutoff:
        return &voiceFilters.filters[i].cutoff;
    case O::filterBandwidth:
        return &voiceFilters.filters[i].bandwidth;
    case O::filterResonance:
        return &voiceFilters.filters[i].resonance;
    case O::serialParallel:
        return &serialParallel;
    case O::insertFirst:
        return &inserts[i].slot1;
    case O::insertSecond:
        return &inserts[i].slot2;
    case O::masterEffect:
        return &masterEffects[i].slots[row.slot];
    case O::filterCrossfade:
        return &filterCrossfade;
    case O::pan:
        return &pan;
    case O::motionRate:
        return &motionSlot(i).rateSaturn;
    case O::motionAmp:
        return &motionSlot(i).ampSaturn;
    case O::motionCrossfade:
        return &motionSlot(i).crossfadeSaturn;
    case O::motionLevel:
        return &motionSlot(i).levelSaturn;
    case O::envelope:
        return &envelope(i).saturn(row.slot);
    case O::glide:
        return &glideTime;
    case O::vibratoRate:
        return &vibrato.rateSaturn;
    case O::vibratoDepth:
        return &vibrato.depthSaturn;
    case O::unisonPitch:
        return &unisonPitchCrossfade;
    case O::unisonPosition:
        return &unisonPositionCrossfade;
    case O::unisonPan:
        return &unisonPanCrossfade;
    case O::masterEq:
        return &masterEQ.slots[row.slot];
    default:
        // bindSaturnSlots dereferences the result without a test. That holds because each owner
        // engineOwned accepts has a case above, so an owner added there needs one here too.
        return nullptr;
    }
}

Saturn** HalvionAudio::sectionSlots(Section section) {
    switch (section) {
    case Section::amp:
        return ampSmoother.slots;
    case Section::noiseXFades:
        return noiseXFadesSmoother.slots;
    case Section::oscillator:
        return oscSmoother.slots;
    case Section::modulation:
        return modSmoother.slots;
    case Section::filter:
        return filterSmoother.slots;
    case Section::insert:
        return insertSmoother.slots;
    case Section::master:
        return masterSmoother.slots;
    default:
        // Rows of Section::none end up here. connectSmoothers takes the null as the sign that
        // there is no smoother place to fill.
        return nullptr;
    }
}

namespace {

// The slots the engine holds itself (the modules bind their own).
bool engineOwned(SaturnOwner owner) {
    using O = SaturnOwner;
    // An owner listed here is set up by bindSaturnSlots. One that belongs to a module must stay
    // out, or its slot would be set up from two places.
    switch (owner) {
    case O::oscillatorAmp:
    case O::noiseAmp:
    case O::feedbackAmp:
    case O::noiseColor:
    case O::modOscPitch:
    case O::modOscRingMod:
    case O::modOscPhase:
    case O::modOscPosition:
    case O::modOscFilterFm:
    case O::serialParallel:
    case O::filterCrossfade:
    case O::pan:
    case O::glide:
    case O::unisonPitch:
    case O::unisonPosition:
    case O::unisonPan:
        return true;
    default:
        return false;
    }
}

} // namespace

// Setup gives each slot its id and sub-slots, then the ranges are laid on top, and the base values
// are written back last. init later reads the pitch slots' scales to set up key tracking, so this
// has to run before that.
void HalvionAudio::bindSaturnSlots() {
    for (const ParameterRow& row : ParameterRows::all)
        if (engineOwned(row.owner)) saturnSlotOf(row)->setup(this, idNumber(row.id), row.subSlots);
    noiseColor.setRange(-6.0f, 6.0f, -6.0f, 0.0f);
    // Pitch in octaves of the 127-semitone parameter range.
    modOscPitch.setRange(0.0f, 10.583333f, -4.0f, 11.833333f);
    modOscPhase.setRange(0.0f, 1.5f, 0.0f, 1.5f);
    // The crossfade runs from filter 1 (parameter 0) to filter 2 (parameter 1).
    filterCrossfade.setRange(1.0f, -1.0f, 0.0f, 1.0f);
    // The amplifier and the bypass follow envelope 4 unless the sound says otherwise.
    ampGain.setup(this, -2, 2);
    // This is the sub-slot pathEnvelope reads. As both paths name the same envelope by default,
    // one ended report takes voiceState from 3 to 0 and the voice is removed in the same call.
    ampGain.setSlotSource(0, Source::firstEnvelope + 3);
    pan.setRange(-1.0f, 2.0f, -1.0f, 1.0f);
    bypassGain.setup(this, -2, 2);
    bypassGain.setSlotSource(0, Source::firstEnvelope + 3);
    unisonPitchCrossfade.setRange(0.0f, 1.0f / 12.0f, 0.0f, 1.0f / 12.0f);
    unisonPanCrossfade.setRange(-1.0f, 2.0f, -1.0f, 1.0f);

    // Writing a base value back onto itself looks idle, but it comes after the ranges were set, so
    // that what a slot derives from its base follows the new range.
    for (Saturn* slot :
         {&oscillatorAmp[0], &oscillatorAmp[1], &oscillatorAmp[2], &noiseAmp, &feedbackAmp, &noiseColor,
          &modOscPitch, &modOscRingMod, &modOscPhase, &modOscPosition, &modOscFilterFm, &serialParallel,
          &filterCrossfade, &pan, &glideTime, static_cast<Saturn*>(&unisonPitchCrossfade),
          static_cast<Saturn*>(&unisonPositionCrossfade), static_cast<Saturn*>(&unisonPanCrossfade)})
        slot->setBaseValue(slot->baseValue());
}

void HalvionAudio::attachEffectModules() {
    for (int32_t i = 0; i < 2; ++i) {
        inserts[i].attach(this);
        inserts[i].bindSlots(i);
    }
    for (int32_t i = 0; i < 2; ++i) {
        masterEffects[i].attach(this, i);
        masterEffects[i].bindSlots();
    }
    masterEQ.attach(this);
}

void HalvionAudio::connectSmoothers() {
    // Each section slot the table names takes its id's Saturn slot, and so does each scalar of the
    // global control vector that is a slot's base value.
    globalHandOverCount = 0;
    for (const ParameterRow& row : ParameterRows::all) {
        // Rows with neither a smoother place nor a global control have nothing to connect and are
        // passed over.
        if (row.section == Section::none && row.globalSlot() == GlobalSlot::none) continue;
        Saturn* slot = saturnSlotOf(row);
        // sectionSlot is used unchecked, so the table must keep it inside the section's array. If
        // two rows named the same place, the later one would win.
        if (Saturn** slots = sectionSlots(row.section)) slots[row.sectionSlot] = slot;
        if (row.globalSlot() != GlobalSlot::none && slot && globalHandOverCount < globalSlotCount) {
            const bool floored =
                row.owner == SaturnOwner::filterBandwidth || row.owner == SaturnOwner::filterResonance;
            // The list pairs a slot with the number of the global control that carries its base
            // value. The flag is set only for filter bandwidth and resonance.
            globalHandOver[globalHandOverCount++] = {slot, slotNumber(row.globalSlot()), floored};
        }
    }

    // The amplifier's and the bypass's envelope products have no parameter.
    ampSmoother.slots[5] = &ampGain;
    // Filled after the loop, so a table row that named this place could not replace the bypass
    // product.
    masterSmoother.slots[0] = &bypassGain;
    masterSmoother.unisonPan = &unisonPan;

    // The four sections point at the same vibrato object, so pitch, filter and inserts swing
    // together.
    oscSmoother.vibrato = &vibrato;
    filterSmoother.vibrato = &vibrato;
    modSmoother.vibrato = &vibrato;
    insertSmoother.vibrato = &vibrato;
}

void HalvionAudio::buildSaturnList() {
    // The list holds addresses, some of them inside source objects, so it has to be built again if
    // a source is replaced. clear() keeps the room reserved in the constructor.
    saturnList.clear();
    // Macro operations and the state stream walk the slots in this section order.
    for (Saturn* slot : {&oscillatorAmp[0], &oscillatorAmp[1], &oscillatorAmp[2], &noiseAmp, &feedbackAmp,
                         &noiseColor, &serialParallel, &filterCrossfade})
        saturnList.push_back(slot);
    for (WavetableOSC::Oscillator& o : wavetableOsc.oscillators)
        saturnList.push_back(&o.pitch);
    for (WavetableOSC::Oscillator& o : wavetableOsc.oscillators)
        saturnList.push_back(&o.position);
    for (WavetableOSC::Oscillator& o : wavetableOsc.oscillators)
        saturnList.push_back(&o.intensity);
    for (Saturn* slot : {&modOscPitch, &modOscRingMod, &modOscPhase, &modOscPosition, &modOscFilterFm})
        saturnList.push_back(slot);
    saturnList.push_back(&pan);
    for (Saturn* slot :
         {static_cast<Saturn*>(&unisonPitchCrossfade), static_cast<Saturn*>(&unisonPositionCrossfade),
          static_cast<Saturn*>(&unisonPanCrossfade)})
        saturnList.push_back(slot);
    saturnList.push_back(&glideTime);
    saturnList.push_back(&vibrato.rateSaturn);
    saturnList.push_back(&vibrato.depthSaturn);
    saturnList.push_back(&bypassGain);
    saturnList.push_back(&ampGain);
    for (Saturn& slot : masterEQ.slots)
        saturnList.push_back(&slot);
    for (SingleMasterEffect& effect : masterEffects)
        for (Saturn& slot : effect.slots)
            saturnList.push_back(&slot);
    for (SingleInsert& insert : inserts) {
        saturnList.push_back(&insert.slot1);
        saturnList.push_back(&insert.slot2);
    }
    for (FilterPack::Filter& f : voiceFilters.filters) {
        saturnList.push_back(&f.cutoff);
        saturnList.push_back(&f.bandwidth);
        saturnList.push_back(&f.resonance);
    }
    // Sources are looked at by type: a source place may hold another kind (tests swap in doubles).
    for (int32_t n = 0; n < envelopeCount; ++n)
        if (auto* env = dynamic_cast<EnvelopeMotion*>(sources[Source::firstEnvelope + n]))
            for (int32_t k = 0; k < EnvelopeMotion::saturnCount; ++k)
                saturnList.push_back(&env->saturn(k));
    // The motion slots' own slots take sources like any other, so a cleared macro must leave them
    // too. Their LFO, stepper and performer motions have no slots of their own: they only write
    // the motion slot's output.
    for (int32_t n = 0; n < motionSlots; ++n) {
        auto* slotMotion = dynamic_cast<MotionBase*>(sources[Source::firstMotionSlot + n]);
        if (!slotMotion) continue;
        MotionBase& motion = *slotMotion;
        for (Saturn* slot :
             {&motion.rateSaturn, &motion.ampSaturn, static_cast<Saturn*>(&motion.crossfadeSaturn),
              static_cast<Saturn*>(&motion.levelSaturn)})
            saturnList.push_back(slot);
    }
}

// The order matters. Modules are attached and sources initialised before the slots are bound, the
// bound slots' scales then set the key tracking, and the voice limit is applied before the voice
// count, which is clamped to it. The sample rate comes last because it reaches into all of these.
// It returns true whenever it gets to the end.
bool HalvionAudio::init() {
    tempo = 120.0f;
    clockTransport.setTempo(120.0f);

    pitchKeyCurve = std::make_unique<PiecewiseLinearCurve>(this);
    // The trackers hold plain pointers to curves the engine owns, so exit clears these before it
    // destroys the curves.
    for (PitchKeyTracker& tracker : pitchKeyTrackers)
        tracker.curve = pitchKeyCurve.get();
    for (int32_t k = 0; k < filterKeyCurveCount; ++k) {
        filterKeyCurves[k] = std::make_unique<PiecewiseLinearCurve>(this);
        // The second curve of each pair starts flat at 0; nothing renders yet, so it applies now.
        if (k % 2 == 1) {
            filterKeyCurves[k]->setFlat(0.0f);
            filterKeyCurves[k]->applyPending();
        }
    }
    // The filter trackers share one set of curves; an edit to a curve shows in both.
    for (FilterKeyTracker& tracker : filterKeyTrackers)
        for (int32_t k = 0; k < filterKeyCurveCount; ++k)
            tracker.curves[k] = filterKeyCurves[k].get();

    wavetableOsc.attach(this);
    noiseOsc.attach(this);
    voiceFilters.attach(this);
    feedbackSaturator.attach(this);
    modOsc.init(this);

    for (SaturnModulator* source : sources)
        if (source) source->init();

    bindSaturnSlots();
    attachEffectModules();
    connectSmoothers();

    motionSlotTypes[0].store(MotionType::lfo);
    motionSlotTypes[1].store(MotionType::lfo);
    motionSlotTypes[2].store(MotionType::performer);
    motionSlotTypes[3].store(MotionType::stepper);

    vibrato.init();
    // Source 28 feeds the modulation oscillator's pitch slot, so that the slot's range mapping
    // gives back the tracked key.
    keyTrackingSource(3).setTargetScale(modOscPitch.scale.load());
    // Sources 25-27 feed the oscillators' pitch slots the same way.
    for (int32_t i = 0; i < WavetableOSC::oscillatorCount; ++i)
        keyTrackingSource(i).setTargetScale(wavetableOsc.oscillators[i].pitch.scale.load());
    // The played key reaches the pitches, and the unison spread the positions, as offsets the
    // slots add before their range mapping.
    for (int32_t i = 0; i < WavetableOSC::oscillatorCount; ++i) {
        // Oscillator i listens to the source startVoice fills through track(i, ...), that is
        // sources 25, 26 and 27 for oscillators 0, 1 and 2.
        wavetableOsc.oscillators[i].pitch.setOffsetInput(sourceOutput(Source::firstKeyTracking + i));
        wavetableOsc.oscillators[i].position.setOffsetInput(unisonPosition.output);
    }
    modOscPitch.setOffsetInput(sourceOutput(Source::firstKeyTracking + 3));
    // Reads back the types stored above, so slots 0 and 1 get an LFO, slot 2 a performer and slot
    // 3 a stepper.
    for (int32_t n = 0; n < motionSlots; ++n)
        motionSlot(n).setListener(motionListener(n, motionSlotTypes[n].load()));

    // 0 makes the option below apply as a change.
    maxVoices.store(0);
    changes(ChangedWord::tune).store(255, std::memory_order_relaxed);

    buildSaturnList();

    if (instrument) {
        // Capped while still unsigned: a stored 0xFFFFFFFF becomes 3, where casting it first would
        // give -1.
        const int32_t quality =
            static_cast<int32_t>(std::min<uint32_t>(instrument->readGlobalQualityMode(), 3));
        if (quality != globalQualityMode) {
            globalQualityMode = quality;
            markForRefresh(refreshSettings, originUserInterface);
        }
    }
    effectiveQualityMode = effectiveQualityModeFor(globalQualityMode, soundQualityMode);
    snapshot.publishQuality(soundQualityMode, globalQualityMode);

    // Without an owner the limit is 16. As maxVoices is 0 at this point, even a limit of 1 counts
    // as a change, and the inserts, filters and saturator get their lane counts.
    setMaxVoices(instrument ? instrument->readMaxNumVoices() : 16);

    if (instrument) {
        float tune = instrument->readGlobalTune();
        // Written as a negated range test so that a NaN, which fails both comparisons, is turned
        // into 0 along with values out of range.
        if (!(tune >= -24.0f && tune <= 24.0f)) tune = 0.0f;
        if (tune != globalTune.load()) {
            globalTune.store(tune);
            changes(ChangedWord::tune).fetch_or(1, std::memory_order_relaxed);
        }

        externalSync.store(instrument->readExternalSync() ? 1 : 0);
        changes(ChangedWord::externalSync).store(1, std::memory_order_relaxed);
        instrument->setExternalClockSync(externalSync.load() != 0);
        instrument->storeExternalSync(externalSync.load() != 0);
        clockTransport.reset(externalSync.load() != 0, tempo.first());
        // Or-ing the bit in keeps any others already raised in this word, which a plain store
        // would wipe.
        changes(ChangedWord::tempo).fetch_or(1, std::memory_order_relaxed);

        const uint8_t holdRelease = instrument->readEnvelopeHoldRelease() ? 1 : 0;
        if (holdRelease != envelopeHoldRelease.load()) {
            envelopeHoldRelease.store(holdRelease);
            markForRefresh(refreshSettings, originUserInterface);
        }
    }

    // Forced because the count may already be 0, in which case the call would return early and the
    // group counts and the smoothers would not be set.
    setVoiceCount(0, true);
    // Initialised before the rate is applied, so that the modules get their rates from this call.
    initialised = true;
    setSampleRate();
    return true;
}

void HalvionAudio::exit() {
    // Makes a second call harmless, as well as the destructor's call on an engine that was never
    // initialised.
    if (!initialised) return;
    // Pointers first, curves second, so that no tracker is left pointing at a destroyed curve. The
    // sources are kept; the destructor deletes them.
    for (PitchKeyTracker& tracker : pitchKeyTrackers)
        tracker.curve = nullptr;
    for (FilterKeyTracker& tracker : filterKeyTrackers)
        for (auto& curve : tracker.curves)
            curve = nullptr;
    pitchKeyCurve.reset();
    for (auto& curve : filterKeyCurves)
        curve.reset();
    initialised = false;
}

// Voices ----------------------------------------------------------------------------------------------

void HalvionAudio::setMaxVoices(int32_t count, int32_t origin) {
    // From the audio thread the request is only queued, as a parameter value from 0 for one voice
    // to 1 for 64: 16 voices give 15/63 = 0.238. maxVoices still holds the old limit when this
    // returns.
    if (origin == originAudio) {
        // Resizing allocates and suspends the host: the main thread does it.
        router.defer(idNumber(ParameterId::maxVoices),
                     static_cast<float>(std::clamp(count, 1, voiceLanes) - 1) / 63.0f);
        return;
    }
    applyMaxVoices(count);
}

void HalvionAudio::applyMaxVoices(int32_t count) {
    const int32_t n = std::clamp(count, 1, voiceLanes);
    // The refresh is marked even when nothing changes, so that an interface that asked for an
    // out-of-range count gets to show the limit actually in force.
    if (n == maxVoices.load()) {
        markForRefresh(refreshSettings, originUserInterface);
        return;
    }
    if (instrument) {
        instrument->storeMaxNumVoices(n);
        // From here to the matching call with false the lane counts change under suspension. An
        // early return added in between would leave the host suspended.
        instrument->suspendForRebuild(true);
    }
    // New lanes start with the macros' current values.
    for (int32_t m = Source::firstMacro; m <= Source::lastMacro; ++m) {
        if (SaturnModulator* macro = sources[m]) {
            // Lanes already in use keep their values. With 5 voices and a new limit of 16, lanes 5
            // to 15 take the macro value of lane 0.
            for (int32_t v = std::max(voiceCount.load(), 0); v < n; ++v)
                macro->output[v] = macro->output[0];
        }
    }
    maxVoices.store(n);
    snapshot.publishMaxVoices(n);
    for (SingleInsert& insert : inserts)
        insert.setLaneCount(n);
    voiceFilters.setLaneCount(n);
    feedbackSaturator.setLaneCount(n);
    // A note cannot spread over more voices than exist, so both the unison count in use and the
    // one set for the sound are lowered. Raising the limit later does not bring the old count
    // back.
    if (unisonCount > n) unisonCount = n;
    if (voiceSetup.set.unisonCount.load() > n) voiceSetup.set.unisonCount.store(n);
    if (instrument) instrument->suspendForRebuild(false);
    markForRefresh(refreshSettings, originUserInterface);
}

void HalvionAudio::setVoiceCount(int32_t count, bool force) {
    // An unchanged count is still let through when it lies above a lowered limit: with 10 voices
    // and a limit of 8, asking for 10 again goes on to the clamp and gives 8.
    if (count == voiceCount.load() && !force && maxVoices.load() >= count) return;
    setVoiceCountOf(std::clamp(count, 0, std::max(maxVoices.load(), 0)));
    markForRefresh(refreshVoices, originAnyThread);
}

// Expects a count already clamped by setVoiceCount. Six voices make 2 groups, 1 of them full, with
// 2 voices in the last; eight make 2 full groups and a remainder of 0, which means that no group
// is partly filled.
void HalvionAudio::setVoiceCountOf(int32_t n) {
    voiceCount.store(n);
    voiceGroupCount = (n + 3) / 4;
    fullVoiceGroups = n / 4;
    lastGroupVoices = n % 4;
    forEachSmoother([n](auto& smoother) {
        // The old count has to be read before the new one is set. Only lane n - 1 is reset, which
        // covers growth by one voice, the way startVoice raises the count when it takes the next
        // free slot.
        const int32_t previous = smoother.voiceCount();
        smoother.setVoiceCount(n);
        // A lane that comes into use starts at its slots' values.
        if (previous < n) smoother.resetVoice(n - 1);
    });
}

// reset, suspend and the reset request ----------------------------------------------------------------

void HalvionAudio::reset() {
    samplesSinceTick = 0;
    clockTransport.rewind();
    // Forced so that the group counts and smoothers are set again even if no voice was playing.
    setVoiceCount(0, true);
    voiceManager->allVoicesOff();
    globalControls.snap();
    // The routing gains and the master volume are on their targets again: a value a runaway made
    // non-finite would otherwise silence every later note (their ramps only restart on an edit).
    for (int32_t lane = 0; lane < gainLaneCount; ++lane)
        gainSmoother.snap(lane, gainSmoother.target(lane));
    wavetableOsc.reset();
    noiseOsc.reset();
    voiceFilters.reset();
    feedbackSaturator.reset();
    for (auto& tap : feedbackTaps)
        std::fill(std::begin(tap), std::end(tap), 0.0f);
    for (SingleInsert& insert : inserts)
        insert.reset();
    for (SingleMasterEffect& effect : masterEffects)
        effect.reset();
    masterEQ.reset();
    ticks.rearm();
    meterFlag.store(1);
    // Clearing keeps the capacity, which updateVoiceKey needs in order to add anything.
    voiceKeys.clear();
    // Envelopes 1-4 and the motion slots.
    for (int32_t n = Source::firstEnvelope; n < Source::firstInternalEnvelope; ++n)
        if (sources[n]) sources[n]->reset();
    dummyGlide.reset();
    // The glides count in octaves, as startVoice divides by 12, so 5.0 is note 60. The next glide
    // starts from there and not from the last note played.
    for (int32_t n = 0; n < keyTrackingSourceCount; ++n)
        keyTrackingSource(n).glide.setPitch(5.0f);
    // Neither path bit is set, so no lane counts as sounding.
    std::fill(std::begin(voiceState), std::end(voiceState), 0);
    pitchBendOffset = 0.0f;
    // (The lanes keep their phases: a voice started later plays on from its lane's phase.)
    chain.clear();
}

void HalvionAudio::suspend() {
    // Only the clocks go back; voices, effect memories and ramps stay as they are until a reset.
    clockTransport.rewind();
}

void HalvionAudio::requestReset() {
    // Leaves the work to whichever thread calls runRequestedReset. Several requests made before
    // that call end in a single reset.
    resetRequest.store(1, std::memory_order_release);
}

bool HalvionAudio::runRequestedReset() {
    // The plain read keeps the usual case, no request, free of a read-modify-write. The exchange
    // then decides, and as it clears the flag before reset() runs, a request made during the reset
    // is kept for the next call.
    if (resetRequest.load(std::memory_order_relaxed) == 0) return false;
    if (resetRequest.exchange(0, std::memory_order_acq_rel) == 0) return false;
    reset();
    return true;
}

// Rates and quality -----------------------------------------------------------------------------------

std::pair<int32_t, int32_t> HalvionAudio::oversamplingFor(float targetRate, float hostRate) {
    // Catches a rate of 0, a negative one and a NaN, which would fail an ordinary "not above 0"
    // test; the division below needs a positive rate.
    if (!(hostRate > 0.0f)) return {1, 1};
    const float x = targetRate / hostRate;
    // Picks the smallest factor that reaches the target, with 0.001 to spare so that a ratio just
    // over a whole number does not jump to the next factor. A target of 96000 at 44100 is a ratio
    // of 2.18 and gives 3:1; at 48000 it is 2 and gives 2:1. Ratios above 3.001 stop at 4:1, even
    // if that falls short of the target.
    if (x <= 1.001f) return {1, 1};
    if (x <= 1.501f) return {3, 2};
    if (x <= 2.001f) return {2, 1};
    if (x <= 3.001f) return {3, 1};
    return {4, 1};
}

// Works from sampleRate and blockSize, which must be set beforehand. The rate records and factors
// come first, since the delay storage and the quality mode are taken from them; the quality mode
// is applied last. It may run before init, in which case the modules are left alone.
void HalvionAudio::setSampleRate() {
    const float r = sampleRate;
    const int32_t b = std::max(blockSize, 1);
    // The engine works with whole rates of at least 1, so the divisions by the rate below cannot
    // meet zero.
    const int32_t ri = std::max(static_cast<int32_t>(r), 1);

    ticks.configure(b);
    for (PeakMeterChannel& channel : peakMeter) {
        channel.overCounter = 0;
        channel.holdCounter = 0;
    }
    // 0.7 s of slow ticks of 128 samples.
    meterHoldTime = nearestInt(r * 0.00546875);

    rateRecords[ratePlain].setRate(ri);
    const auto [hqUp, hqDown] = oversamplingFor(highQualityRate, r);
    highQualityUp = hqUp;
    highQualityDown = hqDown;
    // The cast makes this a real division. In whole numbers 3 / 2 would be 1, and the 3:2 mode at
    // 44100 would get 44100 instead of 66150.
    rateRecords[rateHighQuality].setRate(nearestInt(static_cast<double>(hqUp) / hqDown * r));
    const auto [mqUp, mqDown] = oversamplingFor(midQualityRate, r);
    midQualityUp = mqUp;
    midQualityDown = mqDown;
    rateRecords[rateMidQuality].setRate(nearestInt(static_cast<double>(mqUp) / mqDown * r));

    // Half the output rate, with an odd remainder dropped: 44100 gives 22050, 11025 gives 5512.
    moduleSampleRate = static_cast<float>(ri >> 1);
    // The master section runs at the output rate.
    masterRate = static_cast<float>(ri);
    // Times a frequency this is pi * f / rate, half the angle the frequency turns through in one
    // sample.
    masterFrequencyFactor = 3.14159265f / masterRate;

    // Inserts, master effects and equalizer run at the module rate, 64 samples a tick.
    for (OV::DSP::OldEffectBase* module : {static_cast<OV::DSP::OldEffectBase*>(&inserts[0]),
                                           static_cast<OV::DSP::OldEffectBase*>(&inserts[1]),
                                           static_cast<OV::DSP::OldEffectBase*>(&masterEffects[0]),
                                           static_cast<OV::DSP::OldEffectBase*>(&masterEffects[1]),
                                           static_cast<OV::DSP::OldEffectBase*>(&masterEQ)}) {
        // Before init these modules are not attached yet, so they must not be asked to compute
        // anything.
        if (!initialised) break;
        // Modules whose rate and block are unchanged skip the recomputation. The two fields are
        // written before the call because setSampleRate takes no arguments and has to find them in
        // the module.
        if (module->sampleRate != moduleSampleRate || module->blockSize != 64) {
            module->sampleRate = moduleSampleRate;
            module->blockSize = 64;
            module->setSampleRate();
        }
    }

    // The global controls ramp over 20 ms of control ticks, one step every two ticks.
    const int32_t globalSteps = static_cast<int32_t>(static_cast<float>(ri / b) * 0.020000001f / 2.0f + 0.5f);
    // At 44100 with blocks of 32 there are 1378 ticks a second, and 1378 * 0.02 / 2 + 0.5 = 14.28
    // gives 14 steps. Large blocks can give 0, which setStepCount raises to 1.
    globalControls.setStepCount(globalSteps);
    // 0.0003125 is 0.02 / 64, so this is 20 ms counted in blocks of 64 module samples: 22050 gives
    // 6.89 + 0.5, cut to 7.
    gainSmoother.setStepCount(static_cast<int32_t>(moduleSampleRate * 0.00031250002f + 0.5f));

    // The section smoothers step every second sample of a tick.
    const int32_t halfBlock = std::max(b / 2, 1);
    // The module rate is half the engine rate and half a block is half of b, so the two cancel: at
    // 44100 with b = 32 the sum is 0.5 * 32 / 16 + 0.5 = 1.5, cut to 1. The fraction is then 1/16,
    // and a ramp spans the 16 smoother steps of one tick.
    smootherStepCount =
        std::max(1, static_cast<int32_t>(
                        moduleSampleRate / r * static_cast<float>(b) / static_cast<float>(halfBlock) + 0.5f));
    smootherStepFraction = 1.0f / (static_cast<float>(smootherStepCount) * static_cast<float>(halfBlock));
    forEachSmoother([this](auto& smoother) { smoother.setTiming(smootherStepCount, smootherStepFraction); });

    // Before init only the engine's own values change; the modules get their rates from init.
    // The voice modules run at the module rate, in blocks of 64 (the feedback saturator of 32).
    if (initialised) {
        const auto rerate = [this](OV::DSP::OldEffectBase& module, int32_t block) {
            if (module.sampleRate == moduleSampleRate && module.blockSize == block) return;
            module.sampleRate = moduleSampleRate;
            module.blockSize = block;
            module.setSampleRate();
        };
        rerate(voiceFilters, 64);
        rerate(wavetableOsc, 64);
        rerate(noiseOsc, 64);
        rerate(feedbackSaturator, 32);
    }
    // The drift steps once every driftPeriod + 1 coefficient steps (every second output sample):
    // about two thirds of a millisecond.
    wavetableOsc.driftPeriod =
        std::max(static_cast<int32_t>(std::lround(static_cast<float>(ri) / 2.0f * 0.00066666666f)) - 1, 0);

    // Every source, the vibrato and the shared glide run at the engine rate and block.
    auto passRate = [&](OV::DSP::OldEffectBase* module) {
        // Places in the source table may be empty.
        if (!module) return;
        if (module->sampleRate != static_cast<float>(ri) || module->blockSize != b) {
            module->sampleRate = static_cast<float>(ri);
            module->blockSize = b;
            module->setSampleRate();
        }
    };
    if (initialised) {
        for (SaturnModulator* source : sources)
            passRate(source);
        passRate(&vibrato);
        passRate(&dummyGlide);
    }

    // Delay storage for the fastest rate any quality mode runs the voices at.
    float fastest = 0.0f;
    // Sized for the fastest of the three records and not for the active one, so that a later
    // change of quality mode does not need more delay storage.
    for (const SampleRateConstants& record : rateRecords)
        fastest = std::max(fastest, record.rate.first());
    chain.prepare(fastest, static_cast<float>(ri));
    // New delay lines: the filters' and inserts' lanes start afresh with them, the oscillators'
    // signal memories too (their phases play on).
    voiceFilters.reset();
    for (SingleInsert& insert : inserts)
        insert.reset();
    wavetableOsc.reset();
    // The mode is the same, but the record it points at and the oversampling factors have new
    // contents, so the ring and the voice modules have to take them again.
    applyQualityMode(appliedQualityMode);
}

// Switches the voice chain between the plain, middle and high-quality rates that setSampleRate has
// prepared. The active record and the ring are set first, because the modules' refresh calls below
// depend on the rate now in force.
void HalvionAudio::applyQualityMode(int32_t mode) {
    appliedQualityMode = std::clamp(mode, 0, 2);
    switch (appliedQualityMode) {
    case 1:
        activeRate = &rateRecords[rateMidQuality];
        oversampler.configure(midQualityUp, midQualityDown, 4);
        break;
    case 2:
        activeRate = &rateRecords[rateHighQuality];
        oversampler.configure(highQualityUp, highQualityDown, 4);
        break;
    default:
        activeRate = &rateRecords[ratePlain];
        oversampler.configure(1, 1, 0);
        break;
    }
    // Passes on what the oversampler accepted, which is 1:1 if it was given a pair it does not
    // know.
    chain.ring.configure(oversampler.up, oversampler.down, oversampler.order);
    filterRate = activeRate->rate.first();
    if (!initialised) return;
    // Called directly, without the comparison setSampleRate makes: the module rate and block are
    // the same in each mode, so that comparison would skip the oscillators although the chain's
    // rate has changed.
    wavetableOsc.setSampleRate();
    voiceFilters.refreshRate();
    feedbackSaturator.refreshRate();
    for (SingleInsert& insert : inserts)
        insert.refreshRate();
    // The classic tube's coefficients are computed at the voice chain's rate too.
    for (SingleMasterEffect& effect : masterEffects)
        effect.refreshRate();
}

void HalvionAudio::setSoundQualityMode(int32_t mode) {
    // Only records the choice and publishes it. The voice chain keeps running in
    // appliedQualityMode until applyQualityMode is called.
    const int32_t m = std::clamp(mode, 0, 2);
    if (m == soundQualityMode) return;
    soundQualityMode = m;
    effectiveQualityMode = effectiveQualityModeFor(globalQualityMode, soundQualityMode);
    snapshot.publishQuality(soundQualityMode, globalQualityMode);
    markForRefresh(refreshSettings, originAnyThread);
}

void HalvionAudio::setGlobalQualityMode(int32_t mode) {
    // The global setting has four values, 0 to 3, while the sound's mode and applyQualityMode know
    // three. It therefore goes through effectiveQualityModeFor together with the sound's mode and
    // is not applied directly.
    const int32_t m = std::clamp(mode, 0, 3);
    if (m == globalQualityMode) return;
    globalQualityMode = m;
    // The global mode is handed to the owner to keep, and init reads it back from there. The
    // sound's own mode is not stored this way.
    if (instrument) instrument->storeGlobalQualityMode(static_cast<uint32_t>(globalQualityMode));
    effectiveQualityMode = effectiveQualityModeFor(globalQualityMode, soundQualityMode);
    snapshot.publishQuality(soundQualityMode, globalQualityMode);
    markForRefresh(refreshSettings, originAnyThread);
}

} // namespace OV::HALVION
