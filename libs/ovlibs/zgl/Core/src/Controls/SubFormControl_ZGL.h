// Controls that show a whole form inside their rectangle: the embedded form is painted as part of the
// control, gets the control's events in its own coordinates, and the services it asks of its container
// (focus, capture, coordinates, redraws) are passed on through the form that owns the control. The
// stacked variant embeds a stacked form whose pages the application adds and switches. Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/FormContainer_ZGL.h"

#include <cstdint>
#include <string>

namespace OV::ZGL {

class SubFormControl : public Control, public FormContainer {
public:
    static constexpr uint32_t subFormRecordVersion = 1;
    static const char* typeName() { return "SubForm"; }
    static Control* create() { return new SubFormControl; }

    SubFormControl() { transparent = false; }
    ~SubFormControl() override;

    // Both bases dispatch their events to the control.
    bool onEvent(uint32_t id, UIA::EventData* data) override { return handleEvent(id, data); }
    using Control::handleEvent;

    bool handleEvent(uint32_t id, UIA::EventData* data) override;
    void setRect(const GP::Rect& r) override;
    bool isTransparent() const override;
    bool getOpaqueRegion(GP::Region& out) const override;
    void setVisible(bool value) override { Control::setVisible(value); }
    bool getDirtyRegion(GP::Region& out, uint32_t flags) const override;
    void clearDirty() override;
    void setOwner(Form* form) override;
    void clearOwner() override;
    void onHostChanged() override;
    bool paint(UIA::Picture& picture, const GP::Region& region) override;
    bool readFromResource(GP::Stream& stream) override;
    bool writeToResource(GP::Stream& stream) override;
    FormContainer* asFormContainer() override { return this; }
    // The owner form makes this control its modal control and passes the value on to its container;
    // nothing without an owner.
    virtual void makeModal(int32_t value);
    // The form-class table's form for formClassName (a plain form for an unknown name); null without a name.
    virtual Form* createEmbeddedForm();

    // Replaces the embedded form by the one of that id (loaded at once when attached).
    void setFormId(uint32_t id);
    Form* embeddedForm() const { return embedded; }

    // What the embedded form asks of its container.
    void onControlEnabledChanged(Control* control) override;
    void onControlVisibilityChanged(Control* control) override;
    void setFocusControl(Control* control, Form* form, bool focused) override;
    void setPopupControl(Control* control, bool shown) override;
    void setPopupControlReleasingFocus(Control* control, bool shown) override;
    bool setCaptureForm(Form* form) override;
    bool releaseCapture() override;
    // The embedded form's modal state is this control's in the owner form; ending it ends the owner
    // form's modal control and clears the container's modal value.
    void setModalForm(Form* form, int32_t value) override;
    void endModalForm(Form* form) override;
    void rectToContainer(Form* form, GP::Rect& r) override;
    void pointToContainer(Form* form, Point& p) override;
    void pointFromContainer(Form* form, Point& p) override;
    void rectToScreen(Form* form, GP::Rect& r) override;
    void rectToWindow(Form* form, GP::Rect& r) override;
    bool rectToFrame(Form* form, GP::Rect& r) override;
    void pointToScreen(Form* form, Point& p) override;
    void pointToWindow(Form* form, Point& p) override;
    bool pointToFrame(Form* form, Point& p) override;
    void pointToOverlay(Form* form, Point& p) override;
    void rectToOverlay(Form* form, GP::Rect& r) override;
    Control* findFocusTargetAt(const Point& p, int32_t& part) override;
    Control* findControlByTabIndex(int32_t n) override;

    uint32_t formId = 0;
    std::string formClassName;
    bool timerSubscribed = false;

protected:
    // Closes and deletes the embedded form after emptying the container.
    void dropEmbeddedForm();

    Form* embedded = nullptr;
};

class StackedSubFormControl : public SubFormControl {
public:
    static const char* typeName() { return "StackedSubForm"; }
    static Control* create() { return new StackedSubFormControl; }

    ~StackedSubFormControl() override = default;
    // Always an empty stacked form sized to the control: pages are added by the application, so a form id
    // from the record is dropped.
    Form* createEmbeddedForm() override;
};

} // namespace OV::ZGL
