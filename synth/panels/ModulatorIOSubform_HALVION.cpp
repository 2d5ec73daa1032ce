// The modulator preset bar.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "gp/MessageBox_GP.h"
#include "synth/panels/EditorLabels_HALVION.h"
#include "synth/panels/EnterString_HALVION.h"
#include "synth/panels/ModulatorIOSubform_HALVION.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Forms/FormContainer_ZGL.h"
#include "zgl/Core/src/Forms/Frame_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace OV::HALVION {

namespace {

// Loads, saves, deletes, copies and pastes presets for the modulator chosen by kind and index. The
// menus are rebuilt from the preset folders on request, and a choice comes back through
// onControlEvent, which tells presets from the copy and paste entries. Copy and paste are an
// ordinary save and load under this reserved name, which the lists leave out and which never
// becomes a modulator's shown name. presetNames remembers the last preset loaded or saved per
// index, and the load button's caption is drawn from it.
const std::string bufferName(EditorLabels::bufferPresetName);

// The kind's presets of one folder, the buffer left out.
std::vector<std::string> presetsOf(PresetKind kind, bool user) {
    std::vector<std::string> names;
    listPresets(kind, user, names);
    std::erase(names, bufferName);
    return names;
}

} // namespace

// The kind is clamped to the four known words, so -1 gives the first and 7 the last.
std::string ModulatorIOSubform::kindWord(int32_t forKind) {
    const auto& words = EditorLabels::modulatorKindNames;
    return std::string(words[static_cast<size_t>(std::clamp(forKind, 0, 3))]);
}

// An index without a remembered preset shows the selection prompt built around the kind's word.
std::string ModulatorIOSubform::displayName(int32_t forKind, int32_t forIndex) const {
    const std::string& name = presetNames[static_cast<size_t>(std::clamp(forIndex, 0, 3))];
    if (!name.empty()) return name;
    const auto& prompt = EditorLabels::presetSelectPrompt;
    return std::string(prompt[0]) + kindWord(forKind) + std::string(prompt[1]);
}

int32_t ModulatorIOSubform::clampedIndex() const {
    return std::clamp(index, 0, 3);
}

void ModulatorIOSubform::setUp() {
    // Cleared first so that a control the form lacks stays null, which the other methods test for.
    loadMenu = nullptr;
    deleteMenu = nullptr;
    saveButton = nullptr;
    // The panel writes the buttons' texts itself: a choice does not become the caption.
    if (findControlOfType(loadMenu, loadMenuId)) {
        loadMenu->setShowChosenText(false);
        listenTo(loadMenu);
    } else {
        traceMissing(loadMenuId, "ButtonMenu");
    }
    if (findControlOfType(deleteMenu, deleteMenuId)) {
        deleteMenu->setShowChosenText(false);
        listenTo(deleteMenu);
    } else {
        traceMissing(deleteMenuId, "ButtonMenu");
    }
    if (findControlOfType(saveButton, saveButtonId)) {
        saveButton->setToggle(false);
        listenTo(saveButton);
    } else {
        traceMissing(saveButtonId, "Switch");
    }
}

bool ModulatorIOSubform::readPreset(const std::string& name, bool fromUser) {
    EditorViews* edited = views();
    return edited != nullptr &&
           edited->readModulatorPreset(static_cast<PresetModulator>(kind), clampedIndex(), name, fromUser);
}

bool ModulatorIOSubform::writePreset(const std::string& name) {
    EditorViews* edited = views();
    return edited != nullptr &&
           edited->writeModulatorPreset(static_cast<PresetModulator>(kind), clampedIndex(), name);
}

void ModulatorIOSubform::showLoadedName() {
    if (loadMenu != nullptr) loadMenu->setText(displayName(kind, index));
}

bool ModulatorIOSubform::loadPreset(const std::string& name, bool fromUser) {
    if (instrument == nullptr) return false;
    const bool loaded = readPreset(name, fromUser);
    if (loaded) {
        // Pasted settings belong to no named preset, so the name is emptied and the caption
        // returns to the prompt.
        presetNames[static_cast<size_t>(clampedIndex())] = name == bufferName ? std::string() : name;
        showLoadedName();
    }
    // A file read in part has still changed the modulator: the editor and the host hear of it either way.
    instrument->markForRefresh(refreshLoaded, 1);
    instrument->notifyAllParametersToHost();
    // The message box returns an answer, so it comes after the refresh mark and the host
    // notification, which would otherwise wait for the user.
    if (!loaded) GP::showMessageBox(loadFailedMessage, 0, GP::kAnswerOk, 0, nullptr);
    return loaded;
}

bool ModulatorIOSubform::savePreset(const std::string& name) {
    if (!writePreset(name)) {
        GP::showMessageBox(saveFailedMessage, 0, GP::kAnswerOk, 0, nullptr);
        return false;
    }
    // Copying leaves the caption alone: the modulator still shows the preset it had.
    if (name != bufferName) {
        presetNames[static_cast<size_t>(clampedIndex())] = name;
        showLoadedName();
    }
    return true;
}

void ModulatorIOSubform::savePresetAs() {
    const std::string word = kindWord(kind);
    const std::string& current = presetNames[static_cast<size_t>(clampedIndex())];
    EnterStringRequest request;
    if (ZGL::FormContainer* root = rootFormManager()) request.owner = root->getFrame();
    request.instrument = instrument;
    request.prompt = std::string(EditorLabels::presetNamePrompt) + word + ".";
    // Offers the current preset's name for saving over it, or a new name where none is remembered.
    request.text = current.empty() ? newPresetName(presetKind()) : current;
    request.record.setTitle(nameDialogTitle);
    // Only the answer No repeats the loop. Cancelling the dialog or giving any answer besides Yes
    // and No ends it without saving.
    for (;;) {
        if (!enterString(request)) return;
        const std::string name = request.text;
        if (!presetExists(name, presetKind(), true)) {
            savePreset(name);
            return;
        }
        const std::string question =
            "The " + word + " \"" + name + "\"" + std::string(EditorLabels::presetExistsPrompt);
        const int32_t answer = GP::showMessageBox(question, 3, GP::kAnswerYes, 0, nullptr);
        if (answer == GP::kAnswerYes) {
            savePreset(name);
            return;
        }
        if (answer != GP::kAnswerNo) return;
        // No: the dialog again, with the name as the user typed it.
    }
}

void ModulatorIOSubform::rebuildLoadMenu() {
    // Reset before the early return, so that indices from an earlier build cannot match a later
    // choice.
    copyEntry = -1;
    pasteEntry = -1;
    if (loadMenu == nullptr) return;
    ZGL::PopupMenu& menu = loadMenu->menu();
    menu.removeAllItems();
    bool added[2] = {};
    for (const bool user : {false, true}) {
        const std::vector<std::string> names = presetsOf(presetKind(), user);
        if (names.empty()) continue;
        auto sub = std::make_unique<ZGL::PopupMenu>();
        // The entry's value carries the folder, 1 for user and 0 for factory; onControlEvent reads
        // it back to load from the right one, as both folders may hold the same name.
        for (const std::string& name : names)
            sub->addItemString(name, "", user ? 1 : 0);
        const int32_t at = menu.addItem(user ? "user" : "factory", nullptr, -1);
        // release passes the submenu to the menu, so it must not be used or freed here afterwards.
        menu.attachSubMenu(at, sub.release());
        added[user ? 1 : 0] = true;
    }
    if (added[0] && added[1]) {
        // Between the two folders' entries and the buffer's.
        menu.addSeparator();
    }
    // The indices are kept because they depend on what was added before: with both folders and the
    // separator copy is entry 3 and paste 4, with no presets at all they are 0 and 1. pasteEntry
    // stays -1 until something has been copied.
    copyEntry = menu.addItem("copy", nullptr, -1);
    if (presetExists(bufferName, presetKind(), true)) pasteEntry = menu.addItem("paste", nullptr, -1);
}

void ModulatorIOSubform::rebuildDeleteMenu() {
    if (deleteMenu == nullptr) return;
    ZGL::PopupMenu& menu = deleteMenu->menu();
    menu.removeAllItems();
    // Just the user folder is listed, so factory presets cannot be chosen for deletion.
    const std::vector<std::string> names = presetsOf(presetKind(), true);
    for (const std::string& name : names)
        menu.addItemString(name, "", 1);
    if (names.empty()) {
        // A line that tells, never chosen.
        const int32_t at = menu.addItem("<none>", nullptr, -1);
        menu.setItemSeparator(at, true);
    }
}

void ModulatorIOSubform::deleteUserPreset(const std::string& name) {
    // If the deletion fails, the remembered names stay as they are.
    if (!deletePreset(name, presetKind())) return;
    // Several indices can remember the same preset. With the names A, B, A and index 2 chosen,
    // deleting A empties entries 0 and 2 and redraws the caption once. The name passed in must not
    // refer to an element of presetNames, as it would be emptied during the loop.
    for (size_t i = 0; i < presetNames.size(); ++i) {
        if (presetNames[i] != name) continue;
        presetNames[i].clear();
        if (static_cast<int32_t>(i) == clampedIndex()) showLoadedName();
    }
}

bool ModulatorIOSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    const auto id = static_cast<int32_t>(controlId);
    // Rebuilding on this event picks up presets saved or deleted since the last build.
    if (eventId == 100101) {
        if (id == loadMenuId) rebuildLoadMenu();
        if (id == deleteMenuId) rebuildDeleteMenu();
        return id == loadMenuId || id == deleteMenuId;
    }
    if (eventId != ZGL::ControlEvent::changed)
        return ControlListenerBase::onControlEvent(controlId, eventId, data);
    if (id == saveButtonId) {
        savePresetAs();
        return true;
    }
    if (id != loadMenuId && id != deleteMenuId)
        return ControlListenerBase::onControlEvent(controlId, eventId, data);
    // The button menu passes on the menu's choice record as the causing event's.
    const auto* cause = data != nullptr ? static_cast<const ZGL::ControlEventData*>(data->data) : nullptr;
    // The cast is unchecked and relies on the id test above: just the two button menus send a
    // choice record as their cause.
    const auto* choice = static_cast<const ZGL::PopupMenuChoiceData*>(cause);
    if (choice == nullptr || choice->menu == nullptr) return true;
    const ZGL::PopupMenuEntry* entry = choice->menu->item(choice->index);
    if (entry == nullptr) return true;
    // The entry's text, copied: loading or deleting rebuilds nothing, but the entry belongs to the menu.
    const std::string text = entry->text;
    if (id == deleteMenuId) {
        deleteUserPreset(text);
    } else if (choice->menu == &loadMenu->menu()) {
        // Copy and paste are recognised by menu and index, not by text. The menu has to be
        // compared first: with just one folder present copyEntry is 1, which is also the index of
        // the second preset in the submenu.
        if (choice->index == copyEntry)
            savePreset(bufferName);
        else if (choice->index == pasteEntry)
            loadPreset(bufferName, true);
    } else {
        loadPreset(text, entry->value != 0);
    }
    return true;
}

void ModulatorIOSubform::refresh(uint32_t flags) {
    // The names are cleared before the caption is drawn, so a call with both bits shows the prompt
    // and not an old name.
    if ((flags & refreshSound) != 0)
        for (std::string& name : presetNames)
            name.clear();
    if ((flags & refreshModulationPage) != 0) showLoadedName();
}

} // namespace OV::HALVION
