// What the performer and stepper pages of a motion slot share: the preset bar and type menu bound to
// the slot of the selected modulation page, the randomise menu with its repeat switch, and "Mono".
// Main thread.
#pragma once

#include "synth/instrument/EditorViews_HALVION.h"
#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::ZGL {
class ButtonMenuControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class ModulatorIOSubform;
class SelectModulatorSubform;

// One entry of a randomise menu: its text and its command bits.
struct RandomiseEntry {
    const char* text;
    int32_t command;
};

// The rate and sync block of a motion page: its "Sync" and "Restart" switches edit parameters 74 + k and
// 78 + k of slot k.
void bindSpeedSyncSwitches(ZGL::Form* speedSync, int32_t slot);
// The slot the selected modulation page names (pages 10 to 13); -1 for another page.
int32_t motionSlotOfPage(const HalvionInstrument* instrument);

class StepPageBase : public FormBase {
public:
    static constexpr int32_t typeMenuId = 10;
    static constexpr int32_t monoId = 26;

    // The page's own ids and menu: the preset bar and its kind, the randomise menu and its repeat switch,
    // the command of "Randomize all", the entries in groups of `groupSize` after a separator each.
    struct Layout {
        int32_t headerId, headerKind, randomiseMenuId, repeatId, randomiseAll;
        const RandomiseEntry* entries;
        int32_t entryCount, groupSize;
    };
    explicit StepPageBase(const Layout& pageLayout) : layout(pageLayout) {}

    // The command of the randomise menu's chosen entry; "Randomize all" for an entry without one (the
    // leading separator the menu starts on).
    int32_t chosenCommand() const;
    // The step sequencer the page edits.
    virtual EditorViews::StepSequencer sequencer() const = 0;
    // The bound slot's sequencer randomised by the command's bits (RandomiseBits).
    void randomiseSlot(int32_t command);
    // The slot k: the preset bar and the type menu follow it.
    virtual void bind(int32_t k);

    // The randomise menu, its repeat switch and "Mono".
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    ModulatorIOSubform* header = nullptr;
    SelectModulatorSubform* typeMenu = nullptr;
    ZGL::ButtonMenuControl* randomiseMenu = nullptr;
    ZGL::SwitchControl* repeatSwitch = nullptr;
    ZGL::SwitchControl* monoSwitch = nullptr;
    int32_t slot = -1;

protected:
    // Finds the shared controls and fills the randomise menu.
    void setUp() override;
    // The shared part of a refresh: a page 10-13 other than the bound one binds its slot and widens the
    // flags to all; the preset bar on 0x10000 or 0x2000; 0x2000 widens the flags; then "Mono" on 0x8.
    // Answers the flags the page goes on with.
    uint32_t refreshShared(uint32_t flags);

private:
    Layout layout;
};

} // namespace OV::HALVION
