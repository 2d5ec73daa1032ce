// The small controls drawn with the editor's curve routines rather than from picture strips: a
// performer step's level with the step's curve, a performer shape thumbnail that switches on, and a
// stepper step's value bar. Each is built by its class name in place of the form's standard control.
// Main thread.
#pragma once

#include "synth/panels/CurveDrawing_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <cstdint>
#include <vector>

namespace OV::HALVION {

// One row of a performer step: the selector's value is the row's level (0-1), drawn as the step's shape
// scaled to that level.
class ShapeControl : public ZGL::SelectorControl {
public:
    static const char* typeName() { return "ShapeControl"; }
    static ZGL::Control* create() { return new ShapeControl; }

    ShapeControl() { generator.buffer = &buffer; }

    // Stores the performer shape's index (-1 for none); a new one is resampled and drawn.
    void setShapeIndex(int32_t index);
    int32_t shapeIndex() const { return shape; }
    void onHostChanged() override;
    bool paint(UIA::Picture& picture, const GP::Region& region) override;

    // The curve's ends as last drawn; the step editor joins neighbouring steps' curves with them.
    const CurveEnds& curveEnds() const { return ends; }
    const std::vector<float>& samples() const { return buffer; }

private:
    void resample();

    std::vector<float> buffer;
    BufferedCurveGenerator generator;
    int32_t shape = -1;
    CurveEnds ends;
};

// A performer shape thumbnail: the shape over the whole height less two-pixel margins, outlined while on.
class ShapeSwitch : public ZGL::SwitchControl {
public:
    static const char* typeName() { return "ShapeSwitch"; }
    static ZGL::Control* create() { return new ShapeSwitch; }

    static constexpr int32_t topMargin = 2;
    static constexpr int32_t bottomMargin = 2;

    ShapeSwitch() { generator.buffer = &buffer; }

    // Stores the performer shape's index (-1 for none) and resamples it.
    void setShapeIndex(int32_t index);
    int32_t shapeIndex() const { return shape; }
    // Resamples, then takes its owner form's height, keeping its top.
    void onHostChanged() override;
    bool paint(UIA::Picture& picture, const GP::Region& region) override;

    const std::vector<float>& samples() const { return buffer; }

private:
    void resample();

    std::vector<float> buffer;
    BufferedCurveGenerator generator;
    int32_t shape = -1;
};

// A stepper step's value (0-1) as a filled bar under an anti-aliased line.
class StepAmountControl : public ZGL::SelectorControl {
public:
    static const char* typeName() { return "StepAmountControl"; }
    static ZGL::Control* create() { return new StepAmountControl; }

    bool paint(UIA::Picture& picture, const GP::Region& region) override;
};

} // namespace OV::HALVION
