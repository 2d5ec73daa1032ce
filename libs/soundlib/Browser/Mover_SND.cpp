// The splitter's drag: the grip reports in the splitter host's coordinates, so the position it asks for
// does not move with the grip itself; the form turns the reports into the owning form's positions.
#include "soundlib/Browser/Mover_SND.h"

#include "framework/EventTarget_UIA.h"
#include "gp/FatalError_GP.h"
#include "zgl/Core/src/Forms/StackedForm_ZGL.h"

namespace OV::SND {

int32_t grabOffset = 0;

namespace {

constexpr int32_t leftButton = 1;
constexpr int32_t pressAction = 1;
constexpr int32_t releaseAction = 2;

} // namespace

// ---- the grip ------------------------------------------------------------------------------------------

void MoverControl::toSplitterHost(ZGL::Point& p) {
    if (owner == nullptr) return;
    owner->pointToContainer(p);
    // A mover form shown as a page of the splitter's stack: once more, out of the stack into the form
    // that holds the splitter control.
    if (auto* stack = dynamic_cast<ZGL::StackedForm*>(owner->host)) stack->ZGL::Form::pointToContainer(p);
}

bool MoverControl::handleEvent(uint32_t eventId, UIA::EventData* data) {
    auto* mouse = static_cast<UIA::MouseEventData*>(data);
    switch (eventId) {
    case UIA::EventId::mouseButton: {
        if (mouse == nullptr) return false;
        if (mouse->actionOrVertical == pressAction) {
            if (!hasMouseCapture()) captureMouse();
            ZGL::Point p{mouse->x, mouse->y};
            toSplitterHost(p);
            UIA::MouseEventData converted = *mouse;
            converted.x = p.x;
            converted.y = p.y;
            notifyListenersWithValue(static_cast<int32_t>(UIA::EventId::mouseButton), &converted);
            return true;
        }
        if (mouse->actionOrVertical == releaseAction && hasMouseCapture()) releaseMouse();
        return false;
    }
    case UIA::EventId::mouseMove: {
        if (hasMouseCapture() && mouse != nullptr) {
            ZGL::Point p{mouse->x, mouse->y};
            toSplitterHost(p);
            UIA::MouseEventData converted;
            converted.x = p.x;
            converted.y = p.y;
            notifyListenersWithValue(static_cast<int32_t>(UIA::EventId::mouseMove), &converted);
        }
        return true;
    }
    case ZGL::ControlEvent::changed:
        // The form ended the capture.
        releaseMouse();
        return true;
    default:
        return false;
    }
}

// ---- the splitter's form -----------------------------------------------------------------------------

MoverForm::~MoverForm() {
    if (grip != nullptr) grip->removeListener(this);
}

void MoverForm::open() {
    const bool wasOpen = isOpen;
    setBackgroundColour(0xFFB0B0B0);
    Form::open();
    if (wasOpen) return;
    grip = dynamic_cast<MoverControl*>(findControl(1));
    if (grip == nullptr) GP::reportFatalError(__FILE__, __LINE__, "The splitter form has no grip");
    grip->addListener(this);
    // The grip mark sits on the grip: the grip's presses there are the grip's, not a switch's of its own.
    if (ZGL::Control* mark = findControl(2)) mark->setEnabled(false);
}

bool MoverForm::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (controlId != 1 || eventId == ZGL::ControlEvent::focus || data == nullptr) return false;
    const auto* mouse = static_cast<const UIA::MouseEventData*>(data->data);
    if (data->code == static_cast<int32_t>(UIA::EventId::mouseButton)) {
        if (mouse != nullptr && resizer != nullptr && mouse->buttonOrDelta == leftButton &&
            mouse->actionOrVertical != releaseAction)
            grabOffset = mouse->x - resizer->position(positionId);
        else
            grabOffset = 0;
        return true;
    }
    if (data->code == static_cast<int32_t>(UIA::EventId::mouseMove)) {
        if (mouse != nullptr && resizer != nullptr) resizer->setPosition(positionId, mouse->x - grabOffset);
        return true;
    }
    return false;
}

// ---- the splitter's sub-form control -----------------------------------------------------------------

MoverSubForm::~MoverSubForm() {
    if (ownedForm == nullptr) return;
    // Out of the stack first, which would otherwise still name it while it closes.
    if (auto* stack = dynamic_cast<ZGL::StackedForm*>(embedded)) stack->removeForm(ownedForm);
    ownedForm->close();
    delete ownedForm;
    ownedForm = nullptr;
}

} // namespace OV::SND
