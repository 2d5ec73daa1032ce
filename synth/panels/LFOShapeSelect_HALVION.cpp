// The LFO curve display.
#include "synth/panels/LFOShapeSelect_HALVION.h"

#include "synth/modules/MotionShape_DSP.h"
#include "synth/modules/StaticTables_DSP.h"

#include <cmath>

namespace OV::HALVION {

float LFOShapeSelect::phaseOfValue(float v) {
    const float x = 1.0f - v;
    // nearbyint rounds halves to even in the default rounding mode.
    return x - std::nearbyint(x - 0.5f);
}

void LFOShapeSelect::rebuild() {
    const int32_t width = rect.right - rect.left;
    const MotionShape* source = shapeIndex >= 0 ? lfoShapeAt(shapeIndex) : nullptr;
    // Clearing the values is what makes paint() stop after the base control's picture, so an old
    // curve does not stay on show.
    if (width <= 0 || rect.bottom <= rect.top || source == nullptr) {
        displayValues.clear();
        return;
    }
    source->resampleTo(displayValues, width);
    // The last column's index: a display 100 pixels wide has w = 99.
    buffered.w = width - 1;
    buffered.dirty = true;
}

void LFOShapeSelect::setShape(int32_t index) {
    if (index == shapeIndex) return;
    shapeIndex = index;
    rebuild();
    invalidate(0);
}

bool LFOShapeSelect::paint(UIA::Picture& picture, const GP::Region& region) {
    ZGL::SelectorControl::paint(picture, region);
    if (displayValues.empty()) return true;
    PeriodicCurveGenerator periodic(buffered, phaseOfValue(value()));
    periodic.w = buffered.w;
    // Bipolar values: -1 at the bottom row of the band, 1 at its top.
    const int32_t top = rect.top, bottom = rect.bottom;
    // The curve is drawn twice, one pixel row apart, which thickens the line. With top 10 and
    // bottom 50 the passes cover rows 10 to 48 and 11 to 49, so both stay inside the rectangle.
    drawCurve(picture, periodic, LevelMapping::of(0.5f, 0.5f, bottom - 2, top, bottom - 2 - top), rect.left,
              region, false);
    drawCurve(picture, periodic, LevelMapping::of(0.5f, 0.5f, bottom - 1, top + 1, bottom - 2 - top),
              rect.left, region, false);
    return true;
}

} // namespace OV::HALVION
