// The motion slot's type menu.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/panels/SelectModulatorSubform_HALVION.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

namespace OV::HALVION {

// A missing menu control is traced and leaves typeMenu null, which the event and refresh paths
// both test before using it.
void SelectModulatorSubform::setUp() {
    typeMenu = nullptr;
    if (!findControlOfType(typeMenu, typeMenuId)) {
        traceMissing(typeMenuId, "ButtonMenu");
        return;
    }
    ZGL::PopupMenu& menu = typeMenu->menu();
    // Emptied first, so running set-up again cannot double the entries.
    menu.removeAllItems();
    // The loop index becomes the entry's value, so the order of typeNames fixes the mapping:
    // "Performer" carries 1.
    for (int32_t k = 0; k < 3; ++k)
        menu.addItem(typeNames[k], typeNames[k], k);
    listenTo(typeMenu);
}

bool SelectModulatorSubform::onControlEvent(uint32_t controlId, uint32_t eventId,
                                            ZGL::ControlEventData* data) {
    if (eventId == ZGL::ControlEvent::changed && static_cast<int32_t>(controlId) == typeMenuId &&
        typeMenu != nullptr) {
        // An event without data counts as no choice (-1); otherwise the row leads to the entry,
        // and the entry's value is what the slot receives.
        const int32_t index = data != nullptr ? data->row : -1;
        const ZGL::PopupMenuEntry* entry = index != -1 ? typeMenu->menu().item(index) : nullptr;
        if (entry != nullptr && instrument != nullptr)
            views()->setMotionSlotType(slot, static_cast<int32_t>(entry->value));
        // Reported as handled even when nothing was set, so the base listener does not get this
        // menu's changes.
        return true;
    }
    return ControlListenerBase::onControlEvent(controlId, eventId, data);
}

void SelectModulatorSubform::refresh(uint32_t flags) {
    if ((flags & refreshSettings) == 0 || typeMenu == nullptr || instrument == nullptr) return;
    const int32_t index = typeMenu->menu().indexOfValue(views()->motionSlotState(slot).type);
    if (index != -1) typeMenu->setSelectedValue(index);
}

} // namespace OV::HALVION
