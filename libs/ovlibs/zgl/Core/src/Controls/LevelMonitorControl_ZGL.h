// A level meter: the first frames of a picture strip show the level, the frames after them a peak marker
// drawn over it; program code sets level and peak as whole numbers in a range. Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"
#include "zgl/Resource/src/ResourceRef_ZGL.h"

#include <cstdint>

namespace OV::ZGL {

class LevelMonitorControl : public Control {
public:
    static constexpr uint32_t levelRecordVersion = 3;
    static const char* typeName() { return "LevelMonitor"; }
    static Control* create() { return new LevelMonitorControl; }

    LevelMonitorControl() = default;
    ~LevelMonitorControl() override;

    bool isTransparent() const override;
    // Acquires the strip, splits its frames into level and peak frames and takes the frame's size.
    void setOwner(Form* form) override;
    void clearOwner() override;
    void draw(UIA::Picture& picture) override;
    // Versions 2 and 3 after the base record; others below answer false, a newer one ends the process.
    bool readFromResource(GP::Stream& stream) override;
    bool writeToResource(GP::Stream& stream) override;

    // Each redraws when the frame shown changes.
    void setLevel(uint32_t value);
    void setPeak(uint32_t value);
    void setRange(uint32_t value);
    // Splits the held strip anew; the frames shown follow at the next setter or attach.
    void setPeakFrames(uint32_t n);

    DETAIL::ResourceRef<UIA::Picture, PictureManager> picture;
    uint32_t levelFrames = 0;
    uint32_t peakFrames = 0;
    uint32_t range = 255;
    uint32_t level = 0;
    uint32_t peak = 0;
    uint32_t levelFrame = 0;
    uint32_t peakFrame = 0;

private:
    // True when either frame index changed.
    bool computeFrames();
    void splitFrames(uint32_t frameCount);
};

} // namespace OV::ZGL
