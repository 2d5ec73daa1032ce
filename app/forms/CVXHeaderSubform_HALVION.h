// The synthesizer's compact tool bar: the compact view's tool bar form with the instrument, whose master
// volume strip follows the master volume parameter and the engine's output peaks, and whose fader sets that
// parameter. Registered as "MainToolBarForm_CVX". Main thread.
#pragma once

#include "app/compact/MainToolBarForm_CVX.h"
#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::HALVION {

class CVXHeaderSubform : public CVX::MainToolBarForm, public HalvionInstrumentGetter {
public:
    static constexpr int32_t formId = CVX::MainToolBarForm::formId;
    // The master volume parameter; the fader shows it times 100.
    static constexpr int32_t masterVolumeParameter = 57;
    static ZGL::Form* create() { return new CVXHeaderSubform; }

    // After the tool bar opens: the fader's callback, tab index and range.
    void open() override;
    // The fader and the meters from the instrument, at every tick of the form manager.
    void refresh(uint32_t flags);
};

} // namespace OV::HALVION
