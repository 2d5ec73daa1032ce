// Form containers: entries, showing and sizing, capture and cursor, event and mouse routing,
// coordinates and the focus search; the form class registry.
#include "zgl/Core/src/Forms/FormContainer_ZGL.h"

#include "framework/DragDrop_UIA.h"
#include "gp/DebugTrace_GP.h"
#include "zgl/Core/src/Forms/Frame_ZGL.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace OV::ZGL {

// Keeps forms in a fixed array whose first count entries are live, and sends each event to the
// forms it concerns. The container never deletes a form; it holds pointers, so a form has to be
// removed, or the container cleared, before the form goes away. Adding, showing and resizing all
// end in syncFormEntry, which takes over the form's real size, and onFormChanged, which derived
// containers use for layout. Mouse input goes to the capture form if there is one, otherwise to
// the form under the pointer, with coordinates shifted for the call. A separate table at the end
// creates forms by class name.
FormContainer::~FormContainer() {
    // Derived containers have gone already; the base's own clear is what is left to run.
    FormContainer::clear();
}

// The pointer refers to a slot, not to a form for good: removeForm moves later entries down, so
// look the entry up again after any call that may run form code.
FormContainer::Entry* FormContainer::findEntry(const Form* form) {
    for (uint32_t i = 0; i < count; ++i)
        if (entries[i].form == form) return &entries[i];
    return nullptr;
}

// The right and bottom edges are outside. With one form at 0 to 100 and the next at 100 to 150, y
// = 100 belongs to the second alone.
bool FormContainer::entryContains(const Entry& entry, const Point& p) {
    const GP::Rect& r = entry.rect;
    return entry.form != nullptr && entry.form->shown && !r.isEmpty() && r.left <= p.x && p.x < r.right &&
           r.top <= p.y && p.y < r.bottom;
}

// Entries are tried in the order they were added, so where two rectangles overlap the earlier form
// wins.
FormContainer::Entry* FormContainer::hitEntry(const Point& p) {
    for (uint32_t i = 0; i < count; ++i)
        if (entryContains(entries[i], p)) return &entries[i];
    return nullptr;
}

void FormContainer::adoptFrameResources(Form* form) {
    if (form->resourceManager != nullptr) return;
    if (Frame* f = getFrame()) form->setResourceManager(f->resourceManager);
}

uint32_t FormContainer::addForm(Form* form, const GP::Rect& rect, bool shown) {
    if (form == nullptr || count >= maxEntries) return count;
    adoptFrameResources(form);
    // The entry is stored before the form learns its host, so a call the form makes back to the
    // container during the next steps can find it.
    entries[count++] = {form, 0, rect};
    form->setHost(this);
    form->requestSize(rect.right - rect.left, rect.bottom - rect.top);
    form->setShown(shown);
    // The form may settle on a size other than the requested one; this brings the entry in line
    // with it.
    syncFormEntry(form);
    onFormChanged(form);
    return count;
}

// Hidden forms do not count. With shown forms ending at 40 and 100, a form of 200 by 30 gets the
// rectangle 0, 100, 200, 130.
uint32_t FormContainer::addFormBelow(Form* form, bool shown) {
    if (form == nullptr) return count;
    int32_t bottom = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (entries[i].form->shown) bottom = std::max(bottom, entries[i].rect.bottom);
    const Size s = form->getSize();
    return addForm(form, {0, bottom, s.width, bottom + s.height}, shown);
}

bool FormContainer::loadAndAddForm(Form* form, int32_t formId, const GP::Rect& rect, bool shown) {
    if (form == nullptr) return false;
    // Done before loading, because the call inside addForm would come only after the resource had
    // been read.
    adoptFrameResources(form);
    const bool loaded = form->loadFromResource(formId);
    // A form whose resource is missing is added empty; one that was read only in part is not added.
    if (!loaded && form->formId == formId) {
        GP::debugTrace("+ZGL",
                       "form " + std::to_string(formId) + " not added: its resource could not be read");
        return false;
    }
    const uint32_t before = count;
    // An unchanged count means the container was full. A form whose resource is missing is added
    // here, yet the answer is still false because nothing was loaded.
    return addForm(form, rect, shown) != before && loaded;
}

bool FormContainer::loadAndAddFormBelow(Form* form, int32_t formId, bool shown) {
    if (form == nullptr) return false;
    adoptFrameResources(form);
    // Loading has to come before placing: addFormBelow builds the rectangle from the size the form
    // has by then.
    const bool loaded = form->loadFromResource(formId);
    if (!loaded && form->formId == formId) {
        GP::debugTrace("+ZGL",
                       "form " + std::to_string(formId) + " not added: its resource could not be read");
        return false;
    }
    const uint32_t before = count;
    return addFormBelow(form, shown) != before && loaded;
}

void FormContainer::removeForm(Form* form) {
    if (findEntry(form) == nullptr) return;
    // Hidden while its entry still exists, so the layout can close the gap and a derived manager
    // still recognises the form and can release its focus.
    if (form->shown) setFormShown(form, false);
    if (hoverForm == form) hoverForm = nullptr;
    // The form may be deleted once it is out: nothing here may keep pointing at it.
    if (captureForm == form) releaseCapture();
    if (cursorForm == form) cursorForm = nullptr;
    if (modalForm == form) endModalForm(form);
    // Looked up afresh, since the calls above run form code that may have moved the entries.
    if (Entry* e = findEntry(form)) {
        const auto at = static_cast<uint32_t>(e - entries);
        // Removing index 1 of 4 moves entries 2 and 3 to 1 and 2; the count becomes 3 and the
        // freed last slot is emptied.
        std::move(entries + at + 1, entries + count, entries + at);
        entries[--count] = {};
    }
    form->close();
}

// No form is called, closed or told about it, so this works even when the forms are already
// destroyed. Old pointers stay in the array beyond count, where no loop looks.
void FormContainer::clear() {
    count = 0;
    hoverForm = nullptr;
    captureForm = nullptr;
    cursorForm = nullptr;
    modalForm = nullptr;
    modalValue = 0;
}

void FormContainer::setModalForm(Form* form, int32_t value) {
    modalForm = form;
    modalValue = value;
}

void FormContainer::endModalForm(Form* form) {
    if (form != modalForm) return;
    modalForm = nullptr;
    modalValue = 0;
}

void FormContainer::setFormShown(Form* form, bool shown) {
    if (findEntry(form) == nullptr) return;
    // While layoutDepth is raised, the form manager reports no dirty area, so nothing is painted
    // from a half-made change. The layout follows once it is lowered again.
    ++layoutDepth;
    form->setShown(shown);
    syncFormEntry(form);
    --layoutDepth;
    onFormChanged(form);
}

// Both changes are made before the closing layout. Either form may be null, and a form without an
// entry is passed over. If both arguments name the same form, it ends up shown.
void FormContainer::switchShownForm(Form* hide, Form* show) {
    ++layoutDepth;
    for (uint32_t i = 0; i < count; ++i) {
        if (entries[i].form == hide) entries[i].form->setShown(false);
        if (entries[i].form == show) entries[i].form->setShown(true);
    }
    if (hide != nullptr) syncFormEntry(hide);
    if (show != nullptr) syncFormEntry(show);
    --layoutDepth;
    onFormChanged(nullptr);
}

void FormContainer::resizeForm(Form* form, int32_t width, int32_t height) {
    Entry* e = findEntry(form);
    if (e == nullptr) return;
    // The requested size is entered first, then corrected by syncFormEntry: asked for a width of
    // 200, a form at left 10 that settles on 180 ends at 190, not 210.
    e->rect.right = e->rect.left + width;
    e->rect.bottom = e->rect.top + height;
    ++layoutDepth;
    form->requestSize(width, height);
    syncFormEntry(form);
    --layoutDepth;
    onFormChanged(form);
}

// False means the form already had the capture. Another holder is released first; null releases
// the holder and leaves nobody with the capture.
bool FormContainer::setCaptureForm(Form* form) {
    if (captureForm == form) return false;
    releaseCapture();
    captureForm = form;
    return true;
}

bool FormContainer::releaseCapture() {
    if (captureForm == nullptr) return false;
    // Cleared first: the form tells its host, which is this container.
    Form* form = captureForm;
    // A nested releaseCapture finds null and returns false, which ends the recursion.
    captureForm = nullptr;
    form->releaseMouseCapture();
    return true;
}

void FormContainer::setCursorForm(Form* form, int32_t cursor) {
    (void)cursor;
    cursorForm = form;
}

void FormContainer::closePopup() {
    if (parent != nullptr) parent->closePopup();
}

Control* FormContainer::popupControl() {
    return parent != nullptr ? parent->popupControl() : nullptr;
}

// The form's own size wins over the entry's, and the top left corner stays. The entry is corrected
// before onFormChanged runs, so a nested call finds equal sizes and does not report the change
// again.
void FormContainer::syncFormEntry(Form* form) {
    Entry* e = findEntry(form);
    if (e == nullptr) return;
    const Size s = form->getSize();
    if (e->rect.right - e->rect.left != s.width || e->rect.bottom - e->rect.top != s.height) {
        e->rect.right = e->rect.left + s.width;
        e->rect.bottom = e->rect.top + s.height;
        onFormChanged(form);
    }
    form->onHostChanged();
}

// The base keeps positions as they are and repaints every form; stacking them is left to an
// override.
void FormContainer::layoutForms(Form* from) {
    (void)from;
    for (uint32_t i = 0; i < count; ++i)
        entries[i].form->invalidateAll();
}

void FormContainer::onTimerTick(UIA::EventData* data) {
    // A handler that runs its own message loop could bring in another tick while this one is being
    // delivered; the nested tick is dropped.
    if (tickDepth > 0) return;
    ++tickDepth;
    for (uint32_t i = 0; i < count; ++i)
        if (entries[i].form->shown) entries[i].form->handleEvent(UIA::EventId::timer, data, 0);
    --tickDepth;
}

// Works for hidden forms too, while a form without an entry leaves the rectangle unchanged. With
// an entry at left 0, top 100, the rectangle 10, 5, 50, 25 becomes 10, 105, 50, 125.
void FormContainer::rectToContainer(Form* form, GP::Rect& r) {
    if (const Entry* e = findEntry(form)) {
        r.left += e->rect.left;
        r.right += e->rect.left;
        r.top += e->rect.top;
        r.bottom += e->rect.top;
    }
}

void FormContainer::pointToContainer(Form* form, Point& p) {
    if (const Entry* e = findEntry(form)) {
        p.x += e->rect.left;
        p.y += e->rect.top;
    }
}

void FormContainer::pointFromContainer(Form* form, Point& p) {
    if (const Entry* e = findEntry(form)) {
        p.x -= e->rect.left;
        p.y -= e->rect.top;
    }
}

Frame* FormContainer::getFrame() {
    return parent != nullptr ? parent->getFrame() : nullptr;
}

// Only the first form hit is asked; if it offers no target, a form overlapped by it is not tried.
Control* FormContainer::findFocusTargetAt(const Point& p, int32_t& part) {
    const Entry* e = hitEntry(p);
    if (e == nullptr) return nullptr;
    return e->form->findFocusTargetAt({p.x - e->rect.left, p.y - e->rect.top}, part);
}

Control* FormContainer::findControlByTabIndex(int32_t n) {
    for (uint32_t i = 0; i < count; ++i)
        if (entries[i].form->shown)
            if (Control* c = entries[i].form->findControlByTabIndex(n)) return c;
    return nullptr;
}

// x and y must point into data, or the form sees unshifted coordinates. For an entry at top 100, y
// = 130 reaches the form as 30 and is 130 again for the caller.
bool FormContainer::deliverAt(Entry& entry, uint32_t id, UIA::EventData* data, int32_t* x, int32_t* y) {
    // The entry may move while the form handles the event.
    const int32_t dx = entry.rect.left, dy = entry.rect.top;
    Form* form = entry.form;
    *x -= dx;
    *y -= dy;
    const bool answer = form->handleEvent(id, data, 0);
    *x += dx;
    *y += dy;
    return answer;
}

bool FormContainer::onEvent(uint32_t id, UIA::EventData* data) {
    if (id == UIA::EventId::timer) {
        onTimerTick(data);
        return true;
    }
    if (id >= 1000 && id <= 1099) return handleMouseEvent(id, static_cast<UIA::MouseEventData*>(data));
    // Ids 1100 to 1299 are offered in entry order, and the first form that answers ends the
    // search.
    if (id >= 1100 && id <= 1299) {
        for (uint32_t i = 0; i < count; ++i)
            if (entries[i].form->shown && entries[i].form->handleEvent(id, data, 0)) return true;
        return false;
    }
    if (id == UIA::EventId::dragOver || id == UIA::EventId::drop) {
        auto* drag = static_cast<UIA::DragEventData*>(data);
        if (drag == nullptr) return false;
        Entry* e = hitEntry({drag->x, drag->y});
        return e != nullptr && deliverAt(*e, id, data, &drag->x, &drag->y);
    }
    if (id == ControlEvent::changed) {
        for (uint32_t i = 0; i < count; ++i)
            if (entries[i].form->shown) entries[i].form->handleEvent(id, data, 0);
        // Released after the broadcast, so the forms have heard of the loss before the capture
        // form is told to let go.
        releaseCapture();
        return true;
    }
    if (id == ControlEvent::hintQuery) {
        auto* query = static_cast<HintQueryEventData*>(data);
        // The form the pointer last entered answers, not the one at the queried point; with no
        // hover form there is no hint.
        Entry* e = findEntry(hoverForm);
        if (query == nullptr || e == nullptr) return false;
        return deliverAt(*e, id, data, &query->x, &query->y);
    }
    bool any = false;
    // The call stands left of the ||, so every shown form gets the event even after one has
    // answered.
    for (uint32_t i = 0; i < count; ++i)
        if (entries[i].form->shown) any = entries[i].form->handleEvent(id, data, 0) || any;
    return any;
}

bool FormContainer::handleMouseEvent(uint32_t id, UIA::MouseEventData* data) {
    if (data == nullptr) return false;
    // The capture form gets the mouse even outside its rectangle: at top 100, y = 90 arrives as
    // -10. Hover tracking rests meanwhile. A form without an entry, such as the form manager's
    // overlay, gets the coordinates unshifted.
    if (captureForm != nullptr) {
        if (Entry* e = findEntry(captureForm)) return deliverAt(*e, id, data, &data->x, &data->y);
        return captureForm->handleEvent(id, data, 0);
    }
    Entry* hit = hitEntry({data->x, data->y});
    Form* hitForm = hit != nullptr ? hit->form : nullptr;
    if (id == UIA::EventId::mouseMove && hitForm != hoverForm) {
        if (Form* old = hoverForm) {
            UIA::MouseEventData leave;
            old->handleEvent(UIA::EventId::mouseLeave, &leave, 0);
            if (cursorForm != nullptr) restoreCursor();
        }
        hoverForm = hitForm;
        if (hitForm != nullptr) {
            // The new form gets a copy, so whatever it does to the enter event does not touch the
            // move that is delivered afterwards.
            UIA::MouseEventData enter = *data;
            // Looked up again because the old form's leave handler may have moved or removed
            // entries.
            if (Entry* e = findEntry(hitForm))
                deliverAt(*e, UIA::EventId::mouseEnter, &enter, &enter.x, &enter.y);
        }
    }
    if (id == UIA::EventId::mouseLeave) {
        // The leave reaches the form the pointer was over, once.
        Form* old = hoverForm;
        hoverForm = nullptr;
        if (old != nullptr) old->handleEvent(UIA::EventId::mouseLeave, data, 0);
        if (cursorForm != nullptr) restoreCursor();
        return false;
    }
    // The forms above may have changed the entries.
    hit = hitEntry({data->x, data->y});
    if (hit == nullptr) return false;
    return deliverAt(*hit, id, data, &data->x, &data->y);
}

// ---- form class registry -----------------------------------------------------------------------------

namespace {

// A table local to the function is built at its first use, so registrations from static
// initialisers work whatever order the files are initialised in.
std::vector<std::pair<std::string, FormCreateFunction>>& formTypes() {
    static std::vector<std::pair<std::string, FormCreateFunction>> table;
    return table;
}

} // namespace

void registerFormType(const std::string& name, FormCreateFunction create) {
    formTypes().emplace_back(name, create);
}

Form* createForm(const std::string& name) {
    for (const auto& [registered, create] : formTypes())
        if (registered == name) return create();
    return nullptr;
}

void unregisterFormTypes() {
    formTypes().clear();
    // Clearing a vector keeps its memory; this asks for that to be given back as well.
    formTypes().shrink_to_fit();
}

} // namespace OV::ZGL
