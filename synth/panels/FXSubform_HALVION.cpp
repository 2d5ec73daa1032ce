// The master section.
#include "synth/panels/FXSubform_HALVION.h"

#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/panels/EditorLabels_HALVION.h"
#include "synth/panels/FXDelayStackSubform_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <string>

namespace OV::HALVION {

namespace {

// Indexed by tab. The two tables below stop at index 1, because the equalizer has no type menu.
constexpr ParameterId onOffParameters[3] = {ParameterId::masterFx1On, ParameterId::masterFx2On,
                                            ParameterId::eqOn};
constexpr ParameterId typeParameters[2] = {ParameterId::masterFx1Type, ParameterId::masterFx2Type};
constexpr ChoiceConversion typeConversions[2] = {masterEffect1TypeToValue, masterEffect2TypeToValue};

// The control moves to `top`, its height kept.
void moveTop(ZGL::Control* control, int32_t top) {
    // Callers pass their control pointers unchecked, so a control that was not found ends here.
    if (control == nullptr) return;
    GP::Rect r = control->rect;
    // The bottom edge moves before the top is overwritten, as the shift is taken from the old top.
    // A control from 0 to 20 moved to top 2 ends at 22.
    r.bottom += top - r.top;
    r.top = top;
    control->setRect(r);
}

// The menu row whose entry carries `value`; -1 for none.
int32_t rowOfValue(ZGL::ButtonMenuControl* menu, int32_t value) {
    if (menu == nullptr) return -1;
    // The loop has no row count and relies on item() giving null past the last row.
    for (int32_t r = 0;; ++r) {
        const ZGL::PopupMenuEntry* entry = menu->menu().item(r);
        if (entry == nullptr) return -1;
        if (entry->value == value) return r;
    }
}

} // namespace

// Finds the panels and controls, attaches the switches and type menus to their parameters, fills
// the menus, and at the end passes on the instrument. A missing control is traced and left null,
// so the other methods test the pointers before use.
void FXSubform::setUp() {
    for (int32_t k = 0; k < 3; ++k)
        knobs[k] = findChildPanel<Saturn2Subform>(knobIds[k], Saturn2Subform::className());
    stack = findChildPanel<FXDelayStackSubform>(stackId, FXDelayStackSubform::className());
    if (knobs[0] != nullptr && knobs[0]->mainSelector != nullptr)
        knobs[0]->mainSelector->setDefaultValue(0.5f);
    for (int32_t i = 0; i < 3; ++i) {
        // Cleared first, so that a failed lookup can't leave a pointer from an earlier setUp
        // behind.
        tabSwitches[i] = nullptr;
        onOffSwitches[i] = nullptr;
        tabCaptions[i] = nullptr;
        if (findControlOfType(tabSwitches[i], tabSwitchIds[i]))
            listenTo(tabSwitches[i]);
        else
            traceMissing(tabSwitchIds[i], "tab switch");
        findAndAttach(onOffAttachments[i], onOffSwitches[i], onOffSwitchIds[i], onOffParameters[i],
                      "on/off switch");
        if (!findControlOfType(tabCaptions[i], tabCaptionIds[i]))
            traceMissing(tabCaptionIds[i], "tab caption");
    }
    for (int32_t c = 0; c < 4; ++c) {
        captions[c] = nullptr;
        if (!findControlOfType(captions[c], captionIds[c])) traceMissing(captionIds[c], "caption");
    }
    for (int32_t e = 0; e < 2; ++e) {
        typeMenus[e] = nullptr;
        if (!findControlOfType(typeMenus[e], typeMenuIds[e])) traceMissing(typeMenuIds[e], "type menu");
        attachChoiceMenu(typeAttachments[e], typeMenus[e], typeParameters[e], typeConversions[e]);
        if (typeMenus[e] == nullptr) continue;
        // Emptied first, or a repeated setUp would list the types twice. Rows are added in table
        // order because refresh uses the row number to look up the caption family in
        // effectParameterFamilyOfRow.
        typeMenus[e]->menu().removeAllItems();
        for (int32_t r = 0; r < EditorLabels::effectMenuRowCounts[static_cast<size_t>(e)]; ++r)
            typeMenus[e]->menu().addItemString(
                std::string(EditorLabels::effectTypeNames[static_cast<size_t>(r)].longName),
                std::string(EditorLabels::effectTypeNames[static_cast<size_t>(r)].shortName).c_str(),
                EditorLabels::effectTypeMenuValues[static_cast<size_t>(r)]);
    }
    // The instrument may have been set before the children were found. Passing it again brings it
    // to the stack and binds the knobs if a tab is already chosen.
    setInstrument(instrument);
}

void FXSubform::selectPage(int32_t value) {
    // The tab starts at 1000, so the first call with 0, 1 or 2 always gets through. Values outside
    // that range are dropped and the shown tab stays.
    if (value < 0 || value > equalizerTab || value == tab) return;
    tab = value;
    // Does nothing while there is no instrument. The new tab is kept all the same, and
    // setInstrument binds the knobs later.
    bindKnobs();
    // The stack remembers its own tab, so the delay page is told once per change. It also gets 2
    // for the equalizer.
    if (stack != nullptr && stack->boundTab != tab) {
        stack->boundTab = tab;
        stack->delayPage.setTab(tab);
    }
    // The look of the tabs isn't changed here. That waits for the refresh that carries this bit.
    if (instrument != nullptr) instrument->markForRefresh(refreshEffectPage, 1);
}

void FXSubform::bindKnobs() {
    if (instrument == nullptr || tab < 0 || tab > equalizerTab) return;
    // The equalizer is a single owner with index 0, while an effect's index is its tab. Knob 2 on
    // tab 1 gives (masterEffect, 1, 2), and the same knob on tab 2 gives (masterEq, 0, 2).
    const auto key = [this](int32_t k) {
        return tab == equalizerTab ? saturnKey(SaturnOwner::masterEq, 0, k)
                                   : saturnKey(SaturnOwner::masterEffect, tab, k);
    };
    for (int32_t k = 0; k < 3; ++k)
        if (knobs[k] != nullptr) knobs[k]->attachSaturn(key(k));
    // Slot 3 is bound even while the delay page covers the knob, so the knob page is already right
    // when it comes back.
    if (stack != nullptr) stack->knobPage.attachSaturn(key(3));
}

bool FXSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    // Only change events are looked at here, and other kinds go to the base class. A change from a
    // control other than the tab switches returns false without reaching the base.
    if (eventId != ZGL::ControlEvent::changed) return FormBase::onControlEvent(controlId, eventId, data);
    const auto id = static_cast<int32_t>(controlId);
    for (int32_t i = 0; i < 3; ++i) {
        if (id == tabSwitchIds[i]) {
            // For the tab already shown this returns early and asks for no refresh, so the switch
            // has to be set to 1 here as well.
            selectPage(i);
            // The shown tab's switch stays lit.
            if (tabSwitches[i] != nullptr) tabSwitches[i]->setValue(1);
            return true;
        }
    }
    return false;
}

bool FXSubform::handleMouseEvent(uint32_t id, UIA::MouseEventData* data) {
    if (id == UIA::EventId::mouseButton && data != nullptr && data->buttonOrDelta == leftButton &&
        data->actionOrVertical == doubleClickAction) {
        const ZGL::Control* control = findControlAt({data->x, data->y}, true);
        for (ZGL::ButtonMenuControl* menu : typeMenus) {
            // The null test comes first, because a missing menu would otherwise equal a null
            // control when no control is under the mouse.
            if (menu == nullptr || control != menu) continue;
            // The action is changed on a copy, so the caller's event stays a double-click.
            UIA::MouseEventData press = *data;
            press.actionOrVertical = pressAction;
            return Form::handleMouseEvent(id, &press);
        }
    }
    return Form::handleMouseEvent(id, data);
}

void FXSubform::setInstrument(HalvionInstrument* value) {
    // The base call comes first because bindKnobs reads the stored instrument, not the argument.
    FormBase::setInstrument(value);
    if (stack != nullptr) stack->setInstrument(value);
    bindKnobs();
}

// Moves and sets the controls of all three tabs, not just the old and the new one, so it needs no
// memory of the previous tab. The selected tab's controls sit 2 lower than the others: 2 instead
// of 0, and the on/off switch 3 instead of 1.
void FXSubform::showTabLook() {
    for (int32_t i = 0; i < 2; ++i) {
        const bool sel = i == tab;
        if (typeMenus[i] != nullptr) {
            typeMenus[i]->setEnabled(sel);
            moveTop(typeMenus[i], sel ? 2 : 0);
            typeMenus[i]->setBackgroundKind(sel ? 3 : 0);
        }
        moveTop(tabCaptions[i], sel ? 2 : 0);
        if (tabSwitches[i] != nullptr) tabSwitches[i]->setValue(sel ? 1 : 0);
        moveTop(onOffSwitches[i], sel ? 3 : 1);
    }
    // The equalizer is handled apart from the loop, since it has no entry in typeMenus.
    const bool sel = tab == equalizerTab;
    if (tabSwitches[2] != nullptr) tabSwitches[2]->setValue(sel ? 1 : 0);
    moveTop(tabCaptions[2], sel ? 2 : 0);
    moveTop(onOffSwitches[2], sel ? 3 : 1);
}

SaturnBaseSubform* FXSubform::knobPanel(int32_t c) {
    if (c < 3) return knobs[c];
    // Without the stack there is no knob page to point at, as the page is a member of the stack.
    return stack != nullptr ? &stack->knobPage : nullptr;
}

// Runs in a fixed order: tab look, then switches, menus and captions, then the first knob, then
// the choice of the stack's page, and last the shown page and the other two knobs.
void FXSubform::refresh(uint32_t flags) {
    bool valuesRan = false;
    if ((flags & refreshEffectPage) != 0) {
        showTabLook();
        // A tab change makes every value on the panel stale, so the narrower flags are replaced
        // and the settings branch below runs too.
        flags = refreshEverything;
    }
    if ((flags & refreshSettings) != 0 && instrument != nullptr) {
        // Tells the page choice below that the settings were read. It also means there is an
        // instrument, which views() is used with.
        valuesRan = true;
        const SectionStates shown = views()->sectionStates();
        // Stays 0 when the shown effect's type is not in its menu. On the equalizer tab it goes
        // unused, as the captions come from eqParameterLabels.
        int32_t family = 0;
        for (int32_t e = 0; e < 2; ++e) {
            if (onOffSwitches[e] != nullptr) onOffSwitches[e]->setValue(shown.masterEffectOff[e]);
            const int32_t row = rowOfValue(typeMenus[e], shown.masterEffectType[e]);
            if (e == tab)
                family = row == -1 ? 0 : EditorLabels::effectParameterFamilyOfRow[static_cast<size_t>(row)];
            // A row other than -1 also proves that the menu exists, since rowOfValue gives -1 for
            // a null menu. An unknown type keeps the old selection.
            if (row != -1) typeMenus[e]->setSelectedValue(row);
        }
        // The on/off switches show 1 for off. The effects' state already has that sense, but the
        // equalizer's is stored as on and has to be turned round.
        if (onOffSwitches[2] != nullptr) onOffSwitches[2]->setValue(shown.equalizerOn ? 0 : 1);
        for (int32_t c = 0; c < 4; ++c) {
            if (captions[c] == nullptr) continue;
            showKnobCaption(*captions[c],
                            tab == equalizerTab
                                ? EditorLabels::eqParameterLabels[static_cast<size_t>(c)]
                                : EditorLabels::effectParameterLabels[static_cast<size_t>(family)]
                                                                     [static_cast<size_t>(c)],
                            knobCaptionFont, knobPanel(c));
        }
    }
    if (knobs[0] != nullptr) knobs[0]->refresh(flags);
    uint32_t passed = flags;
    if (valuesRan && stack != nullptr) {
        // The tab is tested before it serves as an index, as it can also be 2 or 1000.
        const bool delay =
            (tab == 0 || tab == 1) && views()->sectionStates().masterEffectType[tab] == delaySyncedType;
        if (delay) {
            if (!stack->showsDelayPage()) stack->showForm(FXDelayStackSubform::delayPageFormId);
        } else if (stack->showsDelayPage()) {
            stack->showForm(FXDelayStackSubform::knobPageFormId);
            // Set only when the knob page returns in place of the delay page. It reaches that page
            // and knobs 1 and 2, while knob 0 has already been refreshed with the plain flags.
            passed |= 0x10;
        }
    }
    // Comes after the page choice, so the refresh goes to the page that is now shown.
    if (stack != nullptr) stack->refreshShownPage(passed);
    for (int32_t k = 1; k < 3; ++k)
        if (knobs[k] != nullptr) knobs[k]->refresh(passed);
}

} // namespace OV::HALVION
