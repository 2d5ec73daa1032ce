// The panel of one wavetable oscillator: the on/off switch, the wavetable button with its previous and
// next arrows and the wavetable menu, the mode menu, the pitch, position, intensity and amplitude
// panels and the filter-routing fader. The main form makes three of them and gives each its index.
// Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"
#include "synth/params/SectionLayout_HALVION.h"

#include <climits>
#include <cstdint>
#include <string_view>

namespace OV::ZGL {
class ButtonMenuControl;
class LabelControl;
class SelectorControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class OscPitchSubform;
class SaturnSelectorBaseSubform;

class WTOscSubform : public FormBase {
public:
    static constexpr int32_t formId = 3;
    static const char* className() { return "WTOscSubform"; }
    static ZGL::Form* create() { return new WTOscSubform; }

    // Control ids of the form.
    static constexpr int32_t faderId = 1;
    static constexpr int32_t wavetableButtonId = 5;
    static constexpr int32_t pitchPanelId = 8;
    static constexpr int32_t positionCaptionId = 9;
    static constexpr int32_t onOffId = 12;
    static constexpr int32_t previousId = 13;
    static constexpr int32_t nextId = 14;
    static constexpr int32_t intensityCaptionId = 16;
    static constexpr int32_t positionPanelId = 17;
    static constexpr int32_t intensityPanelId = 18;
    static constexpr int32_t amplitudePanelId = 19;
    static constexpr int32_t modeMenuId = 22;
    // The first of the special wavetables: from here on the mode menu is hidden.
    static constexpr int32_t firstSpecialWavetable = 85;

    // The wavetable at a cell of the menu's grid; -1 for an empty cell or one outside the grid.
    static int32_t wavetableAt(int32_t row, int32_t column);
    // The wavetable before or after `id` in catalogue order, around the ends in both directions. An id
    // without a place (none, -1) steps to the catalogue's first entry (next) or its last (previous).
    static int32_t stepWavetable(int32_t id, bool next);
    // The wavetable parameter's value for a wavetable: its catalogue position / 86.
    static float wavetableValue(int32_t id);
    // The button's text for a wavetable: its short name; empty for none.
    static std::string_view buttonText(int32_t id);
    // The intensity knob's default for a wavetable and a mode id.
    static float intensityDefault(int32_t id, int32_t mode);

    // Oscillator 0-2: the routing fader's parameter follows; the engine's slots are attached once the
    // instrument is known too.
    void setOscillatorIndex(int32_t index);
    int32_t getOscillatorIndex() const { return oscillatorIndex; }
    // Stores the instrument and passes it to the child panels.
    void setInstrument(HalvionInstrument* value) override;
    // The wavetable button opens the wavetable menu, whose choice goes to the wavetable attachment; the
    // arrows, the fader, the switch and the mode menu edit through their attachments.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    void refresh(uint32_t flags) override;

    // The child panels (pitch, position, intensity, amplitude), null where the form shows none.
    OscPitchSubform* pitchPanel = nullptr;
    SaturnSelectorBaseSubform* positionPanel = nullptr;
    SaturnSelectorBaseSubform* intensityPanel = nullptr;
    SaturnSelectorBaseSubform* amplitudePanel = nullptr;
    ZGL::SelectorControl* routingFader = nullptr;
    ZGL::SwitchControl* onOffSwitch = nullptr;
    ZGL::LabelControl* positionCaption = nullptr;
    ZGL::LabelControl* intensityCaption = nullptr;
    ZGL::SwitchControl* wavetableButton = nullptr;
    ZGL::ButtonMenuControl* modeMenu = nullptr;
    // The mode menu's writes: its choice of mode for this oscillator.
    ParameterAttachment modeAttachment;
    // The previous (0) and next (1) arrows: each press writes the wavetable before or after the stored
    // one in the catalogue's order.
    ZGL::SwitchControl* arrows[2] = {};
    ParameterAttachment arrowAttachments[2];
    // The wavetable menu's choice, opened from the wavetable button.
    ParameterAttachment wavetableAttachment;

protected:
    void setUp() override;

private:
    // The engine's wavetable of this oscillator as a catalogue id, and its mode id; -1 and 0 without one.
    int32_t currentWavetable() const;
    int32_t currentMode() const;
    // This oscillator's parameter of a kind.
    ParameterId oscillatorParameter(OscillatorParameter kind) const;
    void attachSlots();
    // The fader, the switch and the mode menu to this oscillator's routing, on/off and mode; the arrows
    // and the wavetable button to its wavetable.
    void bindParameterControls();
    void openWavetableMenu(const ZGL::ControlEventData* data);

    int32_t oscillatorIndex = -1;
    int32_t faderParameterId = -1;
    ParameterAttachment routingAttachment;
    ParameterAttachment onOffAttachment;
    // Nothing shown yet: below every stored number, so that the first refresh shows even "none" (-1).
    static constexpr int32_t nothingShown = INT32_MIN;
    int32_t lastShownWavetable = nothingShown;
    int32_t lastShownMode = -1;
};

} // namespace OV::HALVION
