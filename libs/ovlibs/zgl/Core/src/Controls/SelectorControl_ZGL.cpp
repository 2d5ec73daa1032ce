// Selectors: the quantised value, the drags, wheel, keys and reset gestures, drawing and the record.
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"

#include "framework/PictureCombiner_UIA.h"
#include "gp/FatalError_GP.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace OV::ZGL {

namespace {

constexpr uint32_t shiftBit = UIA::Modifier::shift, ctrlBit = UIA::Modifier::ctrl;
constexpr int32_t buttonCode = static_cast<int32_t>(UIA::EventId::mouseButton);

int32_t widthOf(const GP::Rect& r) {
    return r.right - r.left;
}

int32_t heightOf(const GP::Rect& r) {
    return r.bottom - r.top;
}

// NaN comes out as 0, because both comparisons fail for it. A caller that wants to keep the old
// position on NaN has to test for it before calling.
float clamp01(double p) {
    return static_cast<float>(std::min(1.0, std::max(0.0, p)));
}

} // namespace

SelectorControl::SelectorControl() {
    acceptsFocus = true;
    background.kind = DETAIL::PanelItem::NoPanel;
    background.colour = 0xFFB0B0B0;
}

SelectorControl::~SelectorControl() {
    // The call is qualified because a destructor does not dispatch to derived overrides. It gives
    // the pictures and the timer back while the owner can still be reached.
    if (owner != nullptr) SelectorControl::clearOwner();
}

// ---- value ------------------------------------------------------------------------------------------------

uint32_t SelectorControl::stepIndex() const {
    // Rounds to the nearest step by adding a half and truncating: with 10 steps, position 0.34
    // gives 3.9 and so index 3.
    const double index = static_cast<double>(stepCount()) * position + 0.5;
    // Written as a negated test so that NaN gives 0 as well as anything below the range.
    if (!(index > 0.0)) return 0;
    // Converting a double beyond the 32-bit range is undefined in C++, so large results stop at
    // the highest index.
    return index >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(index);
}

float SelectorControl::value() const {
    const float v =
        minimum + static_cast<float>(stepIndex()) * (maximum - minimum) / static_cast<float>(stepCount());
    return std::min(maximum, std::max(minimum, v));
}

// Stores the position as given, so a caller that needs 0 to 1 clamps first. A change of 0.0001 or
// less is dropped without a redraw and answers false, and so is NaN.
bool SelectorControl::movePosition(double p) {
    if (!(std::fabs(p - static_cast<double>(position)) > 0.0001)) return false;
    position = static_cast<float>(p);
    requestRedraw();
    return true;
}

void SelectorControl::setStepIndex(uint32_t index) {
    movePosition(clamp01(static_cast<double>(index) / stepCount()));
}

// The inverse of value() without the rounding: in a range of 0 to 5, 1.5 becomes position 0.3. A
// value between two steps is kept as it is and rounded only when read.
void SelectorControl::setValue(float v) {
    // An empty range has only position 0 (a division by its width would give no number at all).
    const double width = static_cast<double>(maximum) - minimum;
    const double p = width == 0.0 ? 0.0 : (static_cast<double>(v) - minimum) / width;
    if (std::isnan(p)) return;
    movePosition(p);
}

// One complete edit for a change that has no drag around it, used by the reset gestures and the
// keys. Listeners are notified even when setValue finds nothing to move.
void SelectorControl::changeValue(float v, int32_t code, UIA::EventData* record) {
    beginEdit(code, record);
    setValue(v);
    notifyPosition(code, record);
    endEdit(code, record);
}

// The position stays and the value shifts with the range: with 10 steps, position 0.5 of 0 to 10
// reads 5, and after the minimum rises to 5 it reads 7.5.
void SelectorControl::setMinimum(float v) {
    if (v == minimum) return;
    minimum = v;
    // Raises the default along with the minimum, so that a reset cannot aim below the range.
    if (defaultValue() < v) defaultValue_ = v;
    invalidate(0);
}

void SelectorControl::setMaximum(float v) {
    if (v == maximum) return;
    maximum = v;
    // Lowers the default along with the maximum, as setMinimum raises it at the other end.
    if (defaultValue() > v) defaultValue_ = v;
    invalidate(0);
}

void SelectorControl::setDefaultValue(float v) {
    // Clamped against the range of this moment, so the range has to be set first: a default of 20
    // given while the maximum is 10 is stored as 10 and stays so when the maximum grows later.
    defaultValue_ = std::min(maximum, std::max(minimum, v));
}

void SelectorControl::setFrameCount(uint32_t count) {
    if (count == steps) return;
    steps = count;
    invalidate(0);
}

void SelectorControl::setStripKnob(bool v) {
    if (v == stripKnob) return;
    stripKnob = v;
    fitToPicture();
    invalidate(0);
}

void SelectorControl::setDisabledFrame(bool v) {
    if (v == disabledFrame) return;
    disabledFrame = v;
    fitToPicture();
    invalidate(0);
}

void SelectorControl::setPictureId(uint32_t pictureId) {
    PictureManager* pictures = owner != nullptr ? owner->pictureManager() : nullptr;
    // When the reference reports no change there is nothing to fit or repaint. Without an owner no
    // picture manager is passed, and setOwner loads the picture from the id later.
    if (!knobPicture.setResourceId(pictureId, pictures, 0)) return;
    if (heldKnob() != nullptr) fitToPicture();
    invalidate(0);
}

// A strip gives the control its full frame size, a sliding handle only the size across the travel.
// A vertical control of 15 by 200 with a 20 by 30 handle becomes 20 by 200. The top left corner
// stays where it is.
void SelectorControl::fitToPicture() {
    const UIA::Picture* p = heldKnob();
    if (p == nullptr) return;
    GP::Rect fitted = rect;
    if (stripKnob || vertical) fitted.right = fitted.left + p->frameWidth();
    if (stripKnob || !vertical) fitted.bottom = fitted.top + p->frameHeight();
    if (fitted != rect) setRect(fitted);
}

// Top left corner of the sliding handle. Without a picture the handle counts as 0 by 0.
void SelectorControl::handlePosition(int32_t& x, int32_t& y) const {
    const UIA::Picture* p = heldKnob();
    const int32_t handleWidth = p != nullptr ? p->frameWidth() : 0;
    const int32_t handleHeight = p != nullptr ? p->frameHeight() : 0;
    if (vertical) {
        // Vertical travel runs upwards, so the offset is taken from the bottom. With height 101
        // and a handle of 20, c is 81: position 0 gives top + 81, 0.5 gives top + 41 and 1 gives
        // top + 1.
        const int32_t c = heightOf(rect) - handleHeight;
        x = rect.left;
        y = rect.top + c - static_cast<int32_t>(static_cast<float>(c - 1) * position);
    } else {
        y = rect.top;
        x = rect.left + static_cast<int32_t>(static_cast<float>(widthOf(rect) - handleWidth - 1) * position);
    }
}

// Repaints only the band the handle swept since it was last drawn or requested. A vertical handle
// 20 high that goes from y 50 to y 40 dirties 40 to 70, which erases the old place and shows the
// new one.
void SelectorControl::requestRedraw() {
    const UIA::Picture* p = heldKnob();
    // Without a handle there is no path to follow: the whole control shows the change.
    if (stripKnob || owner == nullptr || p == nullptr) {
        invalidate(0);
        return;
    }
    int32_t x = 0, y = 0;
    handlePosition(x, y);
    const int32_t oldX = lastHandleX, oldY = lastHandleY;
    lastHandleX = x;
    lastHandleY = y;
    // A change too small to move the handle by a pixel needs no repaint.
    if (vertical ? y == oldY : x == oldX) return;
    if (vertical)
        handleDirtyRect = {rect.left, std::min(oldY, y), rect.right, std::max(oldY, y) + p->frameHeight()};
    else
        handleDirtyRect = {std::min(oldX, x), rect.top, std::max(oldX, x) + p->frameWidth(), rect.bottom};
    owner->invalidateRect(handleDirtyRect);
}

// Listeners get the step index in row and the value in column as the raw bits of the float. They
// must cast the bits back, not convert the integer: 1.0 arrives as 0x3F800000.
void SelectorControl::notifyPosition(int32_t code, UIA::EventData* record) {
    ControlEventData note(code, record);
    note.row = static_cast<int32_t>(stepIndex());
    note.column = std::bit_cast<int32_t>(value());
    notifyListeners(ControlEvent::changed, &note, false);
}

// ---- drags ------------------------------------------------------------------------------------------------

float SelectorControl::dragRelative(int32_t x, int32_t y, bool begin, float scale) {
    const int32_t size = (vertical ? heightOf(rect) : widthOf(rect)) - 1;
    const int32_t c = vertical ? y : x;
    if (begin) {
        dragPosition = position;
        lastCoordinate = c;
        if (vertical)
            grabOffset =
                c - static_cast<int32_t>(static_cast<float>(size) * (1.0f - position) + 0.5f) - rect.top;
        else
            grabOffset = c - static_cast<int32_t>(static_cast<float>(size) * position + 0.5f) - rect.left;
        return position;
    }
    // A control one pixel long has no travel: the drag holds where it is.
    if (size <= 0) return position;
    const float moved = static_cast<float>(c - lastCoordinate) * scale / static_cast<float>(size);
    // Screen y grows downwards, so on a vertical control moving up raises the position.
    const float p = vertical ? dragPosition - moved : dragPosition + moved;
    // Past an end neither dragPosition nor lastCoordinate is updated, so the overshoot is not
    // lost. From 0.95 at pixel 95 of a 100 pixel travel, pixel 110 gives 1 and returning to pixel
    // 98 gives 0.98.
    if (p > 1.0f) return 1.0f;
    if (p < 0.0f) return 0.0f;
    // NaN (an infinite scale) keeps the drag where it was.
    if (std::isnan(p)) return dragPosition;
    dragPosition = p;
    lastCoordinate = c;
    return p;
}

// Absolute drag: the handle goes to the pointer. For a horizontal track 121 long with an end
// margin of 10 the divisor is 100, so a pointer 60 pixels from the left is 50 along and gives 0.5.
// A vertical track counts from the bottom.
float SelectorControl::positionFromTrack(int32_t x, int32_t y, bool begin) {
    if (begin) grabOffset = static_cast<int32_t>(endMargin);
    const int32_t length = vertical ? heightOf(rect) : widthOf(rect);
    // Unsigned arithmetic, as the record's margin is: a margin too wide for the track wraps, not overflows.
    const auto divisor = static_cast<float>(static_cast<uint32_t>(length) - 2u * endMargin - 1u);
    const double along = vertical ? static_cast<double>(y) - rect.top - grabOffset
                                  : static_cast<double>(x) - grabOffset - rect.left;
    const double p = vertical ? 1.0 - along / divisor : along / divisor;
    // Zero divided by zero comes up when the margins leave no track and the pointer is exactly at
    // its start. clamp01 would turn that into 0, so the position is kept here instead.
    if (std::isnan(p)) return position;
    return clamp01(p);
}

// Turns the pointer's angle around a centre at (16, 16) into a position, clockwise from straight
// down: below the centre is 0, left 0.25, above 0.5 and right 0.75. These figures hold for
// non-negative offsets from the corner.
float SelectorControl::positionFromAngle(int32_t x, int32_t y) {
    // In 64 bits: the centre offsets come from the record.
    const int64_t dx = int64_t{x} - rect.left + centreOffsetX, dy = int64_t{y} - rect.top + centreOffsetY;
    const auto X = static_cast<double>(dx < 0 ? widthOf(rect) - dx : dx);
    const auto Y = static_cast<double>(dy < 0 ? heightOf(rect) - dy : dy);
    const double h = 1.0 - Y / 16.0, o = X / 16.0 - 1.0;
    double u = 0.0;
    // Exactly on the centre there is no angle and the division would be by zero, so u stays 0.
    if (h != 0.0 || o != 0.0) {
        u = std::acos(-h / std::sqrt(h * h + o * o)) / (2.0 * std::numbers::pi);
        // The arc cosine covers only half a turn, so the right half is mirrored: 0.25 becomes
        // 0.75.
        if (dx >= 0 && X > 16.0) u = 1.0 - u;
        if (dy < 0) {
            u = 0.5 - u;
            if (u > 0.5) u += 1.0;
        }
        // A full turn is the same point as the start.
        if (u >= 1.0) u = 0.0;
    }
    const float a = clamp01(u);
    // Without wrap-around the pointer may not jump across the bottom between the first and last
    // quarter. At position 0.9 an angle of 0.1 is refused and the knob stays at 0.9.
    if (!wrapAround && ((a >= 0.75f && position <= 0.25f) || (a <= 0.25f && position >= 0.75f)))
        return position;
    return a;
}

// ---- events -----------------------------------------------------------------------------------------------

bool SelectorControl::onWheel(UIA::MouseEventData& wheel) {
    const int32_t code = static_cast<int32_t>(UIA::EventId::mouseWheel);
    if (editDepth == 0) {
        // The subscription outlives the edit and ends in clearOwner. The flag keeps later wheel
        // edits from subscribing again.
        if (!wheelTimerOn && owner != nullptr) {
            subscribeTimer(0, 1);
            wheelTimerOn = true;
        }
        beginEdit(code, &wheel);
    }
    // Every notch restarts the wait, so the edit ends on the 25th timer event after the last one.
    wheelCountdown = 25;
    // A delta of 120 is one notch. With sensitivity 0.5 it moves the position by 0.05, or by 0.5
    // with Shift held: here Shift gives the larger step, while in a drag it applies fineFactor.
    double d = static_cast<double>(wheel.buttonOrDelta) / 120.0 * sensitivity;
    if ((wheel.modifiers & shiftBit) == 0) d *= 0.1;
    movePosition(clamp01(static_cast<double>(position) + d));
    notifyPosition(code, &wheel);
    invalidate(0);
    return true;
}

// Actions are 1 for press, 2 for release and 3 for double click.
bool SelectorControl::resetApplies(const UIA::MouseEventData& mouse) const {
    const int32_t button = mouse.buttonOrDelta, action = mouse.actionOrVertical;
    switch (resetGesture) {
    case DoubleClickToZero:
        // Zero must lie strictly inside the range: -1 to 1 resets, 0 to 10 does not.
        return button == 1 && action == 3 && minimum < 0.0f && 0.0f < maximum;
    case DoubleClickToDefault:
        return button == 1 && action == 3;
    case CtrlPressToDefault:
        return action == 1 && (mouse.modifiers & ctrlBit) != 0;
    case RightButtonToDefault:
        // The double click counts too, since it takes the place of the second press. onButton uses
        // rightPressReset to keep it from resetting twice.
        return button == 2 && (action == 1 || action == 3);
    default:
        return false;
    }
}

bool SelectorControl::onButton(UIA::MouseEventData& mouse) {
    // Read before anything below can release the capture.
    const bool capturing = hasMouseCapture();
    if (mouse.buttonOrDelta == 2 && mouse.actionOrVertical == 2) rightPressReset = false;
    if (resetApplies(mouse)) {
        if (mouse.actionOrVertical == 3 && mouse.buttonOrDelta == 1 && capturing) {
            // Qt sends the double click after the second press, which began a drag: that press is part of
            // the double click, so its drag ends before the reset (and the release that follows finds no
            // drag to snap back to where the press left it).
            releaseMouse();
            endEdit(buttonCode, &mouse);
        }
        if (mouse.actionOrVertical == 3 && mouse.buttonOrDelta == 2 && rightPressReset) {
            // The double click repeats the press that has just reset the value.
        } else {
            changeValue(resetGesture == DoubleClickToZero ? 0.0f : defaultValue(), buttonCode, &mouse);
        }
        if (mouse.buttonOrDelta == 2 && mouse.actionOrVertical == 1) rightPressReset = true;
    }
    // A reset does not return early, so a Ctrl press of button 1 resets the value and then also
    // begins a drag. Other buttons end here.
    if (mouse.buttonOrDelta != 1) return true;
    if (mouse.actionOrVertical == 1) {
        beginEdit(buttonCode, &mouse);
        switch (dragMode) {
        case RelativeDrag:
            // The first call returns the present position, so a press alone does not move a
            // relative control.
            position = dragRelative(mouse.x, mouse.y, true, sensitivity);
            break;
        case TrackDrag:
            position = positionFromTrack(mouse.x, mouse.y, true);
            break;
        case CircularDrag:
            position = positionFromAngle(mouse.x, mouse.y);
            break;
        default:
            break;
        }
        requestRedraw();
        notifyPosition(buttonCode, &mouse);
        captureMouse();
    } else if (mouse.actionOrVertical == 2 && hasMouseCapture()) {
        // Snaps to the step the listeners were told about. The position moves freely during a
        // drag: in a range of 0 to 1 with 10 steps, 0.34 settles at 0.3.
        setValue(value());
        notifyPosition(buttonCode, &mouse);
        releaseMouse();
        endEdit(buttonCode, &mouse);
    }
    return true;
}

bool SelectorControl::handleEvent(uint32_t eventId, UIA::EventData* data) {
    // A changed event sent to the control itself breaks off any drag or wheel edit. The depth goes
    // straight to 0, so listeners get one editEnded however deeply edits were nested. The base
    // class does not see this event.
    if (eventId == ControlEvent::changed) {
        if (owner != nullptr) owner->releaseMouseCapture();
        if (editDepth != 0) {
            editDepth = 0;
            ControlEventData note(static_cast<int32_t>(ControlEvent::changed), data);
            notifyListeners(ControlEvent::editEnded, &note, false);
        }
        return true;
    }
    // The base class handles every other event first, and its answer is returned where the
    // selector has no use for the event.
    const bool base = Control::handleEvent(eventId, data);
    switch (eventId) {
    case UIA::EventId::mouseButton:
        if (data == nullptr) return base;
        return onButton(*static_cast<UIA::MouseEventData*>(data));
    case UIA::EventId::mouseMove: {
        auto* mouse = static_cast<UIA::MouseEventData*>(data);
        if (mouse == nullptr || !hasMouseCapture()) return base;
        // Only the relative drag uses this scale. The other two modes follow the pointer, so Shift
        // changes nothing there.
        const float scale = (mouse->modifiers & shiftBit) != 0 ? fineFactor : 1.0f;
        float p = position;
        switch (dragMode) {
        case RelativeDrag:
            p = dragRelative(mouse->x, mouse->y, false, scale * sensitivity);
            break;
        case TrackDrag:
            p = positionFromTrack(mouse->x, mouse->y, false);
            break;
        case CircularDrag:
            p = positionFromAngle(mouse->x, mouse->y);
            break;
        default:
            break;
        }
        // The move belongs to the drag even when the position stands still, but listeners hear
        // nothing.
        if (p == position) return true;
        // Stored directly, not through movePosition, so that changes below its 0.0001 threshold
        // count as well.
        position = p;
        notifyPosition(static_cast<int32_t>(UIA::EventId::mouseMove), mouse);
        requestRedraw();
        return true;
    }
    case UIA::EventId::mouseWheel:
        if (data != nullptr && onWheel(*static_cast<UIA::MouseEventData*>(data))) return true;
        return base;
    case UIA::EventId::timer:
        // The countdown is above 0 while a wheel edit waits and -1 when idle. Leaving 0 at once
        // makes the end run a single time and not on every later tick.
        if (wheelCountdown > 0) --wheelCountdown;
        if (wheelCountdown == 0) {
            wheelCountdown = -1;
            if (editDepth != 0) {
                editDepth = 0;
                ControlEventData note(static_cast<int32_t>(UIA::EventId::timer), data);
                notifyListeners(ControlEvent::editEnded, &note, false);
            }
        }
        return base;
    case UIA::EventId::keyDown: {
        const auto* key = static_cast<const UIA::KeyEventData*>(data);
        if (key == nullptr || !keyboardEnabled || !hasFocus) return base;
        const float v = value();
        // One step in value units: 0 to 100 in 50 steps gives 2, and the page keys move by 20.
        // Starting from the rounded value keeps the keys on steps even after setValue stored
        // something between two.
        const float step = (maximum - minimum) / static_cast<float>(stepCount());
        float target = v;
        switch (key->keyCode & 0x1FFFF) {
        case 10: // Home
            target = maximum;
            break;
        case 11: // End
            target = minimum;
            break;
        case 12: // Page Up
            target = v + 10.0f * step;
            break;
        case 13: // Page Down
            target = v - 10.0f * step;
            break;
        case 14: // Up
            target = v + step;
            break;
        case 15: // Down
            target = v - step;
            break;
        default:
            return base;
        }
        target = std::min(maximum, std::max(minimum, target));
        // At the end of the range the key changes nothing, so the base class's answer stands and
        // no edit is reported.
        if (target == v) return base;
        changeValue(target, static_cast<int32_t>(UIA::EventId::keyDown), const_cast<UIA::KeyEventData*>(key));
        return true;
    }
    default:
        return base;
    }
}

// ---- look -------------------------------------------------------------------------------------------------

bool SelectorControl::isTransparent() const {
    if (!isPanelTransparent(background)) return false;
    const UIA::Picture* p = heldKnob();
    if (stripKnob && p != nullptr) return p->hasAlpha;
    return true;
}

// The answer depends on the position when only the handle is opaque, so it does not hold after a
// move. On false, out is left untouched.
bool SelectorControl::getOpaqueRegion(GP::Region& out) const {
    if (!isPanelTransparent(background)) {
        setRegionToRect(out, rect);
        return true;
    }
    const UIA::Picture* p = heldKnob();
    if (p == nullptr || p->hasAlpha) return false;
    if (stripKnob) {
        setRegionToRect(out, rect);
    } else {
        int32_t x = 0, y = 0;
        handlePosition(x, y);
        setRegionToRect(out, {x, y, x + p->frameWidth(), y + p->frameHeight()});
    }
    return true;
}

// Closes the edit of a drag whose capture was lost in the base class call. The release branch of
// onButton needs the capture, so without this listeners would wait for an editEnded that does not
// come.
void SelectorControl::endAbandonedDrag(bool wasDragging) {
    if (!wasDragging || hasMouseCapture() || editDepth == 0) return;
    editDepth = 0;
    ControlEventData note(static_cast<int32_t>(ControlEvent::changed), nullptr);
    notifyListeners(ControlEvent::editEnded, &note, false);
}

void SelectorControl::setEnabled(bool v) {
    // Sampled before the base call, which may drop the capture; afterwards the drag could no
    // longer be told apart. setVisible does the same.
    const bool dragging = hasMouseCapture();
    Control::setEnabled(v);
    endAbandonedDrag(dragging);
}

void SelectorControl::setVisible(bool v) {
    const bool dragging = hasMouseCapture();
    Control::setVisible(v);
    endAbandonedDrag(dragging);
}

void SelectorControl::setOwner(Form* form) {
    Control::setOwner(form);
    PictureManager* pictures = form != nullptr ? form->pictureManager() : nullptr;
    // Loads a picture whose id was set while there was no owner. One already held is not acquired
    // a second time.
    if (pictures != nullptr && knobPicture.id != 0 && knobPicture.get() == nullptr)
        knobPicture.resource = pictures->acquire(knobPicture.id, 0);
    background.loadPicture(pictures, 0);
    fitToPicture();
}

// The timer and the pictures are given back through the owner, so the pointer is cleared last. A
// second call finds no owner and does nothing.
void SelectorControl::clearOwner() {
    if (owner == nullptr) return;
    if (wheelTimerOn) {
        unsubscribeTimer(0);
        wheelTimerOn = false;
        wheelCountdown = -1;
    }
    PictureManager* pictures = owner->pictureManager();
    background.releasePicture(pictures);
    knobPicture.release(pictures);
    owner = nullptr;
}

void SelectorControl::draw(UIA::Picture& picture) {
    background.draw(picture, rect, 0, rect);
    const UIA::Picture* p = heldKnob();
    if (p == nullptr) return;
    const auto frames = static_cast<int32_t>(p->frames());
    const bool disabledLook = !enabled && disabledFrame;
    if (stripKnob) {
        // The disabled look of a strip is its last frame, which the enabled range leaves out when
        // disabledFrame is set. Of 64 frames, position 0.5 shows frame 32 without it (last is 63)
        // and frame 31 with it (last is 62).
        int32_t frame = frames - 1;
        if (!disabledLook) {
            const int32_t last = std::max(0, frames - 1 - (disabledFrame ? 1 : 0));
            frame = static_cast<int32_t>(static_cast<float>(last) * position + 0.5f);
        }
        UIA::drawFrame(picture, rect.left, rect.top, *p,
                       static_cast<uint32_t>(std::clamp(frame, 0, frames - 1)));
        return;
    }
    int32_t x = 0, y = 0;
    handlePosition(x, y);
    // The next redraw request repaints from where the handle is seen now.
    lastHandleX = x;
    lastHandleY = y;
    // A sliding handle has its normal look in frame 0 and its disabled look in frame 1.
    UIA::drawFrame(picture, x, y, *p, disabledLook ? 1 : 0);
}

// ---- record -----------------------------------------------------------------------------------------------

bool SelectorControl::readFromResource(GP::Stream& stream) {
    if (!Control::readFromResource(stream)) return false;
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed()) return false;
    if (version > selectorRecordVersion)
        GP::reportFatalError(__FILE__, __LINE__, "Invalid Selector control resource version!");
    if (version < 7) return false;
    // Set for every version, because the older layouts store these only in part or not at all, and
    // a second read must not inherit them from the first.
    vertical = true;
    resetGesture = DoubleClickToZero;
    dragMode = RelativeDrag;
    auto u32 = [&] { return stream.readUInt32(); };
    auto flag8 = [&] { return stream.readUInt8() != 0; };
    // Words with no use here must still be read, or every field after them would be taken from the
    // wrong place.
    auto skip = [&](int words) {
        for (int i = 0; i < words; ++i)
            stream.readUInt32();
    };
    // This layout holds the fields of a strip and of a slider side by side. All of them are read
    // first, and the strip flag then picks which picture and step count apply.
    if (version == 7) {
        const bool strip = u32() != 0;
        skip(1);
        const uint32_t pictureA = u32();
        skip(1);
        const uint32_t stepsA = u32();
        skip(3);
        centreOffsetX = stream.readInt32();
        centreOffsetY = stream.readInt32();
        skip(5);
        const bool rotary = u32() != 0;
        wrapAround = u32() != 0;
        const uint32_t pictureB = u32();
        skip(1);
        vertical = u32() != 0;
        disabledFrame = u32() != 0;
        const uint32_t stepsB = u32();
        endMargin = u32();
        skip(1);
        const bool relative = u32() != 0;
        // The picture and mode are chosen only after the whole record was read, so a short stream
        // does not load a picture from a broken id.
        if (stream.hasFailed()) return false;
        stripKnob = strip;
        if (strip) {
            steps = stepsA;
            vertical = true;
            if (rotary) dragMode = CircularDrag;
            setPictureId(pictureA);
        } else {
            steps = stepsB;
            if (!relative) dragMode = TrackDrag;
            setPictureId(pictureB);
        }
    } else if (version == 8 || version == 9) {
        minimum = stream.readFloat();
        maximum = stream.readFloat();
        steps = u32();
        const uint32_t pictureId = u32();
        stripKnob = flag8();
        skip(1);
        centreOffsetX = stream.readInt32();
        centreOffsetY = stream.readInt32();
        bool rotary = false;
        uint32_t style = 0;
        if (version == 8)
            rotary = flag8();
        else
            style = u32();
        // Must come before the table lookup below, which has five entries.
        if (version == 9 && style > 4) return false;
        wrapAround = flag8();
        vertical = flag8();
        disabledFrame = flag8();
        skip(1);
        endMargin = u32();
        if (version == 8) {
            const bool relative = flag8();
            if (stripKnob) {
                vertical = true;
                if (rotary) dragMode = CircularDrag;
            } else if (!relative) {
                dragMode = TrackDrag;
            }
        } else {
            sensitivity = stream.readFloat();
            static constexpr uint32_t modes[] = {TrackDrag, TrackDrag, RelativeDrag, RelativeDrag,
                                                 CircularDrag};
            dragMode = modes[style];
            // Styles 0 to 3 carry the direction too, even ones being vertical: style 3 is a
            // relative horizontal drag. Style 4 is circular and keeps the flag read above.
            if (style < 4) vertical = style % 2 == 0;
        }
        if (stream.hasFailed()) return false;
        setPictureId(pictureId);
    } else {
        // Versions 10 to 12 share this order. Version 11 added the background, and 12 the fine
        // factor, default value and reset gesture. The range comes before the default, which is
        // clamped against it.
        knobPicture.read(stream);
        if (version >= 11) background.readFromResource(stream);
        minimum = stream.readFloat();
        maximum = stream.readFloat();
        steps = u32();
        stripKnob = flag8();
        vertical = flag8();
        keyboardEnabled = flag8();
        disabledFrame = flag8();
        dragMode = u32();
        sensitivity = stream.readFloat();
        endMargin = u32();
        centreOffsetX = stream.readInt32();
        centreOffsetY = stream.readInt32();
        wrapAround = flag8();
        if (version == 12) {
            fineFactor = stream.readFloat();
            // Within the range like any value: a reset moves the position to it.
            setDefaultValue(stream.readFloat());
            resetGesture = u32();
        }
    }
    // A record without steps has one (the quantisation divides by it).
    if (steps == 0) steps = 1;
    fitToPicture();
    return !stream.hasFailed();
}

// Writes the newest layout whatever version was read. The order must match the last branch of
// readFromResource, so a new field needs a higher version and a matching read. The current
// position is not part of the record.
bool SelectorControl::writeToResource(GP::Stream& stream) {
    if (!Control::writeToResource(stream)) return false;
    stream.writeUInt32(selectorRecordVersion);
    knobPicture.write(stream);
    background.writeToResource(stream);
    stream.writeFloat(minimum);
    stream.writeFloat(maximum);
    stream.writeUInt32(steps);
    stream.writeUInt8(stripKnob ? 1 : 0);
    stream.writeUInt8(vertical ? 1 : 0);
    stream.writeUInt8(keyboardEnabled ? 1 : 0);
    stream.writeUInt8(disabledFrame ? 1 : 0);
    stream.writeUInt32(dragMode);
    stream.writeFloat(sensitivity);
    stream.writeUInt32(endMargin);
    stream.writeInt32(centreOffsetX);
    stream.writeInt32(centreOffsetY);
    stream.writeUInt8(wrapAround ? 1 : 0);
    stream.writeFloat(fineFactor);
    stream.writeFloat(defaultValue_);
    stream.writeUInt32(resetGesture);
    return !stream.hasFailed();
}

} // namespace OV::ZGL
