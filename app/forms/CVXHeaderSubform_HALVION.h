// The synthesizer's compact tool bar: the compact view's tool bar form with the instrument, whose master
// volume strip follows the master volume parameter and the engine's output peaks, and whose knob sets that
// parameter inside one edit gesture at the host. Registered as "MainToolBarForm_CVX". Main thread.
#pragma once

#include "app/compact/MainToolBarForm_CVX.h"
#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::HALVION {

class CVXHeaderSubform : public CVX::MainToolBarForm, public HalvionInstrumentGetter {
public:
    static constexpr int32_t formId = CVX::MainToolBarForm::formId;
    // The master volume parameter; the knob shows it times 100.
    static constexpr ParameterId masterVolumeParameter = ParameterId::masterVolume;
    static constexpr float knobMaximum = 100.0f;
    static constexpr float knobDefault = 50.0f;
    static constexpr int32_t knobFrames = 100;
    static ZGL::Form* create() { return new CVXHeaderSubform; }

    // After the tool bar's own first opening: the master volume form's listener, handler and knob.
    void open() override;
    // Stores the instrument and hands it to the master volume's listener.
    void setInstrument(HalvionInstrument* value) override;
    // The knob from the parameter on 0x4; on 0x1 the engine's squared output peaks as levels (their
    // square roots) to the meters, and a fresh peak asked of the engine. Nothing without an instrument.
    void refreshToolBar(uint32_t flags);

    // The begin and end of the knob's edit, serving the master volume form.
    ControlListenerBase volumeListener;

private:
    bool onVolumeEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data);
};

} // namespace OV::HALVION
