// The page of the four envelopes: the envelope graph (dragged to set the stages' times and levels), the
// nine knobs of its modulation slots, velocity and key-tracking sliders, and the envelope's own settings
// read and edited through the editor's views (loop count, gate mode, trigger-zero reset, linear decay and the
// two shapes the sustain loop morphs between). Bound to the envelope of the selected modulation page. Main
// thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"
#include "synth/panels/ModulatorIOSubform_HALVION.h"
#include "synth/params/SectionLayout_HALVION.h"

#include <array>
#include <cstdint>
#include <vector>

namespace OV::ZGL {
class ButtonMenuControl;
class Control;
class LabelControl;
class SelectorControl;
class SwitchControl;
class ValueEditControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class EnvelopeADSRDisplayControl;
class Saturn1Subform;

class EnvelopeSubform : public FormBase {
public:
    static constexpr int32_t formId = 45;
    static const char* className() { return "EnvelopeSubform"; }
    static ZGL::Form* create() { return new EnvelopeSubform; }

    // Control ids of the form.
    static constexpr int32_t headerId = 5;
    static constexpr int32_t displayId = 6;
    static constexpr int32_t velocityId = 8;
    static constexpr int32_t keyTrackingId = 9;
    static constexpr int32_t loopId = 2;
    static constexpr int32_t loopOffId = 3;
    static constexpr int32_t morphMenuIds[2] = {28, 29};
    static constexpr int32_t gateIds[3] = {104, 102, 103};
    static constexpr int32_t fromZeroId = 47;
    static constexpr int32_t linearId = 52;
    static constexpr int32_t loopStartMarkerId = 1;
    static constexpr int32_t loopEndMarkerId = 4;
    // The stage dividers: end of attack, end of decay, end of the sustain loop.
    static constexpr int32_t dividerIds[3] = {16, 13, 22};
    // The knob panels in the order of the envelope's modulation slots (delay, attack time and level,
    // decay time and level, sustain loop time and level, loop morph, release time), with their
    // double-click values.
    static constexpr int32_t knobCount = 9;
    static constexpr int32_t knobIds[knobCount] = {35, 14, 10, 20, 19, 23, 25, 27, 32};
    static constexpr float knobDefaults[knobCount] = {0.0f, 0.05f, 1.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 0.1f};
    // Loop counts above the endless count show "inf".
    static constexpr int32_t maximumLoop = 33;

    // A display stage's (0-4) time and level parameters of envelope 0-3 (-1: the stage has no level).
    static constexpr int32_t stageTimeParameter(int32_t stage, int32_t e) {
        using K = EnvelopeParameter;
        constexpr K times[5] = {K::delay, K::attackTime, K::decayTime, K::sustainTime, K::releaseTime};
        return idNumber(envelopeParameter(e, times[stage]));
    }
    static constexpr int32_t stageLevelParameter(int32_t stage, int32_t e) {
        using K = EnvelopeParameter;
        constexpr K levels[3] = {K::attackLevel, K::decayLevel, K::sustainLevel};
        return stage >= 1 && stage <= 3 ? idNumber(envelopeParameter(e, levels[stage - 1])) : -1;
    }
    // The new time of a stage whose stored time is v after a drag of dx units: long times move faster.
    static float draggedTime(float v, float dx);

    // Refresh bits.
    // The modulation pages of envelopes 1 to 4.
    static constexpr int32_t firstEnvelopePage = 6;

    // The envelope shapes' menu positions by shape index, and the shape index at each menu position.
    static const std::array<int32_t, 22>& menuPositionOfShape();
    static const std::array<int32_t, 22>& shapeAtMenuPosition();
    // The morph menus' entries: each shown shape's index in menu order, for that many loaded shapes
    // (shapes beyond the table follow it in index order; positions whose shape is not loaded are left out).
    static std::vector<int32_t> morphMenuOrder(int32_t loadedShapes);

    // Stores the instrument and passes it to the knob panels and the header.
    void setInstrument(HalvionInstrument* value) override;
    // The envelope settings, the menus and the display drag; the rest to the default. The velocity and
    // key-tracking sliders edit through their attachments.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // 0x2000 binds to the selected page's envelope; 0x4 and 0x8 the controls and the graph; always
    // the knob panels.
    void refresh(uint32_t flags) override;

    // The bound envelope (0-3), -1 before the first binding.
    int32_t envelopeIndex() const { return envelope; }
    // Binds the page to envelope e: the header, the knobs' indicators and the two sliders follow.
    void bind(int32_t e);

    ModulatorIOSubform* header = nullptr;
    EnvelopeADSRDisplayControl* display = nullptr;
    Saturn1Subform* knobs[knobCount] = {};
    ZGL::SelectorControl* velocitySelector = nullptr;
    ZGL::SelectorControl* keyTrackingSelector = nullptr;
    // The two sliders on the bound envelope's velocity and key-tracking parameters.
    ParameterAttachment velocityAttachment;
    ParameterAttachment keyTrackingAttachment;
    ZGL::ValueEditControl* loopEdit = nullptr;
    ZGL::LabelControl* loopOffLabel = nullptr;
    ZGL::ButtonMenuControl* morphMenus[2] = {};
    ZGL::SwitchControl* gateSwitches[3] = {};
    ZGL::SwitchControl* fromZeroSwitch = nullptr;
    ZGL::SwitchControl* linearSwitch = nullptr;
    ZGL::SwitchControl* loopMarkers[2] = {};
    ZGL::LabelControl* dividers[3] = {};

protected:
    void setUp() override;

private:
    // The knobs on the envelope's slots.
    void attachKnobs();
    void fillMorphMenus();
    void syncDisplay();
    void showSettings();
    void applyDrag(int32_t stage, float dx, float dy);

    int32_t envelope = -1;
};

} // namespace OV::HALVION
