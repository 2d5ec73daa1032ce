// Curve generators and the curve-drawing routines.
#include "synth/panels/CurveDrawing_HALVION.h"

#include "framework/PictureCombiner_UIA.h"
#include "synth/modules/Exp2PitchTable_DSP.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

namespace {

// Nearest integer, halves to the even neighbour.
int32_t roundEven(float v) {
    // The halves go to the even neighbour only under the default floating-point rounding mode,
    // which nearbyint follows.
    return static_cast<int32_t>(std::nearbyint(v));
}

// The whole row of a level, as the fill under a curve starts there.
int32_t wholeRow(const LevelMapping& m, float level) {
    // Rows grow downwards. With bottomY 100, height 50 and level 0.5 this is 100 - round(24.5) =
    // 76. Only the top is clamped, so a negative level can give a row below bottomY.
    return std::max(m.bottomY - roundEven(level * static_cast<float>(m.height) - 0.5f), m.topY);
}

// The rows a curve can touch: the whole band, or the rows between its two levels, down to the bottom row
// for a fill. `margin` widens it by the rows an anti-aliased line reaches beyond its ideal points.
bool extentMeets(const LevelMapping& m, const GP::Rect& clip, bool toBottom, int32_t margin) {
    int32_t top = m.topY, bottom = m.bottomY;
    if (!m.fullBand) {
        // The higher level is the upper row. With a negative span that is the start itself, hence
        // the max here and the min for the lower level.
        top = wholeRow(m, m.start + std::max(m.span, 0.0f));
        bottom = toBottom ? m.bottomY : wholeRow(m, m.start + std::min(m.span, 0.0f));
    }
    // The bottom row belongs to the band while clip.bottom is already outside the rectangle, hence
    // the strict test on one side only.
    return top - margin < clip.bottom && bottom + margin >= clip.top;
}

uint32_t lineColour(bool secondary) {
    return secondary ? secondaryCurveColour : curveColour;
}

// Columns beyond a clip rectangle whose line segments still reach into it: a segment's square spreads
// one pixel past its ideal points, and the joint column belongs to the next segment.
constexpr int32_t segmentReach = 2;

} // namespace

// The slope is worked out only while dirty is set, so a changed width or span has no effect on it
// before that. A width of zero gives a flat curve instead of a division by zero.
void AffineCurveGenerator::prepare() {
    if (dirty) slope = w > 0 ? span / static_cast<float>(w) : 0.0f;
    dirty = false;
}

// The curve is read backwards from the table: before the clamp, column 0 takes entry 1199 and
// column w entry 719. The clamp keeps columns outside that range within the table.
float ExponentialCurveGenerator::value(int32_t x) const {
    const float at = w > 0 ? static_cast<float>(x) / static_cast<float>(w) : 0.0f;
    const int32_t i = std::clamp(static_cast<int32_t>(1199.5f - at * 479.8f), 0, Exp2PitchTable::lastIndex);
    return (1.0f - exp2PitchTable().entries[i].value) * 0.9999f;
}

// Columns outside the buffer, or a missing buffer, read as 0, so a buffer shorter than the curve
// is allowed.
float BufferedCurveGenerator::value(int32_t x) const {
    if (buffer == nullptr || x < 0 || static_cast<size_t>(x) >= buffer->size()) return 0.0f;
    return (*buffer)[static_cast<size_t>(x)];
}

float PeriodicCurveGenerator::value(int32_t x) const {
    // Columns 0 to w both count, so one period is w + 1 columns. With w 99 and phase 0.25 the
    // shift is 25, and column 80 reads column 105 % 100 = 5.
    const int32_t columns = inner.w + 1;
    if (columns <= 0) return inner.value(x);
    const int32_t shift = static_cast<int32_t>(static_cast<float>(columns) * phase);
    int32_t at = (x + shift) % columns;
    // The remainder keeps the sign of its dividend, so a negative phase or column has to be moved
    // back into the period.
    if (at < 0) at += columns;
    return inner.value(at);
}

// Unrounded, for the anti-aliased line: bottomY 100, height 50, start 0, span 1 and g 0.5 give
// 75.0, where fillY gives the whole row 76. Values above the band are held at topY; those below
// the bottom are not held.
float LevelMapping::lineY(float g) const {
    return std::max(static_cast<float>(bottomY) - (start + g * span) * static_cast<float>(height),
                    static_cast<float>(topY));
}

int32_t LevelMapping::fillY(float g) const {
    return wholeRow(*this, start + g * span);
}

void drawAntialiasedSegment(UIA::Picture& picture, float x0, float y0, float x1, float y1,
                            const GP::Rect& clip, uint32_t colour) {
    const float dx = x1 - x0, dy = y1 - y0;
    // Stepping along the longer axis keeps neighbouring stamps at most one pixel apart, so the
    // line has no gaps. An exact diagonal counts as steep.
    const bool steep = std::fabs(dy) >= std::fabs(dx);
    if (dx == 0.0f && dy == 0.0f) return;
    // The picture's square pen, at both of its sizes.
    const auto stamp = [&](float cx, float cy) { picture.blendSquare(cx, cy, clip, colour); };
    if (steep) {
        const float from = std::min(y0, y1), to = std::max(y0, y1);
        const float inverse = dx / dy;
        for (float t = from; t < to; t += 1.0f)
            stamp(x0 + (t - y0) * inverse, t);
    } else {
        const float from = std::min(x0, x1), to = std::max(x0, x1);
        const float m = dy / dx;
        for (float t = from; t < to; t += 1.0f)
            stamp(t, y0 + (t - x0) * m);
    }
}

void drawCurve(UIA::Picture& picture, CurveGenerator& generator, const LevelMapping& mapping, int32_t left,
               const GP::Region& region, bool secondary, CurveEnds* ends) {
    // The generator is prepared once before the rectangles, as value is then called for many
    // columns in each of them.
    generator.prepare();
    const int32_t w = generator.w;
    const uint32_t colour = lineColour(secondary);
    ZGL::forEachRect(region, [&](const GP::Rect& clip) {
        if (!extentMeets(mapping, clip, false, segmentReach)) return;
        // A partial repaint draws the segments that reach into it, so it matches a whole one.
        const int32_t first = std::max(left, clip.left - segmentReach);
        const int32_t last = std::min(left + w, clip.right + segmentReach - 1);
        if (first > last) return;
        float previous = mapping.lineY(generator.value(first - left));
        for (int32_t x = first + 1; x <= last; ++x) {
            const float y = mapping.lineY(generator.value(x - left));
            // Widened by one pixel up and down, because the pen's square can touch the rectangle
            // while the ideal line lies just outside it.
            const float low = std::min(previous, y) - 1.0f, high = std::max(previous, y) + 1.0f;
            if (high >= static_cast<float>(clip.top) && low < static_cast<float>(clip.bottom))
                drawAntialiasedSegment(picture, static_cast<float>(x) - 0.5f, previous,
                                       static_cast<float>(x) + 0.5f, y, clip, colour);
            // Updated for skipped segments too, since the next one starts at this height.
            previous = y;
        }
        // The flags are only ever set, never cleared, so the caller passes a fresh record and sees
        // afterwards which ends the repaint reached. The start lies at left + 0.5, where the first
        // segment begins.
        if (ends == nullptr) return;
        if (left >= clip.left) {
            ends->hasStart = true;
            ends->start = {static_cast<float>(left) + 0.5f, mapping.lineY(generator.value(0))};
        }
        if (left + w <= clip.right) {
            ends->hasEnd = true;
            ends->end = {static_cast<float>(left + w) - 0.5f, mapping.lineY(generator.value(w))};
        }
    });
}

void fillUnderCurve(UIA::Picture& picture, CurveGenerator& generator, const LevelMapping& mapping,
                    int32_t left, const GP::Region& region) {
    generator.prepare();
    const int32_t w = generator.w;
    ZGL::forEachRect(region, [&](const GP::Rect& clip) {
        if (!extentMeets(mapping, clip, true, 0)) return;
        // The columns below run down to bottomY whatever the rectangle's height, and this clip
        // cuts them to it.
        UIA::ScopedPictureClip scoped(picture, clip);
        const int32_t last = std::min(left + w, clip.right - 1);
        for (int32_t x = std::max(left, clip.left); x <= last; ++x) {
            const int32_t y = mapping.fillY(generator.value(x - left));
            // The bottom row is included, hence the + 1: from row 76 to 100 there are 25 rows. A
            // level under the bottom gives a larger y and draws nothing.
            if (y <= mapping.bottomY)
                picture.drawVerticalLine(x, y, mapping.bottomY - y + 1, curveFillColour);
        }
    });
}

void fillUnderLine(UIA::Picture& picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t bottom,
                   const GP::Region& region) {
    // The loops run from left to right, so the ends are swapped as pairs when given the other way
    // round.
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    ZGL::forEachRect(region, [&](const GP::Rect& clip) {
        if (bottom <= clip.top || x1 < clip.left || x0 >= clip.right) return;
        int32_t ax = x0, ay = y0, bx = x1, by = y1;
        const float m = bx != ax ? static_cast<float>(by - ay) / static_cast<float>(bx - ax) : 0.0f;
        // Each end is moved along the line to the rectangle's edge column. For (0,0) to (10,20)
        // with clip.left 3 and clip.right 8, the slope of 2 gives the ends (3,6) and (7,14).
        if (ax < clip.left) {
            ay += static_cast<int32_t>(static_cast<float>(clip.left - ax) * m);
            ax = clip.left;
        }
        if (bx >= clip.right) {
            by += static_cast<int32_t>(static_cast<float>(clip.right - bx - 1) * m);
            bx = clip.right - 1;
        }
        // If both ends lie below the rectangle, so does everything between them.
        if (ay >= clip.bottom && by >= clip.bottom) return;
        const float slope = bx != ax ? static_cast<float>(by - ay) / static_cast<float>(bx - ax) : 0.0f;
        // Here bottom is the first row not filled, unlike the inclusive bottomY of a level
        // mapping, so the height is limit - top without adding 1.
        const int32_t limit = std::min(bottom, clip.bottom);
        UIA::ScopedPictureClip scoped(picture, clip);
        for (int32_t x = ax; x <= bx; ++x) {
            const int32_t y = ay + roundEven(static_cast<float>(x - ax) * slope + 0.5f);
            if (y >= limit) continue;
            const int32_t top = std::max(y, clip.top);
            picture.drawVerticalLine(x, top, limit - top, curveFillColour);
        }
    });
}

void drawLine(UIA::Picture& picture, float x0, float y0, float x1, float y1, const GP::Region& region,
              bool secondary) {
    const uint32_t colour = lineColour(secondary);
    ZGL::forEachRect(region, [&](const GP::Rect& clip) {
        // The part of the segment inside the rectangle (parametric clipping against its four edges).
        float t0 = 0.0f, t1 = 1.0f;
        const float dx = x1 - x0, dy = y1 - y0;
        // Negative p means the line enters across this edge and raises t0; positive p means it
        // leaves and lowers t1. Zero means it runs parallel and counts only when inside. From x 0
        // to 10 with clip.left 2, p is -10 and q is -2, so t0 becomes 0.2 and drawing starts at x
        // 2.
        const auto cut = [&](float p, float q) {
            if (p == 0.0f) return q >= 0.0f;
            const float r = q / p;
            if (p < 0.0f) {
                if (r > t1) return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0) return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        if (!cut(-dx, x0 - static_cast<float>(clip.left)) || !cut(dx, static_cast<float>(clip.right) - x0) ||
            !cut(-dy, y0 - static_cast<float>(clip.top)) || !cut(dy, static_cast<float>(clip.bottom) - y0))
            return;
        drawAntialiasedSegment(picture, x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy, clip, colour);
    });
}

void fillRegionRect(UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t bottom,
                    const GP::Region& region) {
    // The bottom is exclusive, so equal y and bottom mean an empty rectangle.
    if (width <= 0 || bottom <= y) return;
    ZGL::forEachRect(region, [&](const GP::Rect& clip) {
        UIA::ScopedPictureClip scoped(picture, clip);
        picture.fillRect(x, y, width, bottom - y, curveFillColour);
    });
}

} // namespace OV::HALVION
