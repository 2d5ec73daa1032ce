// Stacked forms: the current page, page switching and the services passed on to the own host.
#include "zgl/Core/src/Forms/StackedForm_ZGL.h"

#include "framework/PictureCombiner_UIA.h"

namespace OV::ZGL {

// Plays two roles at once: a form towards its host and a container towards its pages, with
// currentPage linking them. Input, painting and dirty areas go down to the current page, while
// requests from a page go up to Form::host with the stacked form named in place of the page.
// Switching hides the old page before the new one is shown, and previousPageId remembers where to
// return when the current page is removed. While the stacked form itself is hidden, a switch
// merely records the page, and setShown shows it later.
StackedForm::~StackedForm() {
    StackedForm::clear();
}

bool StackedForm::onEvent(uint32_t id, UIA::EventData* data) {
    // Ids 1000 to 1099 carry mouse data and are delivered by position; the cast is valid for that
    // range alone. Other ids go to the page unchanged.
    if (id >= 1000 && id <= 1099) return handleMouseEvent(id, static_cast<UIA::MouseEventData*>(data));
    return currentPage != nullptr && currentPage->handleEvent(id, data, 0);
}

bool StackedForm::handleMouseEvent(uint32_t id, UIA::MouseEventData* data) {
    if (currentPage == nullptr || data == nullptr) return false;
    // Delivery needs the page's entry in the container, and it works on the event's own x and y.
    if (Entry* e = findEntry(currentPage)) return deliverAt(*e, id, data, &data->x, &data->y);
    return false;
}

Control* StackedForm::findFocusTargetAt(const Point& p, int32_t& part) {
    return currentPage != nullptr ? currentPage->findFocusTargetAt(p, part) : nullptr;
}

Control* StackedForm::findControlByTabIndex(int32_t n) {
    return currentPage != nullptr ? currentPage->findControlByTabIndex(n) : nullptr;
}

void StackedForm::restoreCursor() {
    cursorControl = nullptr;
    cursorForm = nullptr;
    if (Form::host != nullptr) Form::host->restoreCursor();
}

void StackedForm::onControlEnabledChanged(Control* control) {
    if (Form::host != nullptr) Form::host->onControlEnabledChanged(control);
}

void StackedForm::onControlVisibilityChanged(Control* control) {
    if (Form::host != nullptr) Form::host->onControlVisibilityChanged(control);
}

void StackedForm::setPopupControl(Control* control, bool shown) {
    if (Form::host != nullptr) Form::host->setPopupControl(control, shown);
}

void StackedForm::setPopupControlReleasingFocus(Control* control, bool shown) {
    if (Form::host != nullptr) Form::host->setPopupControlReleasingFocus(control, shown);
}

bool StackedForm::loadFromResource(int32_t id) {
    (void)id;
    // Nothing is read here: the content comes as pages through addFormBelow.
    return false;
}

bool StackedForm::readFromResource(GP::Stream& stream) {
    (void)stream;
    return false;
}

bool StackedForm::writeToResource(GP::Stream& stream) {
    (void)stream;
    return false;
}

void StackedForm::addControl(Control* control) {
    (void)control;
}

void StackedForm::setCursor(Control* control, int32_t cursor) {
    (void)control;
    (void)cursor;
}

void StackedForm::setSize(int32_t width, int32_t height) {
    Form::setSize(width, height);
    // Hidden pages are asked too, so a later switch finds them at the right size.
    for (uint32_t i = 0; i < count; ++i)
        entries[i].form->requestSize(width, height);
}

void StackedForm::setShown(bool value) {
    Form::setShown(value);
    // The current page is hidden and shown along with the stacked form but stays current, so the
    // same page comes back.
    if (currentPage != nullptr) setFormShown(currentPage, value);
}

bool StackedForm::isTransparent() const {
    return currentPage != nullptr ? currentPage->isTransparent() : Form::isTransparent();
}

void StackedForm::onHostChanged() {
    if (currentPage != nullptr) currentPage->onHostChanged();
}

void StackedForm::close() {
    // The pages leave before the form part closes.
    clear();
    Form::close();
}

bool StackedForm::paint(UIA::Picture& picture, const GP::Region& region) {
    if (currentPage == nullptr) return Form::paint(picture, region);
    // The clip keeps a page larger than the stacked form from drawing outside it. With a page
    // present, the form's own painting is skipped.
    UIA::ScopedPictureClip clip(picture, formRect());
    return currentPage->paint(picture, region);
}

bool StackedForm::getDirtyRegion(GP::Region& out) {
    GP::Region page;
    // When everything is dirty the answer is true whatever the regions hold, and the page's area
    // is fetched but not added. Otherwise the page's area is united with the form's own, and the
    // answer tells whether anything came together.
    if (allDirty) {
        Form::getDirtyRegion(out);
        if (currentPage != nullptr) currentPage->getDirtyRegion(page);
        return true;
    }
    Form::getDirtyRegion(out);
    if (currentPage != nullptr && currentPage->getDirtyRegion(page)) out.unite(out, page);
    return !out.isEmpty();
}

void StackedForm::clearDirty() {
    Form::clearDirty();
    if (currentPage != nullptr) currentPage->clearDirty();
}

void StackedForm::setHost(FormContainer* container) {
    Form::setHost(container);
    // The container is set for both roles, so the two links have to change together.
    setParent(container);
}

void StackedForm::showForm(int32_t formId) {
    // Asking for the current page again must not overwrite previousPageId with that page's own id.
    if (currentPage != nullptr && currentPage->formId == formId) return;
    for (uint32_t i = 0; i < count; ++i) {
        Form* page = entries[i].form;
        if (page->formId != formId) continue;
        // From page 5, a call for 7 leaves 5 here; with no current page it becomes -1. An id that
        // no entry has changes nothing.
        previousPageId = currentPage != nullptr ? currentPage->formId : -1;
        if (shown)
            setFormShown(page, true);
        else
            currentPage = page;
        return;
    }
}

uint32_t StackedForm::addFormBelow(Form* page, bool shownPage) {
    // A null page or a full container leaves the count as it was, so a caller can tell by
    // comparing counts.
    if (page == nullptr || count >= maxEntries) return count;
    if (shownPage && currentPage != nullptr) FormContainer::setFormShown(currentPage, false);
    adoptFrameResources(page);
    // A resizable page takes the stacked form's size. A fixed one keeps its own, and if it is the
    // first page, the stacked form takes that size instead.
    if (page->resizable)
        page->requestSize(size.width, size.height);
    else if (count == 0) {
        const Size s = page->getSize();
        Form::setSize(s.width, s.height);
    }
    // Pages are alternatives at the stacked form's origin, also those added hidden below a shown one.
    const Size s = page->getSize();
    const uint32_t n = FormContainer::addForm(page, {0, 0, s.width, s.height}, shownPage);
    // A page added hidden does not become current, so currentPage can be null although pages
    // exist.
    if (shownPage) currentPage = page;
    if (shown && n == 1) invalidateAll();
    return n;
}

void StackedForm::removeForm(Form* page) {
    if (findEntry(page) == nullptr) return;
    if (page == currentPage) {
        // A replacement is sought in order: the previous page, the first other entry, none. Take
        // pages A, B and C with C current and B before it. Removing C shows B and sets
        // previousPageId to C; removing B then finds no C, so currentPage is still B and the
        // search below picks A.
        if (previousPageId != -1 && previousPageId != page->formId) showForm(previousPageId);
        if (currentPage == page) {
            Form* other = nullptr;
            for (uint32_t i = 0; i < count && other == nullptr; ++i)
                if (entries[i].form != page) other = entries[i].form;
            if (other != nullptr) {
                if (shown)
                    setFormShown(other, true);
                else
                    currentPage = other;
            } else {
                // With the last page gone the form paints itself again, so its whole area has to
                // be redrawn.
                invalidateAll();
                currentPage = nullptr;
            }
        }
    }
    // Done last, when currentPage no longer points at the page that leaves.
    FormContainer::removeForm(page);
}

void StackedForm::clear() {
    FormContainer::clear();
    currentPage = nullptr;
    previousPageId = -1;
}

void StackedForm::setFormShown(Form* page, bool shownPage) {
    // A page without an entry never becomes current here. Hiding the current page leaves
    // currentPage as it is.
    if (shownPage && page != currentPage && findEntry(page) != nullptr) {
        if (currentPage != nullptr) FormContainer::setFormShown(currentPage, false);
        currentPage = page;
    }
    FormContainer::setFormShown(page, shownPage);
}

void StackedForm::setFocusControl(Control* control, Form* form, bool focused) {
    (void)form;
    // The host knows the stacked form, not its pages, so it is given this instead of the page.
    if (Form::host != nullptr) Form::host->setFocusControl(control, this, focused);
}

bool StackedForm::setCaptureForm(Form* form) {
    const bool changed = FormContainer::setCaptureForm(form);
    // The host is told even when the capture did not change here; the result speaks for the inner
    // container alone.
    if (Form::host != nullptr) Form::host->setCaptureForm(this);
    return changed;
}

bool StackedForm::releaseCapture() {
    const bool released = FormContainer::releaseCapture();
    // The host's capture is given up just when the inner container really released one.
    if (released && Form::host != nullptr) Form::host->releaseCapture();
    return released;
}

void StackedForm::setCursorForm(Form* form, int32_t cursor) {
    FormContainer::setCursorForm(form, cursor);
    if (Form::host != nullptr) Form::host->setCursorForm(this, cursor);
}

void StackedForm::syncFormEntry(Form* form) {
    FormContainer::syncFormEntry(form);
    if (Form::host != nullptr) Form::host->syncFormEntry(this);
}

void StackedForm::rectToScreen(Form* form, GP::Rect& r) {
    // Two steps: first from the page to the stacked form, then the host goes on from there.
    // Without a host the rectangle stays in the stacked form's coordinates. The conversions below
    // follow the same pattern.
    FormContainer::rectToContainer(form, r);
    if (Form::host != nullptr) Form::host->rectToScreen(this, r);
}

void StackedForm::rectToWindow(Form* form, GP::Rect& r) {
    FormContainer::rectToContainer(form, r);
    if (Form::host != nullptr) Form::host->rectToWindow(this, r);
}

bool StackedForm::rectToFrame(Form* form, GP::Rect& r) {
    FormContainer::rectToContainer(form, r);
    // False means there is no host or the host refused; the rectangle has been changed by the
    // first step even so.
    return Form::host != nullptr && Form::host->rectToFrame(this, r);
}

void StackedForm::pointToScreen(Form* form, Point& p) {
    FormContainer::pointToContainer(form, p);
    if (Form::host != nullptr) Form::host->pointToScreen(this, p);
}

void StackedForm::pointToWindow(Form* form, Point& p) {
    FormContainer::pointToContainer(form, p);
    if (Form::host != nullptr) Form::host->pointToWindow(this, p);
}

bool StackedForm::pointToFrame(Form* form, Point& p) {
    FormContainer::pointToContainer(form, p);
    return Form::host != nullptr && Form::host->pointToFrame(this, p);
}

void StackedForm::pointToOverlay(Form* form, Point& p) {
    FormContainer::pointToContainer(form, p);
    if (Form::host != nullptr) Form::host->pointToOverlay(this, p);
}

void StackedForm::rectToOverlay(Form* form, GP::Rect& r) {
    FormContainer::rectToContainer(form, r);
    if (Form::host != nullptr) Form::host->rectToOverlay(this, r);
}

} // namespace OV::ZGL
