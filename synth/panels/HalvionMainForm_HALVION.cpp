// The synthesizer's main form.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/panels/FXSubform_HALVION.h"
#include "synth/panels/HalvionMainForm_HALVION.h"
#include "synth/panels/InsertSubform_HALVION.h"
#include "synth/panels/StackSelectorSubform_HALVION.h"
#include "synth/panels/WTOscSubform_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

namespace OV::HALVION {

namespace {

// Entry i is given to children[oscillator1 + i] in setUp, so this order has to match the three
// oscillator enumerators.
constexpr const char* oscillatorNames[] = {"OSC1", "OSC2", "OSC3"};
constexpr const char* insertNames[] = {"Insert 1", "Insert 2"};

// The order the children are refreshed in.
constexpr HalvionMainForm::Child refreshOrder[] = {
    HalvionMainForm::filters,     HalvionMainForm::effects,
    HalvionMainForm::amplifier,   HalvionMainForm::insert1,
    HalvionMainForm::insert2,     HalvionMainForm::noise,
    HalvionMainForm::feedback,    HalvionMainForm::modulationOscillator,
    HalvionMainForm::filterMix,   HalvionMainForm::oscillator1,
    HalvionMainForm::oscillator2, HalvionMainForm::oscillator3,
    HalvionMainForm::centre,      HalvionMainForm::tabBar,
    HalvionMainForm::macros};

// The child's on/off switch shows the name.
void nameOnOffSwitch(FormBase* panel, const char* name) {
    ZGL::SwitchControl* onOff = nullptr;
    if (panel->findControlOfType(onOff, HalvionMainForm::onOffSwitchId)) onOff->setTextCString(name);
}

} // namespace

// The child array is filled first because everything after it reads it. A child that isn't found
// stays null, and each later step tests for that.
void HalvionMainForm::setUp() {
    for (int32_t c = 0; c < childCount; ++c) {
        // The tab bar is looked up by its own class, which gives stackSelector a typed pointer
        // without a cast; the array holds the same object.
        if (c == tabBar) {
            stackSelector =
                findChildPanel<StackSelectorSubform>(childControls[c].controlId, childControls[c].className);
            children[c] = stackSelector;
        } else {
            children[c] = findChildPanel<FormBase>(childControls[c].controlId, childControls[c].className);
        }
    }
    // The instrument may have been set while the form was closed, when it was only stored. It goes
    // out before the indices because an insert panel without an instrument attaches no slots.
    passInstrument();
    for (int32_t i = 0; i < 3; ++i) {
        // Relies on consecutive enumerators: i = 2 reads children[2], whose control id is 13,
        // while children[1] has 14.
        FormBase* oscillator = children[oscillator1 + i];
        if (oscillator == nullptr) continue;
        nameOnOffSwitch(oscillator, oscillatorNames[i]);
        if (auto* panel = dynamic_cast<WTOscSubform*>(oscillator)) panel->setOscillatorIndex(i);
        ZGL::SelectorControl* fader = nullptr;
        // Every oscillator panel has its routing fader under the same id, so the parameter has to
        // be told apart here: i = 1 gives osc2FilterRouting.
        if (oscillator->findControlOfType(fader, routingFaderId))
            fader->setTabIndex(idNumber(oscillatorRoutingParameters[size_t(i)]));
    }
    for (int32_t j = 0; j < 2; ++j)
        if (FormBase* insert = children[insert1 + j]) nameOnOffSwitch(insert, insertNames[j]);
    // The cast yields null for a missing child or one of another class, and the panel then keeps
    // insert 0.
    for (int32_t j = 0; j < 2; ++j)
        if (auto* panel = dynamic_cast<InsertSubform*>(children[insert1 + j])) panel->setInsertIndex(j);
    if (auto* panel = dynamic_cast<FXSubform*>(children[effects])) panel->selectPage(0);
}

void HalvionMainForm::setInstrument(HalvionInstrument* value) {
    instrument = value;
    if (isOpen) passInstrument();
}

void HalvionMainForm::passInstrument() {
    for (FormBase* child : children)
        if (child != nullptr) child->setInstrument(instrument);
}

// Children are visited by refreshOrder, not by the enum. The array takes its size from its list,
// so a new child left out of it still compiles but is never refreshed.
void HalvionMainForm::refresh(uint32_t flags) {
    for (Child c : refreshOrder)
        if (children[c] != nullptr) children[c]->refresh(flags);
}

bool HalvionMainForm::handleMouseEvent(uint32_t id, UIA::MouseEventData* data) {
    if (instrument == nullptr || instrument->pickedModulationSource() == -1)
        return Form::handleMouseEvent(id, data);
    // Clearing comes before the normal route, so whatever the press reaches finds no source
    // picked.
    if (isPressOf(id, data, rightButton)) {
        instrument->clearPickedModulationSource();
        return Form::handleMouseEvent(id, data);
    }
    if (!isPressOf(id, data, leftButton)) return Form::handleMouseEvent(id, data);
    // Here the route comes first: the control under the pointer must still find the picked source
    // to be able to take it.
    const bool answer = Form::handleMouseEvent(id, data);
    // Asked again because the route may have cleared the source. Shift keeps it picked for further
    // presses.
    if (instrument->pickedModulationSource() == -1 || (data->modifiers & UIA::Modifier::shift) != 0)
        return answer;
    instrument->clearPickedModulationSource();
    return true;
}

bool HalvionMainForm::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    (void)controlId;
    (void)eventId;
    (void)data;
    return true;
}

} // namespace OV::HALVION
