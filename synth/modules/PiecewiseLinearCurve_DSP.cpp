// Key-tracking curve lookup, editing operations and the hand-over of edits.
#include "synth/modules/PiecewiseLinearCurve_DSP.h"

#include "gp/Stream_GP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

namespace {

// With both scales at their initial 128 these points return the key itself: key 64 gives x = 0.5,
// y = 0.5 and 128 * 0.5 = 64.
const PiecewiseLinearCurve::Point identityPoints[] = {
    {0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 0.5f}, {0.75f, 0.75f}, {1.0f, 1.0f}};

float clampUnit(float y) {
    return std::clamp(y, 0.0f, 1.0f);
}

constexpr uint32_t curveRecordVersion = 2;

// A stored curve lies in the unit square with x ascending, as the editor keeps it; a point
// outside (or not a number) is damage, refused with the record.
bool pointsInRange(const PiecewiseLinearCurve::Point* points, int32_t n) {
    const auto unit = [](float v) { return v >= 0.0f && v <= 1.0f; };
    for (int32_t i = 0; i < n; ++i) {
        if (!unit(points[i].x) || !unit(points[i].y)) return false;
        if (i > 0 && points[i].x < points[i - 1].x) return false;
    }
    return true;
}

bool streamGood(const OV::GP::Stream& stream) {
    const int32_t state = stream.getState();
    return state == OV::GP::IStorage::StateGood || state == OV::GP::IStorage::StateEnd;
}

} // namespace

PiecewiseLinearCurve::PiecewiseLinearCurve(EngineContext* owner) : engine(owner) {
    // Both lists get their full capacity here, so later assignments and insertions of up to 16
    // points reuse it. Sixteen points have 15 segments, hence the size of slopes.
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

// Finds the last point at or left of x and extends its stored slope. With the identity and both
// scales at 128, key 40 gives x = 0.3125, the segment from (0.25, 0.25) and 128 * (0.0625 * 1 +
// 0.25) = 40.
float PiecewiseLinearCurve::valueAtKey(float key) const {
    if (points.empty()) return 0.0f;
    const float scale = static_cast<float>(outputScale.load());
    const float x = key / static_cast<float>(inputScale.load());
    if (!(x > 0.0f)) return scale * points.front().y;
    // Strictly greater: where points share an x, the last of them starts the segment, so a
    // vertical step already has its new value at its own x.
    const auto above = std::find_if(points.begin(), points.end(), [x](const Point& p) { return p.x > x; });
    if (above == points.end()) return scale * points.back().y;
    // Taken when the first point lies right of x; without it the index below would wrap under
    // zero.
    if (above == points.begin()) return scale * points.front().y;
    const size_t k = static_cast<size_t>(above - points.begin()) - 1;
    const Point& p = points[k];
    const float slope = k < slopes.size() ? slopes[k] : 0.0f;
    return scale * ((x - p.x) * slope + p.y);
}

void PiecewiseLinearCurve::beginEdit() {
    // An open edit keeps its changes, also one whose publish failed; a fresh copy would discard
    // them.
    if (editing) return;
    editing = true;
    reader.readWorking([&](const ReadData& working) { editedPoints = working.points; });
}

void PiecewiseLinearCurve::tilt(float amount, bool atStart) {
    const size_t n = editedPoints.size();
    if (n == 0) return;
    Point& end = atStart ? editedPoints.front() : editedPoints.back();
    // The inner points below still move by the unclamped amount: +0.2 leaves an end of 1 where it
    // is but lifts the point at x = 0.5 by 0.1.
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
    const auto at = std::lower_bound(editedPoints.begin(), editedPoints.end(), x,
                                     [](const Point& p, float v) { return p.x < v; });
    if (at == editedPoints.end() || at == editedPoints.begin()) return false;
    // An x that is already taken fails here too, at distance 0. Beside 0.25, an x of 0.255 is
    // refused: 0.005 is less than 1/128, about 0.0078.
    if (at->x - x < minSpacing || x - (at - 1)->x < minSpacing) return false;
    editedPoints.insert(at, Point{x, y});
    changed = 1;
    return true;
}

bool PiecewiseLinearCurve::publish() {
    // On failure editing and changed stay as they are, so the next beginEdit keeps the edits for
    // another try.
    if (!reader.publish([&](ReadData& block) { block.points = editedPoints; })) return false;
    // Set after the block is filled: the release pairs with the exchange in applyPending, so a
    // thread that sees the flag also sees the points.
    pending.store(1, std::memory_order_release);
    editing = false;
    changed = 0;
    return true;
}

int32_t PiecewiseLinearCurve::pointCount() const {
    // The edited points, as point() reads them: the audio side's copy lags until its next block and is
    // the audio thread's to change.
    return static_cast<int32_t>(editedPoints.size());
}

PiecewiseLinearCurve::Point PiecewiseLinearCurve::point(int32_t n) const {
    if (n < 0 || static_cast<size_t>(n) >= editedPoints.size()) return Point{};
    return editedPoints[static_cast<size_t>(n)];
}

bool PiecewiseLinearCurve::applyPending() {
    // The plain load spares the exchange when nothing was published. The flag is cleared before
    // the points are taken, so an edit published in between raises it again for the next call.
    if (pending.load(std::memory_order_relaxed) == 0 || pending.exchange(0, std::memory_order_acq_rel) == 0)
        return false;
    return reader.applyLatest([&](const ReadData& block) {
        // Within the reserved room: no allocation on the audio thread.
        const size_t n = std::min(block.points.size(), static_cast<size_t>(maxPoints));
        points.assign(block.points.begin(), block.points.begin() + static_cast<std::ptrdiff_t>(n));
        computeSlopes();
    });
}

void PiecewiseLinearCurve::resetToIdentity() {
    beginEdit();
    editedPoints.assign(std::begin(identityPoints), std::end(identityPoints));
    changed = 1;
    publish();
}

void PiecewiseLinearCurve::spreadEvenly() {
    beginEdit();
    const size_t n = editedPoints.size();
    // Four points land at 0, 1/3, 2/3 and 1; the test of n keeps a single point from dividing by
    // zero.
    for (size_t i = 0; n >= 2 && i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        editedPoints[i] = {t, t};
    }
    if (n >= 2) editedPoints.back() = {1.0f, 1.0f};
    changed = 1;
    publish();
}

void PiecewiseLinearCurve::setFlat(float y) {
    beginEdit();
    for (Point& p : editedPoints)
        p.y = y;
    changed = 1;
    publish();
}

void PiecewiseLinearCurve::setPoint(int32_t index, float x, float y) {
    beginEdit();
    if (index >= 0 && static_cast<size_t>(index) < editedPoints.size()) {
        editedPoints[static_cast<size_t>(index)] = {x, y};
        changed = 1;
    }
    publish();
}

void PiecewiseLinearCurve::removePoint(int32_t index) {
    beginEdit();
    const int32_t n = static_cast<int32_t>(editedPoints.size());
    // Both ends are kept: a five-point curve can lose only points 1 to 3.
    if (index >= 1 && index <= maxPoints - 2 && index < n - 1) {
        editedPoints.erase(editedPoints.begin() + index);
        changed = 1;
    }
    publish();
}

float PiecewiseLinearCurve::evaluateEdited(float x) const {
    // The edited points are always the editor's newest: published or not.
    const std::vector<Point>& p = editedPoints;
    if (p.empty()) return 0.0f;
    if (!(x > p.front().x)) return p.front().y;
    if (x >= p.back().x) return p.back().y;
    size_t k = 0;
    // Stops at the last point not right of x, and at the latest one before the end, so that p[k +
    // 1] exists. The stored slopes are no help here: they belong to the audio side's points.
    while (k + 2 < p.size() && p[k + 1].x <= x)
        ++k;
    const float dx = p[k + 1].x - p[k].x;
    return dx > 0.0f ? p[k].y + (x - p[k].x) * (p[k + 1].y - p[k].y) / dx : p[k].y;
}

bool PiecewiseLinearCurve::writeState(OV::GP::Stream& stream) const {
    const std::vector<Point>& p = editedPoints;
    stream.writeUInt32(curveRecordVersion);
    stream.writeUInt32(static_cast<uint32_t>(inputScale.load()));
    stream.writeUInt32(static_cast<uint32_t>(outputScale.load()));
    const size_t n = std::min(p.size(), static_cast<size_t>(maxPoints));
    stream.writeUInt8(static_cast<uint8_t>(n));
    // The x of the two ends is not stored, as readState puts them at 0 and 1. A five-point curve
    // takes 13 bytes up to the count, then 8 floats: 45 bytes.
    if (n >= 2) {
        stream.writeFloat(p.front().y);
        for (size_t i = 1; i + 1 < n; ++i) {
            stream.writeFloat(p[i].x);
            stream.writeFloat(p[i].y);
        }
        stream.writeFloat(p[n - 1].y);
    }
    return streamGood(stream);
}

bool PiecewiseLinearCurve::readState(OV::GP::Stream& stream, int32_t mode) {
    const uint32_t version = stream.readUInt32();
    const uint32_t inScale = stream.readUInt32();
    const uint32_t outScale = stream.readUInt32();
    if (!streamGood(stream)) return false;
    const int32_t n = version == 1 ? 5 : stream.readUInt8();
    // The editor keeps at most 16 points and every curve has its two ends: anything else in a
    // stored record is damage, and the curve keeps what it has.
    if (!streamGood(stream) || n < 2 || n > maxPoints || inScale == 0 || inScale > 0x7FFFFFFF ||
        outScale > 0x7FFFFFFF)
        return false;

    // Reading into a local array leaves the curve untouched when the record is refused; n has been
    // checked against the array's size above.
    Point read[maxPoints];
    read[0] = {0.0f, stream.readFloat()};
    for (int32_t i = 1; i + 1 < n; ++i) {
        const float x = stream.readFloat();
        const float y = stream.readFloat();
        read[i] = {x, y};
    }
    read[n - 1] = {1.0f, stream.readFloat()};
    if (!streamGood(stream) || !pointsInRange(read, n)) return false;

    beginEdit();
    editedPoints.assign(read, read + n);
    // Sets the edited, working and audio points alike. An edit published earlier is dropped and
    // its flag cleared, so the next applyPending does not put older points over this record.
    if (mode == 2) {
        inputScale.store(static_cast<int32_t>(inScale));
        outputScale.store(static_cast<int32_t>(outScale));
        reader.discardPending();
        reader.resetWorking([&](ReadData& working) { working.points = editedPoints; });
        points = editedPoints;
        computeSlopes();
        pending.store(0, std::memory_order_release);
        editing = false;
        changed = 0;
        return true;
    }
    // The scales are not part of the published snapshot: valueAtKey sees them at its next load,
    // while the points wait for applyPending.
    if (static_cast<int32_t>(inScale) != inputScale.load()) inputScale.store(static_cast<int32_t>(inScale));
    if (static_cast<int32_t>(outScale) != outputScale.load())
        outputScale.store(static_cast<int32_t>(outScale));
    changed = 1;
    publish();
    return true;
}

} // namespace OV::HALVION
