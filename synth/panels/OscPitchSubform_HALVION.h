// The pitch of an oscillator: one Saturn slot whose base is the pitch, shown in semitones on a large
// read-out that is dragged or stepped by a semitone or a cent, with two modulation rows, each a source
// label with its amount selector, an amount read-out in semitones, a bar along the read-out and a peak
// mark at each of the bar's ends. Also used by the modulation oscillator's panel. Main thread.
#pragma once

#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"

#include <cstdint>

namespace OV::ZGL {
class LabelControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class FaderSaturnIndicator;
class PitchValueControl;

class OscPitchSubform : public SaturnBaseSubform, public PeakSelector<OscPitchSubform> {
public:
    static constexpr int32_t formId = 15;
    static const char* className() { return "OscPitchSubform"; }
    static ZGL::Form* create() { return new OscPitchSubform; }

    // Control ids of the form.
    static constexpr int32_t captionId = 17;
    static constexpr int32_t readoutId = 19;
    static constexpr int32_t semitoneUpId = 1;
    static constexpr int32_t centUpId = 2;
    static constexpr int32_t semitoneDownId = 7;
    static constexpr int32_t centDownId = 11;
    static constexpr int32_t amountReadoutIds[2] = {4, 5};
    // The parameter steps of a semitone and of a cent.
    static constexpr float semitoneStep = pitchSemitoneStep;
    static constexpr float centStep = pitchCentStep;
    // The amount read-outs' fonts: a muted sub-slot's and an active one's.
    static constexpr uint32_t mutedAmountFont = 13;
    static constexpr uint32_t amountFont = 11;
    // Envelope, motion, macro, key group, muted.
    static constexpr int32_t peakPictures[5] = {193, 194, 195, 196, 192};

    OscPitchSubform();

    // Also gives the read-out and the step buttons the slot's parameter id once the form is open.
    void attachSaturn(std::optional<ModulationSlotKey> key) override;
    // The amount read-outs; the rest as the slot panels (the read-out and the step buttons edit the
    // slot's parameter through their attachments).
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // Source labels, peak marks, bars and amount read-outs on 0x10; the read-out and the bars' base on 0x4.
    void refresh(uint32_t flags) override;

    // The slot's parameter id; -1 for none or before attachment.
    int32_t parameterId() const;

    ZGL::LabelControl* caption = nullptr;
    PitchValueControl* readout = nullptr;
    PitchValueControl* amountReadouts[2] = {};
    FaderSaturnIndicator* indicators[2] = {};
    // Semitone up, semitone down, cent up, cent down.
    ZGL::SwitchControl* stepButtons[4] = {};
    // Bound to the slot's parameter once it has one: the read-out's semitones and each button's step.
    ParameterAttachment readoutAttachment;
    ParameterAttachment stepAttachments[4];

protected:
    void setUp() override;

private:
    void giveParameterId();
    void refreshRow(int32_t r);
};

} // namespace OV::HALVION
