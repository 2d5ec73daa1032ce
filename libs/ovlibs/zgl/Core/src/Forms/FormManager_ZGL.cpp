// The form manager: overlay-first event entry, layout and frame size, focus and popup, overlay, ticks
// and tooltips, dirty collection and painting.
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

#include "framework/Init_UIA.h"
#include "framework/PictureCombiner_UIA.h"
#include "framework/Picture_UIA.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/Frame_ZGL.h"

#include <algorithm>

namespace OV::ZGL {

namespace {

// Stacks the shown forms from top to bottom, fits the frame to them and routes the frame's events.
// handleEvent offers an event to the overlay first and then to onEvent, which tries the popup, the
// frame and finally the forms. Focus, popup and overlay are single pointers or ids held here, and
// they are dropped before the forms they refer to leave. Layout and frame size drive each other,
// so inLayout and followFrame stop the one from setting off the other again. Painting works from
// the same entry rectangles, with the overlay on top.
bool isMouseEvent(uint32_t id) {
    return id >= 1000 && id <= 1099;
}

bool isKeyEvent(uint32_t id) {
    return id >= 1100 && id <= 1199;
}

} // namespace

// The overlay is a form of the manager's own and never gets an entry, which is why it needs
// separate handling in events, coordinates, ticks and painting. It stays hidden until
// showOverlayControl.
FormManager::FormManager() {
    overlay.setBackgroundKind(DETAIL::PanelItem::NoPanel);
    overlay.setOpaqueMode(Form::OpaqueNone);
    overlay.open();
    overlay.setShown(false);
}

FormManager::~FormManager() {
    // The overlay's controls belong to whoever showed them: the overlay must not delete them.
    emptyOverlay();
    // Detached so that the overlay no longer calls a manager that is being torn down.
    overlay.setHost(nullptr);
    FormManager::clear();
    // A frame that outlives its manager must not reach it.
    if (frame != nullptr && frame->formManager == this) frame->formManager = nullptr;
}

// The overlay counts as held although it has no entry. Focus, capture and cursor requests are
// checked against this, so a form that was removed can no longer claim them.
bool FormManager::holdsForm(const Form* form) const {
    if (form == nullptr) return false;
    if (form == &overlay) return true;
    for (uint32_t i = 0; i < count; ++i)
        if (entries[i].form == form) return true;
    return false;
}

bool FormManager::deliverToOverlay(uint32_t id, UIA::EventData* data, int32_t* x, int32_t* y) {
    if (x == nullptr) return overlay.handleEvent(id, data, 0);
    // Copied, because the handler may show another overlay control and so move the origin; the
    // same amounts must be added back.
    const Point origin = overlayOrigin;
    *x -= origin.x;
    *y -= origin.y;
    const bool answer = overlay.handleEvent(id, data, 0);
    *x += origin.x;
    *y += origin.y;
    return answer;
}

// ---- event entry -------------------------------------------------------------------------------------

bool FormManager::handleEvent(uint32_t id, UIA::EventData* data) {
    // A shown overlay gets mouse and key events first, and an answer from it keeps the event from
    // popup and forms. What it leaves unanswered goes on to onEvent.
    if (overlay.shown) {
        bool answer = false;
        if (isMouseEvent(id)) {
            auto* m = static_cast<UIA::MouseEventData*>(data);
            if (m != nullptr) {
                answer = deliverToOverlay(id, data, &m->x, &m->y);
                // The coordinates are back in the manager's system by now, which is what the
                // tooltip code expects.
                if (id == UIA::EventId::mouseMove) trackTooltip({m->x, m->y});
            }
        } else if (isKeyEvent(id)) {
            answer = overlay.handleEvent(id, data, 0);
        } else if (frame != nullptr) {
            // An event without a translation gives an empty optional, which compares unequal, so
            // the overlay hears just the loss of capture here.
            if (frame->translateWindowEvent(id) == ControlEvent::changed)
                answer = overlay.handleEvent(ControlEvent::changed, data, 0);
        }
        if (answer) return true;
    }
    return onEvent(id, data);
}

bool FormManager::onEvent(uint32_t id, UIA::EventData* data) {
    // An open popup has the first say on keys; those it does not answer go on to the frame and the
    // forms.
    if (popup != nullptr && isKeyEvent(id))
        if (popup->handleEvent(id, data)) return true;

    // focusMoved is raised by the manager itself, so it skips the frame's translation and handling
    // and goes straight to the forms.
    if (id != ControlEvent::focusMoved) {
        const std::optional<uint32_t> translated =
            frame != nullptr ? frame->translateWindowEvent(id) : std::optional<uint32_t>{};
        if (translated == ControlEvent::changed) {
            // The capture is gone: everything that may hold it hears so.
            UIA::EventData empty;
            if (overlay.shown) overlay.handleEvent(ControlEvent::changed, &empty, 0);
            for (uint32_t i = 0; i < count; ++i)
                if (entries[i].form->shown) entries[i].form->handleEvent(ControlEvent::changed, &empty, 0);
            // Last, so that the overlay and the shown forms have heard of the loss before the
            // manager's own capture pointer is cleared.
            releaseCapture();
            return true;
        }
        if (translated == ControlEvent::focus) {
            closePopup();
            return true;
        }
        if (frame != nullptr) {
            const Frame::WindowEventResult handled = frame->handleWindowEvent(id, data);
            // The handled flag is separate from the answer: the frame can deal with an event and
            // still answer false, and the forms then do not see it.
            if (handled.handled) return handled.answer;
        }
        if ((tooltipsEnabled && id == UIA::EventId::mouseLeave) ||
            (id == UIA::EventId::mouseButton && hideTooltipOnClick)) {
            hideTooltip();
            // A countdown above 0 is running, 0 has run out, and -1 means no tooltip is pending.
            tooltipShowCountdown = -1;
        } else if (overlay.shown) {
            if (id == UIA::EventId::mouseWheel) {
                auto* m = static_cast<UIA::MouseEventData*>(data);
                // The wheel goes to the overlay's control itself, in overlay coordinates; if it is
                // not answered, the forms get it with the coordinates restored.
                if (Control* c = overlay.findControl(overlayControlId); c != nullptr && m != nullptr) {
                    m->x -= overlayOrigin.x;
                    m->y -= overlayOrigin.y;
                    const bool answer = c->handleEvent(id, data);
                    m->x += overlayOrigin.x;
                    m->y += overlayOrigin.y;
                    if (answer) return true;
                }
            } else if (id == ControlEvent::hintQuery) {
                // With this flag set, the overlay's answer is final, even a no. Otherwise the
                // question goes on to the forms below.
                if (overlayAnswersHints) {
                    auto* q = static_cast<HintQueryEventData*>(data);
                    return q != nullptr && deliverToOverlay(id, data, &q->x, &q->y);
                }
            } else if (id == ControlEvent::changed) {
                // The container's broadcast covers its entries alone, so the overlay has to be
                // told separately.
                overlay.handleEvent(id, data, 0);
            }
        }
    }

    if (FormContainer::onEvent(id, data)) return true;

    // Reached when no form answered the move. While a popup is open, the forms behind it start no
    // tooltip from here.
    if (id == UIA::EventId::mouseMove && popup == nullptr) {
        if (const auto* m = static_cast<UIA::MouseEventData*>(data)) trackTooltip({m->x, m->y});
    }
    if (popup != nullptr && id == UIA::EventId::mouseButton) {
        const auto* m = static_cast<UIA::MouseEventData*>(data);
        // A button event no form has answered closes the popup, except when its action is 2.
        if (m != nullptr && m->actionOrVertical != 2) closePopup();
    }
    return false;
}

// ---- containers' services ----------------------------------------------------------------------------

void FormManager::emptyOverlay() {
    // Controls are taken out by id, not deleted. The loop relies on removeControl really removing
    // the one named, since it ends when the list is empty.
    while (!overlay.controls.empty())
        overlay.removeControl(overlay.controls.back()->id);
    overlay.setShown(false);
}

void FormManager::clear() {
    // Has to come before emptyOverlay, which hides the overlay: hideOverlayControl does nothing
    // for a hidden overlay, and the frame would not be told to remove it.
    hideOverlayControl();
    emptyOverlay();
    // The forms may be deleted once they are out: focus and popup must not point into them.
    focusControl = nullptr;
    focusForm = nullptr;
    popup = nullptr;
    FormContainer::clear();
}

// Measured from the origin to the farthest right and bottom edges: a 300 by 100 form with a 200 by
// 50 form below it gives 300 by 150. Hidden forms add nothing.
Size FormManager::getShownFormsSize() const {
    Size extent;
    for (uint32_t i = 0; i < count; ++i) {
        if (!entries[i].form->shown) continue;
        extent.width = std::max(extent.width, entries[i].rect.right);
        extent.height = std::max(extent.height, entries[i].rect.bottom);
    }
    return extent;
}

// Forms above the changed one keep their rectangles, but their heights still count towards y. With
// heights of 40 and 60 and a hidden form between them, the shown ones take 0 to 40 and 40 to 100.
// Null lays out every shown form.
void FormManager::layoutForms(Form* from) {
    int32_t y = 0;
    bool reached = from == nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        Entry& e = entries[i];
        // Tested before hidden forms are skipped: when the form that changed has just been hidden,
        // the ones below it must still move up.
        if (e.form == from) reached = true;
        if (!e.form->shown) continue;
        const int32_t height = e.form->getSize().height;
        if (reached) {
            // Every form moved here starts at x = 0 and keeps its width; the height comes from the
            // form itself.
            e.rect = {0, y, e.rect.right - e.rect.left, y + height};
            e.form->invalidateAll();
        }
        y += height;
    }
}

void FormManager::onFormChanged(Form* form) {
    // The steps below can make forms report changes again; such nested reports are dropped because
    // this layout is already running.
    if (inLayout) return;
    // A form that has left this manager changes nothing here.
    if (form != nullptr && !holdsForm(form)) return;
    inLayout = true;
    ++layoutDepth;
    layoutForms(form);
    // A form that was just hidden must not keep the focus, or its control would go on counting as
    // the focus control.
    if (form != nullptr && form == focusForm && !form->shown) releaseFocus();
    const Size extent = getShownFormsSize();
    overlay.setSize(extent.width, extent.height);
    --layoutDepth;
    if (frame != nullptr && !frame->hasNoSurface()) {
        if (!followFrame) {
            frame->invalidate();
        } else {
            // Setting the client size can come back as onFrameSizeChanged; with followFrame off,
            // that call returns at once and does not resize the form in turn.
            followFrame = false;
            if (frame->clientSize() != extent) frame->setClientSize(extent.width, extent.height);
            followFrame = true;
        }
    }
    inLayout = false;
}

void FormManager::onFrameSizeChanged() {
    if (!followFrame || frame == nullptr) return;
    Size size = frame->clientSize();
    // At least 1 by 1, so a frame shrunk to nothing does not ask the form for an empty size.
    size.width = std::max(size.width, 1);
    size.height = std::max(size.height, 1);
    if (size == getShownFormsSize()) return;
    // With followFrame off, the resized form's onFormChanged just repaints the frame and does not
    // set its size again.
    followFrame = false;
    onFrameResized(size.width, size.height);
    followFrame = true;
}

// Null both when no form is shown and when a second one is found.
Form* FormManager::singleShownForm() const {
    Form* single = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        if (!entries[i].form->shown) continue;
        if (single != nullptr) return nullptr;
        single = entries[i].form;
    }
    return single;
}

void FormManager::onFrameResized(int32_t width, int32_t height) {
    Form* single = singleShownForm();
    // With several shown forms, or one that is not resizable, a new frame size changes no form.
    if (single == nullptr || !single->resizable) return;
    if (single->getSize() != Size{width, height}) resizeForm(single, width, height);
}

void FormManager::onControlEnabledChanged(Control* control) {
    if (control != nullptr && control == focusControl && !control->enabled) releaseFocus();
}

void FormManager::onControlVisibilityChanged(Control* control) {
    if (control != nullptr && control == focusControl && !control->visible) releaseFocus();
}

// The focusMoved event goes out while the old control is still recorded, and the pointers are
// cleared afterwards. Without a focus control nothing is announced and an open popup stays open.
void FormManager::releaseFocus() {
    if (focusControl != nullptr) {
        FocusEventData none;
        handleEvent(ControlEvent::focusMoved, &none);
        closePopup();
    }
    focusControl = nullptr;
    focusForm = nullptr;
}

void FormManager::setFocusControl(Control* control, Form* form, bool focused) {
    if (!focused) {
        releaseFocus();
        return;
    }
    // Requests of a form that has left this manager go nowhere.
    if (control == nullptr || !holdsForm(form)) return;
    // Asking again for the control that has the focus makes no announcement and leaves its popup
    // open; setFocus is still called. For another control, the old holder is told and the popup
    // closed before the pointers change.
    if (control != focusControl) {
        FocusEventData none;
        handleEvent(ControlEvent::focusMoved, &none);
        closePopup();
        if (frame != nullptr) frame->takeFocus();
        focusControl = control;
        focusForm = form;
    }
    control->setFocus(true);
}

void FormManager::setPopupControl(Control* control, bool shown) {
    if (shown) {
        popup = control;
        if (frame != nullptr) frame->takeFocus();
        // The keyboard is captured only when it is not captured already. popupCapturedKeyboard
        // records that it was done here, so closePopup does not give back a capture somebody else
        // made.
        if (!UIA::isKeyboardCaptured()) {
            UIA::setKeyboardCaptured(true);
            popupCapturedKeyboard = true;
        }
        return;
    }
    popup = nullptr;
    if (frame != nullptr) frame->giveFocusBack();
    UIA::setKeyboardCaptured(false);
    popupCapturedKeyboard = false;
}

void FormManager::setPopupControlReleasingFocus(Control* control, bool shown) {
    // Must come first: releasing the focus can close the open popup, and in the other order that
    // would be the one just set.
    releaseFocus();
    setPopupControl(control, shown);
}

void FormManager::closePopup() {
    if (parent != nullptr) parent->closePopup();
    Control* closing = popup;
    if (closing == nullptr) return;
    // Cleared before the control is told, so a closePopup called from its handler finds nothing
    // left to close in this manager.
    popup = nullptr;
    // The keyboard the popup took is given back even when the popup does not say it closed.
    if (popupCapturedKeyboard) {
        UIA::setKeyboardCaptured(false);
        popupCapturedKeyboard = false;
    }
    UIA::EventData close;
    closing->handleEvent(ControlEvent::focus, &close);
}

bool FormManager::setCaptureForm(Form* form) {
    // Null is refused here too, so the capture is given up through releaseCapture and not by
    // passing null.
    if (!holdsForm(form)) return false;
    return FormContainer::setCaptureForm(form);
}

void FormManager::setCursorForm(Form* form, int32_t cursor) {
    if (!holdsForm(form)) return;
    FormContainer::setCursorForm(form, cursor);
    if (frame != nullptr) frame->setCursor(frame->standardCursor(cursor));
}

void FormManager::restoreCursor() {
    FormContainer::restoreCursor();
    if (frame != nullptr) frame->restoreCursor();
}

// ---- coordinates ---------------------------------------------------------------------------------------

void FormManager::rectToContainer(Form* form, GP::Rect& r) {
    // The overlay's rectangles stay as they are (its origin is where the frame placed it).
    if (form == &overlay) return;
    FormContainer::rectToContainer(form, r);
}

// The overlay has no entry, so the base would leave its points unshifted; its origin takes the
// place of an entry's corner.
void FormManager::pointToContainer(Form* form, Point& p) {
    if (form == &overlay) {
        p.x += overlayOrigin.x;
        p.y += overlayOrigin.y;
        return;
    }
    FormContainer::pointToContainer(form, p);
}

void FormManager::pointFromContainer(Form* form, Point& p) {
    if (form == &overlay) {
        p.x -= overlayOrigin.x;
        p.y -= overlayOrigin.y;
        return;
    }
    FormContainer::pointFromContainer(form, p);
}

void FormManager::rectToScreen(Form* form, GP::Rect& r) {
    rectToContainer(form, r);
    if (frame == nullptr) return;
    // Both corners are converted and the rectangle is built from the results. Without a frame it
    // stays in container coordinates.
    const Point a = frame->clientPointToScreen({r.left, r.top});
    const Point b = frame->clientPointToScreen({r.right, r.bottom});
    r = {a.x, a.y, b.x, b.y};
}

void FormManager::rectToWindow(Form* form, GP::Rect& r) {
    rectToContainer(form, r);
    if (frame == nullptr) return;
    const Point a = frame->clientPointToWindow({r.left, r.top});
    const Point b = frame->clientPointToWindow({r.right, r.bottom});
    r = {a.x, a.y, b.x, b.y};
}

// The container's coordinates serve as the frame's, so no further step is needed and the answer is
// always true.
bool FormManager::rectToFrame(Form* form, GP::Rect& r) {
    rectToContainer(form, r);
    return true;
}

void FormManager::pointToScreen(Form* form, Point& p) {
    pointToContainer(form, p);
    if (frame != nullptr) p = frame->clientPointToScreen(p);
}

void FormManager::pointToWindow(Form* form, Point& p) {
    pointToContainer(form, p);
    if (frame != nullptr) p = frame->clientPointToWindow(p);
}

bool FormManager::pointToFrame(Form* form, Point& p) {
    pointToContainer(form, p);
    return true;
}

// Goes by way of the container: the point 30, 5 in a form at top 100 becomes 30, 105, and with an
// overlay origin of 20, 50 it ends as 10, 55. For the overlay's own points the two shifts cancel
// out.
void FormManager::pointToOverlay(Form* form, Point& p) {
    pointToContainer(form, p);
    p.x -= overlayOrigin.x;
    p.y -= overlayOrigin.y;
}

void FormManager::rectToOverlay(Form* form, GP::Rect& r) {
    rectToContainer(form, r);
    r.left -= overlayOrigin.x;
    r.right -= overlayOrigin.x;
    r.top -= overlayOrigin.y;
    r.bottom -= overlayOrigin.y;
}

// ---- overlay ---------------------------------------------------------------------------------------

bool FormManager::showOverlayControl(Control* control) {
    // The previous control goes first, so the overlay shows one control at a time. Passing null
    // therefore just hides the overlay.
    hideOverlayControl();
    if (control == nullptr) return true;
    const Size extent = getShownFormsSize();
    GP::Rect r{0, 0, extent.width, extent.height};
    // The frame is offered the whole area of the forms and may place the overlay elsewhere, so
    // origin and size are read from the rectangle after this call.
    if (frame != nullptr) frame->placeOverlay(r);
    overlayOrigin = {r.left, r.top};
    if (frame != nullptr) overlay.setResourceManager(frame->resourceManager);
    overlay.setSize(r.right - r.left, r.bottom - r.top);
    overlay.setHost(this);
    overlay.setShown(true);
    overlay.addControl(control);
    // Remembered by id, which hiding uses to take the control out and the wheel uses to find it.
    overlayControlId = control->id;
    return true;
}

bool FormManager::hideOverlayControl() {
    if (!overlay.shown) return true;
    if (frame != nullptr) frame->removeOverlay();
    overlay.removeControl(overlayControlId);
    overlay.setShown(false);
    return true;
}

// ---- ticks and tooltips --------------------------------------------------------------------------------

bool FormManager::askHint(Point at, std::string& text, bool& translate) {
    HintQueryEventData query;
    query.x = at.x;
    query.y = at.y;
    // Asked through the normal event entry, so the overlay can answer before the forms do.
    if (!handleEvent(ControlEvent::hintQuery, &query)) return false;
    // A form's name is a resource name, which tells the user nothing: no hint there.
    if (query.formName) return false;
    text = query.text;
    // An answered query marks a text that still has to go through hintText; otherwise the text is
    // shown as it is.
    translate = query.answered;
    return true;
}

void FormManager::trackTooltip(Point pointer) {
    if (!tooltipsEnabled) return;
    lastPointer = pointer;
    std::string text;
    bool translate = false;
    if (askHint(pointer, text, translate) && !text.empty()) {
        tooltipPosition = {pointer.x + tooltipOffset.x, pointer.y + tooltipOffset.y};
        // Each move over something with a hint starts the wait again. With a delay of 5 ticks, a
        // move after the third tick means 5 more, so the tooltip appears once the pointer rests.
        tooltipShowCountdown = tooltipDelayTicks;
        tooltipRefreshCountdown = tooltipDelayTicks;
        return;
    }
    hideTooltip();
    tooltipShowCountdown = -1;
    tooltipRefreshCountdown = -1;
}

void FormManager::onTimerTick(UIA::EventData* data) {
    if (tickDepth > 0) return;
    // The overlay is not among the entries, so it gets its tick here, before the forms.
    if (overlay.shown) overlay.handleEvent(UIA::EventId::timer, data, 0);
    FormContainer::onTimerTick(data);
    if (!tooltipsEnabled) return;
    std::string text;
    bool translate = false;
    // The refresh countdown runs only after the show countdown has finished. With a delay of 5,
    // the tooltip appears on tick 5 and is refreshed on ticks 10 and 15.
    if (tooltipShowCountdown > 0) {
        if (--tooltipShowCountdown == 0) {
            // Asked again, because what lies under the resting pointer may have changed or gone
            // during the wait.
            if (!askHint(lastPointer, text, translate))
                tooltipShowCountdown = -1;
            else if (!text.empty())
                showTooltip(tooltipPosition, translate ? hintText(text) : text, true);
        }
    } else if (tooltipRefreshCountdown > 0) {
        if (--tooltipRefreshCountdown == 0) {
            if (askHint(lastPointer, text, translate) && !text.empty()) {
                showTooltip(tooltipPosition, translate ? hintText(text) : text, false);
                tooltipRefreshCountdown = tooltipDelayTicks;
            } else {
                // The hint has gone while the tooltip was up: it is hidden and both countdowns
                // stop until the pointer moves again.
                hideTooltip();
                tooltipShowCountdown = -1;
                tooltipRefreshCountdown = -1;
            }
        }
    }
}

// ---- dirty area and painting ---------------------------------------------------------------------------

void FormManager::collectDirtyRegion(GP::Region& out) {
    setRegionToRect(out, {});
    // During a change of layout the result is empty. The forms have not been asked yet, so their
    // dirty areas remain for the next call.
    if (layoutDepth > 0) return;
    ++layoutDepth;
    GP::Region part, clip;
    overlay.getDirtyRegion(part);
    if (overlay.shown) part.translate(overlayOrigin.x, overlayOrigin.y);
    out.moveFrom(part);
    for (uint32_t i = 0; i < count; ++i) {
        const Entry& e = entries[i];
        Form* form = e.form;
        if (!form->shown) continue;
        // An outdated opaque cache is renewed before the form is asked for its dirty area.
        if (form->opaqueMode == Form::OpaqueCached && form->opaqueStale) form->refreshOpaqueCache();
        setRegionToRect(part, {});
        if (!form->getDirtyRegion(part)) continue;
        // Clipped in the form's own coordinates and moved afterwards: for a form 50 high at top
        // 100, dirty rows 40 to 60 become 40 to 50 and then 140 to 150.
        setRegionToRect(clip, {0, 0, e.rect.right - e.rect.left, e.rect.bottom - e.rect.top});
        part.intersect(part, clip);
        part.translate(e.rect.left, e.rect.top);
        out.unite(out, part);
    }
    if (fullRepaintPending) {
        fullRepaintPending = false;
        const Size extent = getShownFormsSize();
        // A pending full repaint replaces what was collected with the whole extent of the shown
        // forms, or with an empty area when there is none.
        setRegionToRect(out, extent.width > 0 && extent.height > 0
                                 ? GP::Rect{0, 0, extent.width, extent.height}
                                 : GP::Rect{});
    }
    --layoutDepth;
}

void FormManager::paint(UIA::Picture& picture, const GP::Region& region, uint32_t flags) {
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) return;
    picture.setOpaque(true);
    GP::Region inside, area;
    const auto paintAt = [&](Form& form, const GP::Rect& at) {
        if (at.isEmpty() || region.classifyRect(at) == GP::Region::rectOutside) return;
        setRegionToRect(area, at);
        inside.intersect(region, area);
        if (inside.isEmpty()) return;
        // The form expects the region in its own coordinates, so the part inside its rectangle is
        // moved back by the rectangle's corner.
        inside.translate(-at.left, -at.top);
        UIA::ScopedPictureClip keep(picture, at);
        // The shift is added to the origin the picture already has, so each form must begin from
        // the same origin; the guard above is made before the change and ends with this call.
        picture.setOrigin({picture.origin.x + at.left, picture.origin.y + at.top});
        form.paint(picture, inside);
    };
    if ((flags & paintForms) != 0)
        for (uint32_t i = 0; i < count; ++i)
            if (entries[i].form->shown) paintAt(*entries[i].form, entries[i].rect);
    // Painted after the forms, so the overlay covers them. The two flags let a caller paint either
    // layer alone.
    if ((flags & paintOverlay) != 0 && overlay.shown) {
        const Size s = overlay.getSize();
        paintAt(overlay,
                {overlayOrigin.x, overlayOrigin.y, overlayOrigin.x + s.width, overlayOrigin.y + s.height});
    }
}

} // namespace OV::ZGL
