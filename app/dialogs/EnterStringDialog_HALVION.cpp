// The text-entry dialog: its form 1001, the OK switch that follows the field, the keys and the focus task.
#include "app/dialogs/EnterStringDialog_HALVION.h"

#include "framework/AppModule_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

#include <utility>

namespace OV::HALVION {

namespace {

// The key part of a key event's first word: its low 17 bits, sign-extended.
int32_t keyPart(uint32_t word) {
    // The unsigned shift pushes out the upper 15 bits and puts bit 16 in the sign place; the
    // signed shift back copies it downwards. 0x2001B loses bit 17 and gives 27, while 0x1FFFF
    // gives -1.
    return static_cast<int32_t>(word << 15) >> 15;
}

// Null when there is no module, so both callers test the result before they queue or cancel the
// focus task.
UIA::IApplication* theApplication() {
    UIA::AppModule* module = UIA::AppModule::instance();
    return module != nullptr ? module->application() : nullptr;
}

} // namespace

bool EnterStringDialog::tEnterStringForm::onEvent(uint32_t id, UIA::EventData* data) {
    if (dialog.onDialogKey(id, data)) return true;
    return ZGL::Form::onEvent(id, data);
}

EnterStringDialog::EnterStringDialog(ZGL::ManagerContainer* ownerContainer, HalvionInstrument* object,
                                     std::string promptText, std::string initialText)
    : HalvionDialogBase(ownerContainer, object), prompt(std::move(promptText)), text(std::move(initialText)) {
    // The form gets its resource manager before it is loaded. Without a form manager nothing is
    // loaded here, so the control pointers can stay null and are tested wherever they are used.
    form.setResourceManager(dialogResourceManager());
    if (formManager != nullptr) formManager->loadAndAddFormBelow(&form, formId, true);

    if (form.findControlOfType(okSwitch, okSwitchId) && okSwitch != nullptr) {
        okSwitch->addListener(this);
        // OK stays off until an event from the field finds text in it; onControlEvent does that
        // check.
        okSwitch->setEnabled(false);
    }
    ZGL::SwitchControl* cancelSwitch = nullptr;
    if (form.findControlOfType(cancelSwitch, cancelSwitchId) && cancelSwitch != nullptr)
        cancelSwitch->addListener(this);
    if (form.findControlOfType(textField, textFieldId) && textField != nullptr) textField->addListener(this);
}

EnterStringDialog::~EnterStringDialog() {
    // The task captures a plain this pointer. It clears the flag when it runs, so cancel is called
    // just for a task still waiting.
    if (focusTaskQueued_) {
        if (UIA::IApplication* application = theApplication()) application->cancel(focusTask_);
        focusTaskQueued_ = false;
    }
    if (okSwitch != nullptr) okSwitch->removeListener(this);
    if (textField != nullptr) textField->removeListener(this);
    // form is a member and is destroyed after this body, so the manager has to let go of it first.
    if (formManager != nullptr) formManager->removeForm(&form);
    form.close();
}

bool EnterStringDialog::runModal(const UIA::WindowCreationInfo& record) {
    // Field and label are filled before the base call, which returns when the dialog has ended.
    // The text is read back after a cancel too, so callers must also look at cancelled.
    if (textField != nullptr) textField->setText(text);
    ZGL::LabelControl* label = nullptr;
    if (form.findControlOfType(label, promptLabelId) && label != nullptr) label->setText(prompt);
    const int32_t result = ZGL::Dialog::runModal(record);
    if (textField != nullptr) text = textField->text();
    return result != -1;
}

bool runEnterStringDialog(EnterStringRequest& request) {
    EnterStringDialog ask(request.owner, request.instrument, request.prompt, request.text);
    // The request's text is replaced only after a confirmed run; on false the caller's proposal is
    // unchanged.
    if (!ask.runModal(request.record) || ask.cancelled) return false;
    request.text = ask.text;
    return true;
}

// Called from the form's onEvent and from the dialog's own, so the two keys work whichever of them
// receives the event.
bool EnterStringDialog::onDialogKey(uint32_t id, UIA::EventData* data) {
    if (id != UIA::EventId::keyDown || data == nullptr) return false;
    const int32_t key = keyPart(static_cast<UIA::KeyEventData*>(data)->keyCode);
    if (key == static_cast<int32_t>(UIA::KeyCode::escape)) {
        cancelled = true;
    } else if (key == static_cast<int32_t>(UIA::KeyCode::enter)) {
        cancelled = false;
    } else {
        return false;
    }
    end();
    return true;
}

bool EnterStringDialog::onEvent(uint32_t id, UIA::EventData* data) {
    // The base handles the event first, and its answer is returned unless the key turns out to be
    // the dialog's.
    const bool answer = ZGL::Dialog::onEvent(id, data);
    if (onDialogKey(id, data)) return true;
    if (id == UIA::EventId::windowCreated) {
        if (UIA::IApplication* application = theApplication()) {
            // The delay of 0 puts the focus off until after this event, instead of setting it
            // during the window's creation. The handle is kept for the destructor.
            focusTask_ = application->executeAfter(0, [this] {
                focusTaskQueued_ = false;
                focusTextField();
            });
            focusTaskQueued_ = true;
        }
    }
    return answer;
}

void EnterStringDialog::focusTextField() {
    if (textField == nullptr) return;
    // As a click at the field's top-left corner would: a snapshot to fall back to, the edit begun once,
    // and the whole text selected so that typing replaces the proposal.
    if (textField->state == ZGL::TextEditControl::Idle) {
        textField->snapshot = textField->text();
        textField->caretTrailing = false;
        textField->beginEditing();
        textField->beginEdit(1000, nullptr);
    }
    // Outside the test for Idle, so a field already being edited keeps its earlier snapshot and
    // still gets its text selected.
    textField->selectAll();
}

bool EnterStringDialog::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    (void)data;
    if (eventId == ZGL::ControlEvent::changed && (static_cast<int32_t>(controlId) == okSwitchId ||
                                                  static_cast<int32_t>(controlId) == cancelSwitchId)) {
        // Written before end(), since runEnterStringDialog reads it once the modal run has
        // returned.
        cancelled = static_cast<int32_t>(controlId) == cancelSwitchId;
        end();
        return true;
    }
    // The kind of event is not tested: any event from the field checks the text again, so emptying
    // it turns OK off.
    if (static_cast<int32_t>(controlId) == textFieldId && textField != nullptr && okSwitch != nullptr)
        okSwitch->setEnabled(!textField->text().empty());
    return true;
}

} // namespace OV::HALVION
