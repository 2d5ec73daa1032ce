// The instrument's parameter store: values by id, their dispatch into the engine, the performance
// controls, refresh bits and host notices by origin, the initial sound and the audio thread's
// hand-over of a loaded sound's values.
#include "synth/instrument/HalvionInstrument_HALVION.h"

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

bool isDependentReapply(int32_t outer, int32_t id) {
    return (outer == 186 && id == 187) || (outer == 191 && id == 192);
}

// The initial sound's values after every parameter but the voice count went to 0, in this order.
constexpr std::pair<int32_t, float> initialValues[] = {
    {9, 0.5f},  {11, 1.0f}, {10, 1.0f}, {15, 1.0f}, {20, 1.0f}, {8, 0.5f},  {13, 0.5f},
    {18, 0.5f}, {28, 0.5f}, {12, 0.5f}, {17, 0.5f}, {22, 0.5f}, {25, 0.5f}, {27, 0.5f},
    {52, 0.8f}, {53, 0.8f}, {57, 0.5f}, {56, 0.5f}, {54, 0.5f}, {45, 0.5f}, {46, 0.5f},
    {47, 0.5f}, {49, 0.5f}, {50, 0.5f}, {51, 0.5f}};
constexpr int32_t syncNumeratorIds[] = {194, 198, 196, 200};
constexpr int32_t syncDenominatorIds[] = {195, 199, 197, 201};
constexpr std::pair<int32_t, float> initialLevels[] = {
    {114, 1.0f}, {115, 1.0f}, {116, 1.0f}, {117, 1.0f}, {106, 1.0f}, {107, 1.0f}, {108, 1.0f},
    {109, 1.0f}, {132, 0.5f}, {133, 0.5f}, {134, 0.5f}, {135, 0.5f}, {131, 0.5f}};

} // namespace

uint32_t HalvionInstrument::normalizedToIndex(float x, uint32_t n) {
    if (!(x > 0.0f)) return 0;
    const float i = std::floor(static_cast<float>(n + 1) * x);
    return i >= static_cast<float>(n) ? n : static_cast<uint32_t>(i);
}

float HalvionInstrument::getParameter(uint32_t id) {
    if (ParameterValueBlock::isParameter(static_cast<int32_t>(id))) {
        if (values->pendingFlag.load(std::memory_order_acquire) != 0)
            return OV::DSP::relaxedLoad(values->pendingValues[id]);
        return values->value(static_cast<int32_t>(id));
    }
    if (id >= 1000 && id <= 1003) return performanceValues[id - 1000].load(std::memory_order_relaxed);
    return 0.0f;
}

void HalvionInstrument::setParameter(uint32_t id, float value, int32_t origin) {
    setParameter(static_cast<int32_t>(id), value, origin);
}

float HalvionInstrument::parameterValue(int32_t id) const {
    return values->value(id);
}

void HalvionInstrument::setParameter(int32_t id, float value, int32_t origin) {
    if (ParameterValueBlock::isParameter(id)) {
        values->setValue(id, value);
        if (isDependentReapply(dispatchingId, id)) {
            if (origin == originUserInterface)
                notifyParameterChanged(static_cast<uint32_t>(id), value, originUserInterface);
            else
                pendingHostNotification.exchange(1, std::memory_order_acq_rel);
        }
        const int32_t outer = std::exchange(dispatchingId, id);
        applyParameter(id, value, origin);
        dispatchingId = outer;
        return;
    }
    switch (id) {
    case 1000:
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
    default:
        return;
    }
    performanceValues[id - 1000].store(value, std::memory_order_relaxed);
}

void HalvionInstrument::applyParameter(int32_t id, float value, int32_t origin) {
    engine->dispatchParameter(id, value, origin);
    markForRefresh(refreshParameter, origin);
}

void HalvionInstrument::setParameterFromEditor(int32_t id, float value) {
    setParameter(id, value, originUserInterface);
    notifyParameterChanged(static_cast<uint32_t>(id), value, originUserInterface);
}

void HalvionInstrument::notifyAllParametersToHost() {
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

void HalvionInstrument::markForRefresh(uint32_t bits, int32_t origin) {
    if (origin == originUserInterface)
        uiRefreshFlags |= bits;
    else
        pendingRefreshFlags.fetch_or(bits, std::memory_order_acq_rel);
}

void HalvionInstrument::notifyHostStateChanged(int32_t origin) {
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
    if (source == pickedModulationSource) return;
    pickedModulationSource = source;
    uiRefreshFlags |= refreshPickedSource;
}

bool HalvionInstrument::isLfoSource(int32_t source) const {
    return source >= 4 && source <= 7 && engine->motionSlotType(source - 4) == 0;
}

void HalvionInstrument::resetToInitialSound() {
    for (int32_t id = 0; id < parameterTotal; ++id)
        if (id != 186) setParameter(id, 0.0f, originUserInterface);
    for (const auto& [id, value] : initialValues)
        setParameter(id, value, originUserInterface);
    for (int32_t id : syncNumeratorIds)
        setParameter(id, syncNumeratorToValue(1), originUserInterface);
    for (int32_t id : syncDenominatorIds)
        setParameter(id, syncDenominatorToValue(2), originUserInterface);
    for (const auto& [id, value] : initialLevels)
        setParameter(id, value, originUserInterface);
    engine->initSourceDefaults();
    engine->initMotionDefaults();
    engine->initEffectDefaults();
    engine->initRoutingDefaults();
    engine->clearMacroNames();
    uiRefreshFlags |= refreshEverything;
}

bool HalvionInstrument::applyPendingValues() {
    if (values->pendingFlag.load(std::memory_order_acquire) == 0) return false;
    std::unique_lock<std::mutex> lock(stateMutex, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    values->applyPendingValues();
    return true;
}

} // namespace OV::HALVION
