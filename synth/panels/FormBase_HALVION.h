// The bases of the synthesizer's panels: the instrument getter that a panel is handed the instrument
// through, the listener base that a panel's controls report to, and FormBase, the form that joins both.
// Main thread.
#pragma once

#include "framework/EventTarget_UIA.h"
#include "synth/panels/ParameterAttachment_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "synth/params/RefreshFlag_HALVION.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace OV::ZGL {
class FormContainer;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class EditorMenus;
class EditorViews;
class HalvionInstrument;

class HalvionInstrumentGetter {
public:
    virtual ~HalvionInstrumentGetter() = default;
    // Stores the instrument (not owned; it outlives every panel). Container panels also pass it on.
    virtual void setInstrument(HalvionInstrument* value) { instrument = value; }
    HalvionInstrument* getInstrument() const { return instrument; }
    // What the panel draws of the engine: the instrument's views, or the ones shown in their place (a
    // panel without an instrument, as its tests build it). Null with neither.
    EditorViews* views() const;
    void showViewsOf(EditorViews* value) { shownViews = value; }

protected:
    // The views shown in place of the instrument's; null when none are.
    EditorViews* viewsShown() const { return shownViews; }

    HalvionInstrument* instrument = nullptr;

private:
    EditorViews* shownViews = nullptr;
};

class ControlListenerBase : public ZGL::ControlListener, public HalvionInstrumentGetter {
public:
    // The edit gesture of a control whose tab index names a parameter: a press (100004) begins the
    // parameter's edit at the host, its end (100005) ends it; both are handled. Anything else, a control
    // without a parameter (-1) or one the served form does not hold, is not handled.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    // The form whose controls the listener looks up by id (a FormBase serves itself).
    ZGL::Form* servedForm = nullptr;

protected:
    // A one-step edit (a switch, a menu's choice, an arrow): the parameter's begin, its new value and its
    // end, so that a host recording automation takes it as one touch. Nothing without an instrument.
    void setParameterAsOneEdit(int32_t id, float value);
};

class FormBase : public ZGL::Form, public ControlListenerBase {
public:
    // The mouse event's buttons and actions (event 1000) and the Shift bit of its modifiers.
    static constexpr int32_t leftButton = 1;
    static constexpr int32_t rightButton = 2;
    static constexpr int32_t pressAction = 1;
    static constexpr int32_t releaseAction = 2;
    static constexpr int32_t doubleClickAction = 3;

    // The length a parameter's name may take in a hint: room for its long name.
    static constexpr int32_t maxParameterNameLength = 64;

    FormBase() { servedForm = this; }

    // Stores the instrument and hands it to every attachment the panel bound (findAndAttach,
    // attachControl), then hands it and the shown views to every child panel the panel keeps
    // (findChildPanel, keepChildPanel). An override adds only what is the panel's own (an index a child
    // needs, slots to attach) and calls this.
    void setInstrument(HalvionInstrument* value) override;

    // The form's own opening, then setUp once for each change from closed to open.
    void open() override;
    // Loading deletes the form's controls: the attachments let go of them first, and the set-up that
    // follows binds the new ones.
    bool loadFromResource(int32_t id) override;
    // Brings the controls up to date with what the set refresh bits name: here the bound attachments,
    // then the kept child panels. An override does the panel's own part and ends with this, or passes
    // the bits on itself where a child is refreshed with other bits or only while shown.
    virtual void refresh(uint32_t flags);

    // A hint query that no control's own hint answers, over a control with a parameter, is answered with
    // the parameter's name and value text; everything else is the form's.
    bool onEvent(uint32_t id, UIA::EventData* data) override;
    // "<name>: <value text>" (the name alone when the parameter has no value text) for a parameter id;
    // false for none, an id without a name, or no instrument.
    bool parameterHint(int32_t parameterId, std::string& text) const;

    // The container at the top of the form's hosting chain (the form manager); null while not hosted.
    ZGL::FormContainer* rootFormManager() const;
    // The root form manager's menus and view mode; null while not hosted by the editor's form manager.
    EditorMenus* editorMenus() const;

protected:
    // The panel's one-time set-up after its form resource is loaded and opened: finds its controls and
    // child panels, listens to them and gives them what the resource cannot.
    virtual void setUp() {}

    // A right press or double-click on a visible, enabled control with a parameter id goes to
    // popupControlsMenu with that id and the point in the top frame's coordinates; the answer is its
    // answer. Every other mouse event, and a click beside such a control, is not taken (false).
    bool routeControlsMenu(uint32_t id, UIA::MouseEventData* data);
    // The controls menu for a parameter at a point of the top frame; none here, so not handled.
    virtual bool popupControlsMenu(int32_t parameterId, ZGL::Point framePoint);

    // The panel of type T that sub-form control `controlId` shows; null, with one trace line naming
    // the form, the control and `className`, when the control is missing or shows another class.
    // A panel found that is a FormBase is kept (keepChildPanel); a stack of pages passes things on itself.
    template <typename T> T* findChildPanel(int32_t controlId, const char* className) {
        ZGL::SubFormControl* control = nullptr;
        T* panel = nullptr;
        if (findControlOfType(control, controlId)) panel = dynamic_cast<T*>(control->getForm(0));
        if (panel == nullptr)
            traceMissing(controlId, className);
        else if constexpr (std::is_base_of_v<FormBase, T>)
            keepChildPanel(panel, true);
        return panel;
    }
    // From now on `panel` gets this panel's instrument, shown views and refreshes, once however often it
    // is kept. `inResource` marks a panel that the form's resource holds: loading another resource
    // deletes it, so it is let go then; a panel the form owns itself (a member page) stays kept.
    void keepChildPanel(FormBase* panel, bool inResource = false);
    // Each kept child panel's refresh, in the order they were kept.
    void refreshChildPanels(uint32_t flags);
    // The panel becomes the control's listener, once however often the set-up runs.
    void listenTo(ZGL::Control* control);
    // The control of that id and type, listened to; null, with one trace line naming it as `what`, when
    // it is missing or of another type.
    template <typename T> void findAndListen(T*& out, int32_t controlId, const char* what) {
        out = nullptr;
        if (findControlOfType(out, controlId))
            listenTo(out);
        else
            traceMissing(controlId, what);
    }
    // The control of that id and type bound to a parameter through `attachment`; unbound, with one
    // trace line naming it as `what`, when it is missing or of another type.
    template <typename T>
    void findAndAttach(ParameterAttachment& attachment, T*& out, int32_t controlId, ParameterId parameter,
                       const char* what) {
        out = nullptr;
        if (!findControlOfType(out, controlId)) traceMissing(controlId, what);
        attachControl(attachment, out, parameter);
    }
    // Binds `control` (null unbinds) to a parameter through `attachment`, which from then on gets the
    // panel's instrument and, through refreshAttachments, its refreshes. Rebinding to another id (a panel
    // shown for another envelope or slot) is the same call.
    template <typename T>
    void attachControl(ParameterAttachment& attachment, T* control, ParameterId parameter) {
        attachment.attach(control, parameter);
        keepAttachment(attachment);
    }
    // A lit switch (ParameterAttachment::attachLit) bound as attachControl binds.
    void attachLitSwitch(ParameterAttachment& attachment, ZGL::SwitchControl* control,
                         ParameterId parameter) {
        attachment.attachLit(control, parameter);
        keepAttachment(attachment);
    }
    // A choice switch (ParameterAttachment::attachChoice) bound as attachControl binds.
    void attachChoiceSwitch(ParameterAttachment& attachment, ZGL::SwitchControl* control,
                            ParameterId parameter, float value) {
        attachment.attachChoice(control, parameter, value);
        keepAttachment(attachment);
    }
    // A switch that does not move itself (ParameterAttachment::attachToggle) bound as attachControl binds.
    void attachToggleSwitch(ParameterAttachment& attachment, ZGL::SwitchControl* control,
                            ParameterId parameter) {
        attachment.attachToggle(control, parameter);
        keepAttachment(attachment);
    }
    // A self-lighting switch (ParameterAttachment::attachPosition) bound as attachControl binds.
    void attachPositionSwitch(ParameterAttachment& attachment, ZGL::SwitchControl* control,
                              ParameterId parameter, float lit, float dark) {
        attachment.attachPosition(control, parameter, lit, dark);
        keepAttachment(attachment);
    }
    // A type menu (ParameterAttachment::attachMenu) bound as attachControl binds.
    void attachChoiceMenu(ParameterAttachment& attachment, ZGL::ButtonMenuControl* control,
                          ParameterId parameter, ChoiceConversion conversion) {
        attachment.attachMenu(control, parameter, conversion);
        keepAttachment(attachment);
    }
    // A number field (ParameterAttachment::attachField) bound as attachControl binds.
    void attachNumberField(ParameterAttachment& attachment, ZGL::ValueEditControl* control,
                           ParameterId parameter, ChoiceConversion conversion) {
        attachment.attachField(control, parameter, conversion);
        keepAttachment(attachment);
    }
    // A number field keeping its fraction (ParameterAttachment::attachField) bound as attachControl binds.
    void attachNumberField(ParameterAttachment& attachment, ZGL::ValueEditControl* control,
                           ParameterId parameter, NumberConversion conversion) {
        attachment.attachField(control, parameter, conversion);
        keepAttachment(attachment);
    }
    // A step button (ParameterAttachment::attachStep) bound as attachControl binds.
    void attachStepButton(ParameterAttachment& attachment, ZGL::SwitchControl* control, ParameterId parameter,
                          float step) {
        attachment.attachStep(control, parameter, step);
        keepAttachment(attachment);
    }
    // A press button (ParameterAttachment::attachPress) bound as attachControl binds.
    void attachPressButton(ParameterAttachment& attachment, ZGL::SwitchControl* control,
                           ParameterId parameter, std::function<std::optional<float>()> next) {
        attachment.attachPress(control, parameter, std::move(next));
        keepAttachment(attachment);
    }
    // A chooser's button (ParameterAttachment::attachChooser) bound as attachControl binds.
    void attachChooserButton(ParameterAttachment& attachment, ZGL::SwitchControl* control,
                             ParameterId parameter) {
        attachment.attachChooser(control, parameter);
        keepAttachment(attachment);
    }
    // A count field (ParameterAttachment::attachCountField) bound as attachControl binds.
    void attachCountField(ParameterAttachment& attachment, ZGL::ValueEditControl* control,
                          ParameterId parameter, ChoiceConversion conversion) {
        attachment.attachCountField(control, parameter, conversion);
        keepAttachment(attachment);
    }
    // A lit switch for an id that may be none (-1: the control is unbound and writes nothing).
    void bindLitSwitch(ParameterAttachment& attachment, ZGL::SwitchControl* control, int32_t parameter) {
        attachLitSwitch(attachment, isParameterId(parameter) ? control : nullptr,
                        isParameterId(parameter) ? parameterId(parameter) : ParameterId::macro1);
    }
    // Every bound attachment's refresh (see ParameterAttachment::refresh).
    void refreshAttachments(uint32_t flags);
    // One trace line: this form's control `controlId`, meant to be a `what`, is missing or of another class.
    void traceMissing(int32_t controlId, const char* what) const;

private:
    void keepAttachment(ParameterAttachment& attachment);

    // Members of the panel itself, so they live as long as the panel.
    std::vector<ParameterAttachment*> attachments;
    struct ChildPanel {
        FormBase* panel;
        bool inResource;
    };
    std::vector<ChildPanel> childPanels;
};

// A knob's caption as its type names it. The unused knob's "n.a." is drawn in the disabled face
// (picture fonts carry their colour, so the face is another font): captionFont is the form's own
// caption font, which every other text keeps.
void showKnobCaption(ZGL::LabelControl& label, std::string_view text, uint32_t captionFont);
inline constexpr std::string_view unusedKnobCaption = "n.a.";
// The caption face of the knob panels' forms and the disabled face of the same type.
inline constexpr uint32_t knobCaptionFont = 5;
inline constexpr uint32_t disabledTextFont = 13;

// True when a mouse-button event is a press or a double-click of that button.
inline bool isPressOf(uint32_t id, const UIA::MouseEventData* data, int32_t button) {
    return id == UIA::EventId::mouseButton && data != nullptr && data->buttonOrDelta == button &&
           (data->actionOrVertical == FormBase::pressAction ||
            data->actionOrVertical == FormBase::doubleClickAction);
}

} // namespace OV::HALVION
