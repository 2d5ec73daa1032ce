// The options dialog's form: three tabs over the General, MIDI and Browser pages, OK and Cancel. OK applies
// the usage-data choice and flushes the settings; Cancel writes the author options back as they were when
// the dialog opened (everything else has taken effect already). Main thread.
#pragma once

#include "app/dialogs/HalvionDialogFormBase_HALVION.h"

#include <array>

namespace OV::ZGL {
class SubFormControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class OptionsBrowserSubform;
class OptionsGeneralSubform;
class OptionsMidiSubform;

class OptionsDialogForm : public HalvionDialogFormBase {
public:
    static constexpr int32_t formId = 1000;
    static constexpr int32_t okId = 4;
    static constexpr int32_t cancelId = 12;
    // Page i has tab tabIds[i] and shows the sub-form control pageIds[i].
    static constexpr std::array<int32_t, 3> tabIds = {1, 2, 3};
    static constexpr std::array<int32_t, 3> pageIds = {5, 7, 6};
    static constexpr uint32_t selectedTabFontId = 1005;
    static constexpr uint32_t tabFontId = 1001;

    ~OptionsDialogForm() override;
    bool onEvent(uint32_t id, UIA::EventData* data) override;
    void open() override;
    void close() override;
    // The dialog and the instrument are handed on to the three pages.
    void setDialog(HalvionDialogBase* value) override;
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    void setInstrument(HalvionInstrument* value) override;

    // 0 General, 1 MIDI, 2 Browser.
    void selectPage(int32_t page);
    void accept();
    void cancel();
    // What Cancel undoes, without ending the dialog.
    void restore();

    OptionsGeneralSubform* generalPage = nullptr;
    OptionsMidiSubform* midiPage = nullptr;
    OptionsBrowserSubform* browserPage = nullptr;
    std::array<ZGL::SwitchControl*, 3> tabs{};
    std::array<ZGL::SubFormControl*, 3> pages{};
    int32_t currentPage = -1;
};

} // namespace OV::HALVION
