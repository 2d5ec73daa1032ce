// The menu of a whole Saturn modulation slot: MIDI learn of its base parameter, and muting, unmuting,
// clearing and resetting all its modulations. One for the whole editor, created by the editor's form
// manager and handed the instrument; a Saturn panel opens it on a right click on its base control. Main
// thread.
#pragma once

#include "synth/instrument/EditorViews_HALVION.h"
#include "synth/panels/FormBase_HALVION.h"
#include "zgl/Core/src/Controls/PopupMenuControl_ZGL.h"

#include <cstdint>
#include <optional>

namespace OV::HALVION {

class SaturnBaseSubform;

class SaturnPopupMenu : public ZGL::ControlListener, public HalvionInstrumentGetter {
public:
    enum Row : uint32_t {
        titleRow = 0,
        statusRow = 1,
        learnRow = 3,
        removeRow = 4,
        stopRow = 5,
        muteAllRow = 7,
        unmuteAllRow = 8,
        clearAllRow = 9,
        resetRow = 10
    };
    // The entries' command values.
    static constexpr int32_t muteAllValue = 0, unmuteAllValue = 1, clearAllValue = 2, resetValue = 3;
    static constexpr int32_t learnValue = 4, removeValue = 5, stopValue = 6;

    SaturnPopupMenu();
    ~SaturnPopupMenu() override;

    // Sets the rows for the subform's slot and opens the menu at the point, given in the subform's
    // coordinates, in its form manager's overlay. Nothing opens outside a form manager.
    void popupFor(ZGL::Point point, SaturnBaseSubform* subform);
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    ZGL::PopupMenuControl popup;
    SaturnBaseSubform* subform = nullptr;
    // The slot the menu opened for and its parameter number; none while closed.
    std::optional<ModulationSlotKey> slot;
    int32_t parameter = -1;

private:
    // The edit of that slot through the menu's views (the instrument's).
    void edit(const ModulationEdit& change);
};

} // namespace OV::HALVION
