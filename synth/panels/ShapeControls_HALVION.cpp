// The shape, shape-switch and step-amount controls.
#include "synth/panels/ShapeControls_HALVION.h"

#include "framework/PictureCombiner_UIA.h"
#include "synth/modules/MotionShape_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

// ---- ShapeControl -------------------------------------------------------------------------------------

void ShapeControl::resample() {
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    // One sample per pixel column: a control 40 wide gets 40 samples and a w of 39. The generator
    // reads the same buffer through its pointer, so it is marked dirty whenever the samples or the
    // width may have changed.
    generator.w = width - 1;
    generator.dirty = true;
    const MotionShape* source = performerShapeAt(shape);
    if (source != nullptr && width > 0 && height > 0) source->resampleTo(buffer, width);
}

void ShapeControl::setShapeIndex(int32_t index) {
    // An unchanged index skips the resampling; a new size is picked up by onHostChanged instead.
    if (index == shape) return;
    shape = index;
    resample();
    invalidate(0);
}

void ShapeControl::onHostChanged() {
    ZGL::SelectorControl::onHostChanged();
    resample();
}

bool ShapeControl::paint(UIA::Picture& picture, const GP::Region& region) {
    ZGL::SelectorControl::paint(picture, region);
    if (buffer.empty()) return true;
    // The row's level enters through the mapping and not through the samples, so a level change
    // needs a repaint but no resampling.
    const LevelMapping mapping =
        LevelMapping::of(0.0f, value(), rect.bottom - 1, rect.top + 1, rect.bottom - rect.top - 1);
    fillUnderCurve(picture, generator, mapping, rect.left, region);
    // This call fills ends, so curveEnds() describes the last paint that had samples to draw.
    drawCurve(picture, generator, mapping, rect.left, region, false, &ends);
    return true;
}

// ---- ShapeSwitch --------------------------------------------------------------------------------------

void ShapeSwitch::resample() {
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Clearing the buffer makes paint stop after the plain switch. A height of 4 is used up by the
    // two margins and counts as no room; 5 is enough.
    if (shape == -1 || width <= 0 || height - topMargin - bottomMargin <= 0) {
        buffer.clear();
        return;
    }
    const MotionShape* source = performerShapeAt(shape);
    if (source == nullptr) return;
    source->resampleTo(buffer, width);
    generator.w = width - 1;
    generator.dirty = true;
}

void ShapeSwitch::setShapeIndex(int32_t index) {
    // Unlike ShapeControl, setting the same index again still resamples and repaints.
    shape = index;
    resample();
    invalidate(0);
}

void ShapeSwitch::onHostChanged() {
    ZGL::SwitchControl::onHostChanged();
    resample();
    if (owner != nullptr) {
        GP::Rect r = rect;
        // Only the height changes here, so the sample count, which follows the width, stays right.
        r.bottom = r.top + owner->getSize().height;
        if (r != rect) setRect(r);
    }
}

bool ShapeSwitch::paint(UIA::Picture& picture, const GP::Region& region) {
    ZGL::SwitchControl::paint(picture, region);
    if (buffer.empty()) return true;
    const int32_t top = rect.top, bottom = rect.bottom, height = bottom - top;
    fillUnderCurve(picture, generator, LevelMapping::of(0.0f, 1.0f, bottom - 1, top - 1, height + 1),
                   rect.left, region);
    drawCurve(picture, generator, LevelMapping::of(0.0f, 1.0f, bottom - 2, top + 1, height - 2),
              rect.left + 1, region, false);
    if (value != 0) {
        // The outline is drawn once per rectangle of the region, clipped to it, so nothing outside
        // the repainted area is touched.
        ZGL::forEachRect(region, [&](const GP::Rect& clip) {
            UIA::ScopedPictureClip scoped(picture, clip);
            picture.drawRect(rect.left, top, rect.right - rect.left, height - 1, curveColour);
        });
    }
    return true;
}

// ---- StepAmountControl --------------------------------------------------------------------------------

bool StepAmountControl::paint(UIA::Picture& picture, const GP::Region& region) {
    ZGL::SelectorControl::paint(picture, region);
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    // With top 0 and bottom 20, value 0 gives y 19, 0.5 gives 10 and 1 gives 1, which keeps the
    // line inside the control. The bar starts on the row below the truncated y, 11 for 0.5.
    const float y = static_cast<float>(rect.bottom - 1) - value() * static_cast<float>(height - 2);
    fillRegionRect(picture, rect.left, static_cast<int32_t>(y) + 1, width - 1, rect.bottom, region);
    // The line is drawn against the update's bounds reaching one row higher, so a repaint of the bar's top
    // row also renews the line's upper fringe.
    GP::Rect bounds = region.getBounds();
    // Tested before the bounds grow, because the added row would give an empty rectangle a height.
    if (bounds.isEmpty()) return true;
    bounds.top -= 1;
    GP::Region lineClip;
    lineClip.addRect(bounds);
    drawLine(picture, static_cast<float>(rect.left + 1), y, static_cast<float>(rect.right - 1), y, lineClip,
             false);
    return true;
}

} // namespace OV::HALVION
