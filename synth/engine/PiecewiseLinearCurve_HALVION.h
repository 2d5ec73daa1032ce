// A key-tracking curve: 2 to 16 breakpoints from x = 0 to x = 1 that map a note to a value. The
// editor edits its own copy of the points and publishes a snapshot through a lock-free hand-over;
// the audio thread takes the newest snapshot at its slow tick and evaluates its live copy.
//
// Threads: the editing operations, evaluateEdited and the state reader and writer run on the
// user-interface thread; applyPending and evaluate on the audio thread, which never allocates or
// frees here (points live in fixed arrays, hand-over blocks are freed by the reader's timer).
#pragma once

#include "synth/modules/AtomicReader_DSP.h"

#include <atomic>
#include <cstdint>

namespace OV::GP {
class Stream;
}

namespace OV::HALVION {

class HalvionAudio;

struct CurvePoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct CurvePoints {
    static constexpr int32_t capacity = 16;
    static constexpr int32_t minimumCount = 2;

    CurvePoint points[capacity];
    int32_t count = 0;

    // The five points (0, 0), (0.25, 0.25), (0.5, 0.5), (0.75, 0.75), (1, 1).
    static CurvePoints identity();
    // The points' curve at x in 0..1, unscaled: the first y at or below 0, the last y beyond the
    // last point, linear in between; 0 without points.
    float at(float x) const;
};

class PiecewiseLinearCurve {
public:
    static constexpr uint32_t recordVersion = 2;
    static constexpr uint32_t defaultScale = 128;

    struct ReadData : TaggedListNode {
        CurvePoints points;
        uint32_t inputScale = defaultScale;
        uint32_t outputScale = defaultScale;
        void copyFrom(const ReadData& other) {
            points = other.points;
            inputScale = other.inputScale;
            outputScale = other.outputScale;
        }
    };

    // The identity curve, live and edited. `owner` is told when the editor changes the curve.
    explicit PiecewiseLinearCurve(HalvionAudio* owner);
    PiecewiseLinearCurve(const PiecewiseLinearCurve&) = delete;
    PiecewiseLinearCurve& operator=(const PiecewiseLinearCurve&) = delete;

    // Audio side ---------------------------------------------------------------------------------

    // The live curve at a note (0-127), times the output scale: notes 0-127 map to 0-128.
    float evaluate(float note) const;
    // Takes the newest published snapshot when an edit is pending and recomputes the slopes.
    void applyPending();

    // Editing side -------------------------------------------------------------------------------

    // Each edit changes the edited points and publishes them.
    void resetToIdentity();
    // Keeps the count and spreads the points along the diagonal.
    void spreadEvenly();
    void setFlat(float y);
    // Moves an existing point; nothing for an index outside the points.
    void setPoint(int32_t index, float x, float y);
    // Only inner points can go, and never below two points.
    void removePoint(int32_t index);
    float evaluateEdited(float x) const { return edited.at(x); }
    const CurvePoints& editedPoints() const { return edited; }
    bool isPending() const { return pending.load(std::memory_order_acquire) != 0; }

    // Writes the edited points as a version-2 record; true while the stream is good.
    bool writeState(OV::GP::Stream& stream) const;
    // Reads a version-1 or version-2 record. Mode 2 applies the points at once (the audio thread is
    // not running, or is the caller); any other mode publishes them for the audio thread. A record
    // with fewer than 2 or more than 16 points, a zero input scale or a short stream is refused:
    // false, and the curve keeps its points.
    bool readState(OV::GP::Stream& stream, int32_t mode);

    const CurvePoints& livePoints() const { return live; }
    // The scales of the edited curve, as stored.
    uint32_t inputScale = defaultScale;
    uint32_t outputScale = defaultScale;

private:
    void computeSlopes();
    // Publishes the edited points and marks the curve pending.
    void publishEdited(bool tellEngine);

    HalvionAudio* engine;
    CurvePoints live;
    float slopes[CurvePoints::capacity] = {};
    std::atomic<int32_t> pending{0};
    // Audio side: 1 / input scale and the output scale of the live curve.
    float liveStep = 1.0f / static_cast<float>(defaultScale);
    float liveOutputScale = static_cast<float>(defaultScale);
    AtomicReader<PiecewiseLinearCurve> reader;
    CurvePoints edited;
};

} // namespace OV::HALVION
