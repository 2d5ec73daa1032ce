// A control bound to a parameter.
#include "synth/panels/ParameterAttachment_HALVION.h"

#include "synth/instrument/ParameterEditing_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"
#include "synth/params/RefreshFlag_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

// Turns a control's events into begin, edit and end calls on one parameter and, for selectors,
// brings the parameter's value back. The attach functions all go through bind, which swaps the
// listener and sets the kind; the kind then decides how controlValue reads the control and how
// onControlEvent groups the edits. The control is not owned, yet it is used when the attachment is
// rebound or destroyed, so it must still exist then. Without an editing object events write
// nothing.
ParameterAttachment::~ParameterAttachment() {
    if (bound != nullptr) bound->removeListener(this);
}

void ParameterAttachment::attach(ZGL::SelectorControl* control, ParameterId parameter) {
    bind(control, Kind::selector, parameter);
}

bool ParameterAttachment::attach(ZGL::SwitchControl* control, ParameterId parameter) {
    const bool onOff = isOnOffSwitch(parameter);
    // For a parameter that is not an on/off one this passes null, which also releases an earlier
    // control; the false result tells the caller that nothing was bound.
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

void ParameterAttachment::attachToggle(ZGL::SwitchControl* control, ParameterId parameter) {
    bind(control, Kind::toggleSwitch, parameter);
}

void ParameterAttachment::attachPosition(ZGL::SwitchControl* control, ParameterId parameter, float lit,
                                         float darkValue) {
    bind(control, Kind::positionSwitch, parameter);
    choice = lit;
    dark = darkValue;
}

void ParameterAttachment::attachPress(ZGL::SwitchControl* control, ParameterId parameter,
                                      std::function<std::optional<float>()> next) {
    bind(control, Kind::pressButton, parameter);
    // Asked at each press, so the next value can depend on the state at that moment; an empty
    // result writes nothing.
    pressed = std::move(next);
}

void ParameterAttachment::attachChooser(ZGL::SwitchControl* control, ParameterId parameter) {
    bind(control, Kind::chooserButton, parameter);
}

void ParameterAttachment::choose(float value) {
    // The chooser's panel calls this with the picked value, because the button's own events write
    // nothing.
    if (kind != Kind::chooserButton || editing == nullptr) return;
    editing->beginEdit(id);
    editing->editValue(id, value);
    editing->endEdit(id);
    if (edited) edited();
}

void ParameterAttachment::attachMenu(ZGL::ButtonMenuControl* control, ParameterId parameter,
                                     ChoiceConversion value) {
    bind(control, Kind::menu, parameter);
    conversion = value;
}

void ParameterAttachment::attachField(ZGL::ValueEditControl* control, ParameterId parameter,
                                      ChoiceConversion value) {
    bind(control, Kind::field, parameter);
    conversion = value;
    // controlValue tries the number conversion first, so one left from an earlier attach would win
    // over the new choice conversion.
    numberConversion = nullptr;
}

void ParameterAttachment::attachField(ZGL::ValueEditControl* control, ParameterId parameter,
                                      NumberConversion value) {
    bind(control, Kind::field, parameter);
    conversion = nullptr;
    numberConversion = value;
}

void ParameterAttachment::attachStep(ZGL::SwitchControl* control, ParameterId parameter, float by) {
    bind(control, Kind::stepButton, parameter);
    step = by;
}

void ParameterAttachment::attachCountField(ZGL::ValueEditControl* control, ParameterId parameter,
                                           ChoiceConversion value) {
    bind(control, Kind::countField, parameter);
    conversion = value;
    numberConversion = nullptr;
}

void ParameterAttachment::bind(ZGL::Control* control, Kind k, ParameterId parameter) {
    // The old control must be let go before the pointer is replaced, or it would go on reporting
    // here.
    if (bound != nullptr) bound->removeListener(this);
    bound = control;
    // A null control sets none whatever kind was asked for, so kind and bound agree and later code
    // may test either.
    kind = control != nullptr ? k : Kind::none;
    id = parameter;
    if (bound == nullptr) return;
    // A switch keeps the resource's tab index: it has no hint text and no edit gesture of its own.
    if (kind == Kind::selector) bound->setTabIndex(idNumber(id));
    // Once however often a panel's set-up binds it.
    bound->removeListener(this);
    bound->addListener(this);
}

// Returns false when there is nothing to write. The toggle and step kinds read the parameter
// through editing, so callers check that it is set first.
bool ParameterAttachment::controlValue(const ZGL::ControlEventData* data, float& value) const {
    switch (kind) {
    case Kind::selector:
        value = static_cast<const ZGL::SelectorControl*>(bound)->value();
        return true;
    case Kind::choiceSwitch:
        value = choice;
        return true;
    case Kind::positionSwitch:
        value = static_cast<const ZGL::SwitchControl*>(bound)->value == 1 ? choice : dark;
        return true;
    case Kind::toggleSwitch:
        // Flips the parameter's value, not the switch's own state: 0.5 and above go to 0, anything
        // lower to 1.
        value = editing->editedValue(id) >= 0.5f ? 0.0f : 1.0f;
        return true;
    case Kind::pressButton: {
        const std::optional<float> next = pressed ? pressed() : std::nullopt;
        if (!next) return false;
        value = *next;
        return true;
    }
    case Kind::chooserButton:
        return false;
    case Kind::menu: {
        // The chosen row, as the menu reports it; the entry's value is what the conversion takes.
        const ZGL::PopupMenuEntry* entry =
            data != nullptr && data->row >= 0
                ? static_cast<ZGL::ButtonMenuControl*>(bound)->menu().item(data->row)
                : nullptr;
        if (entry == nullptr || conversion == nullptr) return false;
        value = conversion(static_cast<int32_t>(entry->value));
        return true;
    }
    case Kind::stepButton:
        // The step is signed and stops at the ends: 0.95 with a step of 0.1 gives 1.0.
        value = std::clamp(editing->editedValue(id) + step, 0.0f, 1.0f);
        return true;
    case Kind::field:
    case Kind::countField: {
        const float number = static_cast<const ZGL::ValueEditControl*>(bound)->value.toFloat();
        if (numberConversion != nullptr) {
            value = numberConversion(number);
            return true;
        }
        if (conversion == nullptr) return false;
        // Choices are whole numbers, so the field's number is rounded first: 2.6 converts as 3.
        value = conversion(static_cast<int32_t>(std::lround(number)));
        return true;
    }
    default:
        break;
    }
    // Left here are the on/off and lit switches, which read opposite ways: at 0 an on/off switch
    // writes 1 and a lit one writes 0; away from 0 it is the reverse.
    const bool first = static_cast<const ZGL::SwitchControl*>(bound)->value == 0;
    value = (kind == Kind::onOffSwitch) == first ? 1.0f : 0.0f;
    return true;
}

bool ParameterAttachment::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (bound == nullptr || static_cast<int32_t>(controlId) != bound->id) return false;
    // The chooser's button opens it: that is its panel's.
    if (kind == Kind::chooserButton) return false;
    if (eventId != ZGL::ControlEvent::changed && eventId != ZGL::ControlEvent::focusMoved &&
        eventId != ZGL::ControlEvent::editEnded)
        return false;
    if (kind == Kind::countField) {
        // Each step of a drag or typing is taken; the number is written when the edit ends.
        if (eventId == ZGL::ControlEvent::editEnded) commitCount();
        return true;
    }
    // A knob's or a field's press or typing, moves and release are one gesture, as a step button's
    // press and release; the others' changes each stand alone.
    if (kind != Kind::selector && kind != Kind::field && kind != Kind::stepButton) {
        // These kinds need only the change; focus and end events are reported as not handled.
        if (eventId != ZGL::ControlEvent::changed) return false;
        float value = 0.0f;
        // A value that is missing or refused by the allowed test still counts as handled, but
        // starts no edit and does not call edited.
        if (editing == nullptr || !controlValue(data, value) || (allowed && !allowed(value))) return true;
        // One touch for the host, however the control's press and release came.
        editing->beginEdit(id);
        editing->editValue(id, value);
        editing->endEdit(id);
        if (edited) edited();
        return true;
    }
    // From here focusMoved opens the gesture, changes write inside it and editEnded closes it, so
    // a whole knob drag is one edit.
    if (editing == nullptr) return true;
    if (eventId == ZGL::ControlEvent::focusMoved)
        editing->beginEdit(id);
    else if (eventId == ZGL::ControlEvent::editEnded)
        editing->endEdit(id);
    else if (float value = 0.0f; controlValue(data, value)) {
        editing->editValue(id, value);
        if (edited) edited();
    }
    return true;
}

void ParameterAttachment::commitCount() {
    float value = 0.0f;
    // A count dragged from 4 to 7 and back to 4 ends where it began, so no edit is made. Passing
    // no event data is fine, as a count field reads its number from the control.
    if (editing == nullptr || !controlValue(nullptr, value) || value == editing->editedValue(id)) return;
    editing->beginEdit(id);
    editing->editValue(id, value);
    editing->endEdit(id);
    if (edited) edited();
}

void ParameterAttachment::refresh(uint32_t flags) {
    // Only selectors are brought up to date here; a panel sets its other controls itself, as
    // NoiseSubform does with its switch and menu.
    if (kind != Kind::selector || editing == nullptr || (flags & refreshParameters) == 0) return;
    auto* selector = static_cast<ZGL::SelectorControl*>(bound);
    selector->setValue(editing->editedValue(id));
    // The value may not have moved; a full refresh draws the control anew all the same.
    if (flags == refreshEverything) selector->invalidate(0);
}

std::string ParameterAttachment::valueText() const {
    if (bound == nullptr || editing == nullptr) return {};
    // The text comes from the parameter's edited value, not from what the control shows.
    return editing->editedValueText(id, editing->editedValue(id));
}

} // namespace OV::HALVION
