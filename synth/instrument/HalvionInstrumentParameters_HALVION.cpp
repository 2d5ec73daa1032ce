// The instrument's parameter store: values by id, their dispatch into the engine, the performance
// controls, refresh bits and host notices by origin, the initial sound and the audio thread's
// hand-over of a loaded sound's values.
#include "synth/instrument/HalvionInstrument_HALVION.h"
// The engine the instrument owns, before Qt's headers: its modules name members "slots".
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/ParameterValueBlock_HALVION.h"
#include "synth/engine/PendingPreset_HALVION.h"
#include "synth/instrument/ParameterValueTexts_HALVION.h"

#include "abFramework/InterfaceBase_AB.h"
#include "synth/modules/ParameterConversions_DSP.h"

#include <cmath>
#include <mutex>
#include <utility>

namespace OV::HALVION {

namespace {

// The id whose dispatch is running on this thread, -1 for none: the engine re-applies a dependent
// parameter (unison after the voice count, trigger mode after the voice mode) through setParameter,
// and the host must learn of that change as of an edit.
thread_local int32_t dispatchingId = -1;

using P = ParameterId;

// The order of the pair matters: unisono counts as dependent only while maxVoices is being
// dispatched. Set by itself, it is an ordinary edit and gives no extra host notice.
bool isDependentReapply(int32_t outer, int32_t id) {
    return (outer == idNumber(P::maxVoices) && id == idNumber(P::unisono)) ||
           (outer == idNumber(P::voiceMode) && id == idNumber(P::triggerMode));
}

// The initial sound's values after every parameter but the voice count went to 0, in this order.
constexpr std::pair<ParameterId, float> initialValues[] = {
    {P::osc1Position, 0.5f},       {P::osc1Amp, 1.0f},
    {P::osc1Param2, 1.0f},         {P::osc2Param2, 1.0f},
    {P::osc3Param2, 1.0f},         {P::osc1Pitch, 0.5f},
    {P::osc2Pitch, 0.5f},          {P::osc3Pitch, 0.5f},
    {P::modOscPitch, 0.5f},        {P::osc1FilterRouting, 0.5f},
    {P::osc2FilterRouting, 0.5f},  {P::osc3FilterRouting, 0.5f},
    {P::noiseFilterRouting, 0.5f}, {P::feedbackFilterRouting, 0.5f},
    {P::filter1OutGain, 0.8f},     {P::filter2OutGain, 0.8f},
    {P::masterVolume, 0.5f},       {P::pan, 0.5f},
    {P::filterCrossfade, 0.5f},    {P::masterFx1Param2, 0.5f},
    {P::masterFx1Param3, 0.5f},    {P::masterFx1Param4, 0.5f},
    {P::masterFx2Param2, 0.5f},    {P::masterFx2Param3, 0.5f},
    {P::masterFx2Param4, 0.5f}};
// All of these get numerator 1 in the reset, and the denominators below get 2. They stand apart
// from the tables because their values come out of a conversion and are not literals.
constexpr ParameterId syncNumeratorIds[] = {P::masterFx1SyncLeftNumerator, P::masterFx2SyncLeftNumerator,
                                            P::masterFx1SyncRightNumerator, P::masterFx2SyncRightNumerator};
constexpr ParameterId syncDenominatorIds[] = {
    P::masterFx1SyncLeftDenominator, P::masterFx2SyncLeftDenominator, P::masterFx1SyncRightDenominator,
    P::masterFx2SyncRightDenominator};
// Applied last of the parameter tables, after the sync ids.
constexpr std::pair<ParameterId, float> initialLevels[] = {
    {P::env1SustainLevel, 1.0f},  {P::env2SustainLevel, 1.0f}, {P::env3SustainLevel, 1.0f},
    {P::env4SustainLevel, 1.0f},  {P::env1DecayLevel, 1.0f},   {P::env2DecayLevel, 1.0f},
    {P::env3DecayLevel, 1.0f},    {P::env4DecayLevel, 1.0f},   {P::eqLowShelfBoost, 0.5f},
    {P::eqPeakBoost, 0.5f},       {P::eqPeakFrequency, 0.5f},  {P::eqHighShelfBoost, 0.5f},
    {P::unisonPanCrossfade, 0.5f}};

} // namespace

// Maps 0..1 onto the indices 0 to n in n + 1 equal steps; n is the highest index, not the count.
// With n = 3, x = 0.5 gives floor(4 * 0.5) = 2, and x = 1 gives 4, which is held at 3.
uint32_t HalvionInstrument::normalizedToIndex(float x, uint32_t n) {
    // Written as a negation so that NaN also lands on index 0 and never reaches the cast.
    if (!(x > 0.0f)) return 0;
    const float i = std::floor(static_cast<float>(n + 1) * x);
    return i >= static_cast<float>(n) ? n : static_cast<uint32_t>(i);
}

float HalvionInstrument::getParameter(uint32_t id) {
    if (ParameterValueBlock::isParameter(static_cast<int32_t>(id))) {
        // While a loaded sound's values wait for the audio thread, callers get those values, so
        // they see the new sound before the engine has taken it over.
        if (values->pendingFlag.load(std::memory_order_acquire) != 0) return values->pendingValues[id].load();
        return values->value(static_cast<int32_t>(id));
    }
    if (id >= 1000 && id <= 1003) return performanceValues[id - 1000].load(std::memory_order_relaxed);
    return 0.0f;
}

void HalvionInstrument::setParameter(uint32_t id, float value, int32_t origin) {
    setParameter(static_cast<int32_t>(id), value, origin);
}

// Reads the block directly and, unlike getParameter, ignores values that are still pending.
float HalvionInstrument::parameterValue(int32_t id) const {
    return values->value(id);
}

void HalvionInstrument::setParameter(int32_t id, float value, int32_t origin) {
    if (ParameterValueBlock::isParameter(id)) {
        // Stored before the dispatch, so code that reads the value back during the dispatch finds
        // the new one.
        values->setValue(id, value);
        if (isDependentReapply(dispatchingId, id)) {
            // A user-interface edit can tell the host at once. For other origins only an atomic
            // flag is raised here, with no call into the host.
            if (origin == originUserInterface)
                notifyParameterChanged(static_cast<uint32_t>(id), value, originUserInterface);
            else
                pendingHostNotification.exchange(1, std::memory_order_acq_rel);
        }
        // The previous id is kept because dispatches nest: maxVoices may set unisono from inside
        // its own dispatch, and afterwards maxVoices must again be the running id.
        const int32_t outer = std::exchange(dispatchingId, id);
        applyParameter(id, value, origin);
        dispatchingId = outer;
        return;
    }
    switch (id) {
    case 1000:
        // Turns 0..1 into -1..1: 0.5 is the centre at 0, and 0.25 gives -0.5.
        engine->setPitchBend(2.0f * value - 1.0f);
        break;
    case 1001:
        engine->setChannelPressureValue(value);
        break;
    case 1002:
        engine->setSustainPedal(value >= 0.5f, origin);
        break;
    case 1003:
        engine->setSostenutoPedal(value >= 0.5f, origin);
        break;
    // Leaving here keeps unknown ids away from the store below, whose index is then always 0 to 3;
    // id 1002 writes slot 2.
    default:
        return;
    }
    performanceValues[id - 1000].store(value, std::memory_order_relaxed);
}

// Expects the value to be stored already; it only passes it to the engine and marks the refresh.
void HalvionInstrument::applyParameter(int32_t id, float value, int32_t origin) {
    engine->dispatchParameter(id, value, origin);
    markForRefresh(refreshParameters, origin);
}

void HalvionInstrument::setParameterFromEditor(int32_t id, float value) {
    setParameter(id, value, originUserInterface);
    // setParameter itself notifies the host only for dependent parameters, so the edited one is
    // reported here.
    notifyParameterChanged(static_cast<uint32_t>(id), value, originUserInterface);
}

std::string HalvionInstrument::editedValueText(ParameterId id, float value) {
    // The host's texts are padded for a fixed-width display.
    const std::string text =
        parameterValueText(*this, engine.get(), static_cast<uint32_t>(idNumber(id)), value);
    // Strips leading spaces only, so "  3.5" becomes "3.5". A text of nothing but spaces gives an
    // empty string.
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

void HalvionInstrument::notifyAllParametersToHost() {
    // Goes through getParameter, so right after a load the host is told the pending values and not
    // the old ones.
    for (uint32_t id = 0; id < parameterTotal; ++id)
        notifyParameterChanged(id, getParameter(id), originUserInterface);
}

void HalvionInstrument::notifyHostParameterChanged(int32_t id) {
    notifyParameterChanged(static_cast<uint32_t>(id), getParameter(static_cast<uint32_t>(id)),
                           originUserInterface);
}

int32_t HalvionInstrument::currentStateTag() const {
    return currentValues->currentReadVersion();
}

// Only user-interface changes touch uiRefreshFlags. Every other origin collects its bits in the
// atomic set, where fetch_or keeps bits that another thread adds at the same moment.
void HalvionInstrument::markForRefresh(uint32_t bits, int32_t origin) {
    if (origin == originUserInterface)
        uiRefreshFlags |= bits;
    else
        pendingRefreshFlags.fetch_or(bits, std::memory_order_acq_rel);
}

void HalvionInstrument::notifyHostStateChanged(int32_t origin) {
    // The audio thread must not call into the host from here, so it leaves a flag and returns.
    if (origin == originAudio) {
        pendingHostNotification.exchange(1, std::memory_order_acq_rel);
        return;
    }
    if (host) host->parameterInfoChanged(0, 1);
}

void HalvionInstrument::notifyHostParameterInfoChanged(int32_t id) {
    if (host) host->parameterInfoChanged(id, 1);
    pendingRefreshFlags.fetch_or(refreshParameterInfo, std::memory_order_acq_rel);
}

void HalvionInstrument::setPickedModulationSource(int32_t source) {
    // Picking the same source again asks for no refresh.
    if (source == pickedModulationSource_) return;
    pickedModulationSource_ = source;
    uiRefreshFlags |= refreshPickedSource;
}

bool HalvionInstrument::isLfoSource(int32_t source) const {
    // Sources 4 to 7 stand for motion slots 0 to 3, so source 5 asks for slot 1. The range test
    // comes first and keeps other sources from becoming a slot index.
    return source >= 4 && source <= 7 && engine->motionSlotType(source - 4) == 0;
}

// Rebuilds the initial sound in passes whose order counts: the zeroing comes first, since it would
// wipe the values set after it. Each value goes through setParameter, so the engine follows every
// step. The voice count is left as the user has it.
void HalvionInstrument::resetToInitialSound() {
    for (int32_t id = 0; id < parameterTotal; ++id)
        if (id != idNumber(ParameterId::maxVoices)) setParameter(id, 0.0f, originUserInterface);
    // Parameters that none of the following passes names stay at 0.
    for (const auto& [id, value] : initialValues)
        setParameter(idNumber(id), value, originUserInterface);
    for (ParameterId id : syncNumeratorIds)
        setParameter(idNumber(id), syncNumeratorToValue(1), originUserInterface);
    for (ParameterId id : syncDenominatorIds)
        setParameter(idNumber(id), syncDenominatorToValue(2), originUserInterface);
    for (const auto& [id, value] : initialLevels)
        setParameter(idNumber(id), value, originUserInterface);
    // The engine's own defaults come after the parameter passes, so dispatching those cannot
    // overwrite them.
    engine->initSourceDefaults();
    engine->initMotionDefaults();
    engine->initEffectDefaults();
    engine->initRoutingDefaults();
    engine->clearMacroNames();
    uiRefreshFlags |= refreshEverything;
}

// Answers true only when values were handed over. False means either that nothing is waiting or
// that the lock was taken.
bool HalvionInstrument::applyPendingValues() {
    if (values->pendingFlag.load(std::memory_order_acquire) == 0) return false;
    // Only tries the lock, so the audio thread never waits for another holder. On failure the
    // pending flag stays up and a later call can try again.
    std::unique_lock<std::mutex> lock(stateMutex, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    values->applyPendingValues();
    return true;
}

} // namespace OV::HALVION
