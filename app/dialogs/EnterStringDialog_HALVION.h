// The text-entry dialog: one line of text asked under a prompt (the name of a new MIDI setup, of a
// modulator preset). Lives for one question on its caller's stack. Main thread.
#pragma once

#include "app/dialogs/HalvionDialogBase_HALVION.h"
#include "framework/IApplication_UIA.h"
#include "synth/panels/EnterString_HALVION.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <string>

namespace OV::ZGL {
class SwitchControl;
class TextEditControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class EnterStringDialog : public HalvionDialogBase, public ZGL::ControlListener {
public:
    static constexpr int32_t formId = 1001;
    static constexpr int32_t promptLabelId = 1;
    static constexpr int32_t textFieldId = 2;
    static constexpr int32_t okSwitchId = 5;
    static constexpr int32_t cancelSwitchId = 12;

    EnterStringDialog(ZGL::ManagerContainer* ownerContainer, HalvionInstrument* object, std::string prompt,
                      std::string text);
    // A focus task still queued is dropped: it must not reach a field that is gone.
    ~EnterStringDialog() override;

    // Fills the prompt and the field, runs the dialog modally and reads the field back into text. True
    // when the dialog ran.
    bool runModal(const UIA::WindowCreationInfo& record);

    bool onEvent(uint32_t id, UIA::EventData* data) override;
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    // Escape and Return are the dialog's before the field sees them (an editing field would keep them).
    class tEnterStringForm : public ZGL::Form {
    public:
        explicit tEnterStringForm(EnterStringDialog& owner) : dialog(owner) {}
        bool onEvent(uint32_t id, UIA::EventData* data) override;
        EnterStringDialog& dialog;
    };

    // Escape cancels, Return confirms (even with an empty field); true when the key was one of them.
    bool onDialogKey(uint32_t id, UIA::EventData* data);

    tEnterStringForm form{*this};
    ZGL::SwitchControl* okSwitch = nullptr;
    ZGL::TextEditControl* textField = nullptr;
    std::string prompt;
    // The initial text, and after the dialog the text the user left in the field.
    std::string text;
    // True until the dialog is confirmed.
    bool cancelled = true;

private:
    void focusTextField();

    UIA::TimerHandle focusTask_;
    bool focusTaskQueued_ = false;
};

// The panels' question (setEnterStringFunction) as this dialog: runs one on the stack with the request's
// owner, instrument, prompt and proposal; true when it ran and was confirmed, the text then in the request.
bool runEnterStringDialog(EnterStringRequest& request);

} // namespace OV::HALVION
