/*
 * Builds the right-click popup of a parameter and turns the chosen row into a learn command for
 * the instrument. The MIDI rows are first worked out as plain data from the controller map, then
 * added as entries whose values point at action pairs stored in the menu object. When a row is
 * chosen, the listener reads the pair back through that pointer, or packs two macro indices for a
 * swap. The owner has to attach the menu and an instrument has to be set before it can open. The
 * row, styling and overlay helpers are free functions that other menus can share.
 */
#include "synth/panels/ControlsMenu_HALVION.h"

#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/instrument/MidiControllerMap_HALVION.h"
#include "synth/panels/EditorLabels_HALVION.h"
#include "zgl/Core/src/Controls/MenuControl_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

#include <cstdio>
#include <memory>

namespace OV::HALVION {

namespace {

using ZGL::DETAIL::CommonMenuEntry;
using ZGL::DETAIL::IndexPath;
using ZGL::DETAIL::MenuEntry;
using ZGL::DETAIL::SeparatorMenuEntry;
using ZGL::DETAIL::SubMenuMenuEntry;

// Entries whose value points at one of the menu's action pairs, and the plain macro rows.
constexpr int32_t pairEntry = 1;
constexpr int32_t plainEntry = 0;

std::string quotedName(HalvionInstrument& instrument, int32_t id) {
    std::string name;
    instrument.getParameterName(static_cast<uint32_t>(id), menuNameLength, name);
    return "\"" + name + "\"";
}

// The format must hold exactly one int conversion. Text beyond 47 characters is cut, since the
// buffer also holds the terminator.
std::string numbered(const char* format, int32_t n) {
    char text[48];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// The entry keeps only the pair's address, so the pair has to live as long as the row. Callers
// therefore pass members of ControlsMenu and not locals.
CommonMenuEntry* pairRow(std::string text, ControlsMenu::ActionPair& pair, bool enabled) {
    CommonMenuEntry* entry = newMenuRow(std::move(text), enabled, true);
    entry->value = reinterpret_cast<uintptr_t>(&pair);
    entry->tag = pairEntry;
    return entry;
}

} // namespace

// For both the controller and the learn target, -1 means none. If parameter 5 is being learned and
// its own menu opens, the learn row is disabled and the stop row is enabled with the name of 5. On
// another parameter's menu both rows are enabled, and the stop row still names 5.
MidiLearnRows midiLearnRows(HalvionInstrument& instrument, int32_t parameterId) {
    const MidiControllerMap& map = *instrument.midiControllerMap();
    const int32_t cc = map.controllerForParameter(parameterId);
    const int32_t learning = map.learnTarget();
    MidiLearnRows rows;
    rows.title = std::string(EditorLabels::controlsMenuTexts[0]) + " " + quotedName(instrument, parameterId);
    rows.status = cc != -1 ? numbered("Midi CC ID: %d", cc) : std::string(EditorLabels::controlsMenuTexts[1]);
    rows.learnEnabled = learning != parameterId;
    rows.removeEnabled = cc != -1;
    rows.stopText = std::string(EditorLabels::controlsMenuTexts[4]);
    rows.stopEnabled = learning != -1;
    if (rows.stopEnabled) rows.stopText += " " + quotedName(instrument, learning);
    return rows;
}

CommonMenuEntry* newMenuRow(std::string text, bool enabled, bool selectable) {
    auto* entry = new CommonMenuEntry(std::move(text));
    entry->enabled = enabled;
    entry->selectable = selectable;
    return entry;
}

// Only separators are filtered out, so a submenu row is returned as a text row too.
CommonMenuEntry* menuRowAt(ZGL::PopupMenuControl& popup, uint32_t row) {
    MenuEntry* entry = popup.entryAt({row});
    return entry != nullptr && entry->kind() != MenuEntry::Separator ? static_cast<CommonMenuEntry*>(entry)
                                                                     : nullptr;
}

void styleMenuLevel(const ZGL::ControlEventData* data) {
    const auto* note = static_cast<const ZGL::MenuEventData*>(data);
    if (note == nullptr || note->level == nullptr) return;
    note->level->setCellDisabledColour(note->level->cellItem.colour);
}

// The point is a copy and is converted in place from form to overlay coordinates; the caller's
// point stays unchanged.
bool openInOverlay(ZGL::PopupMenuControl& popup, ZGL::Form& form, ZGL::Point point) {
    ZGL::FormManager* manager = form.formManager();
    if (manager == nullptr) return false;
    form.pointToOverlay(point);
    popup.open(point, manager);
    return true;
}

ControlsMenu::ControlsMenu() = default;

ControlsMenu::~ControlsMenu() {
    // An open menu leaves the overlay before it goes.
    popup.closeAll();
    popup.removeListener(this);
}

void ControlsMenu::attach(FormBase* owner) {
    ownerForm = owner;
    popup.setFontId(19);
    popup.setSecondFontId(13);
    // Removing before adding keeps a repeated attach from registering the listener twice.
    popup.removeListener(this);
    popup.addListener(this);
}

// Closing and emptying come before the checks, so a refused call also leaves no old menu open.
// They also come before the action pairs are rewritten, because the old rows point at those same
// pairs.
bool ControlsMenu::popupForParameter(ZGL::Point framePoint, int32_t parameterId) {
    popup.closeAll();
    popup.removeAllMenuEntries();
    currentParameter = parameterId;
    if (!isParameterId(parameterId) || instrument == nullptr || ownerForm == nullptr) return false;
    ZGL::FormManager* manager = ownerForm->formManager();
    if (manager == nullptr) return false;

    const MidiLearnRows rows = midiLearnRows(*instrument, parameterId);
    learnAction = {startLearn, parameterId};
    removeAction = {removeController, parameterId};
    // Stopping concerns whichever parameter is being learned, so the pair carries no id.
    stopAction = {stopLearn, -1};
    popup.addMenuEntry({}, newMenuRow(rows.title, true, false));
    popup.addMenuEntry({}, newMenuRow(rows.status, true, false));
    popup.addMenuEntry({}, new SeparatorMenuEntry);
    popup.addMenuEntry(
        {}, pairRow(std::string(EditorLabels::controlsMenuTexts[2]), learnAction, rows.learnEnabled));
    popup.addMenuEntry(
        {}, pairRow(std::string(EditorLabels::controlsMenuTexts[3]), removeAction, rows.removeEnabled));
    popup.addMenuEntry({}, pairRow(rows.stopText, stopAction, rows.stopEnabled));

    // The macros are the parameters with ids 0 to 7, while the rows count from 1: id 2 reads
    // "Clear Macro #3".
    if (parameterId < macroCount) {
        clearMacroAction = {clearMacro, parameterId};
        popup.addMenuEntry({}, new SeparatorMenuEntry);
        popup.addMenuEntry({}, pairRow(numbered("Clear Macro #%d", parameterId + 1), clearMacroAction, true));
        auto* swap = new SubMenuMenuEntry("Swap with Macro #");
        swap->tag = pairEntry;
        popup.addMenuEntry({}, swap);
        // Read after the submenu row has been added, so the last index is that row: eight entries
        // stand before it, which makes the path {8}.
        const IndexPath under{popup.childCount({}) - 1};
        for (int32_t macro = 0; macro < macroCount; ++macro) {
            // The macro itself is left out, so row position and macro index drift apart: for macro
            // index 2 the third row reads "4" and carries the value 3. The handler therefore uses
            // the value and not the position.
            if (macro == parameterId) continue;
            CommonMenuEntry* entry = newMenuRow(numbered("%d", macro + 1), true, true);
            entry->value = static_cast<uint64_t>(macro);
            entry->tag = plainEntry;
            popup.addMenuEntry(under, entry);
        }
    }

    // The overlay places popups relative to its own origin, so the frame point is shifted by it.
    ZGL::Point at{framePoint.x - manager->overlayOrigin.x, framePoint.y - manager->overlayOrigin.y};
    popup.open(at, manager);
    return true;
}

bool ControlsMenu::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (controlId != static_cast<uint32_t>(popup.id)) return false;
    switch (eventId) {
    case ZGL::PopupMenuEvent::chosen: {
        const auto* note = static_cast<ZGL::MenuEventData*>(data);
        if (note == nullptr || note->path == nullptr || instrument == nullptr) return true;
        const MenuEntry* entry = popup.entryAt(*note->path);
        // Information lines and disabled rows are taken without any command.
        if (entry == nullptr || !entry->enabled || !entry->selectable) return true;
        // A path of one index is a top-level row with an action pair; a longer path can only come
        // from the swap submenu.
        if (note->path->size() == 1) {
            if (entry->tag == pairEntry && entry->kind() == MenuEntry::Common && entry->value != 0) {
                const auto* pair = reinterpret_cast<const ActionPair*>(static_cast<uintptr_t>(entry->value));
                instrument->handleLearnCommand(pair->action, static_cast<uint32_t>(pair->value));
            }
        } else {
            // The menu's macro goes into the upper 16 bits and the chosen one into the lower:
            // index 2 swapped with index 5 gives 0x00020005.
            const auto swapped =
                (static_cast<uint32_t>(currentParameter) << 16) | static_cast<uint32_t>(entry->value);
            instrument->handleLearnCommand(swapMacros, swapped);
        }
        return true;
    }
    case ZGL::PopupMenuEvent::levelOpened:
        styleMenuLevel(data);
        return true;
    case ZGL::PopupMenuEvent::levelClosed:
    case ZGL::PopupMenuEvent::highlighted:
        return true;
    default:
        return false;
    }
}

} // namespace OV::HALVION
