// The semitone field.
#include "synth/panels/PitchValueControl_HALVION.h"

#include "framework/EventTarget_UIA.h"

#include <cmath>

namespace OV::HALVION {

namespace {

// Turns the pixel drags of the base value edit into whole semitones, octaves or hundredths. Two
// numbers are kept: the field's value, which is the quantised one shown, and rawValue, which holds
// the movement not yet shown. handleEvent loads rawValue into the field, lets the base process the
// event with its change notes muted, then quantises the result and announces it itself. The drag
// mode is chosen at the press and sets the step per pixel the base works with.
constexpr int32_t leftButton = 1;
constexpr int32_t releaseAction = 2;
constexpr int32_t doubleClickAction = 3;
// The value edit's drag step while no drag runs.
constexpr float idleStep = 0.2f;

// A left press, release or double-click of the value edit, made at a point.
UIA::MouseEventData leftButtonAt(const UIA::MouseEventData& from, int32_t action) {
    // Works on a copy, so the caller's event keeps its own button, action and modifiers; position
    // and the other modifiers carry over.
    UIA::MouseEventData made = from;
    made.buttonOrDelta = leftButton;
    made.actionOrVertical = action;
    made.modifiers &= ~UIA::Modifier::shift;
    return made;
}

} // namespace

void PitchValueControl::setOwner(ZGL::Form* form) {
    ValueEditControl::setOwner(form);
    // Set after the base's attach, so these values stand whatever it assigned. At 0.5 per pixel a
    // coarse drag needs two pixels for a semitone.
    baseStep = 0.5f;
    dragSensitivity = baseStep;
    keyboardEnabled = true;
}

// With baseStep 0.5 the fine modes give 0.005 per pixel and the octave mode 2.0, so six pixels
// make an octave. An unknown mode gives 0.
float PitchValueControl::stepFor(int32_t mode) const {
    switch (mode) {
    case noDrag:
        return idleStep;
    case coarseDrag:
        return baseStep;
    case fineShiftDrag:
    case fineHalfDrag:
        return baseStep * 0.01f;
    case octaveDrag:
        return baseStep * 4.0f;
    default:
        return 0.0f;
    }
}

void PitchValueControl::showValue(float x) {
    setValue(ZGL::Value::fromFloat(x), false, 0, nullptr, true);
    // Read back from the field rather than taken from x, so a following drag starts at what the
    // field really holds.
    rawValue = value.toFloat();
}

bool PitchValueControl::notifyListeners(uint32_t eventId, ZGL::ControlEventData* record, bool stopAtFirst) {
    // Only `changed` is swallowed; the base's other events still reach the listeners while quiet
    // is set.
    if (quiet && eventId == ZGL::ControlEvent::changed) return false;
    return ValueEditControl::notifyListeners(eventId, record, stopAtFirst);
}

bool PitchValueControl::handleEvent(uint32_t eventId, UIA::EventData* data) {
    if (eventId < UIA::EventId::mouseButton || eventId > UIA::EventId::mouseWheel || data == nullptr)
        return ValueEditControl::handleEvent(eventId, data);
    auto* mouse = static_cast<UIA::MouseEventData*>(data);
    // Pointer moves without a drag are consumed here and never reach the base or the quantising
    // below.
    if (eventId == UIA::EventId::mouseMove && dragMode == noDrag) return true;

    const bool alt = (mouse->modifiers & UIA::Modifier::alt) != 0;
    // Shift wins over Alt when both are held.
    const int32_t m = (mouse->modifiers & UIA::Modifier::shift) != 0 ? fineShiftDrag
                      : alt && octaveSteps                           ? octaveDrag
                                                                     : coarseDrag;
    const bool button = eventId == UIA::EventId::mouseButton && mouse->buttonOrDelta == leftButton;
    // Presses and double-clicks both choose the mode, since the double-click branch below depends
    // on it. With rect from 100 to 160 and offset 0 the split is 130: x = 130 is coarse, 131 fine.
    if (button && mouse->actionOrVertical != releaseAction) {
        const auto split = static_cast<int32_t>(
            std::lround(rect.left + (rect.right - rect.left) * 0.5 + static_cast<double>(splitOffset)));
        dragMode = mouse->x > split ? fineHalfDrag : m;
        dragSensitivity = stepFor(dragMode);
    } else if (eventId == UIA::EventId::mouseMove && dragMode != fineHalfDrag && m != dragMode) {
        // The modifier changed mid-drag: the drag starts again from here at the new step.
        dragSensitivity = stepFor(m);
        // The made release and press go straight to the base, so this method is not entered again
        // and dragMode is not cleared. A drag begun on the fine half skips this and ignores
        // modifier changes.
        quiet = true;
        UIA::MouseEventData release = leftButtonAt(*mouse, releaseAction);
        ValueEditControl::handleEvent(UIA::EventId::mouseButton, &release);
        UIA::MouseEventData press = leftButtonAt(*mouse, 1);
        ValueEditControl::handleEvent(UIA::EventId::mouseButton, &press);
        quiet = false;
        dragMode = m;
    }

    // Taken before a release clears dragMode, so the release is still quantised by the mode of its
    // drag.
    const bool fine = dragMode == fineShiftDrag || dragMode == fineHalfDrag;
    const float before = value.toFloat();
    setValue(ZGL::Value::fromFloat(rawValue), false, 0, nullptr, false);
    // Shift is this control's fine mode: the value edit sees the event without it, so that its own
    // fine dragging never starts the drag again from a later point.
    UIA::MouseEventData plain = *mouse;
    plain.modifiers &= ~UIA::Modifier::shift;
    quiet = true;
    const bool answer = ValueEditControl::handleEvent(eventId, &plain);
    quiet = false;
    const float after = value.toFloat();
    const int32_t code = static_cast<int32_t>(eventId);

    if (button && mouse->actionOrVertical == doubleClickAction) {
        // nearbyint in the default rounding mode sends halves to the even neighbour: 2.5 becomes
        // 2, 3.5 becomes 4.
        const float reset = dragMode == fineHalfDrag ? std::nearbyint(after) : resetValue;
        rawValue = reset;
        setValue(ZGL::Value::fromFloat(reset), true, code, mouse, true);
        return true;
    }
    const bool released = button && mouse->actionOrVertical == releaseAction;
    if (released) {
        dragMode = noDrag;
        dragSensitivity = idleStep;
    }
    float shown = after, raw = after;
    if (!fine) {
        // Steps are counted from the shown value and cut towards zero. With 3 shown and 3.6
        // reached, 3 stays and raw keeps 3.6; at 4.2 the field shows 4 and raw restarts at 4,
        // dropping the rest. A value of 2.37 moves to 3.37, keeping its hundredths. In octaves a
        // difference of 13 gives 12, one of 11 gives 0.
        const float diff = after - before;
        float steps = std::trunc(diff);
        if (alt && octaveSteps) steps = std::trunc(diff / 12.0f) * 12.0f;
        shown = before + steps;
        raw = steps != 0.0f ? shown : after;
    }
    rawValue = raw;
    setValue(ZGL::Value::fromFloat(shown), true, code, mouse,
             released || eventId == UIA::EventId::mouseWheel);
    return answer;
}

} // namespace OV::HALVION
