// The macro panels.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/instrument/MidiControllerMap_HALVION.h"
#include "synth/panels/EditorLabels_HALVION.h"
#include "synth/panels/EditorMenus_HALVION.h"
#include "synth/panels/MacroSubforms_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <string>

namespace OV::HALVION {

// ---- MacroSelectorSubform -----------------------------------------------------------------------------

void MacroSelectorSubform::setUp() {
    // The knob is attached for the index held now. MacroControlBaseSubform::setUp() later gives
    // the panel its place in the row through setMacroIndex(), which attaches it again.
    findAndAttach(knobAttachment, knob, knobId, macroParameter(macroIndex), "Selector");
    if (knob != nullptr) {
        knob->setMinimum(0.0f);
        knob->setMaximum(1.0f);
        knob->setDefaultValue(0.0f);
        // A left double-click sets the default.
        knob->setOption(2);
    }
    findAndListen(nameEdit, nameId, "TextEdit");
    // Cleared before the search, so a repeated set-up that finds no label does not go on using the
    // earlier pointer.
    numberLabel = nullptr;
    if (!findControlOfType(numberLabel, numberId)) traceMissing(numberId, "Label");
    // The big and compact forms have no pick switch.
    pickSwitch = nullptr;
    if (findControlOfType(pickSwitch, pickId)) {
        pickSwitch->setToggle(true);
        listenTo(pickSwitch);
    }
    // Called again with the same index because the number label is known only now and still needs
    // its text.
    setMacroIndex(macroIndex);
}

// Moves the whole panel to another macro: the knob's parameter, the shown number, and through
// macroIndex the name and the modulation source used by the other methods. The index counts from 0
// and the label from 1, so index 2 shows "3".
void MacroSelectorSubform::setMacroIndex(int32_t index) {
    macroIndex = index;
    // The knob's tab index is the macro's parameter id, not its index.
    attachControl(knobAttachment, knob, macroParameter(index));
    if (numberLabel != nullptr) numberLabel->setTextCString(std::to_string(index + 1).c_str());
}

// The switch shows the opposite of the knob's state: a macro in use sets it to 0, a free one to 1.
// A negative picture id leaves the knob's picture as it is, while the switch is still set.
void MacroSelectorSubform::showUsed(bool used) {
    const int32_t picture = used ? usedPicture : freePicture;
    if (knob != nullptr && picture >= 0) knob->setPictureId(static_cast<uint32_t>(picture));
    if (pickSwitch != nullptr) pickSwitch->setValue(used ? 0 : 1);
}

bool MacroSelectorSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed) return FormBase::onControlEvent(controlId, eventId, data);
    const auto id = static_cast<int32_t>(controlId);
    if (instrument == nullptr) return false;
    if (id == nameId && nameEdit != nullptr) {
        views()->setMacroName(macroIndex, nameEdit->text());
        return true;
    }
    // The pick itself is made on the mouse press in handleMouseEvent(), so the switch's own change
    // is just marked as handled.
    if (id == pickId) return true;
    return FormBase::onControlEvent(controlId, eventId, data);
}

// While a source is picked, a button event other than a release drops the pick and goes no
// further, so that click neither turns the knob nor edits the name. This test has to come before
// the one for the pick switch; the other way round, pressing the switch during a pick would start
// a new pick instead of ending the old one.
bool MacroSelectorSubform::handleMouseEvent(uint32_t id, UIA::MouseEventData* data) {
    if (id == UIA::EventId::mouseButton && data != nullptr && data->actionOrVertical != releaseAction &&
        instrument != nullptr) {
        if (instrument->pickedModulationSource() != -1) {
            instrument->clearPickedModulationSource();
            return true;
        }
        if (isPressOf(id, data, leftButton) && pickSwitch != nullptr && pickSwitch->visible &&
            ZGL::Form::isPointInControl(*pickSwitch, ZGL::Point{data->x, data->y})) {
            // Macros follow one another in the source numbering: index 2 picks firstMacroSource +
            // 2.
            instrument->setPickedModulationSource(firstMacroSource + macroIndex);
            return true;
        }
    }
    return ZGL::Form::handleMouseEvent(id, data);
}

void MacroSelectorSubform::refresh(uint32_t flags) {
    if (instrument == nullptr) return;
    // The name is read again only with the parameter information bit; the knob follows its
    // attachment under whatever flags arrive.
    if ((flags & refreshParameterInfo) != 0 && nameEdit != nullptr)
        nameEdit->setText(views()->macroName(macroIndex));
    refreshAttachments(flags);
}

// ---- MacroControlBaseSubform --------------------------------------------------------------------------

void MacroControlBaseSubform::setUp() {
    // The position in childIds becomes the macro index, so reordering the ids reassigns the
    // macros. The pictures are handed over here because showUsed() in the child needs them. A
    // child that is not found stays null, and refresh() skips it.
    for (int32_t m = 0; m < macroCount; ++m) {
        macros[m] = findChildPanel<MacroSelectorSubform>(childIds[m], MacroSelectorSubform::className());
        if (macros[m] == nullptr) continue;
        macros[m]->usedPicture = usedPicture;
        macros[m]->freePicture = freePicture;
        macros[m]->setMacroIndex(m);
    }
    findAndListen(saveMidiSwitch, saveMidiId, "Switch");
    // The menu is tied to this form before setInstrument() passes the instrument on to it.
    controlsMenu.attach(this);
    setInstrument(instrument);
}

void MacroControlBaseSubform::setInstrument(HalvionInstrument* value) {
    FormBase::setInstrument(value);
    controlsMenu.setInstrument(value);
}

bool MacroControlBaseSubform::onControlEvent(uint32_t controlId, uint32_t eventId,
                                             ZGL::ControlEventData* data) {
    // The switch works as a button: its change triggers the save and its value is not read. The
    // event counts as handled even when there is no controller map to save.
    if (eventId == ZGL::ControlEvent::changed && static_cast<int32_t>(controlId) == saveMidiId) {
        if (instrument != nullptr && instrument->midiControllerMap() != nullptr)
            instrument->midiControllerMap()->saveIfModified();
        return true;
    }
    return FormBase::onControlEvent(controlId, eventId, data);
}

// A right press on a visible macro panel opens the controls menu for that macro's parameter, and
// the press does not reach the panel itself. The compact view leaves the press to the base class;
// an editor without menus is treated as not compact.
bool MacroControlBaseSubform::handleMouseEvent(uint32_t id, UIA::MouseEventData* data) {
    const EditorMenus* menus = editorMenus();
    if (isPressOf(id, data, rightButton) &&
        (menus == nullptr || menus->editorViewMode() != EditorMenus::compactView))
        for (int32_t m = 0; m < macroCount; ++m) {
            const ZGL::Control* control = findControl(childIds[m]);
            if (control == nullptr || !control->visible ||
                !ZGL::Form::isPointInControl(*control, ZGL::Point{data->x, data->y}))
                continue;
            // The hit test uses the form's own coordinates, but the menu wants a frame point, so a
            // copy is converted and the event data stays untouched.
            ZGL::Point at{data->x, data->y};
            pointToFrame(at);
            popupControlsMenu(idNumber(macroParameter(m)), at);
            return true;
        }
    return FormBase::handleMouseEvent(id, data);
}

bool MacroControlBaseSubform::popupControlsMenu(int32_t parameterId, ZGL::Point framePoint) {
    return controlsMenu.popupForParameter(framePoint, parameterId);
}

void MacroControlBaseSubform::refresh(uint32_t flags) {
    if (instrument == nullptr) return;
    if ((flags & refreshModulation) != 0) {
        // Bit m stands for macro m: a mask of 5 marks macros 0 and 2 as used and the others as
        // free.
        const uint32_t mask = views()->usedMacroMask();
        for (int32_t m = 0; m < macroCount; ++m)
            if (macros[m] != nullptr) macros[m]->showUsed((mask & (1u << m)) != 0);
    }
    refreshChildPanels(flags);
}

// ---- MacroControlSubform ------------------------------------------------------------------------------

void MacroControlSubform::setUp() {
    // The base set-up finds the macro panels and passes on the instrument; the switches below are
    // added to that and do not depend on the instrument.
    MacroControlBaseSubform::setUp();
    for (int32_t i = 0; i < 4; ++i)
        findAndListen(sideSwitches[i], sideSwitchIds[i], "Switch");
    for (int32_t i = 0; i < keyGroupCount; ++i) {
        findAndListen(keyGroupPicks[i], keyGroupPickIds[i], "Switch");
        if (keyGroupPicks[i] != nullptr) keyGroupPicks[i]->setToggle(true);
    }
}

bool MacroControlSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    const auto id = static_cast<int32_t>(controlId);
    if (eventId == ZGL::ControlEvent::changed)
        for (int32_t i = 0; i < 4; ++i)
            if (id == sideSwitchIds[i] || id == keyGroupPickIds[i]) return true;
    return MacroControlBaseSubform::onControlEvent(controlId, eventId, data);
}

// The key group switches are tested before the base class sees the press. A press on one sets its
// source outright, without asking whether a pick is in progress, unlike the macro panels, where a
// press first ends the pick.
bool MacroControlSubform::handleMouseEvent(uint32_t id, UIA::MouseEventData* data) {
    if (isPressOf(id, data, leftButton) && instrument != nullptr)
        for (int32_t i = 0; i < keyGroupCount; ++i)
            if (keyGroupPicks[i] != nullptr && keyGroupPicks[i]->visible &&
                ZGL::Form::isPointInControl(*keyGroupPicks[i], ZGL::Point{data->x, data->y})) {
                // A pick in progress is replaced.
                instrument->setPickedModulationSource(firstKeyGroupSource + i);
                return true;
            }
    return MacroControlBaseSubform::handleMouseEvent(id, data);
}

void MacroControlSubform::refresh(uint32_t flags) {
    MacroControlBaseSubform::refresh(flags);
    if ((flags & refreshPicked) == 0 || instrument == nullptr) return;
    // At most one switch is lit. With firstKeyGroupSource + 1 picked, the second one shows 1 and
    // the others 0; a picked macro, or no pick, turns them all off.
    const int32_t picked = instrument->pickedModulationSource();
    for (int32_t i = 0; i < keyGroupCount; ++i)
        if (keyGroupPicks[i] != nullptr)
            keyGroupPicks[i]->setValue(picked == firstKeyGroupSource + i ? 1 : 0);
}

// ---- MacroControlWideSubform --------------------------------------------------------------------------

void MacroControlWideSubform::setUp() {
    MacroControlBaseSubform::setUp();
    // Row 0 is "N.A.", a separator follows, and then come the controllers in the order of the name
    // table. onControlEvent() and refresh() convert between row and controller with
    // firstControllerEntry, so that constant must match the row of the first name; adding a row
    // above the names means changing it too.
    for (int32_t m = 0; m < macroCount; ++m) {
        findAndListen(menus[m], menuIds[m], "ButtonMenu");
        if (menus[m] == nullptr) continue;
        ZGL::PopupMenu& menu = menus[m]->menu();
        menu.removeAllItems();
        menu.addItem("N.A.", "N.A.", -1);
        menu.addSeparator();
        for (const EditorLabels::LabelPair& name : EditorLabels::midiControllerNames) {
            // Every name begins with the controller's number and a full stop.
            const std::string_view shown =
                numbersOnly ? name.shortName.substr(0, name.shortName.find('.')) : name.shortName;
            // The value stored with the entry is the macro index m, not the controller number; the
            // controller is told from the row.
            menu.addItemString(std::string(name.longName), std::string(shown).c_str(), m);
        }
        menu.maximumHeight = menuHeight;
        // A second set-up finds the hint that names the controller.
        if (menuHints[m].empty()) menuHints[m] = menus[m]->hintText;
    }
}

bool MacroControlWideSubform::onControlEvent(uint32_t controlId, uint32_t eventId,
                                             ZGL::ControlEventData* data) {
    if (eventId == ZGL::ControlEvent::changed)
        for (int32_t m = 0; m < macroCount; ++m) {
            if (static_cast<int32_t>(controlId) != menuIds[m]) continue;
            // Missing event data gives row -1, which is handled without any change.
            const int32_t entry = data != nullptr ? data->row : -1;
            if (entry < 0 || instrument == nullptr || instrument->midiControllerMap() == nullptr) return true;
            // Row 0 takes the controller away from the macro. Rows from firstControllerEntry on
            // assign one, so row firstControllerEntry + 7 assigns controller 7. The separator's
            // row fits neither case and changes nothing.
            if (entry == 0)
                instrument->midiControllerMap()->clearParameter(idNumber(macroParameter(m)));
            else if (entry >= firstControllerEntry)
                instrument->midiControllerMap()->assignController(idNumber(macroParameter(m)),
                                                                  entry - firstControllerEntry);
            return true;
        }
    return MacroControlBaseSubform::onControlEvent(controlId, eventId, data);
}

void MacroControlWideSubform::refresh(uint32_t flags) {
    MacroControlBaseSubform::refresh(flags);
    // The menus are set from the controller map and not from the last click, so an assignment made
    // elsewhere shows here as soon as the map's bit arrives.
    if ((flags & refreshMidiMap) == 0 || instrument == nullptr || instrument->midiControllerMap() == nullptr)
        return;
    for (int32_t m = 0; m < macroCount; ++m) {
        if (menus[m] == nullptr) continue;
        const int32_t cc =
            instrument->midiControllerMap()->controllerForParameter(idNumber(macroParameter(m)));
        // Reverses the row calculation in onControlEvent(): controller 7 selects row
        // firstControllerEntry + 7, and a negative result, meaning no controller, selects "N.A.".
        menus[m]->setSelectedValue(cc >= 0 ? cc + firstControllerEntry : 0);
        // When the face shows just a number, the hint carries the long name. It is built from the
        // stored hint each time, so names do not pile up after repeated refreshes. The bound keeps
        // a controller beyond the name table from being looked up; such a one gets the plain hint.
        if (numbersOnly && cc >= 0 && cc < static_cast<int32_t>(EditorLabels::midiControllerNames.size()))
            menus[m]->hintText =
                menuHints[m] + ": " +
                std::string(EditorLabels::midiControllerNames[static_cast<size_t>(cc)].longName);
        else if (numbersOnly)
            menus[m]->hintText = menuHints[m];
        // A macro without a controller shows "N.A." in the disabled face.
        menus[m]->setFontId(cc >= 0 ? controllerMenuFont : disabledTextFont);
    }
}

} // namespace OV::HALVION
