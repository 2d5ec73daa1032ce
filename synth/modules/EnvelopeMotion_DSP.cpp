// Envelope stage machine, settings and state record.
#include "synth/modules/EnvelopeMotion_DSP.h"

#include "gp/Shared_GP.h"
#include "gp/Stream_GP.h"
#include "synth/modules/Exp2PitchTable_DSP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/MotionMath_DSP.h"
#include "synth/modules/MotionShapeSource_DSP.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace OV::HALVION {

using OV::DSP::Float4;
using OV::DSP::Int4;
using OV::DSP::Mask4;

namespace {

// Exponential segments last 0.0044825342 * 3364.1682^t - 0.0040825345 seconds for a time value t:
// 0.4 ms at 0 and about 15 s at 1.
constexpr float expTimeScale = 0.0044825342f;
constexpr float expTimeOffset = 0.0040825345f;
constexpr float log2ExpTimeBase = 11.716034f; // log2(3364.1682)
// Linear times grow with t^4 and delays with d^3: at 0.5 they last 9.21875 / 16 = 0.576 s and
// 2.3046875 / 8 = 0.288 s, at 1 about 9.2 s and 2.3 s.
constexpr float linearTimeFactor = 9.21875f;
constexpr float delayTimeFactor = 2.3046875f;
// Added to linear and delay times, this keeps their rates finite: a time value of 0 gives 0.1 ms,
// a rate of 10000 per second.
constexpr float minimumTime = 0.0001f;
// Positions run from 0 to 1, so 100 per second makes the quick fade last 10 ms, whatever the
// release time is.
constexpr float quickFadeRate = 100.0f;
// The loop turns back one point before its end so that the reverse pass starts on point 511.
constexpr float loopTurnPosition = 0.998046875f;
// Pitch-table index of e^(-2.8840315): the curve constants make K run from 1 to 0 exactly.
constexpr float curveEndIndex = 950.35333252f;
// Tied to curveEndIndex: 1200 - 86.5617 * 2.8840315 is about 950.353. Changing one calls for the
// matching change to the other.
constexpr float curveSteepness = 2.8840315f;

Float4 clamp01(Float4 x) {
    return OV::DSP::clamp(x, Float4(0.0f), Float4(1.0f));
}

// Four-lane twin of decayTimeConstant. The base appears here as its log2 and there as 3364.1682,
// so a change has to be made in both places.
Float4 expTimeLanes(Float4 t) {
    return Float4(expTimeScale) * powLanes(log2ExpTimeBase, t) - Float4(expTimeOffset);
}

Float4 linearRateLanes(Float4 t) {
    const Float4 t2 = t * t;
    return Float4(1.0f) / (Float4(linearTimeFactor) * t2 * t2 + Float4(minimumTime));
}

Float4 delayRateLanes(Float4 d) {
    return Float4(1.0f) / (Float4(delayTimeFactor) * d * d * d + Float4(minimumTime));
}

} // namespace

// Rates ----------------------------------------------------------------------------------------------

float EnvelopeMotion::delayRate(float d) {
    // Rates are passes per second: processGroup adds rate * tickTime to a position that runs from
    // 0 to 1. A d of 0.5 gives about 3.47 per second.
    return 1.0f / (delayTimeFactor * d * d * d + minimumTime);
}

float EnvelopeMotion::linearRate(float t) {
    return 1.0f / (linearTimeFactor * t * t * t * t + minimumTime);
}

float EnvelopeMotion::decayTimeConstant(float t) {
    // The result is the time constant tau of an exponential, not the length of a stage: the
    // exponential decay falls by e^(-tickTime / tau) per tick, and curved stages stretch it by x *
    // y as in curvedRate.
    return expTimeScale * std::pow(3364.1682f, t) - expTimeOffset;
}

float EnvelopeMotion::curvedRate(float t, const Curve& c) {
    // The curve x * e^(-y * p) - z starts with slope -x * y, so this rate makes it fall at 1 / tau
    // per second at first, like a plain exponential. With the constants from init, x * y is about
    // 1.0592 * 2.8840 = 3.055, so a pass lasts about three tau.
    return 1.0f / (c.x * c.y * decayTimeConstant(t));
}

// Construction and settings -------------------------------------------------------------------------

EnvelopeMotion::EnvelopeMotion(EngineContext* owner, int32_t envelopeIndex)
    : engine(owner), index(envelopeIndex) {
    std::fill(std::begin(levelScale), std::end(levelScale), 1.0f);
    std::fill(std::begin(direction), std::end(direction), 1.0f);
    std::fill(std::begin(holdSlot), std::end(holdSlot), holdSustainLevel);
    std::fill(std::begin(curve), std::end(curve), curveAttack);
}

// The order of this table is part of the state record: writeState and readState walk k from 0 up,
// and init binds each slot under its k. Reordering it would load stored values into the wrong
// slots. A k outside the table gives the first or the last slot.
Saturn& EnvelopeMotion::saturn(int32_t k) {
    Saturn* slots[saturnCount] = {&delaySaturn,        &attackTimeSaturn, &attackLevelSaturn,
                                  &decayTimeSaturn,    &decayLevelSaturn, &loopRateSaturn,
                                  &sustainLevelSaturn, &loopMorphSaturn,  &releaseTimeSaturn};
    return *slots[std::clamp(k, 0, saturnCount - 1)];
}

void EnvelopeMotion::refresh(int32_t origin) const {
    if (engine && engine->instrument) engine->instrument->markForRefresh(refreshSettings, origin);
}

bool EnvelopeMotion::init() {
    for (int32_t k = 0; k < saturnCount; ++k)
        saturn(k).bind(engine, SaturnOwner::envelope, index, k);
    // The loop rate is held as a pitch; processGroup turns it into passes per second with
    // noteFrequency.
    loopRateSaturn.setRange(33.311935f, -109.55139f, -76.239456f, 33.311935f);
    // With e about 0.0559, a is about 1.0592. The curve a * e^(-s * p) - (a - 1) then gives a - (a
    // - 1) = 1 at p = 0 and a * e - (a - 1) = 0 at p = 1, so a stage meets its two levels without
    // a step.
    const float e = pitchTableAt(curveEndIndex);
    const float a = 1.0f / (1.0f - e);
    attackCurve = Curve{a, curveSteepness, a - 1.0f};
    releaseCurve = attackCurve;
    return true;
}

void EnvelopeMotion::setSampleRate() {
    // Example: 48000 Hz with blocks of 32 samples gives 1500 ticks per second and a tickTime of
    // 0.667 ms. A missing rate or block size falls back to one tick per second, which keeps
    // tickTime finite.
    const float ticksPerSecond = blockSize > 0 ? sampleRate / static_cast<float>(blockSize) : 1.0f;
    controlRate = ticksPerSecond > 0.0f ? ticksPerSecond : 1.0f;
    tickTime = 1.0f / controlRate;
}

void EnvelopeMotion::setMorphShape(int32_t k, int32_t shapeIndex) {
    if (k < 0 || k > 1 || shapeIndex < 0) return;
    // processGroup hands the stored index straight to pointsOf, so the range is settled here; an
    // index outside the list leaves the old shape in place.
    if (shapeIndex >= MotionShapeSource::countOf(MotionShapeSource::List::envelope)) return;
    const uint32_t value = static_cast<uint32_t>(shapeIndex);
    if (value == morphShape[k].load()) return;
    morphShape[k].store(value);
    refresh();
}

void EnvelopeMotion::setLoopCount(int32_t count) {
    const uint32_t value = static_cast<uint32_t>(std::max(count, 0));
    // The flag is masked out so that a change process() has not taken yet is still compared by its
    // count alone. An equal count does not raise the flag again.
    if (value == (loopCount.load(std::memory_order_relaxed) & ~loopCountChanged)) return;
    // Count and flag share one word, so process() cannot see the flag without the count that
    // belongs to it.
    loopCount.store(value | loopCountChanged, std::memory_order_release);
    refresh();
}

void EnvelopeMotion::setGateMode(int32_t mode) {
    // An unknown mode would leave voices that never release; it plays as the plain gate.
    const int32_t value = (mode >= gateReleaseAtNoteOff && mode <= gateReleaseAtNextNote) ? mode : 0;
    if (value == gateMode.load()) return;
    gateMode.store(value);
    // Makes the next new note flush the waiting releases, so voices held under the old mode are
    // not left sounding when the new mode would not flush them.
    gateModeChanged.store(uint8_t{1});
    refresh();
}

void EnvelopeMotion::setFromZero(bool on) {
    const uint8_t value = on ? 1 : 0;
    if (value == fromZero.load()) return;
    fromZero.store(value);
    refresh();
}

void EnvelopeMotion::setLinear(bool on) {
    const uint8_t value = on ? 1 : 0;
    if (value == linear.load()) return;
    // startVoice copies this into voiceLinear, so a sounding voice keeps the form it started with.
    linear.store(value);
    refresh();
}

void EnvelopeMotion::setVelocityAmount(float x) {
    // Used by startVoice alone: a sounding voice keeps the levelScale it was given.
    velocityAmount.store(x);
    refresh();
}

void EnvelopeMotion::setKeyTracking(float x) {
    keyTracking.store(x);
    refresh();
}

// Voice events ---------------------------------------------------------------------------------------

void EnvelopeMotion::startVoice(int32_t voice, int32_t note, int32_t velocity, bool newNote) {
    if (voice < 0 || voice >= voiceLanes) return;
    // The gate mode and the linear setting are copied per voice, so a later change of setting does
    // not alter how a sounding voice ends.
    const int32_t mode = gateMode.load();
    voiceGateMode[voice] = mode;
    // A flag left by the lane's previous note would otherwise let a later flush release the new
    // one.
    releasePending[voice] = 0;
    voiceLinear[voice] = linear.load();
    // A start with newNote false leaves waiting releases waiting and gateModeChanged set for the
    // next real note.
    if (newNote && (gateModeChanged.load() || mode == gateReleaseAtNextNote)) {
        flushReleases();
        gateModeChanged.store(uint8_t{0});
    }
    const float k = note <= 70 ? 1.0f : 1.0f - static_cast<float>(note - 70) / 30.0f * keyTracking.load();
    // Example: velocity 64 with an amount of 0.5 gives 1 - (1 - 64 / 127) * 0.5, about 0.75,
    // before the key factor. An amount of 0 makes velocity irrelevant.
    levelScale[voice] = (1.0f - (1.0f - static_cast<float>(velocity) / 127.0f) * velocityAmount.load()) * k;
    // Otherwise the voice goes on from the level its lane holds. The delay stage does not write
    // the output, so that level also lasts through a delay.
    if (fromZero.load()) output[voice] = 0.0f;
    // With no delay the attack is entered at once rather than after a tick spent in the delay
    // stage.
    if (delaySaturn.evaluateVoice(voice) > 0.0f) {
        position[voice] = 0.0f;
        direction[voice] = 1.0f;
        stage[voice] = delay;
    } else {
        enterAttack(voice);
    }
}

// The release formula scales startLevel down to 0, so it has to take the output as it is now. The
// direction must be set as well: hold and the exponential decay leave it at 0, and the release
// would stand still.
void EnvelopeMotion::startRelease(int32_t voice) {
    position[voice] = 0.0f;
    direction[voice] = 1.0f;
    startLevel[voice] = output[voice];
    stage[voice] = release;
}

void EnvelopeMotion::releaseVoice(int32_t voice) {
    if (voice < 0 || voice >= voiceLanes) return;
    // A second note-off must not restart a release from position 0, nor slow down a quick fade.
    if (stage[voice] == release || stage[voice] == quickFade) return;
    switch (voiceGateMode[voice]) {
    case gateReleaseAtNoteOff:
        startRelease(voice);
        break;
    case gateReleaseAtNextNote:
        // The voice goes on through its stages; flushReleases acts on the mark at the next new
        // note.
        releasePending[voice] = 1;
        break;
    default:
        // Self-releasing voices ignore the note-off: handleStageEnd starts their release after the
        // decay or the last loop pass.
        break;
    }
}

// Starts the releases that releaseVoice only marked. Each mark is cleared as it is taken, and a
// voice already in release keeps its progress. Returns whether there was a mark among the voices
// in use.
bool EnvelopeMotion::flushReleases() {
    const int32_t n = engine ? std::clamp(engine->voiceCount.load(), 0, voiceLanes) : 0;
    bool any = false;
    for (int32_t v = 0; v < n; ++v) {
        if (!releasePending[v]) continue;
        releasePending[v] = 0;
        any = true;
        if (stage[v] != release) startRelease(v);
    }
    return any;
}

// Fades from the present output, so there is no jump at the start. A repeated call does not
// restart the fade.
void EnvelopeMotion::fadeOutVoice(int32_t voice) {
    if (voice < 0 || voice >= voiceLanes || stage[voice] == quickFade) return;
    position[voice] = 0.0f;
    direction[voice] = 1.0f;
    startLevel[voice] = output[voice];
    stage[voice] = quickFade;
}

// A per-voice array added to the class needs a line here, or a moved voice would carry on with the
// value of the lane's previous voice. RestGroups needs no notice: its unchanged() compares the
// lanes and finds the new contents.
void EnvelopeMotion::copyVoice(int32_t dst, int32_t src) {
    output[dst] = output[src];
    stage[dst] = stage[src];
    position[dst] = position[src];
    direction[dst] = direction[src];
    levelScale[dst] = levelScale[src];
    startLevel[dst] = startLevel[src];
    holdSlot[dst] = holdSlot[src];
    curve[dst] = curve[src];
    loopsLeft[dst] = loopsLeft[src];
    loopStep[dst] = loopStep[src];
    voiceGateMode[dst] = voiceGateMode[src];
    releasePending[dst] = releasePending[src];
    voiceLinear[dst] = voiceLinear[src];
}

// Stage entries --------------------------------------------------------------------------------------

void EnvelopeMotion::enterAttack(int32_t voice) {
    position[voice] = 0.0f;
    if (fromZero.load()) {
        // Written as a negated comparison so that a NaN, like a time of 0, skips the stage.
        if (!(attackTimeSaturn.evaluateVoice(voice) > 0.0f)) {
            enterDecay(voice);
            return;
        }
        direction[voice] = 1.0f;
        startLevel[voice] = 0.0f;
        stage[voice] = attackRising;
        return;
    }
    // The attack goes from the present output a to the scaled attack level d: skipped when they
    // nearly agree, falling when a lies above d, and rising otherwise.
    const float a = output[voice];
    const float scale = levelScale[voice];
    const float d = attackLevelSaturn.evaluateVoice(voice) * scale;
    if (std::fabs(d - a) <= 0.001f || scale <= 0.00001f) {
        enterDecay(voice);
        return;
    }
    if (d < a) {
        loopStep[voice] = 1;
        direction[voice] = 1.0f;
        // processGroup multiplies by the scale again: an output of 0.6 at scale 0.5 is stored as
        // 1.2 and comes back as 0.6. The test above keeps a scale near 0 out of this division.
        startLevel[voice] = a / scale;
        if (voiceLinear[voice]) {
            stage[voice] = attackFromAboveLinear;
        } else {
            curve[voice] = curveAttack;
            stage[voice] = attackFromAboveCurved;
        }
        return;
    }
    // Example for the rise: from 0.3 towards 0.6 the position starts at 0.5, so half of the attack
    // time is left. The tests above ensure that d is greater than a.
    if (!(attackTimeSaturn.evaluateVoice(voice) > 0.0f)) {
        enterDecay(voice);
        return;
    }
    // The rise continues from the current level.
    position[voice] = a / d;
    startLevel[voice] = 0.0f;
    stage[voice] = attackRising;
    direction[voice] = 1.0f;
}

void EnvelopeMotion::enterDecay(int32_t voice) {
    position[voice] = 0.0f;
    // The count is taken once per voice, on entering the decay; process() handles a change made
    // while a voice is looping.
    const int32_t loops = loopCountValue();
    loopsLeft[voice] = loops;
    // A step of 0 keeps loopsLeft from running down, so a count above endlessLoopCount loops until
    // something else ends it.
    const int32_t step = loops <= endlessLoopCount ? 1 : 0;
    if (voiceLinear[voice]) {
        loopStep[voice] = step;
        direction[voice] = 1.0f;
        startLevel[voice] = output[voice];
        stage[voice] = decayLinear;
    } else if (loops > 0 || voiceGateMode[voice] == gateSelfRelease) {
        // Looping and self-releasing voices need a decay that reaches its end, because
        // handleStageEnd moves them on. The exponential form below does not end by itself.
        loopStep[voice] = step;
        direction[voice] = 1.0f;
        curve[voice] = curveAttack;
        stage[voice] = decayCurved;
    } else {
        // Direction 0 keeps the position at 0, so the stage lasts until a release or fade.
        // startLevel is not a level here but the remaining share of the way to the decay level,
        // falling from 1.
        direction[voice] = 0.0f;
        startLevel[voice] = 1.0f;
        stage[voice] = decayExponential;
    }
}

// The lane is settled before the engine is told, because envelopeDone may move the last voice into
// it; writing afterwards would overwrite the moved voice.
void EnvelopeMotion::endVoice(int32_t voice) {
    position[voice] = 0.0f;
    direction[voice] = 1.0f;
    output[voice] = 0.0f;
    stage[voice] = idle;
    if (engine) engine->envelopeDone(index, voice);
}

void EnvelopeMotion::handleStageEnd(int32_t voice) {
    switch (stage[voice]) {
    case delay:
        enterAttack(voice);
        break;
    case attackRising:
    case attackFromAboveCurved:
    case attackFromAboveLinear:
        enterDecay(voice);
        break;
    case decayExponential:
    case decayCurved:
    case decayLinear:
        // Restarted for what follows: the loop's first pass runs from 0, and a held voice needs a
        // position inside [0, 1) or its stage would be ended again next tick.
        position[voice] = 0.0f;
        if (loopsLeft[voice] > 0) {
            direction[voice] = 1.0f;
            stage[voice] = loop;
            break;
        }
        holdSlot[voice] = holdDecayLevel;
        if (voiceGateMode[voice] == gateSelfRelease) {
            startRelease(voice);
        } else {
            direction[voice] = 0.0f;
            stage[voice] = hold;
        }
        break;
    case loop: {
        const bool forward = direction[voice] >= 0.0f;
        // Puts the overshoot back inside [0, 1), for otherwise the next tick could report another
        // end before the new pass got under way.
        position[voice] = forward ? loopTurnPosition : 0.0f;
        // Example with a count of 3 and a step of 1: the forward pass leaves 2, the reverse pass
        // leaves 1, and the second forward pass ends the loop. A count of 0 set by process() also
        // ends it here.
        if (loopsLeft[voice] > 1) {
            loopsLeft[voice] -= loopStep[voice];
            direction[voice] = -direction[voice];
            break;
        }
        // A loop that ends forwards holds the sustain level and one that ends backwards the decay
        // level: three passes finish on sustain, two on decay.
        holdSlot[voice] = forward ? holdSustainLevel : holdDecayLevel;
        if (voiceGateMode[voice] == gateSelfRelease) {
            position[voice] = 0.0f;
            startRelease(voice);
        } else {
            direction[voice] = 0.0f;
            stage[voice] = hold;
        }
        break;
    }
    default:
        // Reached by release and quickFade, the stages after which the voice is silent.
        endVoice(voice);
        break;
    }
}

// Control tick ---------------------------------------------------------------------------------------

inline void EnvelopeMotion::holdGroup(int32_t group, int32_t holdBits, const SaturnTickValues& sustainLevel,
                                      const SaturnTickValues& decayLevel) {
    const int32_t lane = 4 * group;
    const Mask4 sustain = Int4::load(holdSlot + lane) == Int4(holdSustainLevel);
    const int32_t sustainBits = sustain.bits() & holdBits;
    // Each level is evaluated only if a held lane of the group reads it.
    const Float4 sust = sustainBits != 0 ? sustainLevel(group) : Float4::zero();
    const Float4 dcl = (holdBits & ~sustainBits) != 0 ? decayLevel(group) : Float4::zero();
    const Float4 level = select(sustain, sust, dcl) * Float4::load(levelScale + lane);
    // Lanes outside holdBits, idle or beyond the voice count, get back the output they had.
    select(Mask4::fromBits(holdBits), level, Float4::load(output + lane)).store(output + lane);
}

// Says whether groups may settle in this tick, and forgets the settled ones when their result
// could differ: when a level varies between groups, a level has changed, or the voice count has
// changed.
bool EnvelopeMotion::RestGroups::takeLevels(int32_t voiceCount, const SaturnTickValues& sustain,
                                            const SaturnTickValues& decay) {
    using OV::DSP::bitsAsInt;
    if (!sustain.sameForEveryGroup() || !decay.sameForEveryGroup()) {
        settled = 0;
        return false;
    }
    const Float4 s = sustain.sharedValue();
    const Float4 d = decay.sharedValue();
    // Compared as bits, because a NaN is not equal to itself as a float and would unsettle the
    // groups each tick.
    if (voiceCount != voices || !(bitsAsInt(s) == bitsAsInt(Float4::load(sustainLevel))).allSet() ||
        !(bitsAsInt(d) == bitsAsInt(Float4::load(decayLevel))).allSet())
        settled = 0;
    voices = voiceCount;
    s.store(sustainLevel);
    d.store(decayLevel);
    return true;
}

// Compares what a resting group's tick reads or writes, apart from the two levels that takeLevels
// watches. A voice start, release, fade or copy that alters one of these fields in the group sends
// it through the full tick again.
bool EnvelopeMotion::RestGroups::unchanged(const EnvelopeMotion& envelope, int32_t group) const {
    using OV::DSP::bitsAsInt;
    const int32_t lane = 4 * group;
    auto same = [lane](const float* a, const float* b) {
        return bitsAsInt(Float4::load(a + lane)) == bitsAsInt(Float4::load(b + lane));
    };
    const Mask4 m = (Int4::load(envelope.stage + lane) == Int4::load(stage + lane)) &
                    (Int4::load(envelope.holdSlot + lane) == Int4::load(holdSlot + lane)) &
                    same(envelope.levelScale, levelScale) & same(envelope.output, output) &
                    same(envelope.position, position);
    return m.allSet();
}

// Taken after the group's tick, so the stored output is the result that skipping the group leaves
// in place.
void EnvelopeMotion::RestGroups::keep(const EnvelopeMotion& envelope, int32_t group) {
    const int32_t lane = 4 * group;
    Int4::load(envelope.stage + lane).store(stage + lane);
    Int4::load(envelope.holdSlot + lane).store(holdSlot + lane);
    Float4::load(envelope.levelScale + lane).store(levelScale + lane);
    Float4::load(envelope.output + lane).store(output + lane);
    Float4::load(envelope.position + lane).store(position + lane);
}

// Works out the outputs of four voices from their present positions and then advances these, so
// the first tick of a stage gives its starting level. Stages are computed side by side and merged
// by lane masks; process() looks for the ones that have ended.
void EnvelopeMotion::processGroup(int32_t group, int32_t activeLanes, TickLookUps& lookUps) {
    const int32_t lane = 4 * group;
    const Int4 st = Int4::load(stage + lane);
    // Two active lanes give (1 << 2) - 1 = 0b0011.
    const int32_t activeBits = (1 << std::clamp(activeLanes, 0, 4)) - 1;

    const Float4 pos = Float4::load(position + lane);
    const Float4 dir = Float4::load(direction + lane);
    const Float4 scale = Float4::load(levelScale + lane);
    Float4 start = Float4::load(startLevel + lane);
    Float4 out = Float4::load(output + lane);
    Float4 rate = Float4::zero();

    auto inStage = [&](int32_t s) { return st == Int4(s); };

    // Only the slots a stage of the group's lanes reads are evaluated; process() has taken every
    // slot's changes for this tick.
    const bool delaying = inStage(delay).any();
    const bool attacking = inStage(attackRising).any();
    const bool decaying = (inStage(attackFromAboveCurved) | inStage(decayCurved) |
                           inStage(attackFromAboveLinear) | inStage(decayLinear) | inStage(decayExponential))
                              .any();
    const bool looping = inStage(loop).any();
    const bool holding = inStage(hold).any();
    const bool releasing = inStage(release).any();
    auto slot = [group](Saturn& saturn, bool read) {
        return read ? saturn.evaluateTaken(group) : Float4::zero();
    };
    const Float4 delayValue = slot(delaySaturn, delaying);
    const Float4 atk = slot(attackTimeSaturn, attacking);
    // The decays read the attack level too, since it is the level they start from.
    const Float4 atl = slot(attackLevelSaturn, attacking || decaying);
    const Float4 dcy = slot(decayTimeSaturn, decaying);
    const Float4 dcl = slot(decayLevelSaturn, decaying || looping || holding);
    const Float4 loopRate = slot(loopRateSaturn, looping);
    const Float4 sust = slot(sustainLevelSaturn, looping || holding);
    const Float4 morph = slot(loopMorphSaturn, looping);
    const Float4 rel = slot(releaseTimeSaturn, releasing);
    // Rate k from `saturn`'s value alone, worked out once a tick where every group reads the same.
    auto once = [&lookUps](TickLookUps::Rate k, const Saturn& saturn, auto&& compute) -> Float4 {
        // A slot that differs between groups is computed afresh for each group. Otherwise the
        // first group to ask stores the rate under its bit and later groups take it from there.
        if (!saturn.sameForEveryGroup()) return compute();
        const uint32_t bit = 1u << k;
        if ((lookUps.known & bit) == 0) {
            lookUps.rates[k] = compute();
            lookUps.known |= bit;
        }
        return lookUps.rates[k];
    };
    auto decayTime = [&] {
        return once(TickLookUps::decayTime, decayTimeSaturn, [&] { return expTimeLanes(dcy); });
    };

    if (const Mask4 m = inStage(delay); m.any())
        rate = select(
            m, once(TickLookUps::delayRate, delaySaturn, [&] { return delayRateLanes(delayValue); }), rate);

    if (const Mask4 m = inStage(attackRising); m.any()) {
        rate = select(
            m, once(TickLookUps::attackRate, attackTimeSaturn, [&] { return linearRateLanes(atk); }), rate);
        out = select(m, atl * pos * scale, out);
    }

    const Mask4 curved = inStage(attackFromAboveCurved) | inStage(decayCurved);
    if (curved.any()) {
        // The curve is chosen per lane, so one pass serves lanes with different curves.
        const Mask4 release = Int4::load(curve + lane) == Int4(curveRelease);
        const Float4 x = select(release, Float4(releaseCurve.x), Float4(attackCurve.x));
        const Float4 y = select(release, Float4(releaseCurve.y), Float4(attackCurve.y));
        const Float4 z = select(release, Float4(releaseCurve.z), Float4(attackCurve.z));
        const Float4 curvedRate = Float4(1.0f) / (x * y * decayTime());
        // k falls from 1 at position 0 to 0 at position 1; below it blends from the starting level
        // to the target.
        const Float4 k = x * expNegative(y * pos) - z;
        rate = select(curved, curvedRate, rate);
        out = select(inStage(attackFromAboveCurved), clamp01(scale * (atl + (start - atl) * k)), out);
        out = select(inStage(decayCurved), clamp01(scale * (dcl + (atl - dcl) * k)), out);
    }

    const Mask4 straight = inStage(attackFromAboveLinear) | inStage(decayLinear);
    if (straight.any()) {
        rate = select(
            straight,
            once(TickLookUps::linearDecayRate, decayTimeSaturn, [&] { return linearRateLanes(dcy); }), rate);
        // From above, the line starts at the stored level of the voice; the decay line starts at
        // the attack level.
        out = select(inStage(attackFromAboveLinear), clamp01(scale * (start + (atl - start) * pos)), out);
        out = select(inStage(decayLinear), clamp01(scale * (atl + (dcl - atl) * pos)), out);
    }

    if (const Mask4 m = inStage(decayExponential); m.any()) {
        // The share in start is used before it is lowered, so the first tick gives the attack
        // level itself.
        out = select(m, clamp01(scale * (dcl + (atl - dcl) * start)), out);
        // The level falls by e^(-tickTime / tau) each tick; the index counts down from 1200 (e^0).
        const Float4 fall = once(TickLookUps::decayFall, decayTimeSaturn, [&] {
            // The table has 60 entries per factor of 2, and 60 * log2(e) = 86.5617 entries per
            // factor of e. With a tick of 1 ms and tau of 100 ms the index is 1200 - 0.866, a fall
            // of about 1 percent.
            return pitchTableAt(Float4(86.5617f * tickTime) / -decayTime() + Float4(1200.0f));
        });
        start = select(m, start * fall, start);
    }

    if (const Mask4 m = inStage(loop); m.any()) {
        rate = select(m, once(TickLookUps::loopRate, loopRateSaturn, [&] { return noteFrequency(loopRate); }),
                      rate);
        // The first looping group of the tick fetches both shapes and the others reuse them, so a
        // shape changed meanwhile does not split the voices of one tick.
        if (!lookUps.looked) {
            lookUps.first = MotionShapeSource::pointsOf(MotionShapeSource::List::envelope,
                                                        static_cast<int32_t>(morphShape[0].load()));
            lookUps.second = MotionShapeSource::pointsOf(MotionShapeSource::List::envelope,
                                                         static_cast<int32_t>(morphShape[1].load()));
            lookUps.looked = true;
        }
        // One pass spans 512 points, so the turning position 511 / 512 falls exactly on point 511.
        const Float4 p = pos * Float4(512.0f);
        const Float4 u = readShapeLanes(lookUps.first, p, false);
        const Float4 w = readShapeLanes(lookUps.second, p, false);
        const Float4 shape = u * (Float4(1.0f) - morph) + w * morph;
        // The shape runs between the two levels: with a decay level of 0.2 and sustain of 0.8, a
        // shape value of 0.5 gives 0.5 before the scale.
        out = select(m, clamp01((shape * (sust - dcl) + dcl) * scale), out);
    }

    if (const Mask4 m = inStage(hold); m.any()) {
        const Mask4 sustain = Int4::load(holdSlot + lane) == Int4(holdSustainLevel);
        out = select(m, select(sustain, sust, dcl) * scale, out);
    }

    if (const Mask4 m = inStage(release); m.any()) {
        const Curve& c = releaseCurve;
        // The same law as curvedRate: a release value of 0 has a tau of 0.4 ms and so lasts about
        // 1.2 ms.
        rate = select(m,
                      once(TickLookUps::releaseRate, releaseTimeSaturn,
                           [&] { return Float4(1.0f) / (Float4(c.x * c.y) * expTimeLanes(rel)); }),
                      rate);
        // No level scale here: start is an output and already contains it, so applying it again
        // would make the level drop at note-off.
        out = select(m, start * (Float4(c.x) * expNegative(Float4(c.y) * pos) - Float4(c.z)), out);
    }

    if (const Mask4 m = inStage(quickFade); m.any()) {
        rate = select(m, Float4(quickFadeRate), rate);
        out = select(m, clamp01(start * (Float4(1.0f) - pos)), out);
    }

    // Lanes beyond the voice count keep whatever they hold.
    const Mask4 active = Mask4::fromBits(activeBits);
    // Results are written back under the active mask, although all four lanes were computed.
    select(active, out, Float4::load(output + lane)).store(output + lane);
    select(active, start, Float4::load(startLevel + lane)).store(startLevel + lane);
    (pos + onlyWhere(active, Float4(tickTime) * rate * dir)).store(position + lane);
}

// One control tick: take the setting changes, compute the groups in use, then end the stages that
// ran out. Stage ends wait until the groups are done because they can move voices between lanes.
void EnvelopeMotion::process() {
    if (loopCount.load(std::memory_order_relaxed) & loopCountChanged) {
        // The cheap load above spares most ticks this read-modify-write. Clearing just the flag
        // bit keeps a count stored in between.
        const uint32_t previous = loopCount.fetch_and(~loopCountChanged, std::memory_order_acq_rel);
        if (previous & loopCountChanged) {
            // Loops that cannot be counted down any other way end with their current pass.
            for (int32_t v = 0; v < voiceLanes; ++v)
                if (stage[v] == loop && (voiceLinear[v] || voiceGateMode[v] == gateSelfRelease))
                    loopsLeft[v] = 0;
        }
    }
    const int32_t n = engine ? std::clamp(engine->voiceCount.load(), 0, voiceLanes) : 0;
    if (n == 0) return;
    // Has to come before the level reads and processGroup, which evaluate the slots with the
    // changes already taken.
    for (Saturn* slot :
         {&delaySaturn, &attackTimeSaturn, &attackLevelSaturn, &decayTimeSaturn, &decayLevelSaturn,
          &loopRateSaturn, &sustainLevelSaturn, &loopMorphSaturn, &releaseTimeSaturn})
        slot->applyChanges();
    // The two levels a held lane reads, once for the tick where every group shares them.
    const SaturnTickValues sustainLevel(sustainLevelSaturn);
    const SaturnTickValues decayLevel(decayLevelSaturn);
    // Groups settle only in a tick whose hold levels are one value for every group.
    const bool settling = rest.takeLevels(n, sustainLevel, decayLevel);
    // Bit g: a position of group g lies outside [0, 1) after its tick, so a stage may end there.
    uint32_t ending = 0;
    // Made anew each tick, so stored rates cannot outlive the slot values they came from.
    TickLookUps lookUps;
    for (int32_t g = 0; 4 * g < n; ++g) {
        const uint32_t bit = 1u << g;
        // The group's previous output still stands; its positions were in range when it was kept,
        // so no stage can end here.
        if ((rest.settled & bit) != 0 && rest.unchanged(*this, g)) continue;
        rest.settled &= ~bit;
        // With 6 voices, group 1 has min(2, 4) = 2 active lanes and the mask 0b0011.
        const int32_t activeBits = (1 << std::min(n - 4 * g, 4)) - 1;
        const Int4 st = Int4::load(stage + 4 * g);
        const int32_t idleBits = (st == Int4(idle)).bits() & activeBits;
        const int32_t holdBits = (st == Int4(hold)).bits() & activeBits;
        // A group at rest: idle lanes move nothing (no rate, so position, start and output stay as
        // they are) and held lanes only put their hold level through the level scale.
        const bool resting = (idleBits | holdBits) == activeBits;
        // A group that mixes held or idle lanes with moving ones takes the full path, which
        // handles hold as well.
        if (!resting)
            processGroup(g, n - 4 * g, lookUps);
        else if (holdBits != 0)
            holdGroup(g, holdBits, sustainLevel, decayLevel);
        const Float4 p = Float4::load(position + 4 * g);
        // A NaN position fails both comparisons and so counts as an ended stage instead of staying
        // in the lane.
        if ((((p >= Float4(0.0f)) & (p < Float4(1.0f))).bits() & activeBits) != activeBits) {
            ending |= bit;
        } else if (resting && settling) {
            rest.keep(*this, g);
            rest.settled |= bit;
        }
    }
    // From the highest voice down: a voice the engine frees is replaced by the last voice, which
    // has been handled already. Ending a stage writes only its own voice, so the groups found above
    // are the only ones with a stage to end.
    while (ending != 0) {
        // Picks the highest group marked: for 0b101, countl_zero is 29 and g is 2.
        const int32_t g = 31 - std::countl_zero(ending);
        ending &= ~(1u << g);
        // Starts at the last voice in use when the group is only partly filled.
        for (int32_t v = std::min(4 * g + 3, n - 1); v >= 4 * g; --v) {
            const float q = position[v];
            if (!(q >= 0.0f && q < 1.0f)) handleStageEnd(v);
        }
    }
}

// State record ---------------------------------------------------------------------------------------

bool EnvelopeMotion::writeState(OV::GP::Stream& stream) {
    // readState reads the fields in this order and tells by the version which ones to expect, so a
    // new field belongs at the end together with a higher recordVersion.
    stream.writeUInt32(recordVersion);
    for (int32_t k = 0; k < saturnCount; ++k)
        saturn(k).writeState(stream);
    stream.writeInt32(static_cast<int32_t>(morphShape[0].load()));
    stream.writeInt32(static_cast<int32_t>(morphShape[1].load()));
    stream.writeInt32(loopCountValue());
    stream.writeUInt8(fromZero.load());
    stream.writeUInt8(linear.load());
    stream.writeInt32(gateMode.load());
    stream.writeFloat(velocityAmount.load());
    stream.writeFloat(keyTracking.load());
    return !stream.hasFailed();
}

bool EnvelopeMotion::readState(OV::GP::Stream& stream, int32_t origin) {
    const uint32_t version = stream.readUInt32();
    // A record newer than this code is refused before a setting is touched.
    if (stream.hasFailed() || version > recordVersion) return false;
    // Slots, shapes and the loop count take effect as they are read; the settings after them wait
    // until the whole record has been read.
    for (int32_t k = 0; k < saturnCount; ++k)
        if (saturn(k).readState(stream, origin) == 0) return false;
    bool changed = false;
    const int32_t shapes = MotionShapeSource::countOf(MotionShapeSource::List::envelope);
    for (OV::GP::Shared<uint32_t>& shape : morphShape) {
        const int32_t i = stream.readInt32();
        // An index outside the shape list keeps the current shape, and reading goes on with the
        // next field.
        if (!stream.hasFailed() && i >= 0 && i < shapes && static_cast<uint32_t>(i) != shape.load()) {
            shape.store(static_cast<uint32_t>(i));
            changed = true;
        }
    }
    const int32_t loops = stream.readInt32();
    if (stream.hasFailed()) return false;
    // The stored count is limited like in setLoopCount, so a negative one equals 0 and does not
    // count as a change.
    if (std::max(loops, 0) != loopCountValue()) setLoopCount(loops);
    // Read for every version to keep the stream in step, but its value counts only from version 2
    // on.
    const uint8_t b = stream.readUInt8();

    // What older records get: a version 1 record plays from zero, curved and with release at
    // note-off; velocity and key tracking stay without effect below version 3.
    uint8_t newFromZero = 1;
    uint8_t newLinear = 0;
    int32_t newGate = gateReleaseAtNoteOff;
    float newVelocity = 0.0f;
    float newKeyTracking = 0.0f;
    if (version >= 2) {
        newFromZero = b != 0 ? 1 : 0;
        newLinear = stream.readUInt8() != 0 ? 1 : 0;
        newGate = stream.readInt32();
    }
    if (version >= 3) {
        // Both are amounts of 0 to 1; a damaged value must not reach the levels as a NaN.
        auto amount = [](float x) { return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f); };
        newVelocity = amount(stream.readFloat());
        newKeyTracking = amount(stream.readFloat());
    }
    if (stream.hasFailed()) return false;

    if (newFromZero != fromZero.load()) {
        fromZero.store(newFromZero);
        changed = true;
    }
    if (newLinear != linear.load()) {
        linear.store(newLinear);
        changed = true;
    }
    // setGateMode replaces an unknown mode, so whether something changed is judged by the mode
    // before and after, not by the value read.
    const int32_t before = gateMode.load();
    setGateMode(newGate);
    changed = changed || gateMode.load() != before;
    if (newVelocity != velocityAmount.load()) {
        velocityAmount.store(newVelocity);
        changed = true;
    }
    if (newKeyTracking != keyTracking.load()) {
        keyTracking.store(newKeyTracking);
        changed = true;
    }
    // One refresh with the caller's origin covers the fields stored directly above.
    if (changed) refresh(origin);
    return true;
}

} // namespace OV::HALVION
