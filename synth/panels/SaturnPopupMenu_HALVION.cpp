/*
 * Builds one popup menu with a fixed set of rows and opens it for the slot of whichever Saturn
 * panel asks. `popupFor` notes the slot's key and parameter, sets row texts and enabled states
 * from the slot's current state and opens the menu; a choice comes back through `onControlEvent`,
 * which turns the row's value into a slot edit or a MIDI learn command. The noted slot lasts only
 * until the menu closes, so a choice has to arrive before the close event.
 */
#include "synth/panels/SaturnPopupMenu_HALVION.h"

#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/panels/ControlsMenu_HALVION.h"
#include "synth/panels/EditorLabels_HALVION.h"
#include "synth/panels/SaturnBaseSubform_HALVION.h"

#include <string>

namespace OV::HALVION {

namespace {

using ZGL::DETAIL::CommonMenuEntry;
using ZGL::DETAIL::SeparatorMenuEntry;

CommonMenuEntry* valueRow(std::string_view text, int32_t value) {
    CommonMenuEntry* entry = newMenuRow(std::string(text));
    entry->value = static_cast<uint64_t>(value);
    return entry;
}

} // namespace

// The order of these calls is fixed by the `Row` numbers, which are positions and count the
// separators: those sit at 2 and 6, which puts learn at 3 and mute all at 7.
SaturnPopupMenu::SaturnPopupMenu() {
    popup.setFontId(19);
    popup.setSecondFontId(13);
    popup.addMenuEntry({}, newMenuRow(std::string(EditorLabels::controlsMenuTexts[0]), true, false));
    popup.addMenuEntry({}, newMenuRow(std::string(EditorLabels::controlsMenuTexts[1]), true, false));
    popup.addMenuEntry({}, new SeparatorMenuEntry);
    popup.addMenuEntry({}, valueRow(EditorLabels::controlsMenuTexts[2], learnValue));
    popup.addMenuEntry({}, valueRow(EditorLabels::controlsMenuTexts[3], removeValue));
    popup.addMenuEntry({}, valueRow(EditorLabels::controlsMenuTexts[4], stopValue));
    popup.addMenuEntry({}, new SeparatorMenuEntry);
    // Relies on the four slot commands having the consecutive values 0 to 3 in the order of their
    // texts: `k` = 2 gives clear all, at row 9.
    for (int32_t k = 0; k < 4; ++k)
        popup.addMenuEntry(
            {}, valueRow(EditorLabels::modulationSlotMenuActions[static_cast<size_t>(k)], muteAllValue + k));
    popup.addListener(this);
}

SaturnPopupMenu::~SaturnPopupMenu() {
    // An open menu leaves the overlay before it goes.
    popup.closeAll();
    popup.removeListener(this);
}

void SaturnPopupMenu::popupFor(ZGL::Point point, SaturnBaseSubform* form) {
    // An open menu closes first, forgetting the slot it was open for.
    popup.closeAll();
    // Stored only after `closeAll`, because the close event clears `subform` and `slot` and would
    // wipe values set earlier.
    subform = form;
    slot.reset();
    const EditorViews* editor = views();
    const std::optional<ModulationSlotKey> key = form != nullptr ? form->attachedSlot() : std::nullopt;
    const std::optional<ModulationSlotState> shown =
        key && editor != nullptr ? editor->modulationSlot(*key) : std::nullopt;
    // The menu stays shut here and `slot` stays empty, so `edit` has nothing to act on.
    if (!shown || instrument == nullptr) return;
    slot = key;
    parameter = shown->parameterId;
    const MidiLearnRows rows = midiLearnRows(*instrument, parameter);
    menuRowAt(popup, titleRow)->text = rows.title;
    menuRowAt(popup, statusRow)->text = rows.status;
    menuRowAt(popup, learnRow)->enabled = rows.learnEnabled;
    menuRowAt(popup, removeRow)->enabled = rows.removeEnabled;
    menuRowAt(popup, stopRow)->text = rows.stopText;
    menuRowAt(popup, stopRow)->enabled = rows.stopEnabled;

    bool unmutedSource = false, mutedSource = false, anySource = false;
    for (int32_t k = 0; k < shown->subSlotCount; ++k) {
        // Empty sub-slots do not count, even when flagged muted. One unmuted and one muted source
        // enable both mute all and unmute all; with no source at all, reset is the only one of the
        // four slot rows left enabled.
        if (shown->subSlots[k].source == -1) continue;
        anySource = true;
        (shown->subSlots[k].muted ? mutedSource : unmutedSource) = true;
    }
    menuRowAt(popup, muteAllRow)->enabled = unmutedSource;
    menuRowAt(popup, unmuteAllRow)->enabled = mutedSource;
    menuRowAt(popup, clearAllRow)->enabled = anySource;
    menuRowAt(popup, resetRow)->enabled = true;
    openInOverlay(popup, *form, point);
}

void SaturnPopupMenu::edit(const ModulationEdit& change) {
    EditorViews* editor = views();
    if (slot && editor != nullptr) editor->editModulation(*slot, change);
}

bool SaturnPopupMenu::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (controlId != static_cast<uint32_t>(popup.id)) return false;
    if (eventId == ZGL::PopupMenuEvent::levelClosed) {
        // The menu closed: it acts on no slot until it opens again.
        subform = nullptr;
        slot.reset();
        return true;
    }
    if (eventId == ZGL::PopupMenuEvent::levelOpened) {
        styleMenuLevel(data);
        return true;
    }
    if (eventId != ZGL::PopupMenuEvent::chosen)
        return eventId == ZGL::PopupMenuEvent::levelOpened || eventId == ZGL::PopupMenuEvent::highlighted;
    const auto* note = static_cast<ZGL::MenuEventData*>(data);
    // An empty `slot` means the menu has no target: the event is taken, but nothing is done.
    if (note == nullptr || note->path == nullptr || !slot) return true;
    const ZGL::DETAIL::MenuEntry* entry = popup.entryAt(*note->path);
    if (entry == nullptr || entry->kind() != ZGL::DETAIL::MenuEntry::Common || !entry->enabled) return true;
    switch (static_cast<int32_t>(entry->value)) {
    case muteAllValue:
        edit(ModulationEdit::muteAllOf(true));
        break;
    case unmuteAllValue:
        edit(ModulationEdit::muteAllOf(false));
        break;
    case clearAllValue:
        edit(ModulationEdit::clearAll());
        break;
    // Clears the modulations first, then sets the base parameter to the panel's own default. This
    // is the one command that needs the panel itself and not just the slot's key.
    case resetValue:
        edit(ModulationEdit::clearAll());
        // The host is not told: a reset of the slot is no edit of the parameter.
        if (instrument != nullptr && subform != nullptr)
            instrument->setParameter(parameter, subform->defaultValue(), 1);
        break;
    case learnValue:
        if (instrument != nullptr)
            instrument->handleLearnCommand(ControlsMenu::startLearn, static_cast<uint32_t>(parameter));
        break;
    case removeValue:
        if (instrument != nullptr)
            instrument->handleLearnCommand(ControlsMenu::removeController, static_cast<uint32_t>(parameter));
        break;
    case stopValue:
        // Stopping a learn leaves the slot's own controller alone, as the controls menu does.
        if (instrument != nullptr)
            instrument->handleLearnCommand(ControlsMenu::stopLearn, static_cast<uint32_t>(-1));
        break;
    default:
        break;
    }
    return true;
}

} // namespace OV::HALVION
