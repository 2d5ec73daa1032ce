// A scope: a row of samples, one per pixel column, drawn over a background as a line, as bars from the
// bottom, or as bars from the middle; the owner's code writes the samples and redraws the control. Main
// thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Detail/PanelItem_ZGL.h"

#include <cstdint>
#include <span>
#include <vector>

namespace OV::ZGL {

class ScopeControl : public Control {
public:
    static constexpr uint32_t scopeRecordVersion = 4;
    // The heights of a column above the bottom row, in pixels.
    static constexpr int32_t noSample = -1;
    enum Mode : uint32_t { LineMode = 0, BarsMode = 1, BarsAndLineMode = 2, CentreBarsAndLineMode = 3 };

    static Control* create() { return new ScopeControl; }

    ScopeControl() = default;
    ~ScopeControl() override;

    bool isTransparent() const override;
    // Acquires the background and starts every column at half height.
    void setOwner(Form* form) override;
    void clearOwner() override;
    // A new width gives a new row of samples at half height: the row always has one entry per column.
    void setRect(const GP::Rect& r) override;
    void draw(UIA::Picture& picture) override;
    // Versions 1 to 4 after the base record; 0 answers false, a newer one ends the process.
    bool readFromResource(GP::Stream& stream) override;
    bool writeToResource(GP::Stream& stream) override;

    // The samples, exactly one per pixel column (empty until attached). The view is valid until the
    // control's width changes; take it again after a resize.
    std::span<int32_t> samples() { return samples_; }
    bool hasSamples() const { return samplesAllocated; }

    DETAIL::PanelItem background;
    uint32_t traceColour = 0xFFFFFFFF;
    uint32_t secondColour = 0xFFFFFFFF;
    uint32_t mode = LineMode;

private:
    void allocateSamples();
    void drawLine(UIA::Picture& picture, int32_t width, uint32_t colour);
    void drawBars(UIA::Picture& picture, int32_t width);
    void drawCentreBars(UIA::Picture& picture, int32_t width);

    std::vector<int32_t> samples_;
    bool samplesAllocated = false;
};

} // namespace OV::ZGL
