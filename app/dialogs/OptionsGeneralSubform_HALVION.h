// The General page of the options dialog: the default author name and its two uses, applied at once
// through the instrument, and the usage-data switch, whose choice the dialog applies on OK. It keeps the
// author options as they were when it was given the instrument, for the dialog's Cancel. Main thread.
#pragma once

#include "app/dialogs/HalvionDialogFormBase_HALVION.h"

#include <string>

namespace OV::ZGL {
class SwitchControl;
class TextEditControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class OptionsGeneralSubform : public HalvionDialogFormBase {
public:
    static constexpr int32_t formId = 1002;
    static constexpr int32_t textFieldId = 1;
    static constexpr int32_t useForNewId = 4;
    static constexpr int32_t useForSaveAsId = 7;
    static constexpr int32_t dataTrackingId = 15;
    // The former set switch and its frame, which the page does without.
    static constexpr int32_t setSwitchId = 6;
    static constexpr int32_t setFrameId = 12;

    void open() override;
    void close() override;
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // Reads the author options and the transfer setting into the controls and keeps them for Cancel.
    void setInstrument(HalvionInstrument* value) override;
    // The author options as they were at setInstrument, written back.
    void restoreAuthorOptions();

    std::string authorName;
    ZGL::TextEditControl* textField = nullptr;
    ZGL::SwitchControl* useForNewSwitch = nullptr;
    ZGL::SwitchControl* useForSaveAsSwitch = nullptr;
    ZGL::SwitchControl* dataTrackingSwitch = nullptr;
    bool transferAllowed = true;
    std::string authorNameAtOpen;
    bool useForNewAtOpen = true;
    bool useForSaveAsAtOpen = true;
};

// Registers the form class "OptionsGeneralSubform".
void registerOptionsGeneralSubform();

} // namespace OV::HALVION
