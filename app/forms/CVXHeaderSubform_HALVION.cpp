// The synthesizer's compact tool bar.
// The engine's headers come before Qt's: its modules name members "slots", which Qt defines away.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "app/compact/MasterVolumeForm_CVX.h"
#include "app/forms/CVXHeaderSubform_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"

namespace OV::HALVION {

void CVXHeaderSubform::open() {
    const bool wasOpen = isOpen;
    CVX::MainToolBarForm::open();
    if (wasOpen) return;
    CVX::MasterVolumeForm* volume = masterVolumeForm();
    if (volume == nullptr) return;
    volume->volumeCallback = [this](float value) {
        if (instrument != nullptr) instrument->setParameterFromEditor(masterVolumeParameter, value / 100.0f);
    };
    if (volume->fader != nullptr) volume->fader->setTabIndex(int32_t(masterVolumeParameter));
    volume->configureFader(0.0f, 100.0f, 50.0f, 100);
}

void CVXHeaderSubform::refresh(uint32_t flags) {
    (void)flags;
    CVX::MasterVolumeForm* volume = masterVolumeForm();
    if (volume == nullptr || instrument == nullptr) return;
    if (volume->fader != nullptr)
        volume->fader->setValue(instrument->parameterValue(masterVolumeParameter) * 100.0f);
    // The audio thread's slow tick writes the peaks: each read as it stands.
    const PeakMeterChannel* peaks = instrument->engine->peakMeter;
    volume->setLevels(peaks[0].displayedPeak.load(), peaks[1].displayedPeak.load());
}

} // namespace OV::HALVION
