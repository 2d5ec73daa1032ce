// A key-tracking curve: breakpoints (x, y) in 0..1 with x ascending that map a key 0-127 to a value,
// and the editor's operations on its edited copy (tilt, end value, point insertion). The audio
// side reads the committed points; edits reach it as published snapshots through an AtomicReader.
// Threads: construction and the editing operations on the user-interface thread; valueAtKey and
// applyPending on the audio thread, which never allocates here (the point lists keep room for the
// largest curve).
#pragma once

#include "gp/Shared_GP.h"
#include "synth/modules/AtomicReader_DSP.h"
#include "synth/modules/TaggedList_DSP.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace OV::GP {
class Stream;
}

namespace OV::HALVION {

class EngineContext;

class PiecewiseLinearCurve {
public:
    static constexpr int32_t maxPoints = 16;

    struct Point {
        float x = 0.0f;
        float y = 0.0f;
        friend bool operator==(const Point&, const Point&) = default;
    };

    struct ReadData : TaggedListNode {
        ReadData() { points.reserve(maxPoints); }
        void copyFrom(const ReadData& other) { points = other.points; }
        std::vector<Point> points;
    };

    explicit PiecewiseLinearCurve(EngineContext* owner);
    PiecewiseLinearCurve(const PiecewiseLinearCurve&) = delete;
    PiecewiseLinearCurve& operator=(const PiecewiseLinearCurve&) = delete;

    // The committed curve at `key`, scaled by the output scale; 0 for an empty curve.
    float valueAtKey(float key) const;

    // Editor operations on the edited points.
    void beginEdit();
    // Moves the first (atStart) or last point by `amount` and the inner points in proportion to
    // their distance from the other end; every y stays in [0, 1].
    void tilt(float amount, bool atStart);
    // Tilts so that the first (atStart) or last point ends at `value`.
    void setEndValue(float value, bool atStart);
    // Inserts (x, y) strictly inside the unit square, at least one key step away from its
    // neighbours, into a curve of fewer than 16 points. Answers whether it did.
    bool insertPoint(float x, float y);
    // Hands the edited points to the audio side and ends the edit; false when no block could be
    // allocated (the edit then stays pending).
    bool publish();

    int32_t pointCount() const;
    Point point(int32_t n) const;

    // Editor operations of the key-tracking panel; each publishes the result.
    // The five-point identity.
    void resetToIdentity();
    // Keeps the count and spreads the points along the diagonal.
    void spreadEvenly();
    // Every point's y.
    void setFlat(float y);
    // Moves an existing point; nothing for an index outside the points.
    void setPoint(int32_t index, float x, float y);
    // Only inner points 1-14 can go.
    void removePoint(int32_t index);
    // The edited curve at x in 0..1, unscaled: the first y at or below 0, the last y beyond the
    // last point, linear in between; 0 without points.
    float evaluateEdited(float x) const;
    bool isPending() const { return pending.load(std::memory_order_acquire) != 0; }

    // The stored record: version 2, the two scales, the point count and the y of the first point,
    // the inner (x, y) pairs and the y of the last point. Writes the edited points; true while the
    // stream is good.
    bool writeState(OV::GP::Stream& stream) const;
    // Reads a version-1 (five points) or version-2 record. Mode 2 applies the points to both
    // copies at once (the audio side is not running, or is the caller); any other mode publishes
    // them. A record with other than 2-16 points, a point outside the unit square or out of x
    // order, a zero input scale or a short stream is refused: false, and the curve keeps its points.
    bool readState(OV::GP::Stream& stream, int32_t mode);

    // Audio side: takes the newest published points, when there are any, and answers whether it did.
    bool applyPending();
    void computeSlopes();

    EngineContext* engine;
    std::vector<Point> points;
    std::vector<float> slopes;
    OV::GP::Shared<int32_t> inputScale = 128;
    OV::GP::Shared<int32_t> outputScale = 128;
    float minSpacing = 1.0f / 128.0f;
    bool editing = false;
    std::vector<Point> editedPoints;
    uint8_t changed = 0;
    AtomicReader<PiecewiseLinearCurve> reader;
    std::atomic<int32_t> pending{0};
};

} // namespace OV::HALVION
