// The options dialog: the product's user options on the General, MIDI and Browser pages. It lives for one
// modal run on its opener's stack. Main thread.
#pragma once

#include "app/dialogs/HalvionDialogBase_HALVION.h"
#include "app/dialogs/OptionsBrowserSubform_HALVION.h"
#include "app/dialogs/OptionsDialogForm_HALVION.h"

namespace OV::HALVION {

class OptionsDialog : public HalvionDialogBase {
public:
    static constexpr const char* title = "Halvion options";

    // The owner container may be null; the browser owner and the instrument are not owned.
    OptionsDialog(ZGL::ManagerContainer* ownerContainer, OptionsBrowserSubform::BrowserOwner* browserOwner,
                  HalvionInstrument* instrument);
    ~OptionsDialog() override;

    // The close box and Escape on the dialog's own window end it as Cancel does.
    bool onEvent(uint32_t id, UIA::EventData* data) override;

    OptionsDialogForm form;
    bool loaded = false;
};

} // namespace OV::HALVION
