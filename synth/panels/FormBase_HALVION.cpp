// The panels' listener base and form base.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "gp/DebugTrace_GP.h"
#include "synth/panels/EditorMenus_HALVION.h"
#include "synth/panels/FormBase_HALVION.h"
#include "zgl/Core/src/Forms/FormContainer_ZGL.h"

#include <algorithm>

namespace OV::HALVION {

// Carries the instrument, the shown views and the refreshes from a panel down to its bound
// attachments and kept child panels, and takes edit gestures, hints and right clicks back up.
// Opening a form runs setUp, which fills the two lists; setInstrument and refresh then walk them,
// attachments first. Both lists hold plain pointers, so loading a resource detaches the
// attachments and drops the children that the resource holds before the controls go. Views set by
// showViewsOf win over the instrument's own.
EditorViews* HalvionInstrumentGetter::views() const {
    if (shownViews != nullptr) return shownViews;
    return instrument;
}

// The control's tab index is the parameter id. A value change is answered with false and left to
// other handlers. A begin or end on a parameter's control counts as handled even without an
// instrument.
bool ControlListenerBase::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    (void)data;
    if (servedForm == nullptr) return false;
    const ZGL::Control* control = servedForm->findControl(static_cast<int32_t>(controlId));
    if (control == nullptr) return false;
    const int32_t parameter = control->tabIndex(0);
    if (parameter < 0) return false;
    if (eventId != ZGL::ControlEvent::focusMoved && eventId != ZGL::ControlEvent::editEnded) return false;
    if (instrument != nullptr) {
        if (eventId == ZGL::ControlEvent::focusMoved)
            instrument->beginParameterEdit(static_cast<uint32_t>(parameter), 0);
        else
            instrument->endParameterEdit(static_cast<uint32_t>(parameter), 0);
    }
    return true;
}

// A negative id must stop here, since the cast to unsigned would turn -1 into 4294967295.
void ControlListenerBase::setParameterAsOneEdit(int32_t id, float value) {
    if (instrument == nullptr || id < 0) return;
    instrument->beginParameterEdit(static_cast<uint32_t>(id), 0);
    instrument->setParameterFromEditor(id, value);
    instrument->endParameterEdit(static_cast<uint32_t>(id), 0);
}

void FormBase::setInstrument(HalvionInstrument* value) {
    instrument = value;
    for (ParameterAttachment* attachment : attachments)
        attachment->setEditing(value);
    // The views go first, so a child whose setInstrument asks for views() already sees them. The
    // shown views are passed as they are, null included, and a child without any falls back to its
    // instrument.
    for (const ChildPanel& child : childPanels) {
        child.panel->showViewsOf(viewsShown());
        child.panel->setInstrument(value);
    }
}

void FormBase::refresh(uint32_t flags) {
    refreshAttachments(flags);
    refreshChildPanels(flags);
}

// A panel that kept itself would refresh itself without end, so that is refused.
void FormBase::keepChildPanel(FormBase* panel, bool inResource) {
    if (panel == nullptr || panel == this) return;
    const auto kept = std::find_if(childPanels.begin(), childPanels.end(),
                                   [panel](const ChildPanel& child) { return child.panel == panel; });
    // Once a panel has been kept as owned by the form it stays so: a later keep with inResource
    // true leaves the flag false, and a resource load does not drop it.
    if (kept == childPanels.end())
        childPanels.push_back({panel, inResource});
    else
        kept->inResource = kept->inResource && inResource;
}

void FormBase::refreshChildPanels(uint32_t flags) {
    for (const ChildPanel& child : childPanels)
        child.panel->refresh(flags);
}

// Binding may come before or after setInstrument, so the current instrument, even null, is handed
// over at once. The search keeps a rebound attachment from being listed, and refreshed, twice.
void FormBase::keepAttachment(ParameterAttachment& attachment) {
    attachment.setEditing(instrument);
    if (std::find(attachments.begin(), attachments.end(), &attachment) == attachments.end())
        attachments.push_back(&attachment);
}

void FormBase::refreshAttachments(uint32_t flags) {
    for (ParameterAttachment* attachment : attachments)
        attachment->refresh(flags);
}

// The attachments stay listed and are bound again by the next setUp. Children from the old
// resource are erased, because setInstrument and refresh would otherwise follow pointers to
// deleted panels.
bool FormBase::loadFromResource(int32_t id) {
    for (ParameterAttachment* attachment : attachments)
        attachment->detach();
    std::erase_if(childPanels, [](const ChildPanel& child) { return child.inResource; });
    return ZGL::Form::loadFromResource(id);
}

// The state is read before the base opens the form, which changes it. Closing and reopening runs
// setUp again, so an override must bear being repeated.
void FormBase::open() {
    const bool wasOpen = isOpen;
    ZGL::Form::open();
    if (!wasOpen) setUp();
}

// The form answers first. Its answer stands unless formName is set, in which case a parameter hint
// may replace it. Clearing formName afterwards makes the new text final for the same check
// elsewhere.
bool FormBase::onEvent(uint32_t id, UIA::EventData* data) {
    if (id != ZGL::ControlEvent::hintQuery) return ZGL::Form::onEvent(id, data);
    auto* query = static_cast<ZGL::HintQueryEventData*>(data);
    const bool answered = ZGL::Form::onEvent(id, data);
    if (query == nullptr || (answered && !query->formName)) return answered;
    // Hint queries reach disabled controls too: a greyed knob still says what it is.
    const ZGL::Control* control = findControlAt({query->x, query->y}, false);
    std::string text;
    if (control == nullptr || !parameterHint(control->tabIndex(0), text)) return answered;
    query->text = std::move(text);
    query->answered = true;
    query->formName = false;
    return true;
}

// The text is left untouched when the answer is false. Leading blanks are cut, so a value of "
// 12" under the name Gain gives "Gain: 12"; a value of blanks alone counts as none.
bool FormBase::parameterHint(int32_t parameterId, std::string& text) const {
    if (instrument == nullptr || parameterId < 0) return false;
    const auto id = static_cast<uint32_t>(parameterId);
    std::string name;
    instrument->getParameterName(id, maxParameterNameLength, name);
    if (name.empty()) return false;
    std::string value;
    // Host value texts may be padded for a fixed-width display.
    const bool hasValue =
        instrument->getParameterValueText(id, instrument->parameterValue(parameterId), value);
    const size_t first = value.find_first_not_of(' ');
    if (hasValue && first != std::string::npos)
        text = name + ": " + value.substr(first);
    else
        text = std::move(name);
    return true;
}

ZGL::FormContainer* FormBase::rootFormManager() const {
    ZGL::FormContainer* container = host;
    while (container != nullptr && container->parent != nullptr)
        container = container->parent;
    return container;
}

// The cast gives null both for an unhosted form and for a root container that is not an
// EditorMenus.
EditorMenus* FormBase::editorMenus() const {
    return dynamic_cast<EditorMenus*>(rootFormManager());
}

// The hit test needs the form's own coordinates, so the point is converted to the frame only after
// the control is found.
bool FormBase::routeControlsMenu(uint32_t id, UIA::MouseEventData* data) {
    if (!isPressOf(id, data, rightButton)) return false;
    const ZGL::Control* control = findControlAt({data->x, data->y}, true);
    if (control == nullptr || !control->visible || control->tabIndex(0) < 0) return false;
    ZGL::Point at{data->x, data->y};
    pointToFrame(at);
    return popupControlsMenu(control->tabIndex(0), at);
}

bool FormBase::popupControlsMenu(int32_t parameterId, ZGL::Point framePoint) {
    (void)parameterId;
    (void)framePoint;
    return false;
}

// Removing first keeps a repeated set-up from registering the panel twice, which would report each
// event twice.
void FormBase::listenTo(ZGL::Control* control) {
    if (control == nullptr) return;
    control->removeListener(this);
    control->addListener(this);
}

void FormBase::traceMissing(int32_t controlId, const char* what) const {
    GP::debugTrace("+Panels", "form " + std::to_string(formId) + ": control " + std::to_string(controlId) +
                                  " (" + what + ") is missing or of another class; the panel skips it");
}

// The font is set on each call, so a knob that gets a real caption again leaves the disabled face.
void showKnobCaption(ZGL::LabelControl& label, std::string_view text, uint32_t captionFont) {
    label.setFontId(text == unusedKnobCaption ? disabledTextFont : captionFont);
    label.setText(text);
}

} // namespace OV::HALVION
