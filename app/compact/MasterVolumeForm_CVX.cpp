// The compact view's master volume strip.
#include "app/compact/MasterVolumeForm_CVX.h"

#include "framework/EventTarget_UIA.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/LevelMonitorControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace CVX {

int32_t MasterVolumeForm::frameCount = -1;

void MasterVolumeForm::open() {
    const bool wasOpen = isOpen;
    Form::open();
    if (wasOpen) return;
    if (findControlOfType(fader, faderId)) fader->addListener(this);
    for (int c = 0; c < 2; ++c) {
        findControlOfType(meters[c], meterIds[c]);
        findControlOfType(clipLabels[c], clipLabelIds[c]);
        if (meters[c] == nullptr) continue;
        // A level is then a frame index of the meter's picture.
        meters[c]->setPeakFrames(0);
        meters[c]->setRange(static_cast<uint32_t>(std::max(meterFrameCount(meters[c], this), 0)));
    }
}

int32_t MasterVolumeForm::meterFrameCount(const OV::ZGL::LevelMonitorControl* meter, OV::ZGL::Form* form) {
    if (frameCount != -1) return frameCount;
    OV::ZGL::PictureManager* pictures = form != nullptr ? form->pictureManager() : nullptr;
    const uint32_t id = meter != nullptr ? meter->picture.id : 0;
    if (pictures == nullptr || id == 0) return 0;
    const OV::UIA::Picture* picture = pictures->acquire(id, 0);
    if (picture == nullptr) return 0;
    frameCount = static_cast<int32_t>(picture->frames());
    pictures->release(id);
    return frameCount;
}

bool MasterVolumeForm::handleEvent(uint32_t id, OV::UIA::EventData* data, int64_t extra) {
    if (id == OV::UIA::EventId::timer && shown) {
        for (int32_t& hold : clipHold) {
            if (hold != 0 && --hold == 0) invalidateAll();
        }
    }
    return Form::handleEvent(id, data, extra);
}

bool MasterVolumeForm::onControlEvent(uint32_t controlId, uint32_t eventId, OV::ZGL::ControlEventData* data) {
    if (controlEventCallback && controlEventCallback(controlId, eventId, data)) return true;
    if (eventId == OV::ZGL::ControlEvent::changed && controlId == faderId) {
        // The selector carries its value in the column field as the bits of a float.
        if (volumeCallback) volumeCallback(data != nullptr ? std::bit_cast<float>(data->column) : 0.0f);
        return true;
    }
    return false;
}

void MasterVolumeForm::configureFader(float minimum, float maximum, float defaultValue, int32_t steps) {
    if (fader == nullptr) return;
    fader->setMinimum(minimum);
    fader->setMaximum(maximum);
    fader->setDefaultValue(defaultValue);
    fader->setOption(OV::ZGL::SelectorControl::DoubleClickToDefault);
    fader->setFrameCount(static_cast<uint32_t>(std::max(steps, 0)));
}

void MasterVolumeForm::setLevels(float left, float right) {
    const float levels[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
        if (meters[c] == nullptr || clipLabels[c] == nullptr) continue;
        const int32_t frames = meterFrameCount(meters[c], this);
        // ln of 0, of a negative level or of NaN is no number of decibels: such a level shows the first
        // frame and lights nothing.
        const float level = levels[c];
        const bool audible = level > 0.0f;
        const float db = audible ? std::log(level) * 8.68589f : minimumDb;
        if (frames > 0) {
            const float position =
                (db - minimumDb) / (maximumDb - minimumDb) * static_cast<float>(frames) - 0.5f;
            // Limited before the conversion: a float beyond the int range has no defined conversion.
            const float limited = std::clamp(position, 0.0f, static_cast<float>(frames - 1));
            meters[c]->setLevel(static_cast<uint32_t>(static_cast<int32_t>(limited)));
        }
        if (audible && db > clipThresholdDb) {
            clipHold[c] = clipHoldTicks;
            clipLabels[c]->setVisible(true);
        } else {
            clipLabels[c]->setVisible(clipHold[c] != 0);
        }
    }
}

} // namespace CVX
