// Forms: the control list and its walks, event and mouse routing, dirty and opaque areas, painting,
// sizes and relayout, opening, closing, loading and the FRM record.
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include "framework/DragDrop_UIA.h"
#include "gp/DebugTrace_GP.h"
#include "gp/FatalError_GP.h"
#include "zgl/Core/src/Controls/ControlFactory_ZGL.h"
#include "zgl/Core/src/Forms/FormContainer_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <algorithm>
#include <string>

namespace OV::ZGL {

namespace {

bool isVisibleAndEnabled(const Control* c) {
    return c->visible && c->enabled;
}

// Delivering 1004 and 1005 needs a mouse record; the point of a leave is 0, 0.
UIA::MouseEventData pointerRecord(const UIA::MouseEventData* from) {
    return from != nullptr ? *from : UIA::MouseEventData{};
}

} // namespace

void readInt32Pair(GP::Stream& stream, std::pair<int32_t, int32_t>& pair) {
    pair.first = stream.readInt32();
    pair.second = stream.readInt32();
}

Form::Form() {
    background.kind = DETAIL::PanelItem::SolidPanel;
}

Form::~Form() {
    // Closing must not reach a container that may already be going away.
    host = nullptr;
    close();
    // Each control leaves the list before its owner is cleared and it is deleted, so a lookup made
    // while it is going away can no longer find it.
    while (!controls.empty()) {
        Control* c = controls.back();
        controls.pop_back();
        c->clearOwner();
        delete c;
    }
}

bool Form::handleEvent(uint32_t id, UIA::EventData* data, int64_t extra) {
    (void)extra;
    return onEvent(id, data);
}

void Form::handleNotification(uint32_t id, UIA::EventData* data, int64_t extra) {
    onNotification(id, data, extra);
}

void Form::onNotification(uint32_t id, UIA::EventData* data, int64_t extra) {
    (void)id;
    (void)data;
    (void)extra;
}

// ---- control list ------------------------------------------------------------------------------------

int32_t Form::indexOf(const Control* control) const {
    const auto it = std::find(controls.begin(), controls.end(), control);
    return it == controls.end() ? -1 : static_cast<int32_t>(it - controls.begin());
}

bool Form::holdsControl(const Control* control) const {
    return control != nullptr && indexOf(control) >= 0;
}

// Keeps the list sorted by ascending layer, with a new control last among those of its own layer.
// Painting walks the list forwards and hit tests walk it backwards, so the last entry is the
// topmost. With layers 0, 0, 2 and a new control of layer 0, the search steps back over the 2 and
// inserts at index 2, giving 0, 0, 0, 2.
void Form::insertControlByLayer(Control* control) {
    size_t at = controls.size();
    while (at > 0 && controls[at - 1]->layer > control->layer)
        --at;
    controls.insert(controls.begin() + static_cast<std::ptrdiff_t>(at), control);
}

// Marks only the innermost walk; deliver hands the mark on to the enclosing walks as each one
// ends. Whatever inserts, removes or reorders entries must call this, or a running walk goes on
// with a stale index.
void Form::markWalkChanged() {
    if (!walkRecords.empty()) walkRecords.back().changed = true;
}

// The cache goes stale in every case, but the host hears of it only for a transparent form: an
// opaque one reports its whole rectangle, whatever its controls cover.
void Form::opaqueChanged() {
    opaqueStale = true;
    if (transparent && host != nullptr) host->onFormOpaqueChanged(this);
}

void Form::addControl(Control* control) {
    if (control == nullptr) return;
    control->setEnabled(true);
    control->setVisible(true);
    insertControlByLayer(control);
    // An insertion moves the positions a walk in progress stands on.
    markWalkChanged();
    // While the form is closed the control stays without an owner; open() then sets it for the
    // whole list.
    if (isOpen) control->setOwner(this);
    control->invalidate(0);
    opaqueChanged();
}

// Moves the control to the top of its own layer, never above a higher one. With A and B on layer 0
// and C on layer 1, raising A gives B, A, C, while raising B returns early because its upper
// neighbour C is on another layer.
void Form::bringControlToFront(Control* control) {
    const int32_t at = indexOf(control);
    if (at < 0) return;
    const size_t next = static_cast<size_t>(at) + 1;
    if (next == controls.size() || controls[next]->layer != control->layer) return;
    controls.erase(controls.begin() + at);
    insertControlByLayer(control);
    markWalkChanged();
    control->invalidate(0);
}

// The control already carries its new layer here, so taking it out and inserting it again is
// enough to restore the sort order.
void Form::onControlLayerChanged(Control* control) {
    const int32_t at = indexOf(control);
    if (at < 0) return;
    controls.erase(controls.begin() + at);
    insertControlByLayer(control);
    markWalkChanged();
    opaqueChanged();
}

// Takes the control out of the list and passes it to the caller, who then owns it; null when no
// control has the id. Every reference the form or its host may hold (hover, capture, cursor,
// modal, popup, focus, timers) is dropped first, while the control still has its owner. With
// duplicate ids this finds the lowest control, whereas findControl returns the topmost.
Control* Form::detachControl(int32_t id) {
    const auto it = std::find_if(controls.begin(), controls.end(), [&](Control* c) { return c->id == id; });
    if (it == controls.end()) return nullptr;
    Control* c = *it;
    if (hoverControl == c) hoverControl = nullptr;
    if (hoverCandidate == c) hoverCandidate = nullptr;
    if (captureControl == c) {
        captureControl = nullptr;
        if (host != nullptr) host->releaseCapture();
    }
    if (cursorControl == c) restoreCursor();
    if (modalControl == c) endModalControl();
    if (host != nullptr && host->popupControl() == c) host->closePopup();
    if (c->hasFocus) setControlFocus(c, false);
    // Kept aside because the area is invalidated only after the control has lost its owner and
    // left the list.
    const GP::Rect area = c->rect;
    c->clearOwner();
    // Handlers above may have moved it.
    const int32_t at = indexOf(c);
    if (at >= 0) controls.erase(controls.begin() + at);
    // A timer entry must never outlive its control.
    std::erase_if(timerSubscriptions, [&](const TimerSubscription& s) { return s.control == c; });
    markWalkChanged();
    invalidateRect(area);
    opaqueChanged();
    return c;
}

void Form::removeControl(int32_t id) {
    detachControl(id);
}

// For an unknown id detachControl returns null, and deleting null does nothing.
void Form::deleteControl(int32_t id) {
    delete detachControl(id);
}

void Form::deleteAllControls() {
    invalidateAll();
    // The pointer fields are cleared in one go because no control survives this call. Focus is
    // given up control by control below, since it is the host that keeps it.
    captureControl = hoverControl = hoverCandidate = cursorControl = nullptr;
    endModalControl();
    while (!controls.empty()) {
        Control* c = controls.back();
        controls.pop_back();
        if (c->hasFocus) setControlFocus(c, false);
        c->clearOwner();
        delete c;
    }
    timerSubscriptions.clear();
    markWalkChanged();
    opaqueChanged();
}

// Meant to run after the visible or enabled flag has changed. A control that is now both visible
// and enabled keeps everything; one that lost either flag can no longer hold the capture, hover,
// cursor or modal state.
void Form::dropControlPointerState(Control* control) {
    if (isVisibleAndEnabled(control)) return;
    if (captureControl == control) {
        captureControl = nullptr;
        if (host != nullptr) host->releaseCapture();
    }
    if (hoverControl == control) hoverControl = nullptr;
    if (hoverCandidate == control) hoverCandidate = nullptr;
    if (cursorControl == control) restoreCursor();
    if (modalControl == control) endModalControl();
}

void Form::onControlEnabledChanged(Control* control) {
    dropControlPointerState(control);
    if (host != nullptr) host->onControlEnabledChanged(control);
}

void Form::onControlVisibilityChanged(Control* control) {
    dropControlPointerState(control);
    opaqueChanged();
    if (host != nullptr) host->onControlVisibilityChanged(control);
}

Control* Form::findControl(int32_t id) const {
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        if ((*it)->id == id) return *it;
    return nullptr;
}

// The right and bottom edges are exclusive: a control from 10 to 20 contains x = 10 but not x =
// 20, so two controls that touch never both claim the shared edge.
bool Form::isPointInControl(const Control& control, const Point& p) {
    const GP::Rect& r = control.rect;
    return !r.isEmpty() && r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

// Searches from the end of the list, so the topmost match wins. With enabledOnly a disabled
// control is looked through and one below it may be found.
Control* Form::findControlAt(const Point& p, bool enabledOnly) const {
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        Control* c = *it;
        if (c->visible && (!enabledOnly || c->enabled) && isPointInControl(*c, p)) return c;
    }
    return nullptr;
}

// ---- host services -----------------------------------------------------------------------------------

void Form::setControlFocus(Control* control, bool focused) {
    if (host != nullptr) host->setFocusControl(control, this, focused);
}

void Form::setPopupControl(Control* control, bool shown) {
    if (host != nullptr) host->setPopupControl(control, shown);
}

void Form::setPopupControlReleasingFocus(Control* control, bool shown) {
    if (host != nullptr) host->setPopupControlReleasingFocus(control, shown);
}

void Form::setCursor(Control* control, int32_t cursor) {
    cursorControl = control;
    if (host != nullptr) host->setCursorForm(this, cursor);
}

// Does nothing unless a control of this form set the cursor, so a form cannot undo a cursor that
// another form has set.
void Form::restoreCursor() {
    if (cursorControl == nullptr) return;
    cursorControl = nullptr;
    if (host != nullptr) host->restoreCursor();
}

// The host has one popup for all its forms, so it is closed only when its control is in this
// form's list. Without a popup, holdsControl gets null and answers false.
void Form::closePopupIfOwned() {
    if (host == nullptr) return;
    if (Control* popup = host->popupControl(); holdsControl(popup)) host->closePopup();
}

void Form::onHostChanged() {
    for (size_t i = 0; i < controls.size(); ++i)
        controls[i]->onHostChanged();
}

// The previous capture is given back to the host before the new one is requested, and the field is
// cleared before that call, so code reached from the release does not see the old captor.
void Form::setMouseCapture(Control* control) {
    if (captureControl == control) return;
    if (captureControl != nullptr) {
        captureControl = nullptr;
        if (host != nullptr) host->releaseCapture();
    }
    captureControl = control;
    if (host != nullptr) host->setCaptureForm(this);
}

void Form::setModalControl(Control* control, int32_t value) {
    modalControl = control;
    if (host != nullptr) host->setModalForm(this, value);
}

void Form::endModalControl() {
    if (modalControl == nullptr) return;
    modalControl = nullptr;
    if (host != nullptr) host->endModalForm(this);
}

void Form::releaseMouseCapture() {
    // A form that shows pages (a stacked form) holds the capture for one of them: it must end there too,
    // or the page's control would keep a capture its host no longer routes.
    if (auto* pages = dynamic_cast<FormContainer*>(this); pages != nullptr && pages->captureForm != nullptr)
        pages->releaseCapture();
    if (captureControl == nullptr) return;
    captureControl = nullptr;
    if (host != nullptr) host->releaseCapture();
}

// The countdown starts at the full period. Subscribing the same control and timer id twice makes
// two entries, and unsubscribeTimer removes just one of them per call.
void Form::subscribeTimer(Control* control, int32_t timerId, int32_t period) {
    timerSubscriptions.push_back({control, timerId, period, period});
}

void Form::unsubscribeTimer(Control* control, int32_t timerId) {
    const auto it = std::find_if(timerSubscriptions.begin(), timerSubscriptions.end(),
                                 [&](const auto& s) { return s.control == control && s.timerId == timerId; });
    if (it != timerSubscriptions.end()) timerSubscriptions.erase(it);
}

Frame* Form::frame() const {
    return host != nullptr ? host->getFrame() : nullptr;
}

// Climbs from the host through the parent containers to the nearest form manager, so it also works
// for a form nested inside a stacked form. Null when the form has no host or no manager is in the
// chain.
FormManager* Form::formManager() const {
    for (FormContainer* c = host; c != nullptr; c = c->parent)
        if (auto* manager = dynamic_cast<FormManager*>(c)) return manager;
    return nullptr;
}

PictureManager* Form::pictureManager() const {
    return resourceManager != nullptr ? resourceManager->pictureManager() : nullptr;
}

FontManager* Form::fontManager() const {
    return resourceManager != nullptr ? resourceManager->fontManager() : nullptr;
}

void Form::pointToScreen(Point& p) {
    if (host != nullptr) host->pointToScreen(this, p);
}
void Form::pointToWindow(Point& p) {
    if (host != nullptr) host->pointToWindow(this, p);
}
void Form::pointToFrame(Point& p) {
    if (host != nullptr) host->pointToFrame(this, p);
}
void Form::rectToScreen(GP::Rect& r) {
    if (host != nullptr) host->rectToScreen(this, r);
}
void Form::rectToWindow(GP::Rect& r) {
    if (host != nullptr) host->rectToWindow(this, r);
}
void Form::rectToFrame(GP::Rect& r) {
    if (host != nullptr) host->rectToFrame(this, r);
}
void Form::pointToOverlay(Point& p) {
    if (host != nullptr) host->pointToOverlay(this, p);
}
void Form::rectToOverlay(GP::Rect& r) {
    if (host != nullptr) host->rectToOverlay(this, r);
}
void Form::rectToContainer(GP::Rect& r) {
    if (host != nullptr) host->rectToContainer(this, r);
}
void Form::pointToContainer(Point& p) {
    if (host != nullptr) host->pointToContainer(this, p);
}

// ---- walks and routing -------------------------------------------------------------------------------

bool Form::deliver(Control* control, Control* resume, uint32_t id, UIA::EventData* data, bool& answer) {
    // The record lives on a stack because a handler can start another walk over the same form.
    // After the call it is read again from the back of the vector, since nested pushes may have
    // moved the storage. A change seen by an inner walk is passed to the outer one, whose index
    // points into the same list.
    walkRecords.push_back({false, resume});
    answer = control->handleEvent(id, data);
    const WalkRecord record = walkRecords.back();
    walkRecords.pop_back();
    if (record.changed && !walkRecords.empty()) walkRecords.back().changed = true;
    return record.changed;
}

// Visits the visible controls from top to bottom and combines their answers with "or"; with
// stopAtFirst the first true answer ends the walk.
bool Form::broadcast(uint32_t id, UIA::EventData* data, bool enabledOnly, bool stopAtFirst) {
    bool result = false;
    int32_t i = static_cast<int32_t>(controls.size()) - 1;
    while (i >= 0) {
        Control* c = controls[static_cast<size_t>(i)];
        // Remembered before delivery because the handler may delete c, which must not be touched
        // afterwards if the list has changed.
        Control* next = i > 0 ? controls[static_cast<size_t>(i) - 1] : nullptr;
        if (!c->visible || (enabledOnly && !c->enabled)) {
            --i;
            continue;
        }
        bool answer = false;
        const bool changed = deliver(c, next, id, data, answer);
        result = result || answer;
        if (answer && stopAtFirst) return true;
        if (!changed) {
            --i;
            continue;
        }
        if (next == nullptr) break;
        // Finds the place again by address. With A, B, C in the list and C deleted by its own
        // handler, next is B, now at index 1, and the walk goes on there. If next was removed as
        // well, indexOf gives -1 and the walk ends.
        i = indexOf(next);
    }
    return result;
}

// Offers the event to the controls under the point, topmost first, until one answers. Unlike
// broadcast it always stops at the first true answer.
bool Form::pointWalk(uint32_t id, UIA::EventData* data, int32_t x, int32_t y, bool enabledOnly) {
    const Point p{x, y};
    int32_t i = static_cast<int32_t>(controls.size()) - 1;
    while (i >= 0) {
        Control* c = controls[static_cast<size_t>(i)];
        if (!c->visible || (enabledOnly && !c->enabled) || !isPointInControl(*c, p)) {
            --i;
            continue;
        }
        bool answer = false;
        const bool changed = deliver(c, c, id, data, answer);
        if (answer) return true;
        if (!changed) {
            --i;
            continue;
        }
        // After a change the walk continues below c. If c itself is gone it starts again at the
        // top, so controls that have already declined may be asked once more. Only the address of
        // c is compared, so this holds for a deleted control too.
        const int32_t at = indexOf(c);
        i = at >= 0 ? at - 1 : static_cast<int32_t>(controls.size()) - 1;
    }
    return false;
}

bool Form::onEvent(uint32_t id, UIA::EventData* data) {
    if (id == UIA::EventId::timer) {
        // The size is read again on each pass because a handler may subscribe or unsubscribe while
        // the loop runs.
        for (size_t i = 0; i < timerSubscriptions.size(); ++i) {
            TimerSubscription& s = timerSubscriptions[i];
            // An entry fires on the tick that finds its countdown at zero. With a period of 3,
            // three ticks count 3 down to 0 and the fourth fires and reloads it; a period of 0
            // fires on every tick.
            if (s.countdown != 0) {
                --s.countdown;
                continue;
            }
            s.countdown = s.period;
            // The handler may change the list; nothing of the entry is used afterwards.
            s.control->handleEvent(UIA::EventId::timer, data);
        }
        return true;
    }
    if (id >= 1000 && id <= 1099) return handleMouseEvent(id, static_cast<UIA::MouseEventData*>(data));
    // This range goes to visible and enabled controls only and ends at the first that answers. Ids
    // that reach the default case below go to every visible control, disabled ones included, with
    // no early stop.
    if (id >= 1100 && id <= 1199) return broadcast(id, data, true, true);
    switch (id) {
    case ControlEvent::changed:
        // Only a control that holds the capture hears of this, and it hears before the capture
        // ends. If its handler has already released the capture, the call after it finds the field
        // empty and leaves the host alone.
        if (Control* c = captureControl) {
            c->handleEvent(ControlEvent::changed, data);
            releaseMouseCapture();
        }
        return true;
    case ControlEvent::focus:
        setPopupControlReleasingFocus(nullptr, false);
        return true;
    case ControlEvent::hintQuery: {
        auto* query = static_cast<HintQueryEventData*>(data);
        if (query == nullptr) return false;
        // Disabled controls are asked too, so they can still explain themselves. The form's own
        // name is only a fallback, marked with formName so that the asker can tell it from a real
        // hint.
        if (pointWalk(id, data, query->x, query->y, false)) return true;
        if (name.empty()) return false;
        query->text = name;
        query->answered = true;
        query->formName = true;
        return true;
    }
    case UIA::EventId::dragOver: {
        auto* drag = static_cast<UIA::DragOverEventData*>(data);
        if (drag == nullptr) return false;
        return pointWalk(id, data, drag->x, drag->y, true);
    }
    case UIA::EventId::drop:
    case UIA::EventId::dragLeave:
        return false;
    default:
        return broadcast(id, data, false, false);
    }
}

// Enter and leave only update the form's own state and are never answered. Button, move and wheel
// go to the captor if there is one, otherwise down through the controls under the pointer, after
// which the hover change is worked out and sent.
bool Form::handleMouseEvent(uint32_t id, UIA::MouseEventData* data) {
    if (id == UIA::EventId::mouseEnter) {
        pointerInside = true;
        return false;
    }
    if (id == UIA::EventId::mouseLeave) {
        pointerInside = false;
        // The hovered control gets its leave before the hover fields are cleared, and it gets a
        // copy of the record, so what it writes there does not reach the caller.
        if (Control* h = hoverControl) {
            UIA::MouseEventData leave = pointerRecord(data);
            h->handleEvent(UIA::EventId::mouseLeave, &leave);
        }
        hoverControl = hoverCandidate = nullptr;
        if (cursorControl != nullptr) restoreCursor();
        return false;
    }
    if (id != UIA::EventId::mouseButton && id != UIA::EventId::mouseMove && id != UIA::EventId::mouseWheel)
        return false;
    if (data == nullptr) return false;
    // The captor gets the event wherever the pointer is, and the hover state stays frozen until
    // the capture ends.
    if (captureControl != nullptr) return captureControl->handleEvent(id, data);

    hoverCandidate = nullptr;
    bool result = false;
    const Point p{data->x, data->y};
    int32_t i = static_cast<int32_t>(controls.size()) - 1;
    while (i >= 0) {
        Control* c = controls[static_cast<size_t>(i)];
        if (!c->enabled || !isPointInControl(*c, p)) {
            --i;
            continue;
        }
        Control* next = i > 0 ? controls[static_cast<size_t>(i) - 1] : nullptr;
        // The topmost enabled control under the pointer becomes the hover candidate even when a
        // lower one answers. If B lies over A and declines a click that A takes, the result is
        // true, yet B is the one that gets the enter.
        if (hoverCandidate == nullptr) hoverCandidate = c;
        bool answer = false;
        const bool changed = deliver(c, next, id, data, answer);
        if (answer) {
            result = true;
            break;
        }
        if (!changed) {
            --i;
            continue;
        }
        if (next == nullptr) break;
        i = indexOf(next);
    }

    // Each handler below may delete controls; the removal clears the pointer fields it names.
    if (hoverCandidate != hoverControl) {
        UIA::MouseEventData crossing = pointerRecord(data);
        if (Control* old = hoverControl) {
            old->handleEvent(UIA::EventId::mouseLeave, &crossing);
            if (cursorControl != nullptr) restoreCursor();
        }
        if (Control* entered = hoverCandidate) entered->handleEvent(UIA::EventId::mouseEnter, &crossing);
        // Taken from the field rather than from the local variable: if the enter handler removed
        // the control, detachControl has set hoverCandidate to null, and the hover must end up
        // null as well.
        hoverControl = hoverCandidate;
        hoverCandidate = nullptr;
    } else {
        hoverCandidate = nullptr;
    }
    return result;
}

// ---- focus -------------------------------------------------------------------------------------------

Control* Form::findFocusTargetAt(const Point& p, int32_t& part) {
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        Control* c = *it;
        if (!c->enabled || !isPointInControl(*c, p)) continue;
        if (c->isFocusable()) {
            const int32_t t = c->tabIndexAt(p.x, p.y);
            if (t >= 0) {
                part = t;
                return c;
            }
        } else if (FormContainer* inner = c->asFormContainer()) {
            // A container that is not focusable ends the search whatever it answers, so a null
            // from inside it does not let controls underneath be found. A focusable control with a
            // negative tab index at the point, by contrast, lets the search go on below it.
            return inner->findFocusTargetAt(p, part);
        }
    }
    return nullptr;
}

Control* Form::findControlByTabIndex(int32_t n) {
    // -1 stands for no tab index and must not match a control.
    if (n == -1) return nullptr;
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        Control* c = *it;
        if (c->isFocusable()) {
            if (c->hasTabIndex(n)) return c;
        } else if (FormContainer* inner = c->asFormContainer()) {
            // Here an inner container that finds nothing does not end the search, unlike in
            // findFocusTargetAt, because a tab index is not bound to a place.
            if (Control* found = inner->findControlByTabIndex(n)) return found;
        }
    }
    return nullptr;
}

// ---- opening, closing, sizes -------------------------------------------------------------------------

GP::Rect Form::formRect() const {
    return {0, 0, size.width, size.height};
}

// Also runs again on a form that is already open, whenever its background changes. The picture has
// to be loaded first, because both the transparency and the fitted size are derived from it.
void Form::open() {
    background.loadPicture(pictureManager(), backgroundLoadFlag ? 1 : 0);
    const UIA::Picture* picture = background.picture.get();
    switch (background.kind) {
    case DETAIL::PanelItem::NoPanel:
        transparent = true;
        break;
    case DETAIL::PanelItem::SolidPanel:
        // The top byte is the alpha value: 0x80FFFFFF gives 0x80, below 0xFF, and makes the form
        // transparent, while 0xFFFFFFFF leaves it opaque.
        transparent = (background.colour >> 24) < 0xFF;
        break;
    case DETAIL::PanelItem::PicturePanel:
    case DETAIL::PanelItem::StretchedPanel:
        transparent = picture != nullptr && picture->hasAlpha;
        break;
    default:
        transparent = false;
        break;
    }
    GP::Rect fitted = formRect();
    background.fitRectToPicture(fitted);
    // The rectangle starts at 0, 0, so its right and bottom edges serve as width and height.
    size = {fitted.right, fitted.bottom};
    // A form of fixed size has no smaller or other default size than its present one; a resizable
    // form keeps the values it was given.
    if (!resizable) defaultSize = minimumSize = size;
    if (host != nullptr) host->syncFormEntry(this);
    const bool wasOpen = isOpen;
    isOpen = true;
    // Opening again only refreshes the background and sizes; the controls already have their owner
    // from the first time.
    if (!wasOpen)
        for (size_t i = 0; i < controls.size(); ++i)
            controls[i]->setOwner(this);
    opaqueChanged();
}

// Gives up popup, modal state, focus and the background picture but keeps the controls in the
// list, so the form can be opened again. The host-side steps are skipped when host is null, which
// is what the destructor relies on.
void Form::close() {
    closePopupIfOwned();
    endModalControl();
    captureControl = hoverControl = hoverCandidate = cursorControl = nullptr;
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i]->hasFocus) setControlFocus(controls[i], false);
    background.releasePicture(pictureManager());
    isOpen = false;
}

void Form::setShown(bool value) {
    shown = value;
    if (value) return;
    closePopupIfOwned();
    releaseMouseCapture();
    restoreCursor();
    // The hover fields are cleared before the leave is sent, so the handler already sees a form
    // without a hovered control, and the control is not left believing that the pointer is over
    // it.
    Control* h = hoverControl;
    hoverControl = hoverCandidate = nullptr;
    if (h != nullptr) {
        UIA::MouseEventData leave;
        h->handleEvent(UIA::EventId::mouseLeave, &leave);
    }
}

void Form::setSize(int32_t width, int32_t height) {
    if (Size{width, height} == size) return;
    if (resizable) {
        width = std::max(width, minimumSize.width);
        height = std::max(height, minimumSize.height);
        // Compared again after clamping: with a minimum and current size of 200 by 100, a request
        // for 150 by 80 becomes 200 by 100 and must not cause a relayout or repaint.
        if (Size{width, height} == size) return;
        const Size old = size;
        size = {width, height};
        relayoutControls(old.width, old.height);
    } else {
        // A form that is not resizable takes the size as given, without a minimum, and its
        // controls stay where they are.
        size = {width, height};
    }
    invalidateAll();
    opaqueChanged();
}

// Adapts each control to the change from the old size to the current one, so size must already
// hold the new values. The low four bits of sizingFlags choose the horizontal mode and the
// multiple of 16 the vertical one; flags of 33 mean horizontal 1 and vertical 2. Flags of 64 or
// more have no vertical mode.
void Form::relayoutControls(int32_t oldWidth, int32_t oldHeight) {
    const int32_t W = size.width, H = size.height;
    for (size_t i = 0; i < controls.size(); ++i) {
        Control* c = controls[i];
        const uint32_t flags = c->sizingFlags;
        const uint32_t horizontal = flags & 0xF;
        const uint32_t vertical = flags >= 16 && flags < 64 ? flags / 16 : 0;
        GP::Rect r = c->rect;
        bool applied = true;
        // Mode 1 stretches, mode 2 moves with the far edge, mode 3 moves with the centre. When the
        // width grows from 100 to 160, a control from 10 to 30 ends at 10 to 90, 70 to 90 or 40 to
        // 60 respectively.
        switch (horizontal) {
        case 1:
            r.right += W - oldWidth;
            break;
        case 2:
            r.left += W - oldWidth;
            r.right += W - oldWidth;
            break;
        case 3:
            // Halving each width separately keeps rounding errors from adding up. Going from 100
            // to 101 to 102 shifts by 0 and then 1, the same as one step from 100 to 102; halving
            // each difference would shift by 0 twice.
            r.left += W / 2 - oldWidth / 2;
            r.right += W / 2 - oldWidth / 2;
            break;
        default:
            applied = false;
            break;
        }
        switch (vertical) {
        case 1:
            r.bottom += H - oldHeight;
            applied = true;
            break;
        case 2:
            r.top += H - oldHeight;
            r.bottom += H - oldHeight;
            applied = true;
            break;
        case 3:
            r.top += H / 2 - oldHeight / 2;
            r.bottom += H / 2 - oldHeight / 2;
            applied = true;
            break;
        default:
            break;
        }
        if (applied) c->setRect(r);
    }
}

void Form::setBackgroundKind(uint32_t kind) {
    if (!background.setKind(kind)) return;
    // A different background can change both the transparency and the fitted size, and open() is
    // where they are worked out.
    if (isOpen) open();
    invalidateAll();
}

void Form::setBackgroundColour(uint32_t argb) {
    if (!background.setColour(argb)) return;
    if (isOpen) open();
    invalidateAll();
}

void Form::setOpaqueMode(int32_t mode) {
    // Setting the cached mode once more is a request to rebuild the cache, for a case where the
    // opaque areas changed without the form being told.
    if (mode == OpaqueCached && opaqueMode == OpaqueCached) {
        opaqueStale = true;
        if (transparent && host != nullptr) host->onFormOpaqueChanged(this);
    }
    opaqueMode = mode;
}

void Form::setResizable(bool value, Size minimum) {
    resizable = value;
    // The minimum passed in counts only when resizing is switched on; switching it off pins the
    // minimum to the current size.
    minimumSize = value ? minimum : size;
}

void Form::moveControls(int32_t dx, int32_t dy) {
    if (dx != 0 || dy != 0) {
        for (size_t i = 0; i < controls.size(); ++i) {
            GP::Rect r = controls[i]->rect;
            r.left += dx;
            r.right += dx;
            r.top += dy;
            r.bottom += dy;
            controls[i]->setRect(r);
        }
    }
    opaqueChanged();
}

// ---- dirty and opaque areas, painting ----------------------------------------------------------------

void Form::invalidateRegion(const GP::Region& region) {
    // While the whole form is marked dirty, single areas add nothing and are not collected.
    if (!allDirty) dirtyRegion.unite(dirtyRegion, region);
}

void Form::invalidateRect(const GP::Rect& r) {
    if (!allDirty) dirtyRegion.addRect(r);
}

// Hands out the area to repaint and resets it in the same step, so a caller must paint what it
// receives: a second call reports only what became dirty since.
bool Form::getDirtyRegion(GP::Region& out) {
    if (allDirty) {
        // The controls' own dirty state is cleared as well, otherwise the next call would report
        // areas this full repaint already covers.
        clearDirty();
        setRegionToRect(out, formRect());
        return true;
    }
    out.moveFrom(dirtyRegion);
    GP::Region part;
    for (Control* c : controls) {
        // A hidden control is skipped before its flags are taken, so they are still pending when
        // it is shown again.
        if (!c->visible) continue;
        const uint32_t flags = c->takeDirtyFlags();
        if (c->getDirtyRegion(part, flags)) out.unite(out, part);
    }
    return !out.isEmpty();
}

void Form::clearDirty() {
    allDirty = false;
    setRegionToRect(dirtyRegion, {});
    for (Control* c : controls)
        c->clearDirty();
}

// Tells which part of the form hides whatever lies behind it. When neither mode below applies, the
// result is false and out is left as it was, so the caller must check the answer before using the
// region.
bool Form::getOpaqueRegion(GP::Region& out) {
    if (!transparent) {
        setRegionToRect(out, formRect());
        return true;
    }
    if (opaqueMode == OpaqueComputed) {
        setRegionToRect(out, {});
        bool any = false;
        GP::Region part;
        for (Control* c : controls) {
            if (c->visible && c->getOpaqueRegion(part)) {
                out.unite(out, part);
                any = true;
            }
        }
        return any;
    }
    if (opaqueMode == OpaqueCached) {
        if (opaqueStale) refreshOpaqueCache();
        layerOpaque[0].copyTo(out);
        return !out.isEmpty();
    }
    return false;
}

// Fills layerOpaque so that entry k holds the opaque areas of the visible controls on layer k and
// above. It runs from the top layer down, each level starting as a copy of the one over it. With
// three layers, entry 2 covers layer 2, entry 1 layers 1 and 2, and entry 0 all three.
void Form::refreshOpaqueCache() {
    GP::Region part;
    for (int32_t k = layerCount - 1; k >= 0; --k) {
        GP::Region& level = layerOpaque[k];
        if (k == layerCount - 1)
            setRegionToRect(level, {});
        else
            layerOpaque[k + 1].copyTo(level);
        for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
            const Control* c = *it;
            if (c->visible && c->layer == static_cast<uint32_t>(k) && c->getOpaqueRegion(part))
                level.unite(level, part);
        }
    }
    opaqueStale = false;
}

void Form::paintBackgroundRect(UIA::Picture& picture, const GP::Rect& form, const GP::Rect& clip) {
    const GP::Rect c = UIA::intersection(form, clip);
    if (c.isEmpty()) return;
    // The full form rectangle is passed along with the clip, so the background is laid out against
    // the form and not against the piece being repainted.
    background.draw(picture, form, 0, c);
}

bool Form::paintBackground(UIA::Picture& picture, const GP::Region& region) {
    const Size s = getSize();
    const GP::Rect form{0, 0, std::max(s.width, size.width), std::max(s.height, size.height)};
    if (opaqueMode == OpaqueComputed) {
        // The computed mode uses entry 0 of the cache as its working region and rebuilds it on
        // every paint.
        GP::Region& all = layerOpaque[0];
        setRegionToRect(all, {});
        GP::Region part;
        for (Control* c : controls)
            if (c->visible && c->getOpaqueRegion(part)) all.unite(all, part);
    }
    const bool useOpaque = opaqueMode != OpaqueNone && !layerOpaque[0].isEmpty();
    forEachRect(region, [&](const GP::Rect& r) {
        // Only a rectangle that lies wholly under opaque controls is left out. One that is partly
        // covered is painted in full, and the controls are then drawn over it.
        if (useOpaque && layerOpaque[0].classifyRect(r) == GP::Region::rectInside) return;
        paintBackgroundRect(picture, form, r);
    });
    return true;
}

bool Form::paint(UIA::Picture& picture, const GP::Region& region) {
    // Has to come before the background, which already reads entry 0 of the cache.
    if (opaqueMode == OpaqueCached && opaqueStale) refreshOpaqueCache();
    paintBackground(picture, region);
    GP::Region area, clip;
    for (size_t i = 0; i < controls.size(); ++i) {
        Control* c = controls[i];
        if (!c->visible || c->rect.isEmpty()) continue;
        if (region.classifyRect(c->rect) == GP::Region::rectOutside) continue;
        setRegionToRect(area, c->rect);
        clip.intersect(region, area);
        // Removes what opaque controls on higher layers will cover anyway. The top layer has
        // nothing above it, and its index plus one would lie outside the array. Controls on the
        // same layer are not subtracted from each other.
        if (opaqueMode == OpaqueCached && c->layer < layerCount - 1)
            clip.subtract(clip, layerOpaque[c->layer + 1]);
        if (clip.isEmpty()) continue;
        c->paint(picture, clip);
    }
    return true;
}

// ---- loading and the FRM record ----------------------------------------------------------------------

bool Form::loadFromResource(int32_t id) {
    // Stays -1 when the resource cannot be opened. The id is set before the record is read because
    // readControlRecord needs it to map the control ids.
    formId = -1;
    deleteAllControls();
    close();
    if (resourceManager == nullptr) return false;
    std::unique_ptr<GP::Stream> stream = resourceManager->openResource(static_cast<uint32_t>(id), "FRM");
    if (!stream) return false;
    formId = id;
    const bool read = readFromResource(*stream);
    stream.reset();
    if (!read) {
        // A half-read form is never opened: its controls would show a layout that does not exist.
        GP::debugTrace("+ZGL", "form resource " + std::to_string(id) + " could not be read");
        return false;
    }
    open();
    return true;
}

// Reads one control and adds it to the form. The control belongs to this function until addControl
// takes it, so each earlier way out deletes it.
bool Form::readControlRecord(GP::Stream& stream) {
    stream.readUInt32();
    const uint32_t controlId = stream.readUInt32();
    const std::string typeName = stream.readString();
    const std::string className = stream.readString();
    if (stream.hasFailed()) return false;
    // The specific class is tried first and the general type is the fallback. The class name is
    // kept even when only the type could be created, so writing the form again does not lose it.
    Control* c = className.empty() ? nullptr : createControl(className);
    if (c == nullptr) c = createControl(typeName);
    if (c == nullptr) return false;
    if (!className.empty()) c->className = className;
    // The control's own data is read before its mapped id is looked at, so the stream stands at
    // the next record even when this control is dropped.
    if (!c->readFromResource(stream)) {
        delete c;
        return false;
    }
    const uint32_t mapped = resourceManager != nullptr
                                ? resourceManager->mapControlId(static_cast<uint32_t>(formId), controlId)
                                : controlId;
    if (mapped == 0) {
        // Left out of this language's layout; nobody else holds it.
        delete c;
    } else {
        c->setId(static_cast<int32_t>(mapped));
        addControl(c);
    }
    return !stream.hasFailed();
}

// Each version adds to the one before: 1 has only a background picture id, 2 a full background
// record, 3 the size, 4 the controls, 5 the resizable flag with a minimum size, 6 the name. Fields
// an older record lacks keep their present values.
bool Form::readFromResource(GP::Stream& stream) {
    const uint32_t version = stream.readUInt32();
    // A version cut short is no version: the record fails rather than being judged by stray bytes.
    if (stream.hasFailed()) return false;
    if (version > recordVersion)
        GP::reportFatalError("Forms/Form_ZGL", 2112, "Invalid Form resource version!");
    if (version == 1) {
        const uint32_t pictureId = stream.readUInt32();
        if (background.setKind(DETAIL::PanelItem::PicturePanel) && isOpen) {
            open();
            invalidateAll();
        }
        // A closed form acquires its background when it opens.
        if (background.picture.setResourceId(pictureId, isOpen ? pictureManager() : nullptr,
                                             backgroundLoadFlag ? 1 : 0) &&
            isOpen) {
            open();
            invalidateAll();
        }
    } else {
        background.readFromResource(stream);
        if (version >= 3) {
            size.width = stream.readInt32();
            size.height = stream.readInt32();
        }
        if (version >= 5) {
            resizable = stream.readUInt8() != 0;
            if (resizable) {
                minimumSize.width = stream.readInt32();
                minimumSize.height = stream.readInt32();
                // The stored size becomes the default of a resizable form; for a fixed one open()
                // sets both default and minimum.
                defaultSize = size;
            }
        }
        if (version >= 6) name = stream.readString();
    }
    const int32_t count = stream.readInt32();
    deleteAllControls();
    for (int32_t i = 0; i < count; ++i) {
        // Control records are accepted from version 4 on, so an older record that announces any
        // controls is rejected.
        if (version < 4) return false;
        if (!readControlRecord(stream)) return false;
    }
    return !stream.hasFailed();
}

// Writes the newest layout, so the order of the fields must match what readFromResource expects
// for that version.
bool Form::writeToResource(GP::Stream& stream) {
    stream.writeUInt32(recordVersion);
    background.writeToResource(stream);
    stream.writeInt32(size.width);
    stream.writeInt32(size.height);
    stream.writeUInt8(resizable ? 1 : 0);
    if (resizable) {
        stream.writeInt32(minimumSize.width);
        stream.writeInt32(minimumSize.height);
    }
    stream.writeString(name);
    // The count precedes the records, so it has to apply the same test as the loop below. With ids
    // 5, -1 and 7 it writes 2, and the control with id -1 is left out; a mismatch would make the
    // reader run past the end or stop early.
    const auto written =
        std::count_if(controls.begin(), controls.end(), [](Control* c) { return c->id >= 0; });
    stream.writeInt32(static_cast<int32_t>(written));
    for (Control* c : controls) {
        if (c->id < 0) continue;
        if (stream.hasFailed()) return false;
        stream.writeUInt32(1);
        stream.writeUInt32(static_cast<uint32_t>(c->id));
        stream.writeString(c->typeName);
        stream.writeString(c->className);
        if (!c->writeToResource(stream)) return false;
    }
    return !stream.hasFailed();
}

} // namespace OV::ZGL
