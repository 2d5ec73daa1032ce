// The control base: events, invalidation, painting, listeners and the base record.
#include "zgl/Core/src/Controls/Control_ZGL.h"

#include "framework/PictureCombiner_UIA.h"
#include "gp/FatalError_GP.h"
#include "zgl/Core/src/Detail/TextPanelItem_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"

#include <algorithm>

namespace OV::ZGL {

// Holds the state of one rectangle of a form and turns changes to it into redraws and
// notifications. Setters compare with the present value, store the new one and then tell the owner
// form, so the form already sees the new state. invalidate only collects bits in dirtyFlags;
// painting happens later, when paint is called with a region. The owner pointer is null while the
// control is detached, and calls that need the form then do nothing beyond the local change.
// Events arrive in handleEvent, and what listeners should hear goes out through notifyListeners.
bool Control::handleEvent(uint32_t eventId, UIA::EventData* data) {
    switch (eventId) {
    case UIA::EventId::mouseButton: {
        const auto* mouse = static_cast<const UIA::MouseEventData*>(data);
        // Button 1 with any action but 2 asks the form to move the focus, even when this control
        // takes none: acceptsFocus goes along as an argument. The false answer leaves the press
        // open for further handling.
        if (mouse != nullptr && mouse->buttonOrDelta == 1 && mouse->actionOrVertical != 2 && owner != nullptr)
            owner->setControlFocus(this, acceptsFocus);
        return false;
    }
    case ControlEvent::changed:
        return false;
    case ControlEvent::focus:
        commitEdit();
        return true;
    case ControlEvent::hintQuery: {
        auto* query = static_cast<HintQueryEventData*>(data);
        // Without a hint the record stays untouched and unanswered, so another receiver can still
        // fill it.
        if (hintText.empty() || query == nullptr) return false;
        query->answered = true;
        query->text = hintText;
        return true;
    }
    case ControlEvent::focusMoved: {
        if (!acceptsFocus) return true;
        const auto* record = static_cast<const FocusEventData*>(data);
        const bool focused = record != nullptr && record->control == this;
        // A missing record counts as focus lost. Only a real change redraws and notifies;
        // listeners read the new state from row, 1 for gained and 0 for lost.
        if (focused != hasFocus) {
            hasFocus = focused;
            invalidate(0);
            ControlEventData note(0, nullptr);
            note.row = focused ? 1 : 0;
            notifyListeners(ControlEvent::focus, &note, false);
        }
        return true;
    }
    default:
        return false;
    }
}

void Control::setLayer(uint32_t value) {
    if (value > 7) value = 6;
    if (value == layer) return;
    layer = value;
    if (owner != nullptr) owner->onControlLayerChanged(this);
}

void Control::bringToFront() {
    if (owner != nullptr) owner->bringControlToFront(this);
}

void Control::setRect(const GP::Rect& r) {
    if (r == rect) return;
    if (owner != nullptr && visible) {
        GP::Region oldArea, newArea, uncovered;
        setRegionToRect(oldArea, rect);
        setRegionToRect(newArea, r);
        // Only the strip that the control leaves is handed to the owner: moving from x 0..100 to x
        // 30..130 uncovers x 0..30. The new place is covered by the control's own invalidate
        // below.
        uncovered.subtract(oldArea, newArea);
        rect = r;
        owner->invalidateRegion(uncovered);
    } else {
        rect = r;
    }
    // The owner's per-layer opaque areas were built from the old rectangle.
    if (owner != nullptr) owner->opaqueStale = true;
    invalidate(0);
}

bool Control::getOpaqueRegion(GP::Region& out) const {
    if (isTransparent()) return false;
    setRegionToRect(out, rect);
    return true;
}

void Control::setEnabled(bool value) {
    if (value == enabled) return;
    enabled = value;
    if (owner != nullptr) owner->onControlEnabledChanged(this);
}

void Control::setVisible(bool value) {
    if (value == visible) return;
    visible = value;
    if (visible)
        invalidate(0);
    else if (owner != nullptr)
        owner->invalidateRect(rect);
    if (owner != nullptr) owner->onControlVisibilityChanged(this);
}

int32_t Control::tabIndexAt(int32_t x, int32_t y) const {
    (void)x;
    (void)y;
    return tabIndex(0);
}

void Control::setTabIndex(int32_t index) {
    tabIndex_ = index;
    // Index -1 takes the control out of the tab order, so a focus mark still showing has to go
    // with it.
    if (index == -1 && focusMark_ != 0) {
        focusMark_ = 0;
        invalidate(0);
    }
}

void Control::setFocusMark(int32_t part, int32_t state) {
    (void)part;
    if (state == focusMark_) return;
    focusMark_ = state;
    invalidate(0);
}

void Control::invalidate(uint32_t flags) {
    // Bits add up until clearDirty or takeDirtyFlags zeroes them, so several changes between two
    // paints merge into one.
    dirtyFlags |= flags == 0 ? defaultDirtyFlags : flags;
}

bool Control::getDirtyRegion(GP::Region& out, uint32_t flags) const {
    // The flags come from the caller, not from dirtyFlags, so this still works after
    // takeDirtyFlags has zeroed the member. The base keeps no finer areas: any nonzero value means
    // the whole rectangle.
    if (flags == 0) return false;
    setRegionToRect(out, rect);
    return true;
}

bool Control::paint(UIA::Picture& picture, const GP::Region& region) {
    // draw runs once for each rectangle of the region, clipped to it, so an override must give the
    // same result on every call and must not advance any state. The focus mark follows in a pass
    // of its own to lie on top.
    forEachRect(region, [&](const GP::Rect& r) {
        UIA::ScopedPictureClip clip(picture, r);
        draw(picture);
    });
    if (isFocusable() && focusMarkPainter != nullptr) drawFocusMark(picture, region);
    return true;
}

void Control::removeListener(ControlListener* listener) {
    // addListener does not look for duplicates, and this takes out only the first match; an
    // unknown pointer is ignored. The list does not own its listeners, so one must be removed
    // before it is destroyed.
    const auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end()) listeners.erase(it);
}

bool Control::readFromResource(GP::Stream& stream) {
    const uint32_t version = stream.readUInt32();
    // A version cut short is no version: the record fails rather than being judged by stray bytes.
    if (stream.hasFailed()) return false;
    if (version > recordVersion)
        GP::reportFatalError(__FILE__, __LINE__, "Invalid Control resource version!");
    // Records before version 6 hold no rectangle, layer or hint, and those members keep their
    // values. The fields that are read and dropped keep the stream in step: version 3 is a string,
    // a word, the transparency word and one more word, while version 5 ends with the sizing flags
    // instead.
    if (version < 6) {
        stream.readCString();
        stream.readUInt32();
        if (version == 2) stream.readUInt32();
        if (version >= 3) transparent = stream.readUInt32() != 0;
        if (version == 3) stream.readUInt32();
        sizingFlags = version == 5 ? stream.readUInt32() : 0;
        return !stream.hasFailed();
    }
    GP::Rect r;
    r.left = stream.readInt32();
    r.top = stream.readInt32();
    r.right = stream.readInt32();
    r.bottom = stream.readInt32();
    // Going through the virtual setRect lets an override and an attached form learn of the new
    // rectangle.
    setRect(r);
    transparent = stream.readUInt8() != 0;
    sizingFlags = stream.readUInt32();
    layer = stream.readUInt32();
    if (version == 7) hintText = stream.readString();
    return !stream.hasFailed();
}

bool Control::writeToResource(GP::Stream& stream) {
    // Order and widths must match the version 7 branch of readFromResource. Transparency is one
    // byte here, not the 32-bit word of the old records.
    stream.writeUInt32(recordVersion);
    stream.writeInt32(rect.left);
    stream.writeInt32(rect.top);
    stream.writeInt32(rect.right);
    stream.writeInt32(rect.bottom);
    stream.writeUInt8(transparent ? 1 : 0);
    stream.writeUInt32(sizingFlags);
    stream.writeUInt32(layer);
    stream.writeString(hintText);
    return !stream.hasFailed();
}

bool Control::notifyListeners(uint32_t eventId, ControlEventData* record, bool stopAtFirst) {
    bool any = false;
    // At most the listeners present at the start, and never past the current end: a listener may add or
    // remove listeners while it is called.
    const size_t limit = listeners.size();
    for (size_t i = 0; i < limit && i < listeners.size(); ++i) {
        const bool handled = listeners[i]->onControlEvent(static_cast<uint32_t>(id), eventId, record);
        any = any || handled;
        // With stopAtFirst, later listeners hear nothing once one has handled the event; otherwise
        // the loop goes on and the result tells whether any did.
        if (handled && stopAtFirst) return true;
    }
    return any;
}

bool Control::notifyListenersWithValue(int32_t code, void* value) {
    ControlEventData record(code, value);
    return notifyListeners(ControlEvent::hintQuery, &record, false);
}

void Control::drawFocusMark(UIA::Picture& picture, const GP::Region& region) {
    if (focusMarkPainter == nullptr) return;
    forEachRect(region, [&](const GP::Rect& r) {
        UIA::ScopedPictureClip clip(picture, r);
        focusMarkPainter(picture, *this);
    });
}

void Control::captureMouse() {
    if (owner != nullptr) owner->setMouseCapture(this);
}

bool Control::releaseMouse() {
    if (owner != nullptr) owner->releaseMouseCapture();
    return true;
}

bool Control::hasMouseCapture() const {
    return owner != nullptr && owner->captureControl == this;
}

void Control::setFocus(bool focused) {
    if (!acceptsFocus) return;
    // Unlike the focusMoved event, this does not compare with the present state, so a repeated
    // call redraws and notifies again.
    hasFocus = focused;
    invalidate(0);
    ControlEventData note(0, nullptr);
    note.row = focused ? 1 : 0;
    notifyListeners(ControlEvent::focus, &note, false);
}

void Control::subscribeTimer(int32_t timerId, int32_t skip) {
    if (owner != nullptr) owner->subscribeTimer(this, timerId, skip);
}

void Control::unsubscribeTimer(int32_t timerId) {
    if (owner != nullptr) owner->unsubscribeTimer(this, timerId);
}

void Control::beginEdit(int32_t code, void* data) {
    if (++editDepth != 1) return;
    ControlEventData record(code, data);
    notifyListeners(ControlEvent::focusMoved, &record, false);
}

void Control::endEdit(int32_t code, void* data) {
    // A surplus end is ignored. A depth of -1 would bring the next beginEdit to 0 instead of 1,
    // and its start would go unannounced.
    if (editDepth == 0) return;
    if (--editDepth != 0) return;
    ControlEventData record(code, data);
    notifyListeners(ControlEvent::editEnded, &record, false);
}

bool Control::endAllEdits(int32_t code, void* data) {
    if (editDepth == 0) return false;
    // The depth is zeroed before listeners are called, so one that ends edits in its turn finds
    // none open and sends no second notice.
    editDepth = 0;
    ControlEventData record(code, data);
    return notifyListeners(ControlEvent::editEnded, &record, false);
}

bool Control::setFontId(DETAIL::FontRef& font, int32_t fontId) {
    FontManager* fonts = owner != nullptr ? owner->fontManager() : nullptr;
    return font.setResourceId(static_cast<uint32_t>(fontId), fonts, 0);
}

bool Control::loadItemResources(DETAIL::TextPanelItem& item) {
    if (owner == nullptr) return false;
    return item.acquireResources(owner->pictureManager(), owner->fontManager(), 0);
}

void Control::releasePicture(int32_t pictureId) {
    if (owner == nullptr) return;
    if (PictureManager* pictures = owner->pictureManager())
        pictures->release(static_cast<uint32_t>(pictureId));
}

void Control::mapPointToScreen(Point& p) {
    if (owner != nullptr) owner->pointToScreen(p);
}

} // namespace OV::ZGL
