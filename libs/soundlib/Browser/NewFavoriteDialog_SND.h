// The modal dialog that asks for the name of a new favourite folder (form 6007): a caption, the name field
// (control 1, "Untitled" at first), OK (3) and CANCEL (4). OK with an empty name beeps and keeps the dialog
// open. Lives for one question on its caller's stack. Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/Dialog_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>
#include <string>

namespace OV::ZGL {
class ResourceManager;
}

namespace OV::SND {

class NewFavoriteDialog : public ZGL::Dialog, public ZGL::ControlListener {
public:
    static constexpr int32_t formId = 6007;
    static constexpr int32_t nameFieldId = 1;
    static constexpr int32_t okSwitchId = 3;
    static constexpr int32_t cancelSwitchId = 4;

    // The dialog over the owner container (may be null) with form 6007 from the resources, listening to its
    // name field and switches.
    NewFavoriteDialog(ZGL::ManagerContainer* ownerContainer, ZGL::ResourceManager* resources);
    ~NewFavoriteDialog() override;

    // Runs the dialog modally (no title); true when it ended with OK, with the field's text in name.
    bool run(std::string& name);
    // OK (event 100001) with a name: result 1 and the dialog ends; without one: a beep. CANCEL: result 0
    // and the dialog ends. Nothing else is handled.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    // The name field's text; empty without a field.
    std::string nameText() const;
    // 1 accepted, 0 cancelled.
    int32_t resultCode = 0;
    // How often an empty name was refused.
    int32_t refusals = 0;

    ZGL::Form form;
};

} // namespace OV::SND
