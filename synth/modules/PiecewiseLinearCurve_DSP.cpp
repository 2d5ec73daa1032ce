// Key-tracking curve lookup, editing operations and the hand-over of edits.
#include "synth/modules/PiecewiseLinearCurve_DSP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

namespace {

const PiecewiseLinearCurve::Point identityPoints[] = {
    {0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 0.5f}, {0.75f, 0.75f}, {1.0f, 1.0f}};

float clampUnit(float y) {
    return std::clamp(y, 0.0f, 1.0f);
}

} // namespace

PiecewiseLinearCurve::PiecewiseLinearCurve(EngineContext* owner) : engine(owner) {
    points.reserve(maxPoints);
    editedPoints.reserve(maxPoints);
    slopes.assign(maxPoints - 1, 0.0f);
    points.assign(std::begin(identityPoints), std::end(identityPoints));
    editedPoints = points;
    computeSlopes();
    reader.resetWorking([&](ReadData& working) { working.points = points; });
}

void PiecewiseLinearCurve::computeSlopes() {
    std::fill(slopes.begin(), slopes.end(), 0.0f);
    const size_t segments = points.size() > 1 ? std::min(points.size() - 1, slopes.size()) : 0;
    for (size_t k = 0; k < segments; ++k) {
        const float dx = points[k + 1].x - points[k].x;
        slopes[k] = dx > 0.0f ? (points[k + 1].y - points[k].y) / dx : 0.0f;
    }
}

float PiecewiseLinearCurve::valueAtKey(float key) const {
    if (points.empty()) return 0.0f;
    const float scale = static_cast<float>(outputScale);
    const float x = key / static_cast<float>(inputScale);
    if (!(x > 0.0f)) return scale * points.front().y;
    const auto above = std::find_if(points.begin(), points.end(), [x](const Point& p) { return p.x > x; });
    if (above == points.end()) return scale * points.back().y;
    if (above == points.begin()) return scale * points.front().y;
    const size_t k = static_cast<size_t>(above - points.begin()) - 1;
    const Point& p = points[k];
    const float slope = k < slopes.size() ? slopes[k] : 0.0f;
    return scale * ((x - p.x) * slope + p.y);
}

void PiecewiseLinearCurve::beginEdit() {
    if (editing) return;
    editing = true;
    reader.readWorking([&](const ReadData& working) { editedPoints = working.points; });
}

void PiecewiseLinearCurve::tilt(float amount, bool atStart) {
    const size_t n = editedPoints.size();
    if (n == 0) return;
    Point& end = atStart ? editedPoints.front() : editedPoints.back();
    end.y = clampUnit(end.y + amount);
    for (size_t i = 1; i + 1 < n; ++i) {
        Point& p = editedPoints[i];
        const float weight = atStart ? 1.0f - p.x : p.x;
        p.y = clampUnit(p.y + amount * weight);
    }
    changed = 1;
}

void PiecewiseLinearCurve::setEndValue(float value, bool atStart) {
    if (editedPoints.empty()) return;
    const float current = atStart ? editedPoints.front().y : editedPoints.back().y;
    tilt(value - current, atStart);
}

bool PiecewiseLinearCurve::insertPoint(float x, float y) {
    if (!(x > 0.0f && x < 1.0f && y > 0.0f && y < 1.0f)) return false;
    if (editedPoints.size() >= static_cast<size_t>(maxPoints)) return false;
    const auto at =
        std::lower_bound(editedPoints.begin(), editedPoints.end(), x, [](const Point& p, float v) { return p.x < v; });
    if (at == editedPoints.end() || at == editedPoints.begin()) return false;
    if (at->x - x < minSpacing || x - (at - 1)->x < minSpacing) return false;
    editedPoints.insert(at, Point{x, y});
    changed = 1;
    return true;
}

bool PiecewiseLinearCurve::publish() {
    if (!reader.publish([&](ReadData& block) { block.points = editedPoints; })) return false;
    pending.store(1, std::memory_order_release);
    editing = false;
    changed = 0;
    return true;
}

int32_t PiecewiseLinearCurve::pointCount() const {
    return static_cast<int32_t>(editing ? editedPoints.size() : points.size());
}

PiecewiseLinearCurve::Point PiecewiseLinearCurve::point(int32_t n) const {
    if (n < 0 || static_cast<size_t>(n) >= editedPoints.size()) return Point{};
    return editedPoints[static_cast<size_t>(n)];
}

bool PiecewiseLinearCurve::applyPending() {
    if (pending.load(std::memory_order_relaxed) == 0 || pending.exchange(0, std::memory_order_acq_rel) == 0)
        return false;
    return reader.applyLatest([&](const ReadData& block) {
        // Within the reserved room: no allocation on the audio thread.
        const size_t n = std::min(block.points.size(), static_cast<size_t>(maxPoints));
        points.assign(block.points.begin(), block.points.begin() + static_cast<std::ptrdiff_t>(n));
        computeSlopes();
    });
}

} // namespace OV::HALVION
