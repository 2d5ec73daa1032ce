// The attack/decay graph.
#include "synth/panels/ADShapeSelect_HALVION.h"

#include "framework/PictureCombiner_UIA.h"
#include "synth/panels/CurveDrawing_HALVION.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"

namespace OV::HALVION {

void ADShapeSelect::setAttackDisplay(float time) {
    // The comparison is exact, so setting the same time again costs no repaint.
    if (time == attack) return;
    attack = time;
    invalidate(0);
}

void ADShapeSelect::setDecayDisplay(float time) {
    if (time == decay) return;
    decay = time;
    invalidate(0);
}

bool ADShapeSelect::paint(UIA::Picture& picture, const GP::Region& region) {
    ZGL::SelectorControl::paint(picture, region);
    // Drawing is limited to the part of the update region inside the control, and the curve is
    // skipped when nothing is left.
    GP::Region inside;
    region.copyTo(inside);
    inside.intersectRect(rect);
    if (inside.isEmpty()) return true;
    const int32_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    const int32_t w = right - left - 1;
    // Both ends are included, hence the + 1 in the height. The line is drawn once for each
    // rectangle of the clip region.
    const auto vertical = [&](int32_t x, int32_t from, int32_t to) {
        ZGL::forEachRect(inside, [&](const GP::Rect& clip) {
            UIA::ScopedPictureClip scoped(picture, clip);
            picture.drawVerticalLine(x, from, to - from + 1, curveColour);
        });
    };
    // Full scale spans w pixels from left + 1. With w = 100, an attack of 2 ends 40 pixels along,
    // and one of 5 ends exactly at right.
    const int32_t attackEnd = left + 1 + static_cast<int32_t>(attack / fullScale * static_cast<float>(w));
    // An attack shorter than one pixel has no slope to draw, so it becomes a vertical edge.
    if (attackEnd == left + 1) {
        vertical(left, top, bottom - 2);
    } else {
        fillUnderLine(picture, left, bottom - 1, attackEnd, top + 1, bottom, inside);
        drawLine(picture, static_cast<float>(left + 1), static_cast<float>(bottom - 1),
                 static_cast<float>(attackEnd), static_cast<float>(top + 1), inside, false);
    }
    // An attack at full scale already uses the whole width and leaves no room for the decay.
    if (attackEnd >= right) return true;
    if (decay >= 0.0f) {
        const int32_t length = static_cast<int32_t>(decay / fullScale * static_cast<float>(w));
        if (length == 0) {
            vertical(attackEnd, top + 1, bottom - 2);
        } else {
            // A long decay may end far beyond the right edge; the clip region then shows just the
            // start of its slope.
            fillUnderLine(picture, attackEnd, top + 1, attackEnd + length, bottom - 1, bottom, inside);
            drawLine(picture, static_cast<float>(attackEnd), static_cast<float>(top + 1),
                     static_cast<float>(attackEnd + length), static_cast<float>(bottom - 1), inside, false);
        }
    } else {
        // A negative decay never falls, so the area stays filled up to the right edge under a
        // level top line.
        fillRegionRect(picture, attackEnd, top, right - attackEnd, bottom, inside);
        ZGL::forEachRect(inside, [&](const GP::Rect& clip) {
            UIA::ScopedPictureClip scoped(picture, clip);
            picture.drawHorizontalLine(attackEnd, top, right - attackEnd, curveColour);
        });
    }
    return true;
}

} // namespace OV::HALVION
