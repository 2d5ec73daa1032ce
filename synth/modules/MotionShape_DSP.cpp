// Shape records: the standard shapes and the min/max resampling the editor draws with.
#include "synth/modules/MotionShape_DSP.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace OV::HALVION {

namespace {

// The square, triangle and ramp were named alike when they were added; stored presets know them by
// position, so the shared name stays.
constexpr const char* declineName = "Standard Decline";

std::unique_ptr<MotionShape> shapeNamed(const char* name) {
    auto shape = std::make_unique<MotionShape>();
    shape->name = name;
    return shape;
}

} // namespace

void MotionShape::resampleTo(std::vector<float>& out, int32_t n) const {
    if (n <= 0) {
        out.clear();
        return;
    }
    out.resize(static_cast<size_t>(n), 0.0f);
    const float w = static_cast<float>(pointCount) / static_cast<float>(n);
    const float limit = std::min(static_cast<float>(n) * w, static_cast<float>(pointCount));
    float s = 0.0f;
    int32_t c = 0;
    for (; c < n; ++c) {
        if (limit <= s) break;
        const int32_t g = static_cast<int32_t>(s);
        const float end = std::min(limit, static_cast<float>(static_cast<int32_t>(s + w + 0.5f)));
        s += w;
        float lowest = 1000000.0f;
        float highest = -1000000.0f;
        for (int32_t i = g; static_cast<float>(i) < end && i < pointCount; ++i) {
            lowest = std::min(lowest, points[i]);
            highest = std::max(highest, points[i]);
        }
        out[static_cast<size_t>(c)] = (lowest + highest) * 0.5f;
    }
    for (; c < n; ++c)
        out[static_cast<size_t>(c)] = points[pointCount - 1];
}

std::unique_ptr<MotionShape> makeStandardSineShape() {
    auto shape = shapeNamed("Standard Sine");
    // One cycle over 511 steps, so the last point closes the cycle at 0.
    for (int i = 0; i < MotionShape::pointCount; ++i)
        shape->points[i] = static_cast<float>(std::sin(i * 2.0 * std::numbers::pi / 511.0));
    return shape;
}

std::unique_ptr<MotionShape> makeStandardDeclineShape() {
    auto shape = shapeNamed(declineName);
    for (int i = 0; i < MotionShape::pointCount; ++i)
        shape->points[i] = static_cast<float>(1.0 - i * 2.0 / 511.0);
    return shape;
}

std::unique_ptr<MotionShape> makeStandardSquareShape() {
    auto shape = shapeNamed(declineName);
    for (int i = 0; i < MotionShape::pointCount; ++i)
        shape->points[i] = i < 256 ? 1.0f : -1.0f;
    return shape;
}

std::unique_ptr<MotionShape> makeStandardTriangleShape() {
    auto shape = shapeNamed(declineName);
    for (int i = 0; i < MotionShape::pointCount; ++i)
        shape->points[i] = static_cast<float>(i < 256 ? i * 4.0 / 511.0 - 1.0 : 3.0 - i * 4.0 / 511.0);
    return shape;
}

} // namespace OV::HALVION
