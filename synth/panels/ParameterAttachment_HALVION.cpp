// A control bound to a parameter.
#include "synth/panels/ParameterAttachment_HALVION.h"

#include "synth/instrument/ParameterEditing_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"
#include "synth/params/RefreshFlag_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

namespace OV::HALVION {

ParameterAttachment::~ParameterAttachment() {
    if (bound != nullptr) bound->removeListener(this);
}

void ParameterAttachment::attach(ZGL::SelectorControl* control, ParameterId parameter) {
    bind(control, Kind::selector, parameter);
}

bool ParameterAttachment::attach(ZGL::SwitchControl* control, ParameterId parameter) {
    const bool onOff = isOnOffSwitch(parameter);
    bind(onOff ? control : nullptr, Kind::onOffSwitch, parameter);
    return onOff;
}

void ParameterAttachment::attachLit(ZGL::SwitchControl* control, ParameterId parameter) {
    bind(control, Kind::litSwitch, parameter);
}

void ParameterAttachment::attachChoice(ZGL::SwitchControl* control, ParameterId parameter, float value) {
    bind(control, Kind::choiceSwitch, parameter);
    choice = value;
}

void ParameterAttachment::bind(ZGL::Control* control, Kind k, ParameterId parameter) {
    if (bound != nullptr) bound->removeListener(this);
    bound = control;
    kind = control != nullptr ? k : Kind::none;
    id = parameter;
    if (bound == nullptr) return;
    // A switch keeps the resource's tab index: it has no hint text and no edit gesture of its own.
    if (kind == Kind::selector) bound->setTabIndex(idNumber(id));
    // Once however often a panel's set-up binds it.
    bound->removeListener(this);
    bound->addListener(this);
}

float ParameterAttachment::controlValue() const {
    if (kind == Kind::selector) return static_cast<const ZGL::SelectorControl*>(bound)->value();
    if (kind == Kind::choiceSwitch) return choice;
    const bool first = static_cast<const ZGL::SwitchControl*>(bound)->value == 0;
    return (kind == Kind::onOffSwitch) == first ? 1.0f : 0.0f;
}

bool ParameterAttachment::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    (void)data;
    if (bound == nullptr || static_cast<int32_t>(controlId) != bound->id) return false;
    if (eventId != ZGL::ControlEvent::changed && eventId != ZGL::ControlEvent::focusMoved &&
        eventId != ZGL::ControlEvent::editEnded)
        return false;
    if (kind != Kind::selector) {
        if (eventId != ZGL::ControlEvent::changed) return false;
        if (editing == nullptr) return true;
        // One touch for the host, however the switch's press and release came.
        editing->beginEdit(id);
        editing->editValue(id, controlValue());
        editing->endEdit(id);
        return true;
    }
    if (editing == nullptr) return true;
    if (eventId == ZGL::ControlEvent::focusMoved)
        editing->beginEdit(id);
    else if (eventId == ZGL::ControlEvent::editEnded)
        editing->endEdit(id);
    else
        editing->editValue(id, controlValue());
    return true;
}

void ParameterAttachment::refresh(uint32_t flags) {
    if (kind != Kind::selector || editing == nullptr || (flags & refreshParameters) == 0) return;
    auto* selector = static_cast<ZGL::SelectorControl*>(bound);
    selector->setValue(editing->editedValue(id));
    // The value may not have moved; a full refresh draws the control anew all the same.
    if (flags == refreshEverything) selector->invalidate(0);
}

std::string ParameterAttachment::valueText() const {
    if (bound == nullptr || editing == nullptr) return {};
    return editing->editedValueText(id, editing->editedValue(id));
}

} // namespace OV::HALVION
