// The synthesizer's compact tool bar.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "app/compact/MasterVolumeForm_CVX.h"
#include "app/forms/CVXHeaderSubform_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace OV::HALVION {

void CVXHeaderSubform::open() {
    const bool wasOpen = isOpen;
    CVX::MainToolBarForm::open();
    if (wasOpen) return;
    CVX::MasterVolumeForm* volume = masterVolumeForm();
    if (volume == nullptr) return;
    volumeListener.servedForm = volume;
    volume->controlEventCallback = [this](uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
        return onVolumeEvent(controlId, eventId, data);
    };
    if (volume->fader != nullptr) volume->fader->setTabIndex(idNumber(masterVolumeParameter));
    volume->configureFader(0.0f, knobMaximum, knobDefault, knobFrames);
}

void CVXHeaderSubform::setInstrument(HalvionInstrument* value) {
    instrument = value;
    volumeListener.setInstrument(value);
}

bool CVXHeaderSubform::onVolumeEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (volumeListener.onControlEvent(controlId, eventId, data)) return true;
    if (eventId != ZGL::ControlEvent::changed || controlId != CVX::MasterVolumeForm::faderId) return false;
    // The selector carries its value in the column field as the bits of a float.
    const float knob = data != nullptr ? std::bit_cast<float>(data->column) : 0.0f;
    if (instrument != nullptr) instrument->setParameterFromEditor(masterVolumeParameter, knob * 0.01f);
    return true;
}

void CVXHeaderSubform::refreshToolBar(uint32_t flags) {
    CVX::MasterVolumeForm* volume = masterVolumeForm();
    if (instrument == nullptr || volume == nullptr) return;
    if ((flags & refreshParameters) != 0 && volume->fader != nullptr)
        volume->fader->setValue(instrument->parameterValue(masterVolumeParameter) * knobMaximum);
    if ((flags & refreshTick) == 0) return;
    // The engine publishes the largest squared sample of each channel since the last read: a level is
    // its square root. Telling it the peaks were shown lets its next slow tick start both afresh.
    const PublishedValues shown = instrument->engineReadout();
    const float left = shown.peaks[0];
    const float right = shown.peaks[1];
    instrument->meterPeaksShown();
    volume->setLevels(std::sqrt(std::max(left, 0.0f)), std::sqrt(std::max(right, 0.0f)));
}

} // namespace OV::HALVION
