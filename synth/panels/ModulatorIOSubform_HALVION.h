// The Load, Save and Delete bar of a modulator's page (an envelope, or the LFO, stepper or performer of
// a motion slot): presets from the factory and the user "motions" folders, a copy buffer kept as the
// user preset "buffer", and on the Load button the name of the preset last loaded or saved. Main thread.
#pragma once

#include "synth/modules/ModulatorPresets_DSP.h"
#include "synth/panels/FormBase_HALVION.h"

#include <array>
#include <cstdint>
#include <string>

namespace OV::ZGL {
class ButtonMenuControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class ModulatorIOSubform : public FormBase {
public:
    static constexpr int32_t formId = 63;
    static const char* className() { return "ModulatorIOSubform"; }
    static ZGL::Form* create() { return new ModulatorIOSubform; }

    static constexpr int32_t saveButtonId = 1;
    static constexpr int32_t loadMenuId = 5;
    static constexpr int32_t deleteMenuId = 7;
    // Refresh bits: a sound was loaded; the modulator pages.
    // What a loaded preset asks the editor to show again: parameters, settings and assignments.
    static constexpr uint32_t refreshLoaded = refreshParameters | refreshSettings | refreshModulation;
    // The user's messages when a preset file cannot be read or written.
    static constexpr const char* loadFailedMessage = "Couldn't load File.";
    static constexpr const char* saveFailedMessage = "Couldn't save File.";
    // The name dialog's window title.
    static constexpr const char* nameDialogTitle = "Modulator Name";

    // The kind word the texts use ("env.", "LFO", "stepper", "perf.").
    static std::string kindWord(int32_t kind);
    // presetNames[index] when set, else "Select <kind word> preset".
    std::string displayName(int32_t forKind, int32_t forIndex) const;

    // Reads the kind's preset into the modulator of the index; false when it could not be read (the
    // user is told; what a partly read file set is shown).
    bool loadPreset(const std::string& name, bool fromUser);
    // Writes the modulator of the index to the user folder; false when it could not be written (the
    // user is told).
    bool savePreset(const std::string& name);
    // Asks for a name, and before overwriting a user preset whether to; a cancel stops the save.
    void savePresetAs();
    // The load menu as it opens: factory presets, user presets, "copy" and, with a buffer, "paste".
    void rebuildLoadMenu();
    // The delete menu as it opens: the user presets, or a "<none>" line that cannot be chosen.
    void rebuildDeleteMenu();

    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // 0x10000 forgets every preset name; 0x2000 shows the current one on the Load button.
    void refresh(uint32_t flags) override;

    ZGL::ButtonMenuControl* loadMenu = nullptr;
    ZGL::SwitchControl* saveButton = nullptr;
    ZGL::ButtonMenuControl* deleteMenu = nullptr;
    // 0 envelope, 1 LFO, 2 stepper, 3 performer; set by the page that holds the panel.
    int32_t kind = 0;
    // Envelope 1-4 or motion slot 5-8 as 0-3; set by the page.
    int32_t index = 0;
    // The load menu's entries of "copy" and "paste"; -1 for none.
    int32_t copyEntry = -1;
    int32_t pasteEntry = -1;
    // Per index the preset last loaded or saved; empty for none.
    std::array<std::string, 4> presetNames;

protected:
    void setUp() override;

private:
    PresetKind presetKind() const { return static_cast<PresetKind>(kind); }
    int32_t clampedIndex() const;
    bool readPreset(const std::string& name, bool fromUser);
    bool writePreset(const std::string& name);
    void showLoadedName();
    void deleteUserPreset(const std::string& name);
};

} // namespace OV::HALVION
