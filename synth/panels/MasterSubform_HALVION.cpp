// The master section.
#include "synth/panels/MasterSubform_HALVION.h"

#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "zgl/Core/src/Controls/LevelMonitorControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

// Binds the master volume knob and the two output meters to the instrument. setUp finds the
// controls and ends in setInstrument, which also passes the instrument to the controls menu. On a
// tick, refresh takes the held peaks, turns them into steps through meterPosition and writes them
// to both meters.
float MasterSubform::meterFraction(float squaredPeak) {
    // 10 log10(p) dB over 30 dB: 1 + ln(p) * 10 / (30 ln 10).
    const float y = squaredPeak > 0.0f ? 1.0f + 0.14476f * std::log(squaredPeak) : -1.0f;
    // A peak of zero skips the logarithm and lands here as -1. From about -40 to -28.5 dB the bar
    // stays at 0.05, so a faint signal is still visible; a squared peak of 0.1 (-10 dB) gives
    // 0.667.
    if (y < -0.33f) return 0.0f;
    if (y < 0.05f) return 0.05f;
    return std::min(y, 1.0f);
}

uint32_t MasterSubform::meterPosition(float squaredPeak, uint32_t steps) {
    return static_cast<uint32_t>(static_cast<float>(steps) * meterFraction(squaredPeak));
}

void MasterSubform::setUp() {
    findAndAttach(volumeAttachment, volumeKnob, volumeKnobId, ParameterId::masterVolume, "volume knob");
    for (int32_t k = 0; k < 2; ++k) {
        meters[k] = nullptr;
        if (findControlOfType(meters[k], meterIds[k]))
            listenTo(meters[k]);
        else
            traceMissing(meterIds[k], "level monitor");
    }
    controlsMenu.attach(this);
    setInstrument(instrument);
}

bool MasterSubform::handleMouseEvent(uint32_t id, UIA::MouseEventData* data) {
    if (volumeKnob != nullptr && isPressOf(id, data, rightButton) &&
        findControlAt({data->x, data->y}, true) == volumeKnob)
        return routeControlsMenu(id, data);
    return FormBase::handleMouseEvent(id, data);
}

bool MasterSubform::popupControlsMenu(int32_t parameterId, ZGL::Point framePoint) {
    return controlsMenu.popupForParameter(framePoint, parameterId);
}

void MasterSubform::setInstrument(HalvionInstrument* value) {
    FormBase::setInstrument(value);
    controlsMenu.setInstrument(value);
}

void MasterSubform::refresh(uint32_t flags) {
    if (views() == nullptr) return;
    volumeAttachment.refresh(flags);
    // meters[0] supplies the step count for both meters, so without it neither is drawn.
    if ((flags & refreshTick) != 0 && meters[0] != nullptr) {
        // The engine publishes one held peak per channel: it is both the level and the peak mark.
        const PublishedValues shown = views()->engineReadout();
        // This restarts the peaks, so the copy above has to be taken first.
        views()->meterPeaksShown();
        const uint32_t steps = meters[0]->range;
        for (int32_t k = 0; k < 2; ++k) {
            if (meters[k] == nullptr) continue;
            const uint32_t position = meterPosition(shown.peaks[k], steps);
            meters[k]->setLevel(position);
            meters[k]->setPeak(position);
        }
    }
}

} // namespace OV::HALVION
