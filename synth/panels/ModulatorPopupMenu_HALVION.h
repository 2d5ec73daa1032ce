// The menu of the modulation sources a slot's sub-slot can take: off, mute, unmute, the envelopes and
// motion slots, the key groups and the macros. One for the whole editor, created by the editor's form
// manager and handed the instrument; a Saturn panel opens it on a right click on an amount knob. Main thread.
#pragma once

#include "synth/instrument/EditorViews_HALVION.h"
#include "synth/panels/FormBase_HALVION.h"
#include "zgl/Core/src/Controls/PopupMenuControl_ZGL.h"

#include <cstdint>
#include <optional>

namespace OV::HALVION {

class SaturnBaseSubform;

class ModulatorPopupMenu : public ZGL::ControlListener, public HalvionInstrumentGetter {
public:
    // The rows of the top level.
    enum Row : uint32_t {
        titleRow = 0,
        offRow = 2,
        muteRow = 3,
        unmuteRow = 4,
        modulationsRow = 6,
        keygroupsRow = 8,
        macrosRow = 10
    };
    // The entries' command values.
    static constexpr int32_t offValue = 0, muteValue = 1, unmuteValue = 2;
    static constexpr int32_t firstModulationValue = 3, firstKeygroupValue = 11, firstMacroValue = 15;
    static constexpr int32_t lastValue = 22;

    ModulatorPopupMenu();
    ~ModulatorPopupMenu() override;

    // Sets the rows for the subform's slot and sub-slot and opens the menu at the point, given in the
    // subform's coordinates, in its form manager's overlay. Nothing opens outside a form manager.
    void open(SaturnBaseSubform* subform, int32_t subSlot, ZGL::Point point);
    // The source a command value stands for: -1 for off, -2 for a value that sets none.
    static int32_t sourceOfValue(int32_t value);
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    ZGL::PopupMenuControl popup;
    SaturnBaseSubform* subform = nullptr;
    // The slot the menu last opened for; none when it opened for no slot.
    std::optional<ModulationSlotKey> slot;
    int32_t subSlot = -1;

private:
    // The edit of that slot through the menu's views (the instrument's).
    void edit(const ModulationEdit& change);
};

} // namespace OV::HALVION
