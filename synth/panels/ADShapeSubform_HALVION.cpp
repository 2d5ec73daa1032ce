// The attack/decay panel.
// The instrument's headers come before Qt's: they name members "slots", which Qt defines away.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/instrument/EditorViews_HALVION.h"
#include "synth/panels/ADShapeSelect_HALVION.h"
#include "synth/panels/ADShapeSubform_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

namespace OV::HALVION {

float ADShapeSubform::attackDisplayOf(float value) {
    return ADShapeSelect::fullScale * value;
}

float ADShapeSubform::decayDisplayOf(float value) {
    // Both branches meet at 0.9, where 5 * 0.9 and 0.45 / 0.1 each give 4.5. Above that the time
    // grows quickly: 0.95 gives 9 and 0.99 gives 45. The value 1 must not reach the division, so
    // it returns the infinite marker.
    if (value <= 0.9f) return ADShapeSelect::fullScale * value;
    if (value < 1.0f) return 0.45f / (1.0f - value);
    return ADShapeSelect::infiniteDecay;
}

void ADShapeSubform::setUp() {
    pickSwitch = nullptr;
    graph = nullptr;
    attackSelector = nullptr;
    decaySelector = nullptr;
    if (findControlOfType(pickSwitch, pickSwitchId))
        listenTo(pickSwitch);
    else
        traceMissing(pickSwitchId, "Switch");
    ZGL::Control* graphControl = findControl(graphId);
    // The id alone does not guarantee the type. If another kind of control sits there, graph stays
    // null and the sliders go on working without it.
    graph = dynamic_cast<ADShapeSelect*>(graphControl);
    if (graph == nullptr) traceMissing(graphId, ADShapeSelect::typeName());
    for (auto [out, id] : {std::pair{&attackSelector, attackId}, std::pair{&decaySelector, decayId}}) {
        if (findControlOfType(*out, id))
            listenTo(*out);
        else
            traceMissing(id, "Selector");
    }
    // An index set before the controls were found could not reach them, so the envelope is read
    // again here.
    if (index >= 0) readEnvelope();
}

void ADShapeSubform::setADIndex(int32_t value) {
    // Selecting the current index again neither reads the envelope nor redraws.
    if (value == index) return;
    index = value;
    readEnvelope();
    invalidateAll();
}

void ADShapeSubform::showGraph() {
    graphFlag = true;
    if (graph != nullptr) graph->setVisible(true);
}

void ADShapeSubform::readEnvelope() {
    // Without views or a chosen envelope the controls keep what they show.
    if (views() == nullptr || index < 0) return;
    const auto [attack, decay] = views()->internalEnvelopeTimes(index);
    if (attackSelector != nullptr) attackSelector->setValue(attack);
    if (decaySelector != nullptr) decaySelector->setValue(decay);
    // The sliders take the raw values, while the graph needs them converted to its own units.
    if (graph != nullptr) {
        graph->setAttackDisplay(attackDisplayOf(attack));
        graph->setDecayDisplay(decayDisplayOf(decay));
    }
}

bool ADShapeSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    const auto id = static_cast<int32_t>(controlId);
    if (id == pickSwitchId) return true;
    if (id != attackId && id != decayId) return FormBase::onControlEvent(controlId, eventId, data);
    ZGL::SelectorControl* selector = id == attackId ? attackSelector : decaySelector;
    EditorViews* shown = views();
    // The event still counts as handled when there is nothing to edit, so it does not go on to the
    // base form.
    if (selector == nullptr || shown == nullptr || index < 0) return true;
    const float v = selector->value();
    if (id == attackId) {
        shown->setInternalEnvelopeAttack(index, v);
        // The graph follows the slider's value directly, without reading the envelope back.
        if (graph != nullptr) graph->setAttackDisplay(attackDisplayOf(v));
    } else {
        shown->setInternalEnvelopeDecay(index, v);
        if (graph != nullptr) graph->setDecayDisplay(decayDisplayOf(v));
    }
    return true;
}

bool ADShapeSubform::handleMouseEvent(uint32_t id, UIA::MouseEventData* data) {
    if (id == UIA::EventId::mouseButton && data != nullptr && data->actionOrVertical != releaseAction &&
        instrument != nullptr) {
        // This comes before the switch test, so pressing the switch while a source is picked
        // clears the pick instead of making a new one. The press is used up either way.
        if (instrument->pickedModulationSource() != -1) {
            instrument->clearPickedModulationSource();
            return true;
        }
        if (data->buttonOrDelta == leftButton && pickSwitch != nullptr && pickSwitch->visible && index >= 0 &&
            ZGL::Form::isPointInControl(*pickSwitch, ZGL::Point{data->x, data->y})) {
            // Envelope 2, for example, becomes source 8 + 2 = 10. The test for index >= 0 above
            // keeps an unset panel from picking source 7.
            instrument->setPickedModulationSource(firstSource + index);
            return true;
        }
    }
    return ZGL::Form::handleMouseEvent(id, data);
}

void ADShapeSubform::refresh(uint32_t flags) {
    // Other flags are ignored, since only the settings affect what this panel shows.
    if ((flags & refreshSettings) != 0) readEnvelope();
}

} // namespace OV::HALVION
