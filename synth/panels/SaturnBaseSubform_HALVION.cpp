// The Saturn panels' base: set-up, the amount and mode edits, pick mode and the slot and modulator menus.
// The instrument's header comes before Qt's: the modules it includes name members "slots", which Qt
// defines away.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/instrument/ParameterValueTexts_HALVION.h"
#include "synth/panels/EditorMenus_HALVION.h"
#include "synth/panels/FaderSaturnIndicator_HALVION.h"
#include "synth/panels/ModulatorPopupMenu_HALVION.h"
#include "synth/panels/SaturnBaseSubform_HALVION.h"
#include "synth/panels/SaturnPopupMenu_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <algorithm>
#include <string>

namespace OV::HALVION {

// The code is checked before the cast because only under these three codes is `data->data` read as
// mouse data. For anything else, null included, the caller gets null and treats the change as one
// made without the mouse, so no Alt handling applies.
const UIA::MouseEventData* SaturnBaseSubform::causingMouseEvent(const ZGL::ControlEventData* data) {
    if (data == nullptr || data->data == nullptr) return nullptr;
    const auto code = static_cast<uint32_t>(data->code);
    if (code != UIA::EventId::mouseButton && code != UIA::EventId::mouseMove &&
        code != UIA::EventId::mouseWheel)
        return nullptr;
    return static_cast<const UIA::MouseEventData*>(data->data);
}

// Takes a first copy of the slot at once, so a derived panel can read the parameter number from it
// before any refresh. Passing none puts the copy back to its default state and `lastIndex` to 0.
void SaturnBaseSubform::attachSaturn(std::optional<ModulationSlotKey> key) {
    slotKey = key;
    slot = readSlot().value_or(ModulationSlotState{});
    lastIndex = slotKey ? slot.subSlotCount - 1 : 0;
}

// Asks the views anew on every call. The result is a copy that does not follow later edits, so a
// method that needs the state after its own edit has to call this again.
std::optional<ModulationSlotState> SaturnBaseSubform::readSlot() const {
    const EditorViews* shown = views();
    if (!slotKey || shown == nullptr) return std::nullopt;
    return shown->modulationSlot(*slotKey);
}

void SaturnBaseSubform::editSlot(const ModulationEdit& edit) {
    EditorViews* shown = views();
    if (slotKey && shown != nullptr) shown->editModulation(*slotKey, edit);
}

// Refills `slot` and `lastIndex` at the start of a refresh. On failure `slot` is back in its
// default state, so nothing of an earlier slot is drawn. Sub-slots beyond the shown ones are not
// checked for refused sources.
bool SaturnBaseSubform::readSlotFor(uint32_t flags) {
    refusedSources = 0;
    const std::optional<ModulationSlotState> read = readSlot();
    slot = read.value_or(ModulationSlotState{});
    if (!read) return false;
    lastIndex = slot.subSlotCount - 1;
    if ((flags & refreshModulation) == 0 || allowInternalAD) return true;
    const int32_t count = shownSubSlots();
    for (int32_t i = 0; i < count; ++i) {
        ModulationSlotState::SubSlot& sub = slot.subSlots[i];
        // Source 9 in sub-slot 1, for example, adds 2 (bit 1) to `refusedSources`, and the copy
        // then reads -1 there. The slot behind the views keeps its 9 until `dropRefusedSources`
        // runs.
        if (sub.source < 8 || sub.source > 12) continue;
        // Drawn as the slot will be once the source is gone.
        refusedSources |= 1u << i;
        sub.source = -1;
    }
    return true;
}

// Works from the noted bits because the copy in `slot` already reads -1 for these sub-slots and
// can no longer tell them from empty ones. Clearing the bits afterwards keeps the same edits from
// being sent twice.
void SaturnBaseSubform::dropRefusedSources() {
    for (int32_t i = 0; i < maxSubSlots; ++i)
        if ((refusedSources & (1u << i)) != 0) editSlot(ModulationEdit::sourceOf(i, -1));
    refusedSources = 0;
}

float SaturnBaseSubform::defaultValue() const {
    return 0.5f;
}

// Each pointer is nulled before its lookup, so a control the form lacks stays null and is only
// traced; the other methods test for null before they use one. An id of 0 skips the lookup without
// a trace.
void SaturnBaseSubform::setUp() {
    ZGL::Control* anchor = nullptr;
    if (layout.mainIsPopupAnchor && layout.mainControl != 0) anchor = findControl(layout.mainControl);
    popupAnchor = anchor;
    for (int32_t i = 0; i < maxSubSlots; ++i) {
        sourceSwitches[i] = nullptr;
        amountSelectors[i] = nullptr;
        modeSwitches[i] = nullptr;
        if (layout.sourceLabels[i] != 0 && !findControlOfType(sourceSwitches[i], layout.sourceLabels[i]))
            traceMissing(layout.sourceLabels[i], "source label");
        if (layout.amountKnobs[i] != 0) {
            // Knobs and mode switches are listened to because `onControlEvent` turns their changes
            // into slot edits. Source labels need no listener: they are handled through the mouse.
            if (findControlOfType(amountSelectors[i], layout.amountKnobs[i]))
                listenTo(amountSelectors[i]);
            else
                traceMissing(layout.amountKnobs[i], "amount knob");
        }
        if (layout.modeSwitches[i] != 0) {
            if (findControlOfType(modeSwitches[i], layout.modeSwitches[i]))
                listenTo(modeSwitches[i]);
            else
                traceMissing(layout.modeSwitches[i], "mode switch");
        }
        amountBars[i] = nullptr;
        if (layout.amountBars[i] != 0) {
            if (findControlOfType(amountBars[i], layout.amountBars[i])) {
                // A bipolar amount grows from the cell's middle; the bar only shows, the knob above takes
                // the mouse.
                amountBars[i]->setHorizontal(true);
                amountBars[i]->setBase(0.5f);
                amountBars[i]->setEnabled(false);
            } else {
                traceMissing(layout.amountBars[i], "amount bar");
            }
        }
        amountTracks[i] = nullptr;
        if (layout.amountTracks[i] != 0) {
            if (findControlOfType(amountTracks[i], layout.amountTracks[i])) {
                amountTracks[i]->setEnabled(false);
                amountTracks[i]->setVisible(false);
            } else {
                traceMissing(layout.amountTracks[i], "amount track");
            }
        }
    }
    veil = nullptr;
    if (layout.veil != 0) {
        if (findControlOfType(veil, layout.veil)) {
            // Disabled so that the veil does not take the mouse from the knob it covers.
            veil->setEnabled(false);
            veil->setVisible(false);
        } else {
            traceMissing(layout.veil, "veil");
        }
    }
    firstModeSwitchId = layout.modeSwitches[0];
    secondModeSwitchId = layout.modeSwitches[1];
    lastModeSwitchId = layout.modeSwitches[2];
    hoveredSubSlot = -1;
}

void SaturnBaseSubform::showWithoutFunction(bool value) {
    if (veil != nullptr) veil->setVisible(value);
}

bool SaturnBaseSubform::showsWithoutFunction() const {
    return veil != nullptr && veil->visible;
}

// An amount of -0.6 becomes -0.3, so with the base at 0.5 the bar runs from 0.5 down to 0.2.
// Without a source its length is 0 and the track hides. Muting does not shorten this bar.
void SaturnBaseSubform::showAmount(int32_t p) {
    FaderSaturnIndicator* bar = amountBars[p];
    if (bar == nullptr || !slotKey) return;
    const ModulationSlotState::SubSlot& sub = slot.subSlots[p];
    const bool assigned = sub.source != -1;
    if (amountTracks[p] != nullptr) amountTracks[p]->setVisible(assigned);
    bar->setColour(sub.colour);
    // The bar spans half the cell each way: an amount of -1 to 1 reaches the cell's edge.
    bar->setAmount(assigned ? 0.5f * sub.amount : 0.0f);
}

void showKnobCaption(ZGL::LabelControl& label, std::string_view text, uint32_t captionFont,
                     SaturnBaseSubform* knob) {
    showKnobCaption(label, text, captionFont);
    if (knob != nullptr) knob->showWithoutFunction(text == unusedKnobCaption);
}

// Counts label ids up to the first 0, so a layout must fill them from index 0 without a gap. A
// slot of three sub-slots on a layout with two labels gives 2. While detached the result is 0 and
// loops built on it do nothing.
int32_t SaturnBaseSubform::shownSubSlots() const {
    if (!slotKey) return 0;
    int32_t labels = 0;
    while (labels < maxSubSlots && layout.sourceLabels[labels] != 0)
        ++labels;
    return std::min(slot.subSlotCount, labels);
}

// Source 15 gives the macro kind and 22 the key group kind, for example. A result of -1 must be
// caught before it is used as an index into a picture table.
int32_t SaturnBaseSubform::kindOf(int32_t source) const {
    if (source >= 0 && source <= 3) return envelopeKind;
    if (source >= 4 && source <= 7) return motionKind;
    if (source >= 8 && source <= 12) return allowInternalAD ? envelopeKind : -1;
    if (source >= 13 && source <= 20) return macroKind;
    if (source >= 21 && source <= 24) return keyGroupKind;
    return -1;
}

// Looks at the labels' visibility and area, not at how many sub-slots the slot has, so a caller
// that edits must also compare the result with `shownSubSlots()`. Where labels overlap, the lowest
// index wins.
int32_t SaturnBaseSubform::subSlotAtSourceLabel(ZGL::Point point) const {
    for (int32_t i = 0; i < maxSubSlots; ++i) {
        const ZGL::SwitchControl* label = sourceSwitches[i];
        if (label != nullptr && label->visible && ZGL::Form::isPointInControl(*label, point)) return i;
    }
    return -1;
}

// False leaves the click unclaimed, and `handleMouseEvent` goes on with its remaining steps.
bool SaturnBaseSubform::openModulatorMenu(int32_t subSlot, ZGL::Point point) {
    EditorMenus* menus = editorMenus();
    ModulatorPopupMenu* menu = menus != nullptr ? menus->modulatorPopupMenu() : nullptr;
    if (menu == nullptr) return false;
    menu->open(this, subSlot, point);
    return true;
}

bool SaturnBaseSubform::openSaturnMenu(ZGL::Point point) {
    EditorMenus* menus = editorMenus();
    SaturnPopupMenu* menu = menus != nullptr ? menus->saturnPopupMenu() : nullptr;
    if (menu == nullptr) return false;
    menu->popupFor(point, this);
    return true;
}

int32_t SaturnBaseSubform::viewMode() const {
    const EditorMenus* menus = editorMenus();
    return menus != nullptr ? menus->editorViewMode() : EditorMenus::normalView;
}

// The pointer test beside the id keeps an unused entry, whose id is 0, from matching. A handled
// change returns true and does not reach the default listener; while detached, knob and switch
// changes go there too.
bool SaturnBaseSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (eventId == ZGL::ControlEvent::changed && slotKey) {
        const auto id = static_cast<int32_t>(controlId);
        for (int32_t p = 0; p < maxSubSlots; ++p) {
            if (amountSelectors[p] != nullptr && layout.amountKnobs[p] == id) {
                applyAmountEvent(p, amountSelectors[p]->value(), data);
                return true;
            }
        }
        for (int32_t which = 0; which < maxSubSlots; ++which) {
            if (modeSwitches[which] != nullptr && layout.modeSwitches[which] == id) {
                applyModeSwitch(which);
                return true;
            }
        }
    }
    return ControlListenerBase::onControlEvent(controlId, eventId, data);
}

// Reads the slot afresh instead of relying on the last refresh, because the last sub-slot's mode
// and the mute state decide what is written. Alt in the causing mouse event turns the gesture from
// an amount edit into a mute or clear command.
void SaturnBaseSubform::applyAmountEvent(int32_t p, float value, const ZGL::ControlEventData* data) {
    const std::optional<ModulationSlotState> now = readSlot();
    if (!now) return;
    lastIndex = now->subSlotCount - 1;
    const UIA::MouseEventData* mouse = causingMouseEvent(data);
    const bool alt = mouse != nullptr && (mouse->modifiers & altModifier) != 0;
    if (!alt) {
        // While the last sub-slot's mode is on, its amount is parked in `savedLastAmount` and held
        // at 0, so its knob must not write a new one. The other sub-slots are written whatever
        // their mode.
        if (!(p == lastIndex && now->subSlots[p].mode != 0)) editSlot(ModulationEdit::amountOf(p, value));
        // The bar follows the knob at once, not at the next refresh.
        slot = readSlot().value_or(slot);
        showAmount(p);
        return;
    }
    // With Alt only a left press or double-click acts; a drag with Alt writes neither amount nor mute.
    const bool button = static_cast<uint32_t>(data->code) == UIA::EventId::mouseButton;
    // Alt was read from `mouse`, so neither it nor `data` can be null on this path.
    if (!button || mouse->buttonOrDelta != leftButton) return;
    // A double-click also lifts the mute, so the emptied sub-slot is not left muted. A single
    // press only flips the mute state read at the top.
    if (mouse->actionOrVertical == doubleClickAction) {
        editSlot(ModulationEdit::sourceOf(p, -1));
        editSlot(ModulationEdit::muteOf(p, false));
    } else if (mouse->actionOrVertical == pressAction) {
        editSlot(ModulationEdit::muteOf(p, !now->subSlots[p].muted));
    }
}

// Switches 0 and 1 step their own sub-slot's mode through 0, 1, 2 and back to 0; switch 2 toggles
// the last sub-slot between 0 and 1. The 2 names the switch, not an index: with two sub-slots it
// acts on index 1. Turning the first or second mode on forces the last one on too, while returning
// it to 0 leaves the last as it is.
void SaturnBaseSubform::applyModeSwitch(int32_t which) {
    std::optional<ModulationSlotState> now = readSlot();
    if (!now) return;
    lastIndex = now->subSlotCount - 1;
    const bool isLast = which == 2;
    int32_t newMode = 0;
    if (!isLast) {
        newMode = (now->subSlots[which].mode + 1) % 3;
        editSlot(ModulationEdit::modeOf(which, newMode));
        // Read again so that the decision about the last sub-slot rests on the state after the
        // edit.
        now = readSlot();
        if (!now) return;
    }
    if (lastIndex <= 0 || (newMode == 0 && !isLast)) return;
    const bool lastOn = now->subSlots[lastIndex].mode != 0;
    const bool target = (!isLast && newMode != 0) || !lastOn;
    // Without this stop a further step of the first switch would park the amount again, by then 0.
    // With a last amount of 0.4, stepping the first switch from 0 to 1 saves 0.4 and writes 0;
    // stepping from 1 to 2 ends here; switching the last mode off writes 0.4 back.
    if (target == lastOn) return;
    editSlot(ModulationEdit::modeOf(lastIndex, target ? 1 : 0));
    if (target) {
        savedLastAmount = now->subSlots[lastIndex].amount;
        editSlot(ModulationEdit::amountOf(lastIndex, 0.0f));
    } else {
        editSlot(ModulationEdit::amountOf(lastIndex, savedLastAmount));
    }
}

void SaturnBaseSubform::clearHighlight() {
    if (hoveredSubSlot >= 0 && sourceSwitches[hoveredSubSlot] != nullptr)
        sourceSwitches[hoveredSubSlot]->setValue(0);
    hoveredSubSlot = -1;
}

// Menus come first, then a picked source, then the highlight; an event that none of them takes
// ends in the form's own handling. `picked` is -1 without an instrument, so `instrument` can be
// used unchecked wherever `picked` is something else.
bool SaturnBaseSubform::handleMouseEvent(uint32_t id, UIA::MouseEventData* data) {
    if (data == nullptr) return ZGL::Form::handleMouseEvent(id, data);
    const ZGL::Point at{data->x, data->y};
    const int32_t picked = instrument != nullptr ? instrument->pickedModulationSource() : -1;
    if (id == UIA::EventId::mouseButton) {
        if (isPressOf(id, data, rightButton) && viewMode() != EditorMenus::compactView) {
            if (popupAnchor != nullptr && slotKey && popupAnchor->visible &&
                ZGL::Form::isPointInControl(*popupAnchor, at)) {
                if (openSaturnMenu(at)) return true;
            } else {
                for (int32_t p = 0; p < maxSubSlots; ++p) {
                    const ZGL::SelectorControl* knob = amountSelectors[p];
                    if (knob != nullptr && knob->visible && ZGL::Form::isPointInControl(*knob, at)) {
                        if (openModulatorMenu(p, at)) return true;
                        break;
                    }
                }
            }
        }
        // The action is not tested: while a source is picked, a left button event is taken here
        // even when it misses the labels, and is not passed on to the form. With Shift the pick
        // stays active, so the same source can go to further sub-slots.
        if (picked != -1 && data->buttonOrDelta == leftButton) {
            const int32_t subSlot = subSlotAtSourceLabel(at);
            if (subSlot >= 0 && slotKey && subSlot < shownSubSlots()) {
                editSlot(ModulationEdit::sourceOf(subSlot, picked));
                if ((data->modifiers & shiftModifier) == 0) {
                    instrument->clearPickedModulationSource();
                    clearHighlight();
                }
            }
            return true;
        }
    } else if (id == UIA::EventId::mouseLeave) {
        clearHighlight();
    } else if (id == UIA::EventId::mouseMove) {
        if (picked == -1) {
            clearHighlight();
        } else {
            // Between the labels `k` is -1 and the highlight stays where it was, until the pointer
            // reaches another label or leaves, or the pick ends. Comparing with `hoveredSubSlot`
            // avoids setting the frame again on each move over one label.
            const int32_t k = subSlotAtSourceLabel(at);
            if (k >= 0 && k != hoveredSubSlot) {
                clearHighlight();
                // A picked source 15 is of kind 2 and gives frame 3.
                const int32_t kind = kindOf(picked);
                // Frames 1-4: envelope, motion, macro, key group; 0 for anything else.
                const int32_t frame = kind >= 0 && kind <= keyGroupKind ? kind + 1 : 0;
                sourceSwitches[k]->setValue(static_cast<uint32_t>(frame));
                hoveredSubSlot = k;
            }
        }
    }
    return ZGL::Form::handleMouseEvent(id, data);
}

// The highlight is dealt with before the assignment bit is tested, since a pick can end without a
// change of the slot. The drawing uses the copy from `readSlotFor`, where refused sources already
// read as none.
void SaturnBaseSubform::refresh(uint32_t flags) {
    if (!slotKey || !readSlotFor(flags)) return;
    if ((flags & refreshPickedSource) != 0 &&
        (instrument == nullptr || instrument->pickedModulationSource() == -1))
        clearHighlight();
    if ((flags & refreshModulation) == 0) return;
    const int32_t count = shownSubSlots();
    for (int32_t i = 0; i < count; ++i) {
        const ModulationSlotState::SubSlot& sub = slot.subSlots[i];
        const int32_t source = sub.source;
        if (ZGL::SwitchControl* label = sourceSwitches[i]) {
            if (source == -1) {
                label->setText("");
            } else {
                std::string text;
                int32_t font = 0;
                modulationSourceLabel(source, text, font);
                label->setFontId(sub.muted ? mutedFont : static_cast<uint32_t>(font));
                label->setText(text);
            }
        }
        if (ZGL::SelectorControl* knob = amountSelectors[i]) {
            knob->setEnabled(source != -1);
            knob->setValue(sub.amount);
        }
        showAmount(i);
    }
    // The first two switches show the mode, 0 to 2, plus 3 while the last mode is on: mode 2 with
    // the last one on gives 5. With a single sub-slot there is no separate last one, and the
    // switches are left alone.
    if (modeSwitches[0] != nullptr && slot.subSlotCount > 1) {
        const bool lastOn = slot.subSlots[lastIndex].mode != 0;
        if (modeSwitches[2] != nullptr) modeSwitches[2]->setValue(lastOn ? 1 : 0);
        for (int32_t k = 0; k < 2; ++k) {
            if (modeSwitches[k] != nullptr)
                modeSwitches[k]->setValue(static_cast<uint32_t>(slot.subSlots[k].mode + (lastOn ? 3 : 0)));
        }
    }
    // Comes last because it edits the slot itself, while the drawing above needed only the copy.
    dropRefusedSources();
}

} // namespace OV::HALVION
