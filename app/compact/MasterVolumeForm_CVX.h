// The compact view's master volume strip: two level meters with their clip lamps under the output level
// fader. The product configures the fader, feeds the peak levels from its timer and takes the fader's
// moves through the callbacks. Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>
#include <functional>

namespace OV::ZGL {
class LabelControl;
class LevelMonitorControl;
class SelectorControl;
} // namespace OV::ZGL

namespace CVX {

class MasterVolumeForm : public OV::ZGL::Form, public OV::ZGL::ControlListener {
public:
    static constexpr int32_t formId = 20000;
    static constexpr int32_t faderId = 6;
    static constexpr int32_t meterIds[2] = {2, 4};
    static constexpr int32_t clipLabelIds[2] = {3, 5};
    // Timer ticks a clip lamp stays lit after the last level above the threshold (about 1 s at 40 ms).
    static constexpr int32_t clipHoldTicks = 25;
    static const char* className() { return "MasterVolumeForm_CVX"; }
    static OV::ZGL::Form* create() { return new MasterVolumeForm; }

    // A second open only runs the base: the controls are looked up and listened to once.
    void open() override;
    // Timer ticks count the clip holds down while the form is shown; then the base handling.
    bool handleEvent(uint32_t id, OV::UIA::EventData* data, int64_t extra) override;
    // controlEventCallback first; a fader move goes to volumeCallback. Fader moves are handled even
    // without callbacks.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, OV::ZGL::ControlEventData* data) override;

    // On the fader, in this order: minimum, maximum, default value, a left double click for the default,
    // the number of steps.
    void configureFader(float minimum, float maximum, float defaultValue, int32_t steps);
    // The linear peak levels of channels 1 and 2 (1.0 is 0 dB): the meters' frames and the clip lamps.
    void setLevels(float left, float right);

    // The meter pictures' frame count, read once per process from the first meter asked (its picture
    // acquired from the form's manager and released again). 0, and nothing kept, when the meter has no
    // picture or it cannot be acquired.
    static int32_t meterFrameCount(const OV::ZGL::LevelMonitorControl* meter, OV::ZGL::Form* form);

    float minimumDb = -80.0f;
    float maximumDb = 0.0f;
    float clipThresholdDb = -0.2f;
    std::function<bool(uint32_t controlId, uint32_t eventId, OV::ZGL::ControlEventData* data)>
        controlEventCallback;
    std::function<void(float value)> volumeCallback;
    OV::ZGL::SelectorControl* fader = nullptr;
    OV::ZGL::LevelMonitorControl* meters[2] = {};
    OV::ZGL::LabelControl* clipLabels[2] = {};
    int32_t clipHold[2] = {};

private:
    static int32_t frameCount;
};

} // namespace CVX
