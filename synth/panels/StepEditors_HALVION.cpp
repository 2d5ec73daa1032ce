// The performer and stepper step editors.
#include "synth/panels/StepEditors_HALVION.h"
#include "framework/PictureCombiner_UIA.h"
#include "synth/panels/CurveDrawing_HALVION.h"
#include "synth/panels/EditorMenus_HALVION.h"
#include "synth/panels/ShapeControls_HALVION.h"
#include "synth/panels/StepPageBase_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

namespace {

// Runs the two step editors, in which a frame form holds one element form per step. Control events
// become StepEdit records that go through the frame's edit to EditorViews, and refresh copies the
// stored state back into the controls. A drag that paints across several steps is kept in the
// frame: an element calls startPainting on a press, and the frame then sends pointerLeft and
// pointerEntered notices as the pointer crosses steps. setUp has to run first, because it links
// the elements to their frame and gives them their step numbers.
constexpr uint32_t allFlags = refreshEverything;
// The strip and the position selector: positions 0 to 16 with a light drag, in picture frames.
constexpr float stripRange = 16.0f;
constexpr float stripDragFactor = 1.01f;
constexpr uint32_t stripFrames = 64;
// The range bar: inside the first and last step's cells, in the middle of the strip, a raised face with
// a lit top edge.
constexpr int32_t rangeInset = 2;
constexpr int32_t rangeBarTop = 4;
constexpr int32_t rangeBarHeight = 6;
constexpr uint32_t rangeBarColour = 0xFF5F6673;
constexpr uint32_t rangeEdgeColour = 0xFF959BA5;

// A double click counts as a press too, so the second of two quick clicks still acts on a control.
bool isLeftPress(const UIA::MouseEventData* data) {
    return data != nullptr && data->buttonOrDelta == FormBase::leftButton &&
           (data->actionOrVertical == FormBase::pressAction ||
            data->actionOrVertical == FormBase::doubleClickAction);
}

bool isLeftRelease(const UIA::MouseEventData* data) {
    return data != nullptr && data->buttonOrDelta == FormBase::leftButton &&
           data->actionOrVertical == FormBase::releaseAction;
}

// The right and bottom edges are exclusive: a rect from 10 to 20 contains 19 but not 20. A missing
// control contains no point, so callers can test optional controls without a check of their own.
bool inside(const ZGL::Control* c, int32_t x, int32_t y) {
    return c != nullptr && x >= c->rect.left && x < c->rect.right && y >= c->rect.top && y < c->rect.bottom;
}

// The mouse record behind a control's notification; null when it came from program code.
const UIA::MouseEventData* mouseRecordOf(const ZGL::ControlEventData* data) {
    // The code says what the untyped data pointer refers to, so it has to be checked before the
    // cast below.
    if (data == nullptr || data->code != static_cast<int32_t>(UIA::EventId::mouseButton)) return nullptr;
    return static_cast<const UIA::MouseEventData*>(data->data);
}

uint32_t modifiersOf(const ZGL::ControlEventData* data) {
    if (data == nullptr || data->data == nullptr) return 0;
    const auto code = static_cast<uint32_t>(data->code);
    // Accepts a span of event codes rather than the button event alone, so that Alt is also seen
    // while a value is being dragged. Outside the span the pointer is not read and no modifiers
    // are reported.
    if (code < UIA::EventId::mouseButton || code > 1099) return 0;
    return static_cast<const UIA::MouseEventData*>(data->data)->modifiers;
}

// The value a switch's notification stands for.
bool switchOn(const ZGL::SwitchControl* s) {
    return s != nullptr && s->value != 0;
}

} // namespace

// ---- frame --------------------------------------------------------------------------------------------

PerformerStepperFrameBaseSubform::PerformerStepperFrameBaseSubform(const std::array<int32_t, stepCount>& ids,
                                                                   int32_t strip, int32_t captureControl,
                                                                   int32_t handleControl, int32_t position)
    : elementIds(ids), stripId(strip), captureId(captureControl), handleId(handleControl),
      positionId(position) {}

// Finds the child panels and controls and links them up. A missing element leaves a null entry in
// elements, which the later loops skip, so one absent step does not stop the others from working.
void PerformerStepperFrameBaseSubform::setUp() {
    for (int32_t s = 0; s < stepCount; ++s) {
        elements[size_t(s)] =
            findChildPanel<PerformerStepperElementBaseSubform>(elementIds[size_t(s)], "step element");
        PerformerStepperElementBaseSubform* e = elements[size_t(s)];
        if (e == nullptr) continue;
        e->step = s;
        e->frame = this;
        // Steps count from 0 in the code and from 1 on screen: step 0 is labelled 1.
        if (e->header != nullptr) e->header->setText(fmt::format("{}", s + 1));
    }
    findAndListen(rangeStrip, stripId, "Selector");
    capture = findControl(captureId);
    // The control has to exist and be of the generic type. Otherwise the pointer is cleared, and
    // the painting code goes on without a capture of its own.
    if (capture == nullptr || capture->typeName != "Generic") {
        capture = nullptr;
        traceMissing(captureId, "Generic");
    }
    findAndListen(handle, handleId, "Switch");
    findAndListen(positionSelector, positionId, "Selector");
    for (ZGL::SelectorControl* s : {rangeStrip, positionSelector}) {
        if (s == nullptr) continue;
        s->setMinimum(0.0f);
        s->setMaximum(stripRange);
        s->setSensitivity(stripDragFactor);
        s->setFrameCount(stripFrames);
        s->setStripKnob(true);
        s->setDisabledFrame(true);
    }
    if (handle != nullptr) handle->setToggle(false);
    setInstrument(instrument);
}

// Gives no value until the frame has both its views and a slot, so callers have to test the result
// before reading steps.
std::optional<StepSequencerState> PerformerStepperFrameBaseSubform::shownSteps() const {
    const EditorViews* shown = views();
    if (shown == nullptr || slot < 0) return std::nullopt;
    return shown->stepSequencerState(slot, sequencer());
}

// The common way out for edits from the frame and its elements. Without views or with a negative
// slot the change is dropped, so callers need no check for that.
void PerformerStepperFrameBaseSubform::edit(const StepEdit& change) const {
    if (EditorViews* edited = views(); edited != nullptr && slot >= 0)
        edited->editSteps(slot, sequencer(), change);
}

void PerformerStepperFrameBaseSubform::showReadout(float value) {
    readoutValue = value;
    if (EditorMenus* menus = editorMenus()) menus->valueReadout(value);
}

void PerformerStepperFrameBaseSubform::endDrag() {
    // The stepper's readouts run from 0 to 12, so -1 cannot be mistaken for a value.
    showReadout(-1.0f);
}

// Finds the step from x alone, so painting goes on when the pointer strays above or below the
// elements. It relies on the elements lying from left to right in step order.
int32_t PerformerStepperFrameBaseSubform::stepAt(int32_t x) const {
    for (int32_t s = 0; s < stepCount; ++s) {
        const ZGL::Control* c = findControl(elementIds[size_t(s)]);
        if (c == nullptr) continue;
        // The first element that starts beyond x ends the search, and the step before it is the
        // answer. A gap between two elements thus belongs to the left one, and x before the first
        // element gives 0 - 1 = -1.
        if (c->rect.left > x) return s - 1;
        // The last step has no right neighbour to end it, so its own right edge does; beyond that
        // edge the result is -1.
        if (s == stepCount - 1) return x < c->rect.right ? s : -1;
    }
    return -1;
}

// Turns the pointer's step t into a range edit according to the mode chosen by pressRangeStrip.
// The limits keep first <= last and both within 0 to 15.
void PerformerStepperFrameBaseSubform::applyRangeDrag(int32_t t) {
    const EditorViews* shown = views();
    if (shown == nullptr || slot < 0) return;
    const MotionSlotState motion = shown->motionSlotState(slot);
    const int32_t first = motion.firstStep, last = motion.lastStep;
    using Kind = StepEdit::Kind;
    if (rangeMode == dragLast) {
        // The last step cannot pass the first: with first = 4, dragging to t = 2 gives 4. A strip
        // value of 16 at the far right is cut to 15.
        edit(StepEdit::stepOf(Kind::rangeLast, std::min(15, std::max(t, first))));
    } else if (rangeMode == dragFirst) {
        // The mirror case: the first step stops at the last one, so the range keeps at least one
        // step.
        edit(StepEdit::stepOf(Kind::rangeFirst, std::min(last, std::max(t, 0))));
    } else {
        const int32_t length = last - first;
        // In this mode rangeMode holds the negative distance from the range's first step to the
        // pressed step. For range 4 to 7 pressed at step 5 it is -1, so dragging to t = 9 moves
        // the first step to 8. At t = 15 the sum is 14, but the limit 15 - 3 = 12 keeps the whole
        // range on the strip.
        edit(StepEdit::stepOf(Kind::rangeMove, std::min(15 - length, std::max(t + rangeMode, 0))));
    }
}

// Decides from the press position whether the drag moves the first step, the last step or the
// whole range, and applies the press at once. The mode then holds for the rest of the drag.
void PerformerStepperFrameBaseSubform::pressRangeStrip(int32_t x) {
    const EditorViews* shown = views();
    if (rangeStrip == nullptr || shown == nullptr || slot < 0) return;
    const MotionSlotState motion = shown->motionSlotState(slot);
    const int32_t first = motion.firstStep;
    const int32_t last = motion.lastStep;
    const float width = static_cast<float>(rangeStrip->rect.right - rangeStrip->rect.left);
    // Converts the pointer to a position in steps. The added 1 keeps a press inside the strip
    // below 16: with a width of 319, a press 100 pixels in gives 16 * 100 / 320 = 5.0.
    float e = stripRange * static_cast<float>(x - rangeStrip->rect.left) / (width + 1.0f);
    // A quarter of the range at either end serves as its grip. Range 4 to 7 gives q = 1: below 5
    // the first step is dragged, above 7 the last, and between them the whole range. A press at
    // 5.5 stores 4 - 5.5 = -1.5, cut to -1.
    const float q = static_cast<float>(last - first + 1) / 4.0f;
    if (e < static_cast<float>(first) + q)
        rangeMode = dragFirst;
    else if (e > static_cast<float>(last + 1) - q)
        rangeMode = dragLast;
    else
        rangeMode = static_cast<int32_t>(static_cast<float>(first) - e);
    // Limited after the mode is chosen, so that the value given to the strip stays within its 0 to
    // 16.
    e = std::clamp(e, 0.0f, stripRange);
    // Puts the strip's own value at the press, so that the drag continues from the pointer and not
    // from the first step that refresh had shown there.
    rangeStrip->setValue(e);
    applyRangeDrag(static_cast<int32_t>(e));
}

// Handles value changes of the frame's own controls and leaves other events to the base. Positions
// are cut to whole steps, so 5.9 is still step 5.
bool PerformerStepperFrameBaseSubform::onControlEvent(uint32_t controlId, uint32_t eventId,
                                                      ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed) return FormBase::onControlEvent(controlId, eventId, data);
    const auto id = static_cast<int32_t>(controlId);
    if (id == positionId && positionSelector != nullptr) {
        edit(StepEdit::stepOf(StepEdit::Kind::startStep, static_cast<int32_t>(positionSelector->value())));
        return true;
    }
    if (id == stripId && rangeStrip != nullptr) {
        // The press itself was applied where it chose the mode.
        const UIA::MouseEventData* mouse = mouseRecordOf(data);
        // A press notification can arrive while FormBase handles the press, before pressRangeStrip
        // has run. rangeMode would then still belong to the previous drag, so the press is left
        // out here.
        if (mouse == nullptr || !isLeftPress(mouse))
            applyRangeDrag(static_cast<int32_t>(rangeStrip->value()));
        return true;
    }
    // Changes of the handle count as handled without an edit; its work is done by the position
    // selector.
    return id == handleId;
}

// Routes the mouse in a fixed order: presses on the handle or strip, then moves of a painting
// drag, then its release, and last the ordinary base handling.
bool PerformerStepperFrameBaseSubform::handleMouseEvent(uint32_t id, UIA::MouseEventData* data) {
    if (data == nullptr) return FormBase::handleMouseEvent(id, data);
    if (id == UIA::EventId::mouseButton && isLeftPress(data) && captureControl == nullptr) {
        const ZGL::Point p{data->x, data->y};
        if (handle != nullptr && handle->enabled && ZGL::Form::isPointInControl(*handle, p)) {
            // The position selector follows the pointer from here on.
            if (positionSelector != nullptr) {
                // A copy is passed on, so the selector cannot change the caller's record.
                UIA::MouseEventData press = *data;
                positionSelector->handleEvent(id, &press);
            }
            return true;
        }
        if (rangeStrip != nullptr && rangeStrip->enabled && ZGL::Form::isPointInControl(*rangeStrip, p)) {
            // The strip takes the press for its drag; its mode comes from where the press lies.
            const bool handled = FormBase::handleMouseEvent(id, data);
            // Runs after the base call, so the value and mode set here are the ones that remain
            // after the press.
            pressRangeStrip(data->x);
            return handled;
        }
    }
    if (painting != notPainting && id == UIA::EventId::mouseMove) {
        const int32_t s = stepAt(data->x);
        // Notices go out only when the step changes. Moves within one step go on to the control
        // that is being dragged there.
        if (s != paintedStep) {
            const auto toElement = [this, data](int32_t step, uint32_t notice) {
                PerformerStepperElementBaseSubform* e = elements[size_t(step)];
                const ZGL::Control* c = findControl(elementIds[size_t(step)]);
                if (e == nullptr || c == nullptr) return;
                // The element expects its own coordinates, so the copy is shifted by the element's
                // corner. With the element at x = 100, a pointer at 112 becomes 12.
                UIA::MouseEventData local = *data;
                local.x -= c->rect.left;
                local.y -= c->rect.top;
                e->handleMouseEvent(notice, &local);
            };
            const int32_t old = paintedStep;
            paintedStep = s;
            // The old element goes first because its notice releases the mouse capture. The new
            // element can then take the mouse for its own control.
            if (old >= 0) toElement(old, pointerLeft);
            if (s >= 0) toElement(s, pointerEntered);
            // Moves keep coming while no element holds the mouse.
            if (captureControl == nullptr && capture != nullptr) capture->captureMouse();
        }
        // While the frame's own capture control holds the mouse, no element needs the move.
        // Otherwise it falls through, so that the dragged control keeps following the pointer.
        if (captureControl == capture && capture != nullptr) return true;
    }
    if (painting != notPainting && id == UIA::EventId::mouseButton && isLeftRelease(data)) {
        // The release is passed on before the painting state is cleared, so the elements and their
        // controls can finish the drag first.
        const bool handled = FormBase::handleMouseEvent(id, data);
        if (capture != nullptr && capture->hasMouseCapture()) capture->releaseMouse();
        if (positionSelector != nullptr && positionSelector->hasMouseCapture())
            positionSelector->releaseMouse();
        painting = notPainting;
        paintedStep = -1;
        endDrag();
        return handled;
    }
    const bool handled = FormBase::handleMouseEvent(id, data);
    // A drag that did not paint, such as a fine drag with Shift, has to end here too, or its
    // readout would stay.
    if (id == UIA::EventId::mouseButton && isLeftRelease(data) && painting == notPainting) endDrag();
    return handled;
}

// Settles the slot first, then refreshes the elements, then the frame's own controls.
void PerformerStepperFrameBaseSubform::refresh(uint32_t flags) {
    if ((flags & refreshMotionKind) != 0) {
        const int32_t k = motionSlotOfPage(instrument);
        // A negative result keeps the slot that was shown before.
        if (k >= 0 && k != slot) {
            const int32_t previous = slot;
            slot = k;
            onSlotChanged(previous);
            // After a change of slot nothing on screen belongs to the new one yet, so the flags
            // are widened to renew everything, including the elements below.
            flags = allFlags;
        }
    }
    for (PerformerStepperElementBaseSubform* e : elements)
        if (e != nullptr) e->refresh(flags);
    if ((flags & refreshSettings) == 0 || slot < 0) return;
    const std::optional<StepSequencerState> steps = shownSteps();
    if (!steps) return;
    // Limited so that it is a valid index into elementIds: a stored start of 16 is shown at step
    // 15.
    const int32_t start = std::clamp(steps->startStep, 0, stepCount - 1);
    if (handle != nullptr) {
        if (const ZGL::Control* c = findControl(elementIds[size_t(start)])) {
            // The handle keeps its size and moves so that its left edge meets that of the start
            // step. The rect is set again only if it differs.
            GP::Rect r = handle->rect;
            const int32_t width = r.right - r.left;
            r.left = c->rect.left;
            r.right = r.left + width;
            if (r != handle->rect) handle->setRect(r);
        }
    }
    if (positionSelector != nullptr) positionSelector->setValue(static_cast<float>(start));
    const MotionSlotState shown = views()->motionSlotState(slot);
    const std::pair<int32_t, int32_t> range{shown.firstStep, shown.lastStep};
    // The range bar is drawn by paint and is not a control, so a changed range has to request its
    // own redraw. The whole strip is invalidated, which covers both the old and the new bar.
    if (range != shownRange && rangeStrip != nullptr) {
        shownRange = range;
        invalidateRect(rangeStrip->rect);
    }
    if (rangeStrip != nullptr) {
        // The strip shows the range's first step while not dragged.
        if (!rangeStrip->hasMouseCapture()) rangeStrip->setValue(static_cast<float>(range.first));
    }
}

// Draws the range bar after the child controls, so that it lies on top of the strip.
bool PerformerStepperFrameBaseSubform::paint(UIA::Picture& picture, const GP::Region& region) {
    const bool painted = FormBase::paint(picture, region);
    // A negative first step means that there is no range to draw.
    if (rangeStrip == nullptr || shownRange.first < 0) return painted;
    const ZGL::Control* first =
        findControl(elementIds[size_t(std::clamp(shownRange.first, 0, stepCount - 1))]);
    const ZGL::Control* last =
        findControl(elementIds[size_t(std::clamp(shownRange.second, 0, stepCount - 1))]);
    if (first == nullptr || last == nullptr) return painted;
    // The bar spans from the first step's element to the last one's and so follows their layout,
    // not the strip's scale.
    const int32_t left = first->rect.left + rangeInset, right = last->rect.right - rangeInset;
    const int32_t top = rangeStrip->rect.top + rangeBarTop;
    ZGL::forEachRect(region, [&](const GP::Rect& clip) {
        // Drawing rect by rect keeps the bar within the area being repainted.
        UIA::ScopedPictureClip scoped(picture, clip);
        picture.fillRect(left, top, right - left, rangeBarHeight, rangeBarColour);
        picture.fillRect(left, top, right - left, 1, rangeEdgeColour);
    });
    // The start handle stays above the bar.
    if (handle != nullptr && handle->visible) handle->paint(picture, region);
    return painted;
}

// ---- performer frame ------------------------------------------------------------------------------------

PerformerShapeSubform::PerformerShapeSubform()
    : PerformerStepperFrameBaseSubform(stepElementIds, 4, 33, 34, 35) {}

// Measures the two rows in the first element and uses the result for every step, so the elements
// need the same layout. A rowHeight of zero or less turns the connector code in paint and refresh
// off.
void PerformerShapeSubform::setUp() {
    PerformerStepperFrameBaseSubform::setUp();
    if (auto* first = dynamic_cast<PerformerElementSubform*>(elements[0])) {
        if (first->rows[0] != nullptr && first->rows[1] != nullptr) {
            rowHeight = first->rows[0]->rect.bottom - first->rows[0]->rect.top;
            upperTop = first->rows[0]->rect.top;
            lowerTop = first->rows[1]->rect.top;
        }
    }
}

void PerformerShapeSubform::endDrag() {
    PerformerStepperFrameBaseSubform::endDrag();
    // Clears the shape carried by the drag, so that the next press counts as the first of a new
    // drag in applyLoadShape.
    paintedLoadShape = -1;
}

// Draws the short lines that join a curve's end in one step to the curve's start in the next. They
// cross the border between two elements, so neither element could draw them within its own area.
bool PerformerShapeSubform::paint(UIA::Picture& picture, const GP::Region& region) {
    const bool painted = PerformerStepperFrameBaseSubform::paint(picture, region);
    if (rowHeight <= 0) return painted;
    const GP::Rect bounds = region.getBounds();
    // There is one border fewer than there are steps, hence the limit on s + 1.
    for (int32_t s = 0; s + 1 < stepCount; ++s) {
        auto* left = dynamic_cast<PerformerElementSubform*>(elements[size_t(s)]);
        auto* right = dynamic_cast<PerformerElementSubform*>(elements[size_t(s + 1)]);
        const ZGL::Control* leftHost = findControl(elementIds[size_t(s)]);
        const ZGL::Control* rightHost = findControl(elementIds[size_t(s + 1)]);
        if (left == nullptr || right == nullptr || leftHost == nullptr || rightHost == nullptr) continue;
        for (int32_t r = 0; r < 2; ++r) {
            const ShapeControl* a = left->rows[size_t(r)];
            const ShapeControl* b = right->rows[size_t(r)];
            if (a == nullptr || b == nullptr || a->samples().empty() || b->samples().empty()) continue;
            const int32_t top = rightHost->rect.top + (r == 0 ? upperTop : lowerTop);
            // Covers five pixel columns around the border: with the right element at x = 100 they
            // run from 98 to 102.
            const GP::Rect strip{rightHost->rect.left - 2, top, rightHost->rect.left + 3, top + rowHeight};
            if (strip.right <= bounds.left || strip.left >= bounds.right || strip.bottom <= bounds.top ||
                strip.top >= bounds.bottom)
                continue;
            const CurveEnds& from = a->curveEnds();
            const CurveEnds& to = b->curveEnds();
            // Both curves have to offer an end at the border; otherwise the gap stays open.
            if (!from.hasEnd || !to.hasStart) continue;
            GP::Region clip;
            // A copy is narrowed, because region is still needed whole for the following
            // connectors.
            region.copyTo(clip);
            clip.intersectRect(strip);
            // The ends are in element coordinates: the element's offset moves them into the frame's.
            drawLine(picture, from.end.x + static_cast<float>(leftHost->rect.left),
                     from.end.y + static_cast<float>(leftHost->rect.top),
                     to.start.x + static_cast<float>(rightHost->rect.left),
                     to.start.y + static_cast<float>(rightHost->rect.top), clip, false);
        }
    }
    return painted;
}

void PerformerShapeSubform::refresh(uint32_t flags) {
    // Has to come first: the elements set rowRedrawn during this call, and the loop below reads
    // it.
    PerformerStepperFrameBaseSubform::refresh(flags);
    if (rowHeight <= 0) return;
    // The connectors beside each row drawn anew are renewed with it.
    for (int32_t s = 0; s < stepCount; ++s) {
        auto* e = dynamic_cast<PerformerElementSubform*>(elements[size_t(s)]);
        const ZGL::Control* host = findControl(elementIds[size_t(s)]);
        if (e == nullptr || host == nullptr) continue;
        const auto* before =
            s > 0 ? dynamic_cast<PerformerElementSubform*>(elements[size_t(s - 1)]) : nullptr;
        for (int32_t r = 0; r < 2; ++r) {
            if (!e->rowRedrawn[size_t(r)]) continue;
            const int32_t top = host->rect.top + (r == 0 ? upperTop : lowerTop);
            // If the step before was redrawn as well, its own pass has already requested this
            // border through its right edge, so it is not requested twice.
            if (s > 0 && (before == nullptr || !before->rowRedrawn[size_t(r)]))
                invalidateRect({host->rect.left - 2, top, host->rect.left + 3, top + rowHeight});
            if (s + 1 < stepCount)
                invalidateRect({host->rect.right - 3, top, host->rect.right + 2, top + rowHeight});
        }
    }
}

// ---- stepper frame --------------------------------------------------------------------------------------

StepperShapeSubform::StepperShapeSubform() : PerformerStepperFrameBaseSubform(stepElementIds, 2, 39, 1, 3) {}

// ---- element base ---------------------------------------------------------------------------------------

PerformerStepperElementBaseSubform::PerformerStepperElementBaseSubform(int32_t headerSwitch,
                                                                       int32_t ampSwitch)
    : headerId(headerSwitch), ampId(ampSwitch) {}

void PerformerStepperElementBaseSubform::setUp() {
    findAndListen(header, headerId, "Switch");
    findAndListen(ampSwitch, ampId, "Switch");
    if (ampSwitch != nullptr) ampSwitch->setPushFrames(false);
    if (header != nullptr) header->setToggle(false);
}

// Stores the drag in the frame, where the other elements can see it. Recording this step as
// painted means that the frame sends no notice until the pointer reaches a different one.
void PerformerStepperElementBaseSubform::startPainting(int32_t kind, bool state) {
    if (frame == nullptr) return;
    frame->painting = kind;
    frame->paintedState = state;
    frame->paintedStep = step;
}

// Imitates a click: the value is set first, because the handler reads it from the switch, and then
// the handler is called as for a real change. The record may be null, so handlers have to allow
// for that.
void PerformerStepperElementBaseSubform::pressSwitch(ZGL::SwitchControl* s, bool on,
                                                     UIA::MouseEventData* record) {
    if (s == nullptr) return;
    s->setValue(on ? 1 : 0);
    ZGL::ControlEventData note(static_cast<int32_t>(UIA::EventId::mouseButton), record);
    onControlEvent(static_cast<uint32_t>(s->id), ZGL::ControlEvent::changed, &note);
}

void PerformerStepperElementBaseSubform::pressSelector(ZGL::SelectorControl* s,
                                                       const UIA::MouseEventData& at) {
    if (s == nullptr) return;
    // The notice that leads here stems from a mouse move, so a copy is turned into a left press.
    // That starts the selector's own drag under the pointer.
    UIA::MouseEventData press = at;
    press.buttonOrDelta = leftButton;
    press.actionOrVertical = pressAction;
    s->handleEvent(UIA::EventId::mouseButton, &press);
}

// Chooses the header's look. Lying outside the range takes precedence over playing: with range 4
// to 7, step 3 shows as outside whatever the playing step is. Without a slot or frame the step
// counts as in range.
uint32_t PerformerStepperElementBaseSubform::stepState() const {
    const EditorViews* shown = views();
    if (shown == nullptr || slot < 0 || frame == nullptr) return inRange;
    const MotionSlotState motion = shown->motionSlotState(slot);
    if (step < motion.firstStep || step > motion.lastStep) return outsideRange;
    return shown->playingStep(slot, frame->sequencer()) == step ? playing : inRange;
}

bool PerformerStepperElementBaseSubform::onControlEvent(uint32_t controlId, uint32_t eventId,
                                                        ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed) return FormBase::onControlEvent(controlId, eventId, data);
    const auto id = static_cast<int32_t>(controlId);
    // The header only displays a state, so its changes are accepted without an edit.
    if (id == headerId) return true;
    if (id == ampId) {
        if (frame != nullptr && slot >= 0)
            frame->edit(StepEdit::switchOf(StepEdit::Kind::amp, step, switchOn(ampSwitch)));
        return true;
    }
    return false;
}

// Handles the frame's two notices and starts amp painting on a press. Derived elements call it for
// what they do not handle themselves.
bool PerformerStepperElementBaseSubform::handleMouseEvent(uint32_t id, UIA::MouseEventData* data) {
    if (data == nullptr) return FormBase::handleMouseEvent(id, data);
    if (id == PerformerStepperFrameBaseSubform::pointerEntered) {
        // The switch is set to the state of the first press and not toggled. Dragging an "on"
        // across steps off, on, off leaves them on, on, on.
        if (frame != nullptr && frame->painting == PerformerStepperFrameBaseSubform::paintAmp &&
            ampSwitch != nullptr && switchOn(ampSwitch) != frame->paintedState)
            pressSwitch(ampSwitch, frame->paintedState, data);
        return true;
    }
    if (id == PerformerStepperFrameBaseSubform::pointerLeft) {
        // Frees the mouse so that the next element, or the frame's capture control, can take it.
        if (captureControl != nullptr) releaseMouseCapture();
        return true;
    }
    // The hit is tested before the event is handled, but the switch is read afterwards, so the
    // state to paint is the one that the press has left behind.
    const bool onAmp = inside(ampSwitch, data->x, data->y);
    const bool handled = FormBase::handleMouseEvent(id, data);
    if (id == UIA::EventId::mouseButton && isLeftPress(data) && onAmp)
        startPainting(PerformerStepperFrameBaseSubform::paintAmp, switchOn(ampSwitch));
    return handled;
}

// Updates the slot and the header. Derived versions call this first, because they go on to use the
// slot.
void PerformerStepperElementBaseSubform::refresh(uint32_t flags) {
    if ((flags & refreshMotionKind) != 0) {
        const int32_t k = motionSlotOfPage(instrument);
        if (k >= 0) slot = k;
    }
    if (header == nullptr) return;
    const uint32_t state = stepState();
    // The header repaints only when its state changes.
    if (state == shownState) return;
    shownState = state;
    header->setValue(state);
    header->setFontId(state == outsideRange ? outsideFont : headerFont);
}

// ---- performer element ----------------------------------------------------------------------------------

PerformerElementSubform::PerformerElementSubform()
    : PerformerStepperElementBaseSubform(headerSwitchId, ampSwitchId) {}

// Adds the two shape rows, their overlays and the flag switch. A row has to pass both the cast and
// the class name check, otherwise it is dropped and reported.
void PerformerElementSubform::setUp() {
    PerformerStepperElementBaseSubform::setUp();
    for (size_t r = 0; r < 2; ++r) {
        rows[r] = dynamic_cast<ShapeControl*>(findControl(rowIds[r]));
        if (rows[r] != nullptr && rows[r]->className == ShapeControl::typeName()) {
            listenTo(rows[r]);
            rows[r]->setMinimum(0.0f);
            rows[r]->setMaximum(1.0f);
            rows[r]->setDragMode(ZGL::SelectorControl::TrackDrag);
        } else {
            rows[r] = nullptr;
            traceMissing(rowIds[r], ShapeControl::typeName());
        }
        findAndListen(overlays[r], overlayIds[r], "Switch");
        if (overlays[r] != nullptr) {
            // The overlays take the presses that assign a shape. They start disabled, and refresh
            // enables them while a load shape is selected.
            overlays[r]->setToggle(false);
            overlays[r]->setEnabled(false);
            overlays[r]->setVisible(false);
        }
    }
    findAndListen(flagSwitch, flagSwitchId, "Switch");
    if (flagSwitch != nullptr) flagSwitch->setPushFrames(false);
}

// The cast is unchecked, so this element may be placed only in a performer frame. Callers test
// frame for null themselves.
PerformerShapeSubform* PerformerElementSubform::performerFrame() const {
    return static_cast<PerformerShapeSubform*>(frame);
}

// Gives the shape selected for assigning, or -1 when there is none or the element is not bound to
// a slot yet.
int32_t PerformerElementSubform::loadShape() const {
    const EditorViews* shown = views();
    if (frame == nullptr || slot < 0 || frame->slot < 0 || shown == nullptr) return -1;
    return shown->motionSlotState(frame->slot).performerShape;
}

// Returns the painting kind for the part under the pointer, or 0 for none. handleMouseEvent relies
// on the rows being 2 and 3, so that subtracting 2 gives the row index, and on the flag being 4.
int32_t PerformerElementSubform::targetAt(int32_t x, int32_t y) const {
    if (inside(rows[0], x, y)) return PerformerStepperFrameBaseSubform::paintUpper;
    if (inside(rows[1], x, y)) return PerformerStepperFrameBaseSubform::paintLower;
    if (inside(flagSwitch, x, y)) return PerformerStepperFrameBaseSubform::paintFlag;
    return 0;
}

// Assigns a shape to one row. With shape 5 selected, a plain press on step 0 assigns 5 and clears
// the selection, after which handleMouseEvent keeps 5 in paintedLoadShape. On entering step 1 the
// selection is -1, so the painted 5 is used, and the selection is not cleared again.
void PerformerElementSubform::applyLoadShape(int32_t row, uint32_t modifiers) {
    if (frame == nullptr || slot < 0 || !frame->shownSteps()) return;
    const int32_t selected = loadShape();
    const int32_t painted = performerFrame()->paintedLoadShape;
    const int32_t c = selected != -1 ? selected : painted;
    if (c != -1) {
        frame->edit(StepEdit::shapeOf(step, row, c));
        // The level is set later by handleMouseEvent, once the press has been dealt with. With Alt
        // held the row keeps its level and just the shape changes.
        if (!altLock) pendingLevelRow = row;
    }
    // The first press of a painting drag uses the selection up, unless Shift keeps it; the drag goes on
    // with the frame's painted load shape.
    if (painted == -1 && (modifiers & UIA::Modifier::shift) == 0 && !altLock)
        frame->edit(StepEdit::loadShapeOf(-1));
}

void PerformerElementSubform::jumpLevel(int32_t row, const UIA::MouseEventData& at) {
    ShapeControl* c = rows[size_t(row)];
    if (c == nullptr) return;
    c->setEnabled(true);
    // A track drag takes the level under the pointer (1 above the control, 0 below it).
    UIA::MouseEventData press = at;
    // The bottom edge is exclusive, hence the - 1. For a row from 40 to 60, a pointer at 10
    // becomes 40 and one at 80 becomes 59, so the press still lies within the row's height.
    press.y = std::clamp(at.y, c->rect.top, c->rect.bottom - 1);
    pressSelector(c, press);
}

// Turns changes of the rows and the flag into edits, and presses on an overlay into shape
// assignments. What is left goes to the base, which deals with the header and amp switch.
bool PerformerElementSubform::onControlEvent(uint32_t controlId, uint32_t eventId,
                                             ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed)
        return PerformerStepperElementBaseSubform::onControlEvent(controlId, eventId, data);
    const auto id = static_cast<int32_t>(controlId);
    const bool bound = frame != nullptr && slot >= 0;
    for (int32_t r = 0; r < 2; ++r) {
        if (id == rowIds[r]) {
            if (bound && rows[size_t(r)] != nullptr)
                frame->edit(StepEdit::levelOf(step, r, rows[size_t(r)]->value()));
            return true;
        }
        if (id == overlayIds[r]) {
            const UIA::MouseEventData* mouse = mouseRecordOf(data);
            // An overlay's change from program code or from a release carries no left press and
            // must not assign a shape.
            if (mouse != nullptr && isLeftPress(mouse)) applyLoadShape(r, mouse->modifiers);
            return true;
        }
    }
    if (id == flagSwitchId) {
        if (bound) frame->edit(StepEdit::switchOf(StepEdit::Kind::crossfade, step, switchOn(flagSwitch)));
        return true;
    }
    return PerformerStepperElementBaseSubform::onControlEvent(controlId, eventId, data);
}

bool PerformerElementSubform::handleMouseEvent(uint32_t id, UIA::MouseEventData* data) {
    if (data == nullptr) return FormBase::handleMouseEvent(id, data);
    // Read before the event is passed on, because applyLoadShape can clear the selection while the
    // press is handled. The old value is still needed afterwards for paintedLoadShape.
    const int32_t selected = loadShape();
    const bool shift = (data->modifiers & UIA::Modifier::shift) != 0;
    const bool alt = (data->modifiers & UIA::Modifier::alt) != 0;
    PerformerShapeSubform* f = frame != nullptr ? performerFrame() : nullptr;
    if (id == PerformerStepperFrameBaseSubform::pointerEntered && f != nullptr) {
        const int32_t kind = f->painting;
        if (kind == PerformerStepperFrameBaseSubform::paintUpper ||
            kind == PerformerStepperFrameBaseSubform::paintLower) {
            const int32_t row = kind == PerformerStepperFrameBaseSubform::paintUpper ? 0 : 1;
            altLock = alt && selected != -1;
            // True when a shape is selected or the drag carries one. If both are -1, the drag
            // paints levels alone.
            if (selected != -1 || f->paintedLoadShape != selected) {
                UIA::MouseEventData press = *data;
                press.buttonOrDelta = leftButton;
                press.actionOrVertical = pressAction;
                applyLoadShape(row, press.modifiers);
            }
            // applyLoadShape may have asked for a later level jump. The jump is made right below
            // instead, and a request left standing would repeat it at the next button event.
            pendingLevelRow = -1;
            if (!altLock) jumpLevel(row, *data);
        } else if (kind == PerformerStepperFrameBaseSubform::paintFlag) {
            if (flagSwitch != nullptr && switchOn(flagSwitch) != f->paintedState)
                pressSwitch(flagSwitch, f->paintedState, data);
        } else {
            return PerformerStepperElementBaseSubform::handleMouseEvent(id, data);
        }
        return true;
    }
    if (id == PerformerStepperFrameBaseSubform::pointerLeft) {
        // A pending jump or an Alt lock belongs to this visit of the pointer and must not last
        // into the next one.
        pendingLevelRow = -1;
        altLock = false;
        return PerformerStepperElementBaseSubform::handleMouseEvent(id, data);
    }
    if (id != UIA::EventId::mouseButton)
        return PerformerStepperElementBaseSubform::handleMouseEvent(id, data);

    const int32_t target = targetAt(data->x, data->y);
    if (isLeftPress(data)) {
        // Shift has two meanings: with a shape selected it keeps the selection, and without one it
        // asks for a fine drag.
        fineDrag = shift && selected == -1;
        // The mode has to change before the press reaches the row, since the press starts the
        // drag. A relative drag leaves the level where it is instead of jumping to the pointer.
        if (fineDrag && (target == 2 || target == 3) && rows[size_t(target - 2)] != nullptr)
            rows[size_t(target - 2)]->setDragMode(ZGL::SelectorControl::RelativeDrag);
        altLock = alt && selected != -1;
    }
    const bool handled = PerformerStepperElementBaseSubform::handleMouseEvent(id, data);
    // A fine drag stays with its own step and does not paint. The flag switch has no fine mode, so
    // it paints even with Shift.
    if (isLeftPress(data) && f != nullptr && target != 0 && (!fineDrag || target == 4)) {
        startPainting(target, target == 4 && switchOn(flagSwitch));
        // Hands the shape to the frame, so that the drag can go on after the selection itself has
        // been cleared.
        if (selected != -1) f->paintedLoadShape = selected;
    }
    if (isLeftRelease(data)) {
        // Undoes a fine drag's relative mode after the release has been handled, so that the next
        // plain press follows the pointer again.
        for (ShapeControl* row : rows)
            if (row != nullptr) row->setDragMode(ZGL::SelectorControl::TrackDrag);
        fineDrag = false;
    }
    // Carries out the level jump requested by applyLoadShape. The request is cleared before the
    // jump, so one press leads to one jump.
    if (pendingLevelRow >= 0) {
        const int32_t row = pendingLevelRow;
        pendingLevelRow = -1;
        if (!altLock) jumpLevel(row, *data);
    }
    return handled;
}

void PerformerElementSubform::refresh(uint32_t flags) {
    PerformerStepperElementBaseSubform::refresh(flags);
    // Cleared before the early returns, so that the frame does not redraw connectors on account of
    // an earlier refresh.
    rowRedrawn = {false, false};
    if ((flags & refreshSettings) == 0) return;
    if (frame == nullptr || slot < 0) return;
    const std::optional<StepSequencerState> steps = frame->shownSteps();
    if (!steps) return;
    const StepSequencerState::Step& shown = steps->steps[step];
    if (ampSwitch != nullptr && switchOn(ampSwitch) != shown.amp) ampSwitch->setValue(shown.amp ? 1 : 0);
    if (flagSwitch != nullptr && switchOn(flagSwitch) != shown.crossfade)
        flagSwitch->setValue(shown.crossfade ? 1 : 0);
    const bool loading = loadShape() != -1;
    for (int32_t r = 0; r < 2; ++r) {
        ShapeControl* c = rows[size_t(r)];
        if (c != nullptr) {
            const int32_t shape = shown.shape[r];
            const float level = shown.level[r];
            // Compared before the setters below, which would remove the difference. The small
            // tolerance keeps rounding in the level from causing a redraw.
            if (shape != c->shapeIndex() || std::fabs(level - c->value()) > 1e-6f)
                rowRedrawn[size_t(r)] = true;
            c->setShapeIndex(shape);
            // A row being dragged keeps its own value, so that a refresh does not pull it from
            // under the pointer.
            if (!c->hasMouseCapture()) c->setValue(level);
            c->setFineFactor(loading ? 1.0f : fineFactor);
        }
        if (overlays[size_t(r)] != nullptr) overlays[size_t(r)]->setEnabled(loading);
    }
}

// ---- stepper element ------------------------------------------------------------------------------------

StepperElementSubform::StepperElementSubform()
    : PerformerStepperElementBaseSubform(headerSwitchId, ampSwitchId) {}

// Rounds to twelfths when asked: 0.40 * 12 = 4.8 becomes 5, and 5 / 12 is about 0.4167. The
// readout, which multiplies by 12, then shows a whole number.
float StepperElementSubform::snapped(float x, bool snap) {
    return snap ? std::round(12.0f * x) / 12.0f : x;
}

// Adds the amount control, with a range of 0 to 1, and the glide switch. An amount control of the
// wrong class is dropped and reported, and the later code allows for its absence.
void StepperElementSubform::setUp() {
    PerformerStepperElementBaseSubform::setUp();
    amount = dynamic_cast<StepAmountControl*>(findControl(valueId));
    if (amount != nullptr && amount->className == StepAmountControl::typeName()) {
        listenTo(amount);
        amount->setMinimum(0.0f);
        amount->setMaximum(1.0f);
        amount->setDragMode(ZGL::SelectorControl::TrackDrag);
    } else {
        amount = nullptr;
        traceMissing(valueId, StepAmountControl::typeName());
    }
    findAndListen(glideSwitch, glideSwitchId, "Switch");
    if (glideSwitch != nullptr) glideSwitch->setPushFrames(false);
}

// As in the performer element, the cast is unchecked: the frame has to be a stepper frame.
StepperShapeSubform* StepperElementSubform::stepperFrame() const {
    return static_cast<StepperShapeSubform*>(frame);
}

bool StepperElementSubform::onControlEvent(uint32_t controlId, uint32_t eventId,
                                           ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed)
        return PerformerStepperElementBaseSubform::onControlEvent(controlId, eventId, data);
    const auto id = static_cast<int32_t>(controlId);
    const bool bound = frame != nullptr && slot >= 0;
    if (id == valueId) {
        if (amount == nullptr || frame == nullptr) return true;
        // Either Alt or the frame's grid setting turns snapping on; Alt does not reverse the
        // setting.
        const bool snap = (modifiersOf(data) & UIA::Modifier::alt) != 0 || stepperFrame()->snapToGrid;
        const float x = snapped(amount->value(), snap);
        // The readout and the edit use the same snapped x, so the number shown agrees with the
        // value stored.
        frame->showReadout(12.0f * x);
        if (bound) frame->edit(StepEdit::valueOf(step, x));
        return true;
    }
    if (id == glideSwitchId) {
        if (bound) frame->edit(StepEdit::switchOf(StepEdit::Kind::glide, step, switchOn(glideSwitch)));
        return true;
    }
    return PerformerStepperElementBaseSubform::onControlEvent(controlId, eventId, data);
}

bool StepperElementSubform::handleMouseEvent(uint32_t id, UIA::MouseEventData* data) {
    if (data == nullptr || frame == nullptr) return FormBase::handleMouseEvent(id, data);
    if (id == PerformerStepperFrameBaseSubform::pointerEntered) {
        // The stepper reuses the performer's painting kinds: upper stands for the amount and lower
        // for the glide switch.
        if (frame->painting == PerformerStepperFrameBaseSubform::paintUpper) {
            // A press at the pointer starts a track drag in the newly entered step, so the amounts
            // follow the pointer's path across the steps.
            pressSelector(amount, *data);
            return true;
        }
        if (frame->painting == PerformerStepperFrameBaseSubform::paintLower) {
            if (glideSwitch != nullptr && switchOn(glideSwitch) != frame->paintedState)
                pressSwitch(glideSwitch, frame->paintedState, nullptr);
            return true;
        }
        return PerformerStepperElementBaseSubform::handleMouseEvent(id, data);
    }
    if (id != UIA::EventId::mouseButton)
        return PerformerStepperElementBaseSubform::handleMouseEvent(id, data);
    const bool shift = (data->modifiers & UIA::Modifier::shift) != 0;
    const bool onAmount = inside(amount, data->x, data->y);
    const bool onGlide = inside(glideSwitch, data->x, data->y);
    // Set before the base call below, which delivers the press that starts the drag. onAmount is
    // false for a missing control, so amount can be used here.
    if (isLeftPress(data) && shift && onAmount) amount->setDragMode(ZGL::SelectorControl::RelativeDrag);
    const bool handled = PerformerStepperElementBaseSubform::handleMouseEvent(id, data);
    if (isLeftPress(data)) {
        // With Shift the drag is relative and stays in this step; without it the drag paints
        // across the steps.
        if (onAmount && !shift) startPainting(PerformerStepperFrameBaseSubform::paintUpper, false);
        // Read after the press was handled, so the state carried to the other steps is the
        // switch's new one.
        if (onGlide) startPainting(PerformerStepperFrameBaseSubform::paintLower, switchOn(glideSwitch));
    }
    // Back to the track mode once the release has been handled, whether or not Shift had changed
    // it.
    if (isLeftRelease(data) && amount != nullptr) amount->setDragMode(ZGL::SelectorControl::TrackDrag);
    return handled;
}

// Copies the stored step into the controls and touches those that differ. The edits made here come
// back the same way, through the frame's shownSteps.
void StepperElementSubform::refresh(uint32_t flags) {
    PerformerStepperElementBaseSubform::refresh(flags);
    if ((flags & refreshSettings) == 0) return;
    if (frame == nullptr || slot < 0) return;
    const std::optional<StepSequencerState> steps = frame->shownSteps();
    if (!steps) return;
    const StepSequencerState::Step& shown = steps->steps[step];
    if (ampSwitch != nullptr && switchOn(ampSwitch) != shown.amp) ampSwitch->setValue(shown.amp ? 1 : 0);
    if (glideSwitch != nullptr && switchOn(glideSwitch) != shown.glide)
        glideSwitch->setValue(shown.glide ? 1 : 0);
    // While the amount is being dragged its own value stands, even where the stored one was
    // snapped to a twelfth.
    if (amount != nullptr && !amount->hasMouseCapture() && std::fabs(amount->value() - shown.value) > 1e-6f)
        amount->setValue(shown.value);
}

} // namespace OV::HALVION
