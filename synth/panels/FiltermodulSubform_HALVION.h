// One filter of the main form: on/off switch, type menu, cut-off, bandwidth and resonance knobs (Saturn
// slot panels) whose captions follow the type, and the output-gain fader. The filter container gives it
// its index, texts and gain parameter with the instrument. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"

#include <array>
#include <cstdint>

namespace OV::ZGL {
class ButtonMenuControl;
class LabelControl;
class SelectorControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class Saturn2Subform;
class SaturnBaseSubform;
class Saturn3Subform;

// The type menu's entries in menu order: the engine's filter type of each row and the row of
// filterParameterLabels that captions its knobs.
struct FilterMenuRow {
    int32_t type;
    int32_t captionSet;
};
inline constexpr std::array<FilterMenuRow, 13> filterMenuRows = {{{11, 0},
                                                                  {0, 1},
                                                                  {1, 1},
                                                                  {2, 1},
                                                                  {3, 1},
                                                                  {4, 1},
                                                                  {5, 1},
                                                                  {6, 2},
                                                                  {7, 2},
                                                                  {8, 3},
                                                                  {9, 1},
                                                                  {10, 4},
                                                                  {12, 1}}};

class FiltermodulSubform : public FormBase {
public:
    static constexpr int32_t formId = 4;
    static constexpr int32_t onOffSwitchId = 14;
    static constexpr int32_t typeMenuId = 21;
    static constexpr int32_t cutoffPanelId = 10;
    static constexpr int32_t bandwidthPanelId = 11;
    static constexpr int32_t resonancePanelId = 6;
    static constexpr int32_t captionIds[3] = {8, 16, 7};
    static constexpr int32_t gainFaderId = 2;
    // The background picture of filter 1 and of filter 2.
    static constexpr uint32_t backgroundPictures[2] = {26, 32};
    static const char* className() { return "FiltermodulSubform"; }
    static ZGL::Form* create() { return new FiltermodulSubform; }

    // The three knob panels are kept panels (the container attaches their slots).
    // 0x8: switch, menu and captions from the engine's filter; 0x4: the fader; always the knob panels.
    void refresh(uint32_t flags) override;
    // Which filter the panel edits (0 or 1): its parameters, the switch text, the fader's tab index and
    // the background picture.
    void setFilterIndex(int32_t index);

    ZGL::SwitchControl* onOffSwitch = nullptr;
    ZGL::ButtonMenuControl* typeMenu = nullptr;
    ZGL::SelectorControl* gainFader = nullptr;
    ZGL::LabelControl* captions[3] = {};
    Saturn3Subform* cutoffPanel = nullptr;
    Saturn3Subform* bandwidthPanel = nullptr;
    Saturn2Subform* resonancePanel = nullptr;
    int32_t filterIndex = 0;
    ParameterId gainParameter = ParameterId::filter1OutGain;
    // The fader writes the filter's output gain, the switch its on/off, the menu its type.
    ParameterAttachment gainAttachment;
    ParameterAttachment onOffAttachment;
    ParameterAttachment typeAttachment;

protected:
    void setUp() override;

private:
    ParameterId onOffParameter() const;
    // The Saturn panel under caption k: cut-off, bandwidth, resonance; null where missing.
    SaturnBaseSubform* knobPanel(int32_t k);
    ParameterId typeParameter() const;
};

} // namespace OV::HALVION
