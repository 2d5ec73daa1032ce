// The shared part of the performer and stepper pages.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/panels/ModulatorIOSubform_HALVION.h"
#include "synth/panels/MotionSpeedSyncSubform_HALVION.h"
#include "synth/panels/SelectModulatorSubform_HALVION.h"
#include "synth/panels/StepPageBase_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

namespace OV::HALVION {

namespace {

// The rate and sync block's switches and the parameters they edit for slot 0.
constexpr int32_t syncSwitchId = 23;
constexpr int32_t restartSwitchId = 22;
// Modulation pages 10 to 13 stand for motion slots 0 to 3, so a page's slot is its number less 10:
// page 12 is slot 2.
constexpr int32_t firstMotionPage = 10;
constexpr int32_t lastMotionPage = 13;

} // namespace

// A block of the MotionSpeedSyncSubform class binds its own switches. In any other form the two
// switches are found by id and get the slot's parameter id as their tab index, so slot 2 gives
// "Sync" 76 and "Restart" 80. A missing switch is skipped, and a negative slot leaves the earlier
// binding as it was.
void bindSpeedSyncSwitches(ZGL::Form* speedSync, int32_t slot) {
    if (speedSync == nullptr || slot < 0) return;
    if (auto* block = dynamic_cast<MotionSpeedSyncSubform*>(speedSync)) {
        block->bindSwitches(slot);
        return;
    }
    if (ZGL::Control* c = speedSync->findControl(syncSwitchId))
        c->setTabIndex(motionSettingId(slot, MotionSetting::sync));
    if (ZGL::Control* c = speedSync->findControl(restartSwitchId))
        c->setTabIndex(motionSettingId(slot, MotionSetting::restart));
}

int32_t motionSlotOfPage(const HalvionInstrument* instrument) {
    if (instrument == nullptr) return -1;
    const int32_t page = instrument->modulationPage();
    return page >= firstMotionPage && page <= lastMotionPage ? page - firstMotionPage : -1;
}

// Works from the layout the derived page handed to the constructor, so ids, preset kind and menu
// entries differ per page while the steps stay the same. A page without a randomise menu stops
// before the menu is filled.
void StepPageBase::setUp() {
    header = findChildPanel<ModulatorIOSubform>(layout.headerId, ModulatorIOSubform::className());
    if (header != nullptr) header->kind = layout.headerKind;
    typeMenu = findChildPanel<SelectModulatorSubform>(typeMenuId, SelectModulatorSubform::className());
    findAndListen(monoSwitch, monoId, "Switch");
    findAndListen(randomiseMenu, layout.randomiseMenuId, "ButtonMenu");
    findAndListen(repeatSwitch, layout.repeatId, "Switch");
    if (repeatSwitch != nullptr) repeatSwitch->setToggle(false);
    if (randomiseMenu == nullptr) return;
    ZGL::PopupMenu& popup = randomiseMenu->menu();
    popup.removeAllItems();
    for (int32_t i = 0; i < layout.entryCount; ++i) {
        // A separator goes in front of entries 0, groupSize, 2 x groupSize and so on. Three
        // entries in groups of three therefore give a separator at menu index 0 and the entries at
        // 1 to 3.
        if (i % layout.groupSize == 0) popup.addSeparator();
        popup.addItem(layout.entries[i].text, layout.entries[i].text, layout.entries[i].command);
    }
    // The popup opens on the last entry; the button's own choice starts on the leading separator.
    popup.selectedIndex = popup.highlightedIndex = popup.itemCount() - 1;
    randomiseMenu->setValue(0);
}

int32_t StepPageBase::chosenCommand() const {
    if (randomiseMenu == nullptr) return layout.randomiseAll;
    const ZGL::PopupMenuEntry* entry = randomiseMenu->menu().item(static_cast<int32_t>(randomiseMenu->value));
    // The button's value is a menu index, separators included. An entry value of -1 marks an item
    // without a command, which is why commands have to differ from -1.
    return entry == nullptr || entry->value == -1 ? layout.randomiseAll : static_cast<int32_t>(entry->value);
}

void StepPageBase::bind(int32_t k) {
    slot = k;
    if (header != nullptr) header->index = k;
    if (typeMenu != nullptr) typeMenu->slot = k;
}

void StepPageBase::randomiseSlot(int32_t command) {
    if (EditorViews* edited = views(); edited != nullptr && slot >= 0)
        edited->editSteps(slot, sequencer(), StepEdit::randomiseOf(command));
}

bool StepPageBase::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed) return FormBase::onControlEvent(controlId, eventId, data);
    const auto id = static_cast<int32_t>(controlId);
    EditorViews* shown = views();
    const bool bound = slot >= 0 && shown != nullptr && shown->viewsLive();
    if (id == layout.randomiseMenuId || id == layout.repeatId) {
        // The picked row has to become the menu's value before chosenCommand reads it, or the
        // previous choice would run. The repeat switch skips this step and runs the current choice
        // again.
        if (id == layout.randomiseMenuId && randomiseMenu != nullptr && data != nullptr && data->row >= 0)
            randomiseMenu->setSelectedValue(data->row);
        if (slot >= 0) randomiseSlot(chosenCommand());
        return true;
    }
    if (id == monoId) {
        if (bound && monoSwitch != nullptr) shown->setMotionSlotMono(slot, monoSwitch->value != 0);
        return true;
    }
    return FormBase::onControlEvent(controlId, eventId, data);
}

uint32_t StepPageBase::refreshShared(uint32_t flags) {
    if ((flags & refreshMotionKind) != 0) {
        const int32_t k = motionSlotOfPage(instrument);
        // A page outside 10 to 13 gives -1 and keeps the slot bound before. The call to bind is
        // virtual, so the derived page moves its own panels too; all flags are then set because
        // everything on show belongs to the old slot.
        if (k >= 0 && k != slot) {
            bind(k);
            flags = refreshEverything;
        }
    }
    // The preset bar gets just one of the two flags, the sound flag if both are set. This has to
    // run before the next step widens the flags, or a mere page change would reach the bar as a
    // sound change.
    if (header != nullptr && (flags & (refreshSound | refreshModulationPage)) != 0)
        header->refresh((flags & refreshSound) != 0 ? refreshSound : refreshModulationPage);
    if ((flags & refreshModulationPage) != 0) flags = refreshEverything;
    if ((flags & refreshSettings) != 0 && monoSwitch != nullptr && slot >= 0 && views() != nullptr) {
        const uint32_t mono = views()->motionSlotState(slot).mono ? 1 : 0;
        if (monoSwitch->value != mono) monoSwitch->setValue(mono);
    }
    return flags;
}

} // namespace OV::HALVION
