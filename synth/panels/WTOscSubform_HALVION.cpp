// The wavetable oscillator panel.
#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/modules/WavetableOSC_DSP.h"

#include "synth/instrument/WavetableNames_HALVION.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/panels/EditorLabels_HALVION.h"
#include "synth/panels/EditorMenus_HALVION.h"
#include "synth/panels/OscPitchSubform_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/panels/WTOscSubform_HALVION.h"
#include "synth/panels/WaveTableMenu_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <optional>
#include <string>

namespace OV::HALVION {

namespace {

// The mode menu's entries in menu order, with the mode ids they choose.
struct ModeEntry {
    // The label shown in the menu. It plays no part in looking an entry up, which goes by mode.
    const char* text;
    int32_t mode;
};
// Each item carries its mode id as its value, and refresh finds the item again through
// indexOfValue. Menu order and mode numbering therefore stay independent of each other.
constexpr ModeEntry modeEntries[] = {{"Spectrum", WavetableOSC::modeSpectrum},
                                     {"Bend +", WavetableOSC::modeBendUp},
                                     {"Bend -/+", WavetableOSC::modeBendBoth},
                                     {"Bend -", WavetableOSC::modeBendDown},
                                     {"Formant", WavetableOSC::modeFormant}};

// The top of the range that wavetableValue hands to indexToNormalized, so a change in the number
// of names rescales the values written.
constexpr int32_t lastCatalogueIndex = wavetableNameCount - 1;

// The cell of a wavetable in the grid; {-1, -1} for an id without one.
WavetableOrder::Place placeOf(int32_t id) {
    // The range test must come before the table read: callers pass -1 when no wavetable is known,
    // and that would index outside places.
    if (id < 0 || id >= WavetableOrder::idCount) return {};
    return wavetableOrder().places[id];
}

// The row of the kind table for a wavetable: ordinary, the pulse width one, the sync one.
size_t kindOf(int32_t id) {
    // All ids below the first special one share row 0, including -1 for none. So 84 gives 0, 85
    // gives 1 and 86 gives 2.
    if (id < WTOscSubform::firstSpecialWavetable) return 0;
    return id == WTOscSubform::firstSpecialWavetable ? 1 : 2;
}

} // namespace

int32_t WTOscSubform::wavetableAt(int32_t row, int32_t column) {
    const WavetableOrder& order = wavetableOrder();
    if (column < 0 || column >= WavetableOrder::groupCount || row < 0 || row >= order.groupSizes[column])
        return -1;
    // The catalogue is one flat list with its groups end to end, so a cell's index is its row plus
    // the sizes of the columns to its left. With group sizes 3 and 2, row 1 of column 1 is entry 1
    // + 3 = 4.
    size_t k = static_cast<size_t>(row);
    for (int32_t c = 0; c < column; ++c)
        k += static_cast<size_t>(order.groupSizes[c]);
    return k < order.order.size() ? order.order[k] : -1;
}

int32_t WTOscSubform::stepWavetable(int32_t id, bool next) {
    const WavetableOrder& order = wavetableOrder();
    constexpr int32_t columns = WavetableOrder::groupCount;
    WavetableOrder::Place place = placeOf(id);
    if (place.group < 0) {
        // No wavetable: the ends of the catalogue.
        if (order.order.empty()) return -1;
        return next ? order.order.front() : order.order.back();
    }
    int32_t row = place.position;
    int32_t column = place.group;
    if (next) {
        ++row;
        // Past the last filled row the step moves to the top of the next column that has entries.
        // With group sizes 3, 0 and 2, row 2 of column 0 leads to row 0 of column 2. The search
        // relies on at least one group having entries; the one being left holds the wavetable
        // stepped from, so it ends there at the latest.
        if (row >= WavetableOrder::groupCapacity || row >= order.groupSizes[column]) {
            row = 0;
            do
                column = (column + 1) % columns;
            while (order.groupSizes[column] == 0);
        }
    } else {
        --row;
        if (row < 0) {
            // Adding columns - 1 rather than subtracting 1 keeps the left operand of % from going
            // negative, which in C++ would give a negative index. From column 0 this reaches the
            // last column.
            do
                column = (column + columns - 1) % columns;
            while (order.groupSizes[column] == 0);
            // Set only after the search, because the last row depends on the column it ended in.
            row = order.groupSizes[column] - 1;
        }
    }
    return wavetableAt(row, column);
}

float WTOscSubform::wavetableValue(int32_t id) {
    // The parameter holds a catalogue position, not a wavetable id, so the id is translated first.
    // An id without a position becomes position 0, which is why callers test for a negative id
    // before they come here. With 86 as the last position, position 43 gives 0.5.
    const int32_t k = wavetableOrder().orderIndexOf(id);
    return indexToNormalized(k < 0 ? 0 : k, lastCatalogueIndex);
}

std::string_view WTOscSubform::buttonText(int32_t id) {
    const WavetableOrder::Place place = placeOf(id);
    // The upper bounds are those of the names table, which is separate from the order table that
    // supplied the place.
    if (place.group < 0 || place.group >= wavetableCategoryCount || place.position < 0 ||
        place.position >= wavetableSlotCount)
        return {};
    return wavetableNames[static_cast<size_t>(place.group)][static_cast<size_t>(place.position)].shortName;
}

float WTOscSubform::intensityDefault(int32_t id, int32_t mode) {
    // Tested before the mode, which has no influence on the special wavetables: in modeSpectrum id
    // 84 gives 1, but id 85 gives 0.5.
    if (id >= firstSpecialWavetable) return 0.5f;
    switch (mode) {
    case WavetableOSC::modeBendUp:
    case WavetableOSC::modeBendDown:
        return 0.0f;
    case WavetableOSC::modeSpectrum:
        return 1.0f;
    default:
        return 0.5f;
    }
}

// The controls are looked up before anything is bound, since bindParameterControls and
// setInstrument work on the pointers found here. A missing control is only traced and the set-up
// goes on, so later code has to test each pointer.
void WTOscSubform::setUp() {
    pitchPanel = findChildPanel<OscPitchSubform>(pitchPanelId, OscPitchSubform::className());
    positionPanel = findChildPanel<SaturnSelectorBaseSubform>(positionPanelId, Saturn3Subform::className());
    intensityPanel = findChildPanel<SaturnSelectorBaseSubform>(intensityPanelId, Saturn3Subform::className());
    amplitudePanel = findChildPanel<SaturnSelectorBaseSubform>(amplitudePanelId, Saturn2Subform::className());
    // This default is fixed, so it is set once here. The intensity knob's default depends on the
    // wavetable and mode, and refresh keeps it up to date.
    if (amplitudePanel != nullptr && amplitudePanel->mainSelector != nullptr)
        amplitudePanel->mainSelector->setDefaultValue(1.0f);

    if (!findControlOfType(routingFader, faderId)) traceMissing(faderId, "Selector");
    if (!findControlOfType(onOffSwitch, onOffId)) traceMissing(onOffId, "Switch");
    if (!findControlOfType(wavetableButton, wavetableButtonId)) traceMissing(wavetableButtonId, "Switch");
    if (!findControlOfType(modeMenu, modeMenuId)) traceMissing(modeMenuId, "ButtonMenu");
    if (!findControlOfType(positionCaption, positionCaptionId)) traceMissing(positionCaptionId, "Label");
    if (!findControlOfType(intensityCaption, intensityCaptionId)) traceMissing(intensityCaptionId, "Label");
    listenTo(wavetableButton);
    for (size_t k = 0; k < 2; ++k) {
        const int32_t arrowId = k == 0 ? previousId : nextId;
        arrows[k] = nullptr;
        if (!findControlOfType(arrows[k], arrowId)) {
            traceMissing(arrowId, "Switch");
            continue;
        }
        // A fast double-click steps twice.
        arrows[k]->setDoubleClickAsPress(true);
    }
    bindParameterControls();

    if (modeMenu != nullptr) {
        modeMenu->menu().removeAllItems();
        for (const ModeEntry& entry : modeEntries)
            modeMenu->menu().addItem(entry.text, nullptr, entry.mode);
    }
    // Forgetting what was shown makes the next refresh write the button text, captions and mode
    // menu state to the controls just found, instead of skipping them as unchanged.
    lastShownWavetable = nothingShown;
    lastShownMode = -1;
    // Hands the instrument already stored to the child panels found above, which an earlier call
    // could not have reached. It also attaches their slots if the oscillator index is known.
    setInstrument(instrument);
}

void WTOscSubform::setOscillatorIndex(int32_t index) {
    oscillatorIndex = index;
    // An index outside 0 to 2 gives -1, which bindParameterControls reads as no oscillator. Both
    // members are set before that call because it depends on them.
    faderParameterId = index >= 0 && index < 3
                           ? idNumber(HALVION::oscillatorParameter(index, OscillatorParameter::filterRouting))
                           : -1;
    bindParameterControls();
    lastShownWavetable = nothingShown;
    lastShownMode = -1;
    attachSlots();
    // The engine's state of the new oscillator at once, not at the next change of module state.
    if (isOpen && instrument != nullptr) refresh(refreshEverything);
}

void WTOscSubform::bindParameterControls() {
    // Until the form gives the panel its oscillator the fader and the switch edit nothing.
    const bool bound = faderParameterId != -1;
    attachControl(routingAttachment, bound ? routingFader : nullptr, parameterId(faderParameterId));
    attachControl(onOffAttachment, bound ? onOffSwitch : nullptr,
                  oscillatorParameter(OscillatorParameter::on));
    // The menu shows the engine's mode with the wavetable it goes with (refresh), so it only writes.
    attachChoiceMenu(modeAttachment, bound ? modeMenu : nullptr,
                     oscillatorParameter(OscillatorParameter::mode), oscillatorModeToValue);
    // The wavetable is written whatever the index (another one writes oscillator 3's).
    const ParameterId wavetable = oscillatorParameter(OscillatorParameter::wavetable);
    for (size_t k = 0; k < 2; ++k) {
        attachPressButton(arrowAttachments[k], arrows[k], wavetable,
                          [this, next = k == 1]() -> std::optional<float> {
                              // The current wavetable is read at the press, not when the arrow is
                              // bound, so a step starts from the engine's state at that moment.
                              const int32_t stepped = stepWavetable(currentWavetable(), next);
                              // Without this test a failed step would go on to wavetableValue,
                              // which turns an id it cannot place into the first catalogue
                              // position.
                              if (stepped < 0) return std::nullopt;
                              return wavetableValue(stepped);
                          });
    }
    attachChooserButton(wavetableAttachment, wavetableButton, wavetable);
}

void WTOscSubform::setInstrument(HalvionInstrument* value) {
    FormBase::setInstrument(value);
    // The casts give the braced list a single element type, which the range-based for needs to
    // deduce it; the panels are of two different classes.
    for (FormBase* child : {static_cast<FormBase*>(pitchPanel), static_cast<FormBase*>(positionPanel),
                            static_cast<FormBase*>(intensityPanel), static_cast<FormBase*>(amplitudePanel)})
        if (child != nullptr) child->setInstrument(value);
    attachSlots();
}

void WTOscSubform::attachSlots() {
    // Both the instrument and the index are needed, and they may arrive in either order. The
    // setter called first returns here, and the second one does the attaching.
    if (instrument == nullptr || oscillatorIndex < 0 || oscillatorIndex > 2) return;
    const int32_t n = oscillatorIndex;
    if (pitchPanel != nullptr) pitchPanel->attachSaturn(saturnKey(SaturnOwner::oscillatorPitch, n));
    if (positionPanel != nullptr) positionPanel->attachSaturn(saturnKey(SaturnOwner::oscillatorPosition, n));
    if (intensityPanel != nullptr)
        intensityPanel->attachSaturn(saturnKey(SaturnOwner::oscillatorIntensity, n));
    if (amplitudePanel != nullptr) amplitudePanel->attachSaturn(saturnKey(SaturnOwner::oscillatorAmp, n));
}

int32_t WTOscSubform::currentWavetable() const {
    // Callers take -1 as no wavetable: stepWavetable then starts from an end of the catalogue, and
    // the menu opens without a marked cell.
    if (views() == nullptr || oscillatorIndex < 0 || oscillatorIndex > 2) return -1;
    return wavetableKey(views()->sectionStates().oscillatorWavetable[oscillatorIndex]);
}

int32_t WTOscSubform::currentMode() const {
    if (views() == nullptr || oscillatorIndex < 0 || oscillatorIndex > 2) return 0;
    return views()->sectionStates().oscillatorMode[oscillatorIndex];
}

ParameterId WTOscSubform::oscillatorParameter(OscillatorParameter kind) const {
    // Any index but 0 and 1 writes oscillator 3's.
    const int32_t n = oscillatorIndex == 0 || oscillatorIndex == 1 ? oscillatorIndex : 2;
    return HALVION::oscillatorParameter(n, kind);
}

bool WTOscSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    const auto id = static_cast<int32_t>(controlId);
    // The menu answers here because openWavetableMenu passes this panel as its listener. The
    // answer is recognised by its event, as controlId is then the menu's own id.
    if (eventId == WaveTableMenu::chosenEvent) {
        if (data == nullptr) return true;
        const int32_t chosen = wavetableAt(data->row, data->column);
        // A cell without a catalogue entry gives -1 and writes nothing.
        if (chosen >= 0) wavetableAttachment.choose(wavetableValue(chosen));
        return true;
    }
    if (eventId != ZGL::ControlEvent::changed) return FormBase::onControlEvent(controlId, eventId, data);
    if (id == wavetableButtonId) openWavetableMenu(data);
    return false;
}

void WTOscSubform::openWavetableMenu(const ZGL::ControlEventData* data) {
    if (wavetableButton == nullptr) return;
    // popupAt gives the mouse capture to the menu, so the button lets go of it first.
    if (wavetableButton->hasMouseCapture()) releaseMouseCapture();
    EditorMenus* menus = editorMenus();
    WaveTableMenu* menu = menus != nullptr ? menus->waveTableMenu() : nullptr;
    if (menu == nullptr) return;
    const GP::Rect& r = wavetableButton->rect;
    // The pointer's x where the press was made, else the button's left edge.
    int32_t pressX = r.left;
    // The code tells what kind of event the payload is, so it has to be tested before the cast.
    if (data != nullptr && data->code == static_cast<int32_t>(UIA::EventId::mouseButton) &&
        data->data != nullptr)
        pressX = static_cast<const UIA::MouseEventData*>(data->data)->x;
    ZGL::Point at{r.left, (r.top + r.bottom) / 2};
    pointToOverlay(at);
    ZGL::Point anchor{pressX + 8, at.y};
    // The distance from panel to overlay coordinates, known once pointToOverlay has converted the
    // button's left edge. If the edge goes from 20 to 320 the distance is 300, and a press at x 50
    // gives an anchor of 50 + 8 + 300 = 358.
    const int32_t panelToOverlay = at.x - r.left;
    const WavetableOrder::Place place = placeOf(currentWavetable());
    menu->popupAt(at, this, place.position, place.group);
    // popupAt stores at.x in anchorLeft itself, so this value has to be written after the call.
    menu->anchorLeft = anchor.x + panelToOverlay;
}

void WTOscSubform::refresh(uint32_t flags) {
    routingAttachment.refresh(flags);
    if ((flags & refreshSettings) != 0 && instrument != nullptr && oscillatorIndex >= 0 &&
        oscillatorIndex < 3) {
        if (onOffSwitch != nullptr)
            onOffSwitch->setValue(views()->sectionStates().oscillatorOff[oscillatorIndex]);
        const int32_t id = currentWavetable();
        // Kept because lastShownWavetable is overwritten just below, while the intensity test
        // further down still compares with the previous id.
        const int32_t old = lastShownWavetable;
        if (id != old) {
            lastShownWavetable = id;
            if (wavetableButton != nullptr) wavetableButton->setText(buttonText(id));
            const auto& labels = EditorLabels::oscillatorParameterLabels[kindOf(id)];
            if (positionCaption != nullptr) positionCaption->setTextCString(std::string(labels[0]).c_str());
            if (intensityCaption != nullptr) intensityCaption->setTextCString(std::string(labels[1]).c_str());
            if (modeMenu != nullptr) {
                modeMenu->setVisible(id < firstSpecialWavetable);
                modeMenu->setEnabled(id < firstSpecialWavetable);
            }
        }
        const int32_t mode = currentMode();
        // The default is set again only when intensityDefault may give another result or a
        // different special wavetable appears. Going from 84 to 85 crosses the border and 85 to 86
        // meets the last condition, while 10 to 11 in the same mode leaves the knob alone.
        if ((id < firstSpecialWavetable) != (old < firstSpecialWavetable) || mode != lastShownMode ||
            (id >= firstSpecialWavetable && id != old)) {
            if (intensityPanel != nullptr && intensityPanel->mainSelector != nullptr)
                intensityPanel->mainSelector->setDefaultValue(intensityDefault(id, mode));
            lastShownMode = mode;
        }
        if (modeMenu != nullptr) {
            // The engine's state is a mode id but the menu selects by position, hence the lookup.
            // A mode without an entry leaves the selection as it is, and -1 is ruled out before
            // the cast to unsigned.
            const int32_t index = modeMenu->menu().indexOfValue(mode);
            if (index != -1 && static_cast<uint32_t>(index) != modeMenu->value)
                modeMenu->setSelectedValue(index);
        }
    }
    // This stands outside the settings test, so the child panels receive the flags of every call,
    // even before an instrument or oscillator is set.
    for (FormBase* child : {static_cast<FormBase*>(pitchPanel), static_cast<FormBase*>(positionPanel),
                            static_cast<FormBase*>(intensityPanel), static_cast<FormBase*>(amplitudePanel)})
        if (child != nullptr) child->refresh(flags);
}

} // namespace OV::HALVION
