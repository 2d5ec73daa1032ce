// The fader-side modulation bar.
#include "synth/panels/FaderSaturnIndicator_HALVION.h"

#include <cmath>
#include <utility>

namespace OV::HALVION {

namespace {

// Serves both as the smallest change a setter accepts and as the smallest amount that counts as a
// visible bar.
constexpr float threshold = 0.001f;

// Rounded to the nearest integer, halves to even.
int32_t roundHalfEven(float x) {
    // Relies on the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int32_t>(std::nearbyint(x));
}

} // namespace

bool FaderSaturnIndicator::showsBar() const {
    return std::fabs(amount) > threshold;
}

void FaderSaturnIndicator::setAmount(float value) {
    // A dropped value isn't stored, so slow drift still gets through. From 0, a step to 0.0008 is
    // ignored and the next one to 0.0016 is taken.
    if (std::fabs(value - amount) <= threshold) return;
    amount = value;
    // Repaints without asking showsBar, because a bar that has just shrunk to nothing must be
    // erased.
    invalidate(0);
}

void FaderSaturnIndicator::setBase(float value) {
    if (std::fabs(value - base) <= threshold) return;
    base = value;
    if (showsBar()) invalidate(0);
}

void FaderSaturnIndicator::setColour(uint32_t argb) {
    if (argb == colour) return;
    colour = argb;
    if (showsBar()) invalidate(0);
}

void FaderSaturnIndicator::setMirrorColour(uint32_t argb) {
    if (argb == mirrorColour) return;
    mirrorColour = argb;
    if (bipolar && showsBar()) invalidate(0);
}

void FaderSaturnIndicator::setBipolar(bool value) {
    if (value == bipolar) return;
    bipolar = value;
    invalidate(0);
}

void FaderSaturnIndicator::setHorizontal(bool value) {
    if (value == horizontal) return;
    horizontal = value;
    invalidate(0);
}

void FaderSaturnIndicator::draw(UIA::Picture& picture) {
    const int32_t length = horizontal ? rect.right - rect.left : rect.bottom - rect.top;
    const int32_t n = roundHalfEven(static_cast<float>(length) * amount);
    // A small amount can round to no pixels: 0.004 of a length of 100 is 0.4, which gives 0.
    if (n == 0) return;
    const int32_t at = roundHalfEven(static_cast<float>(length) * base);
    // A bar from the base position over `extent` pixels in the modulation direction (negative: the other).
    const auto fill = [&](int32_t extent, uint32_t argb) {
        int32_t from = 0, to = 0;
        if (horizontal) {
            from = rect.left + at;
            to = from + extent;
        } else {
            // Vertically the base counts up from the bottom edge while y grows downwards. With a
            // rect from 0 to 100, base 0.25 and amount 0.5, the bar runs from 75 to 25.
            from = rect.bottom - at;
            to = from - extent;
        }
        // Vertical bars and negative extents can arrive reversed, and the width or height passed
        // to fillRect must not be negative.
        if (from > to) std::swap(from, to);
        if (horizontal)
            picture.fillRect(from, rect.top, to - from, rect.bottom - rect.top, argb);
        else
            picture.fillRect(rect.left, from, rect.right - rect.left, to - from, argb);
    };
    // Both bars start at the base position and run in opposite directions, so neither covers the
    // other.
    if (bipolar) fill(-n, mirrorColour);
    fill(n, colour);
}

} // namespace OV::HALVION
