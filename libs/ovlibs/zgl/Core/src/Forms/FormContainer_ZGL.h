// A form container: up to 128 forms, each with a rectangle in the container's coordinates; shows and
// hides them, routes events and mouse input to them, converts coordinates and offers the forms' controls
// focus, popup, capture and cursor. The base of the form manager, the stacked form and the containers
// inside controls. Also the process-wide registry that creates form classes by name. Main thread.
#pragma once

#include "framework/EventTarget_UIA.h"
#include "gp/Rect_GP.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>
#include <string>

namespace OV::ZGL {

class Control;
class Frame;

class FormContainer {
public:
    static constexpr uint32_t maxEntries = 128;

    struct Entry {
        Form* form = nullptr;
        uint8_t reserved = 0;
        GP::Rect rect;
    };

    FormContainer() = default;
    FormContainer(const FormContainer&) = delete;
    FormContainer& operator=(const FormContainer&) = delete;
    virtual ~FormContainer();

    virtual void setParent(FormContainer* container) { parent = container; }
    virtual bool handleEvent(uint32_t id, UIA::EventData* data) { return onEvent(id, data); }
    // The new count; a full container refuses the form and answers the count unchanged.
    virtual uint32_t addForm(Form* form, const GP::Rect& rect, bool shown);
    virtual uint32_t addFormBelow(Form* form, bool shown);
    // False (with a trace line) when the form could not be read; the form is then not added.
    virtual bool loadAndAddForm(Form* form, int32_t formId, const GP::Rect& rect, bool shown);
    virtual bool loadAndAddFormBelow(Form* form, int32_t formId, bool shown);
    virtual void removeForm(Form* form);
    virtual void clear();
    virtual void onFormChanged(Form* form) { layoutForms(form); }
    virtual void setFormShown(Form* form, bool shown);
    virtual void switchShownForm(Form* hide, Form* show);
    virtual void resizeForm(Form* form, int32_t width, int32_t height);
    virtual void onControlEnabledChanged(Control* control) = 0;
    virtual void onControlVisibilityChanged(Control* control) = 0;
    virtual void setFocusControl(Control* control, Form* form, bool focused) = 0;
    virtual void setPopupControl(Control* control, bool shown) = 0;
    virtual void setPopupControlReleasingFocus(Control* control, bool shown) = 0;
    virtual void onFormOpaqueChanged(Form* form) { (void)form; }
    virtual bool setCaptureForm(Form* form);
    virtual bool releaseCapture();
    // The modal service: the form whose control is modal, with the value that control passed on; ending
    // it (for that form only) forgets both.
    virtual void setModalForm(Form* form, int32_t value);
    virtual void endModalForm(Form* form);
    virtual void setCursorForm(Form* form, int32_t cursor);
    virtual void restoreCursor() { cursorForm = nullptr; }
    virtual void closePopup();
    virtual Control* popupControl();
    virtual void syncFormEntry(Form* form);
    virtual void layoutForms(Form* from);
    virtual void onTimerTick(UIA::EventData* data);
    virtual void rectToContainer(Form* form, GP::Rect& r);
    virtual void pointToContainer(Form* form, Point& p);
    virtual void pointFromContainer(Form* form, Point& p);
    virtual void rectToScreen(Form* form, GP::Rect& r) = 0;
    virtual void rectToWindow(Form* form, GP::Rect& r) = 0;
    virtual bool rectToFrame(Form* form, GP::Rect& r) = 0;
    virtual void pointToScreen(Form* form, Point& p) = 0;
    virtual void pointToWindow(Form* form, Point& p) = 0;
    virtual bool pointToFrame(Form* form, Point& p) = 0;
    virtual void pointToOverlay(Form* form, Point& p) = 0;
    virtual void rectToOverlay(Form* form, GP::Rect& r) = 0;
    virtual Frame* getFrame();
    virtual Control* findFocusTargetAt(const Point& p, int32_t& part);
    virtual Control* findControlByTabIndex(int32_t n);
    virtual bool onEvent(uint32_t id, UIA::EventData* data);
    virtual bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data);

    Form* getForm(uint32_t index) const { return index < count ? entries[index].form : nullptr; }
    // The entry of the form, or null.
    Entry* findEntry(const Form* form);
    // The first shown entry that contains the point.
    Entry* hitEntry(const Point& p);
    static bool entryContains(const Entry& entry, const Point& p);

    FormContainer* parent = nullptr;
    Entry entries[maxEntries];
    uint32_t count = 0;
    int32_t tickDepth = 0;
    int32_t layoutDepth = 0;
    Form* captureForm = nullptr;
    Form* hoverForm = nullptr;
    Form* cursorForm = nullptr;
    Form* modalForm = nullptr;
    int32_t modalValue = 0;

protected:
    // Gives the form the frame's resource manager when it has none.
    void adoptFrameResources(Form* form);
    // Delivers to a form with the event's point in the form's coordinates, restored afterwards.
    bool deliverAt(Entry& entry, uint32_t id, UIA::EventData* data, int32_t* x, int32_t* y);
};

using FormCreateFunction = Form* (*)();

// Appends a form class; names may repeat (the first one wins).
void registerFormType(const std::string& name, FormCreateFunction create);
// A new form of the first class registered under exactly that name; null when none is.
Form* createForm(const std::string& name);
// Empties the registry (at the library's exit).
void unregisterFormTypes();

} // namespace OV::ZGL
