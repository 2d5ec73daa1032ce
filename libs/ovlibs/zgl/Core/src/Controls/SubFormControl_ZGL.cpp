// Sub-form controls: attaching and detaching the embedded form, events and points shifted by the control's
// position, painting through a moved origin, and the container services passed up through the owner form.
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"

#include "framework/DragDrop_UIA.h"
#include "framework/PictureCombiner_UIA.h"
#include "gp/FatalError_GP.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Core/src/Forms/StackedForm_ZGL.h"

namespace OV::ZGL {

// Embeds a whole form in one control of another form, acting as a control towards the owner form
// and as a container towards the embedded one. Attaching creates the embedded form, or puts a kept
// one back, and detaching closes it without deleting it. Events, dirty regions and painting pass
// inward or outward shifted by the control's top-left corner, while focus, capture, modal state
// and coordinate conversions requested from inside climb to the owner form. Because the owner may
// itself sit in such a control, these calls can repeat level by level. The embedded form belongs
// to this control and is deleted here or when its id changes.
SubFormControl::~SubFormControl() {
    dropEmbeddedForm();
}

// The container entry is removed before the form is closed and deleted, so the container does not
// keep a pointer to a dead form. Calling this without a form does nothing.
void SubFormControl::dropEmbeddedForm() {
    if (embedded == nullptr) return;
    FormContainer::clear();
    embedded->close();
    delete embedded;
    embedded = nullptr;
}

// A null answer, for an empty class name, leaves the choice to setOwner, which then makes a plain
// Form. A name that createForm cannot resolve gives a plain Form here.
Form* SubFormControl::createEmbeddedForm() {
    if (formClassName.empty()) return nullptr;
    Form* form = createForm(formClassName);
    return form != nullptr ? form : new Form;
}

// An existing form is replaced at once if the control is attached, otherwise at the next
// attaching. If no form exists yet, the id is only stored for setOwner to use.
void SubFormControl::setFormId(uint32_t id) {
    if (id == formId) return;
    formId = id;
    if (embedded == nullptr) return;
    dropEmbeddedForm();
    if (owner != nullptr) setOwner(owner);
}

// Handles three cases: no form yet (create, load or size it), a form kept from an earlier
// attaching (add it again), and a form still in the container (only open it). An owner without a
// resource manager gets the base attaching but no embedded form.
void SubFormControl::setOwner(Form* form) {
    Control::setOwner(form);
    setParent(form != nullptr ? form->host : nullptr);
    if (form == nullptr || form->resourceManager == nullptr) return;
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (embedded == nullptr) {
        embedded = createEmbeddedForm();
        if (embedded == nullptr) embedded = new Form;
        embedded->setResourceManager(form->resourceManager);
        if (formId != 0) {
            const bool loaded = loadAndAddFormBelow(embedded, static_cast<int32_t>(formId), true);
            if (!loaded) {
                // A form that could not be had stays empty in the control's place rather than taking the
                // size of a form nobody designed.
                if (findEntry(embedded) == nullptr)
                    addForm(embedded, {0, 0, w, h}, true);
                else
                    resizeForm(embedded, w, h);
            } else if (embedded->resizable) {
                resizeForm(embedded, w, h);
            } else {
                // A form of fixed size dictates the control's size: a control at (10, 20) with a
                // 60 by 40 form ends at (70, 60). The base setRect is called because this class's
                // own would resize the form again.
                const Size s = embedded->getSize();
                Control::setRect({rect.left, rect.top, rect.left + s.width, rect.top + s.height});
            }
        } else {
            embedded->setSize(w, h);
            addForm(embedded, {0, 0, w, h}, true);
        }
    } else if (findEntry(embedded) == nullptr) {
        // Detaching emptied the container; the kept form comes back at the control's origin.
        const Size s = embedded->getSize();
        addForm(embedded, {0, 0, s.width, s.height}, true);
    }
    embedded->open();
    invalidate(0);
    // setOwner also runs on an attached control when setFormId replaces the form, so the flag
    // prevents a second subscription.
    if (!timerSubscribed) {
        subscribeTimer(0, 0);
        timerSubscribed = true;
    }
}

// Empties the container but keeps the embedded form, which is how setOwner later finds a form
// without an entry. The base detaching comes after the timer and the form have been dealt with,
// while the owner is still set.
void SubFormControl::clearOwner() {
    if (timerSubscribed) {
        unsubscribeTimer(0);
        timerSubscribed = false;
    }
    if (embedded != nullptr) embedded->close();
    FormContainer::clear();
    Control::clearOwner();
    setParent(nullptr);
}

// The container's parent and the form's entry are updated before the embedded form is told, so
// that it already finds the new host when it reacts.
void SubFormControl::onHostChanged() {
    setParent(owner != nullptr ? owner->host : nullptr);
    if (embedded == nullptr) return;
    syncFormEntry(embedded);
    embedded->onHostChanged();
}

// Most events go straight to the embedded form, and its answer is returned. Those carrying a point
// are shifted first, and a few are shared with the base control or held back.
bool SubFormControl::handleEvent(uint32_t eventId, UIA::EventData* data) {
    if (embedded == nullptr) return Control::handleEvent(eventId, data);
    // The embedded form's handling with the event's point in that form's coordinates, put back after.
    const auto inEmbedded = [&](int32_t& x, int32_t& y) {
        // The references point into the event record itself, so the embedded form sees the shifted
        // values through data. With the control at (30, 40), a point (35, 50) arrives as (5, 10)
        // and is restored for the caller.
        x -= rect.left;
        y -= rect.top;
        const bool handled = embedded->onEvent(eventId, data);
        x += rect.left;
        y += rect.top;
        return handled;
    };
    if (eventId >= 1000 && eventId <= 1099) {
        auto* mouse = static_cast<UIA::MouseEventData*>(data);
        return mouse == nullptr ? embedded->onEvent(eventId, data) : inEmbedded(mouse->x, mouse->y);
    }
    switch (eventId) {
    case UIA::EventId::dragOver: {
        auto* drag = static_cast<UIA::DragOverEventData*>(data);
        return drag == nullptr ? embedded->onEvent(eventId, data) : inEmbedded(drag->x, drag->y);
    }
    // These two are answered here as not handled and never reach the embedded form.
    case 1301:
    case 1303:
        return false;
    case ControlEvent::hintQuery: {
        // The embedded form is asked first; the base control answers only when that gave no usable
        // hint.
        auto* query = static_cast<HintQueryEventData*>(data);
        if (query != nullptr) {
            inEmbedded(query->x, query->y);
            // The embedded form's name is no hint: the control's own names what the panel edits.
            if (query->answered && !(query->formName && !hintText.empty())) return true;
            query->formName = false;
        }
        return Control::handleEvent(eventId, data);
    }
    case ControlEvent::changed:
        embedded->onEvent(eventId, data);
        // The embedded form hears of the change before a drag running through this control loses
        // its capture. The event counts as handled whatever the form answered.
        if (hasMouseCapture()) owner->releaseMouseCapture();
        return true;
    case ControlEvent::focusMoved:
        // Both levels must see a focus move, but only the embedded form's answer counts.
        Control::handleEvent(eventId, data);
        return embedded->onEvent(eventId, data);
    default:
        return embedded->onEvent(eventId, data);
    }
}

// The embedded form may not accept the requested size, so the control takes the size the form
// really has afterwards, keeping the new top-left corner. Asked for 200 by 100, a form that stays
// 120 by 80 makes the control 120 by 80. An unchanged rectangle skips the form altogether.
void SubFormControl::setRect(const GP::Rect& r) {
    GP::Rect target = r;
    if (!(r == rect) && embedded != nullptr) {
        embedded->invalidateAll();
        resizeForm(embedded, r.right - r.left, r.bottom - r.top);
        const Size s = embedded->getSize();
        target.right = target.left + s.width;
        target.bottom = target.top + s.height;
    }
    Control::setRect(target);
}

bool SubFormControl::isTransparent() const {
    return embedded == nullptr || embedded->isTransparent();
}

// The result is in the owner form's coordinates. A transparent embedded form can still contribute
// the opaque parts it reports, moved by the control's position.
bool SubFormControl::getOpaqueRegion(GP::Region& out) const {
    if (!isTransparent()) {
        setRegionToRect(out, rect);
        return true;
    }
    if (embedded == nullptr) return false;
    GP::Region inner;
    if (!embedded->getOpaqueRegion(inner)) return false;
    inner.translate(rect.left, rect.top);
    out.moveFrom(inner);
    return !out.isEmpty();
}

// With flags 0 only the embedded form's dirty parts count, and the answer is false if there are
// none. Any other value adds the control's whole rectangle and always answers true.
bool SubFormControl::getDirtyRegion(GP::Region& out, uint32_t flags) const {
    GP::Region inner;
    if (embedded != nullptr && embedded->getDirtyRegion(inner)) inner.translate(rect.left, rect.top);
    if (flags == 0) {
        out.moveFrom(inner);
        return !out.isEmpty();
    }
    GP::Region whole;
    setRegionToRect(whole, rect);
    out.unite(whole, inner);
    return true;
}

// Both levels are cleared together; otherwise getDirtyRegion would go on reporting the embedded
// form's parts.
void SubFormControl::clearDirty() {
    dirtyFlags = 0;
    if (embedded != nullptr) embedded->clearDirty();
}

bool SubFormControl::paint(UIA::Picture& picture, const GP::Region& region) {
    if (embedded != nullptr) {
        UIA::ScopedPictureClip keep(picture, rect);
        // The origin moves by the control's position and the region by the opposite amount, so
        // both are in the embedded form's coordinates: at (30, 40), a region starting at (30, 40)
        // starts at (0, 0).
        picture.setOrigin({picture.origin.x + rect.left, picture.origin.y + rect.top});
        GP::Region inner;
        // A copy is shifted because the base paint below still needs the caller's region
        // unshifted.
        region.copyTo(inner);
        inner.translate(-rect.left, -rect.top);
        embedded->paint(picture, inner);
    }
    return Control::paint(picture, region);
}

bool SubFormControl::readFromResource(GP::Stream& stream) {
    if (!Control::readFromResource(stream)) return false;
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || version == 0) return false;
    if (version > subFormRecordVersion)
        GP::reportFatalError(__FILE__, __LINE__, "Invalid SubForm control resource version!");
    // Only the name and id are stored here; the form itself is made at attaching. The order must
    // match writeToResource.
    formClassName = stream.readString();
    formId = stream.readUInt32();
    return !stream.hasFailed();
}

bool SubFormControl::writeToResource(GP::Stream& stream) {
    if (!Control::writeToResource(stream)) return false;
    stream.writeUInt32(subFormRecordVersion);
    stream.writeString(formClassName);
    stream.writeUInt32(formId);
    return !stream.hasFailed();
}

// ---- services for the embedded form ----------------------------------------------------------------------

void SubFormControl::onControlEnabledChanged(Control* control) {
    // Notices about the embedded form's controls go up unchanged and are dropped while the control
    // is detached.
    if (owner != nullptr) owner->onControlEnabledChanged(control);
}

void SubFormControl::onControlVisibilityChanged(Control* control) {
    if (owner != nullptr) owner->onControlVisibilityChanged(control);
}

void SubFormControl::setFocusControl(Control* control, Form* form, bool focused) {
    (void)form;
    // The owner form is told only the control; which embedded form it belongs to is not passed on.
    if (owner != nullptr) owner->setControlFocus(control, focused);
}

void SubFormControl::setPopupControl(Control* control, bool shown) {
    if (owner != nullptr) owner->setPopupControl(control, shown);
}

void SubFormControl::setPopupControlReleasingFocus(Control* control, bool shown) {
    if (owner != nullptr) owner->setPopupControlReleasingFocus(control, shown);
}

// Capture is held at two levels: the container notes which form has it, and this control captures
// the mouse in the owner form so that the events reach handleEvent. The second step runs even if
// the first reports no change.
bool SubFormControl::setCaptureForm(Form* form) {
    const bool changed = FormContainer::setCaptureForm(form);
    captureMouse();
    return changed;
}

bool SubFormControl::releaseCapture() {
    const bool released = FormContainer::releaseCapture();
    // Only this control's capture: the owner may have given it to another control meanwhile.
    if (hasMouseCapture()) owner->releaseMouseCapture();
    return released;
}

// For the owner form the modal element is this control, not the form inside it, so modality is
// passed on one level at a time.
void SubFormControl::makeModal(int32_t value) {
    if (owner != nullptr) owner->setModalControl(this, value);
}

void SubFormControl::setModalForm(Form* form, int32_t value) {
    FormContainer::setModalForm(form, value);
    makeModal(value);
}

// A form that is not the current modal one is ignored, so a late call cannot end another form's
// modal state.
void SubFormControl::endModalForm(Form* form) {
    if (form != modalForm) return;
    // Only this control's modal state: the owner may have made another control modal meanwhile.
    if (owner != nullptr && owner->modalControl == this) owner->endModalControl();
    FormContainer::endModalForm(form);
}

// The base class maps from the form to the container, then the control's position leads to the
// owner form's coordinates. For a form at the container's origin and a control at (30, 40), left 5
// becomes 35 and top 5 becomes 45. The conversions below build on this step.
void SubFormControl::rectToContainer(Form* form, GP::Rect& r) {
    FormContainer::rectToContainer(form, r);
    r.left += rect.left;
    r.right += rect.left;
    r.top += rect.top;
    r.bottom += rect.top;
}

void SubFormControl::pointToContainer(Form* form, Point& p) {
    FormContainer::pointToContainer(form, p);
    p.x += rect.left;
    p.y += rect.top;
}

// The exact reverse of pointToContainer, so the control's position is taken off before the base
// class maps into the form.
void SubFormControl::pointFromContainer(Form* form, Point& p) {
    p.x -= rect.left;
    p.y -= rect.top;
    FormContainer::pointFromContainer(form, p);
}

// The owner form finishes the conversion. Without an owner the rectangle stays in the coordinates
// rectToContainer produced.
void SubFormControl::rectToScreen(Form* form, GP::Rect& r) {
    rectToContainer(form, r);
    if (owner != nullptr) owner->rectToScreen(r);
}

void SubFormControl::rectToWindow(Form* form, GP::Rect& r) {
    rectToContainer(form, r);
    if (owner != nullptr) owner->rectToWindow(r);
}

// False means there was no owner to finish the conversion; the rectangle has already been shifted
// by then, so callers must not use it as a frame position.
bool SubFormControl::rectToFrame(Form* form, GP::Rect& r) {
    rectToContainer(form, r);
    if (owner == nullptr) return false;
    owner->rectToFrame(r);
    return true;
}

void SubFormControl::pointToScreen(Form* form, Point& p) {
    pointToContainer(form, p);
    if (owner != nullptr) owner->pointToScreen(p);
}

void SubFormControl::pointToWindow(Form* form, Point& p) {
    pointToContainer(form, p);
    if (owner != nullptr) owner->pointToWindow(p);
}

// As with rectToFrame, a false answer leaves the point converted only halfway.
bool SubFormControl::pointToFrame(Form* form, Point& p) {
    pointToContainer(form, p);
    if (owner == nullptr) return false;
    owner->pointToFrame(p);
    return true;
}

void SubFormControl::pointToOverlay(Form* form, Point& p) {
    pointToContainer(form, p);
    if (owner != nullptr) owner->pointToOverlay(p);
}

void SubFormControl::rectToOverlay(Form* form, GP::Rect& r) {
    rectToContainer(form, r);
    if (owner != nullptr) owner->rectToOverlay(r);
}

// The point comes in the owner form's coordinates and is shifted inward, so the target found is a
// control inside the embedded form, never this one.
Control* SubFormControl::findFocusTargetAt(const Point& p, int32_t& part) {
    if (embedded == nullptr) return nullptr;
    return embedded->findFocusTargetAt({p.x - rect.left, p.y - rect.top}, part);
}

Control* SubFormControl::findControlByTabIndex(int32_t n) {
    return embedded != nullptr ? embedded->findControlByTabIndex(n) : nullptr;
}

// Clearing formId makes setOwner, which tests it after this call, take the branch without a
// resource: the stacked form gets the control's size and nothing is loaded.
Form* StackedSubFormControl::createEmbeddedForm() {
    formId = 0;
    return new StackedForm;
}

} // namespace OV::ZGL
