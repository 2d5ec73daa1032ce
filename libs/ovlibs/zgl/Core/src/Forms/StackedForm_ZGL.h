// A form that is also a form container and shows one of its pages at a time: events, painting, sizes and
// dirty areas go to the current page; the pages' requests for focus, capture, cursor, popups and
// coordinates pass on to the stacked form's own host. Main thread.
#pragma once

#include "zgl/Core/src/Forms/FormContainer_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

namespace OV::ZGL {

class StackedForm : public Form, public FormContainer {
public:
    StackedForm() = default;
    ~StackedForm() override;

    using Form::handleEvent;
    using Form::pointToContainer;
    using Form::pointToFrame;
    using Form::pointToOverlay;
    using Form::pointToScreen;
    using Form::pointToWindow;
    using Form::rectToContainer;
    using Form::rectToFrame;
    using Form::rectToOverlay;
    using Form::rectToScreen;
    using Form::rectToWindow;
    using FormContainer::pointToContainer;
    using FormContainer::rectToContainer;

    // Both roles.
    bool onEvent(uint32_t id, UIA::EventData* data) override;
    bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data) override;
    Control* findFocusTargetAt(const Point& p, int32_t& part) override;
    Control* findControlByTabIndex(int32_t n) override;
    void restoreCursor() override;
    void onControlEnabledChanged(Control* control) override;
    void onControlVisibilityChanged(Control* control) override;
    void setPopupControl(Control* control, bool shown) override;
    void setPopupControlReleasingFocus(Control* control, bool shown) override;

    // As a form.
    bool loadFromResource(int32_t id) override;
    bool readFromResource(GP::Stream& stream) override;
    bool writeToResource(GP::Stream& stream) override;
    void addControl(Control* control) override;
    void setCursor(Control* control, int32_t cursor) override;
    void setSize(int32_t width, int32_t height) override;
    void setShown(bool value) override;
    bool isTransparent() const override;
    void onHostChanged() override;
    void close() override;
    bool paint(UIA::Picture& picture, const GP::Region& region) override;
    bool getDirtyRegion(GP::Region& out) override;
    void clearDirty() override;
    void setHost(FormContainer* container) override;
    // Shows the first page loaded from that form id.
    virtual void showForm(int32_t formId);
    void selectForm(int32_t formId) { showForm(formId); }

    // As a container.
    uint32_t addFormBelow(Form* page, bool shown) override;
    void removeForm(Form* page) override;
    void clear() override;
    void setFormShown(Form* page, bool shown) override;
    void setFocusControl(Control* control, Form* form, bool focused) override;
    bool setCaptureForm(Form* form) override;
    bool releaseCapture() override;
    void setCursorForm(Form* form, int32_t cursor) override;
    void syncFormEntry(Form* form) override;
    void rectToScreen(Form* form, GP::Rect& r) override;
    void rectToWindow(Form* form, GP::Rect& r) override;
    bool rectToFrame(Form* form, GP::Rect& r) override;
    void pointToScreen(Form* form, Point& p) override;
    void pointToWindow(Form* form, Point& p) override;
    bool pointToFrame(Form* form, Point& p) override;
    void pointToOverlay(Form* form, Point& p) override;
    void rectToOverlay(Form* form, GP::Rect& r) override;

    Form* currentPage = nullptr;
    int32_t previousPageId = -1;
};

} // namespace OV::ZGL
