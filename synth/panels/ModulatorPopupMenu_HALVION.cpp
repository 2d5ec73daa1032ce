/*
 * Lets the user set or mute one sub-slot's modulation source from a popup that is built once and
 * reused. open() records the slot key and sub-slot index and greys rows to suit the state it
 * reads; a choice then arrives in onControlEvent, which turns the row's stored value into an edit
 * sent through the editor views. While the slot key is empty, choices are ignored. Row positions
 * and command values tie the constructor, open() and sourceOfValue together, so a change to one
 * touches the others.
 */
#include "synth/panels/ModulatorPopupMenu_HALVION.h"

#include "synth/panels/ControlsMenu_HALVION.h"
#include "synth/panels/EditorLabels_HALVION.h"
#include "synth/panels/SaturnBaseSubform_HALVION.h"

#include <string>

namespace OV::HALVION {

namespace {

using ZGL::DETAIL::CommonMenuEntry;
using ZGL::DETAIL::SeparatorMenuEntry;
using ZGL::DETAIL::SubMenuMenuEntry;

// Eight rows fill the modulation values 3-10 exactly; a ninth would take 11, the first key group
// value.
constexpr int32_t subMenuRows = 8;

CommonMenuEntry* valueRow(std::string_view text, int32_t value) {
    CommonMenuEntry* entry = newMenuRow(std::string(text));
    entry->value = static_cast<uint64_t>(value);
    return entry;
}

} // namespace

ModulatorPopupMenu::ModulatorPopupMenu() {
    popup.setFontId(19);
    popup.setSecondFontId(13);
    popup.addMenuEntry({}, newMenuRow("Actions", true, false));
    popup.addMenuEntry({}, new SeparatorMenuEntry);
    for (int32_t k = 0; k < 3; ++k)
        popup.addMenuEntry(
            {}, valueRow(EditorLabels::modulatorMenuActions[static_cast<size_t>(k)], offValue + k));
    struct Group {
        const char* title;
        Row row;
    };
    // Each group adds a separator and then its title, so the titles land on rows 6, 8 and 10,
    // which are also the paths their entries are added under. A row inserted above would shift
    // them all.
    for (const Group group : {Group{"Modulations", modulationsRow}, Group{"Keygroups", keygroupsRow},
                              Group{"Macros", macrosRow}}) {
        popup.addMenuEntry({}, new SeparatorMenuEntry);
        popup.addMenuEntry({}, new SubMenuMenuEntry(group.title));
        for (int32_t k = 0; k < (group.row == keygroupsRow ? 4 : subMenuRows); ++k) {
            const std::string number = std::to_string(k + 1);
            CommonMenuEntry* entry =
                group.row == modulationsRow ? valueRow(number, firstModulationValue + k)
                : group.row == keygroupsRow
                    ? valueRow(EditorLabels::keygroupNames[static_cast<size_t>(k)], firstKeygroupValue + k)
                    : valueRow(number, firstMacroValue + k);
            popup.addMenuEntry({group.row}, entry);
        }
    }
    popup.addListener(this);
}

ModulatorPopupMenu::~ModulatorPopupMenu() {
    // An open menu leaves the overlay before it goes.
    popup.closeAll();
    popup.removeListener(this);
}

void ModulatorPopupMenu::open(SaturnBaseSubform* form, int32_t slot, ZGL::Point point) {
    popup.closeAll();
    subform = form;
    const EditorViews* editor = views();
    const std::optional<ModulationSlotKey> key = form != nullptr ? form->attachedSlot() : std::nullopt;
    const std::optional<ModulationSlotState> shown =
        key && editor != nullptr ? editor->modulationSlot(*key) : std::nullopt;
    subSlot = slot;
    this->slot.reset();
    // The key stays empty on this early return, so edit() has no slot to change.
    if (!shown || slot < 0 || slot >= ModulationSlotState::maxSubSlots || slot >= shown->subSlotCount) return;
    this->slot = key;
    const bool hasSource = shown->subSlots[slot].source != -1;
    const bool muted = shown->subSlots[slot].muted;
    // Without a source all three are greyed; otherwise just one of mute and unmute can be chosen.
    menuRowAt(popup, offRow)->enabled = hasSource;
    menuRowAt(popup, muteRow)->enabled = hasSource && !muted;
    menuRowAt(popup, unmuteRow)->enabled = hasSource && muted;
    openInOverlay(popup, *form, point);
}

void ModulatorPopupMenu::edit(const ModulationEdit& change) {
    EditorViews* editor = views();
    if (slot && editor != nullptr) editor->editModulation(*slot, change);
}

// Undoes the menu's numbering: 3-10 give sources 0-7, key groups 11-14 give 21-24 and macros 15-22
// give 13-20. Mute, unmute and values out of range give -2, kept apart from -1 because -1 is
// itself a source to set.
int32_t ModulatorPopupMenu::sourceOfValue(int32_t value) {
    if (value == offValue) return -1;
    if (value >= firstModulationValue && value < firstKeygroupValue) return value - firstModulationValue;
    if (value >= firstKeygroupValue && value < firstMacroValue) return value + 10;
    if (value >= firstMacroValue && value <= lastValue) return value - 2;
    return -2;
}

bool ModulatorPopupMenu::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (controlId != static_cast<uint32_t>(popup.id)) return false;
    if (eventId == ZGL::PopupMenuEvent::levelOpened) {
        styleMenuLevel(data);
        return true;
    }
    if (eventId != ZGL::PopupMenuEvent::chosen)
        return eventId == ZGL::PopupMenuEvent::levelOpened || eventId == ZGL::PopupMenuEvent::levelClosed ||
               eventId == ZGL::PopupMenuEvent::highlighted;
    const auto* note = static_cast<ZGL::MenuEventData*>(data);
    if (note == nullptr || note->path == nullptr || !slot) return true;
    const ZGL::DETAIL::MenuEntry* entry = popup.entryAt(*note->path);
    if (entry == nullptr || entry->kind() != ZGL::DETAIL::MenuEntry::Common || !entry->enabled) return true;
    const auto value = static_cast<int32_t>(entry->value);
    if (value == muteValue || value == unmuteValue) {
        edit(ModulationEdit::muteOf(subSlot, value == muteValue));
        return true;
    }
    const int32_t source = sourceOfValue(value);
    if (source != -2) edit(ModulationEdit::sourceOf(subSlot, source));
    return true;
}

} // namespace OV::HALVION
