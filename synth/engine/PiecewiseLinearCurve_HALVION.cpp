// Key-tracking curves: evaluation, the editor's operations, the hand-over and the stored record.
#include "synth/engine/PiecewiseLinearCurve_HALVION.h"

#include "gp/Stream_GP.h"
#include "synth/engine/HalvionAudio_HALVION.h"

namespace OV::HALVION {

namespace {

// Maps notes to values through breakpoints kept in two copies: the edited one, which the editing
// operations change and hand over as a snapshot, and the live one, which note evaluation uses.
// Slopes belong to the live copy and must be recomputed whenever it is replaced. The stored record
// is written from the edited copy; reading one either publishes it as an edit does or, in mode 2,
// replaces both copies directly.
bool streamGood(const OV::GP::Stream& stream) {
    const int32_t state = stream.getState();
    return state == OV::GP::IStorage::StateGood || state == OV::GP::IStorage::StateEnd;
}

} // namespace

// CurvePoints ---------------------------------------------------------------------------------------

CurvePoints CurvePoints::identity() {
    CurvePoints c;
    c.count = 5;
    for (int32_t i = 0; i < 5; ++i)
        c.points[i] = {0.25f * static_cast<float>(i), 0.25f * static_cast<float>(i)};
    return c;
}

float CurvePoints::at(float x) const {
    if (count <= 0) return 0.0f;
    if (x <= points[0].x) return points[0].y;
    const CurvePoint& last = points[count - 1];
    if (x >= last.x) return last.y;
    int32_t k = 0;
    // Among points sharing an x this moves on to the last, so a vertical step takes the later y.
    // With points (0, 0), (0.5, 1), (1, 0), x = 0.75 stops at k = 1 and gives 1 + 0.25 * -1 / 0.5
    // = 0.5.
    while (k + 1 < count && points[k + 1].x <= x)
        ++k;
    const CurvePoint& a = points[k];
    const CurvePoint& b = points[k + 1];
    const float dx = b.x - a.x;
    return dx > 0.0f ? a.y + (x - a.x) * (b.y - a.y) / dx : a.y;
}

// PiecewiseLinearCurve ------------------------------------------------------------------------------

PiecewiseLinearCurve::PiecewiseLinearCurve(HalvionAudio* owner) : engine(owner) {
    edited = CurvePoints::identity();
    live = edited;
    computeSlopes();
    reader.resetWorking([this](ReadData& data) {
        data.points = edited;
        data.inputScale = inputScale;
        data.outputScale = outputScale;
    });
}

float PiecewiseLinearCurve::evaluate(float note) const {
    if (live.count <= 0) return 0.0f;
    // On the identity curve with both scales at 128, note 64 gives x = 0.5, y = 0.5 and a result
    // of 64.
    const float x = note * liveStep;
    float y;
    if (x <= 0.0f) {
        y = live.points[0].y;
    } else if (x >= live.points[live.count - 1].x) {
        y = live.points[live.count - 1].y;
    } else {
        int32_t k = 0;
        // Stops at count - 2 at the latest, because n points have only n - 1 slopes.
        while (k + 2 < live.count && live.points[k + 1].x <= x)
            ++k;
        y = live.points[k].y + (x - live.points[k].x) * slopes[k];
    }
    return y * liveOutputScale;
}

void PiecewiseLinearCurve::computeSlopes() {
    for (int32_t k = 0; k + 1 < live.count; ++k) {
        const float dx = live.points[k + 1].x - live.points[k].x;
        // Equal x values never select their segment (the later point wins), so their slope is unused.
        slopes[k] = dx > 0.0f ? (live.points[k + 1].y - live.points[k].y) / dx : 0.0f;
    }
}

void PiecewiseLinearCurve::applyPending() {
    // The flag is cleared before the snapshot is taken, so an edit published meanwhile raises it
    // again and is picked up by the next call instead of being lost.
    if (pending.exchange(0, std::memory_order_acq_rel) == 0) return;
    reader.applyLatest([this](const ReadData& data) {
        live = data.points;
        // A zero input scale would make this infinite; readState refuses such a record.
        liveStep = 1.0f / static_cast<float>(data.inputScale);
        liveOutputScale = static_cast<float>(data.outputScale);
    });
    computeSlopes();
}

void PiecewiseLinearCurve::publishEdited(bool tellEngine) {
    const bool published = reader.publish([this](ReadData& data) {
        data.points = edited;
        data.inputScale = inputScale;
        data.outputScale = outputScale;
    });
    if (!published) return;
    // Raised only after the snapshot is in the reader; the release pairs with the exchange in
    // applyPending, so a thread that sees 1 also sees the snapshot.
    pending.store(1, std::memory_order_release);
    if (tellEngine && engine) engine->markCurvesChanged();
}

void PiecewiseLinearCurve::resetToIdentity() {
    edited = CurvePoints::identity();
    publishEdited(true);
}

void PiecewiseLinearCurve::spreadEvenly() {
    const int32_t n = edited.count;
    // The loop divides by n - 1, so a single point is left alone. Five points land at 0, 0.25,
    // 0.5, 0.75 and 1.
    if (n < 2) return;
    for (int32_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        edited.points[i] = {t, t};
    }
    edited.points[n - 1] = {1.0f, 1.0f};
    publishEdited(true);
}

void PiecewiseLinearCurve::setFlat(float y) {
    for (int32_t i = 0; i < edited.count; ++i)
        edited.points[i].y = y;
    publishEdited(true);
}

void PiecewiseLinearCurve::setPoint(int32_t index, float x, float y) {
    if (index < 0 || index >= edited.count) return;
    edited.points[index] = {x, y};
    publishEdited(true);
}

void PiecewiseLinearCurve::removePoint(int32_t index) {
    // Inner points are 1 .. count - 2, and at most 14 of them exist.
    if (index < 1 || index > CurvePoints::capacity - 2 || index >= edited.count - 1) return;
    // Closes the gap by moving later points down: removing index 2 of five moves points 3 and 4 to
    // 2 and 3.
    for (int32_t i = index; i + 1 < edited.count; ++i)
        edited.points[i] = edited.points[i + 1];
    --edited.count;
    publishEdited(true);
}

bool PiecewiseLinearCurve::writeState(OV::GP::Stream& stream) const {
    stream.writeUInt32(recordVersion);
    stream.writeUInt32(inputScale);
    stream.writeUInt32(outputScale);
    const int32_t n = edited.count;
    stream.writeUInt8(static_cast<uint8_t>(n));
    if (n >= 2) {
        // The end points store only y, since readState puts their x at 0 and 1. Five points thus
        // take 1 + 3 * 2 + 1 = 8 floats.
        stream.writeFloat(edited.points[0].y);
        for (int32_t i = 1; i + 1 < n; ++i) {
            stream.writeFloat(edited.points[i].x);
            stream.writeFloat(edited.points[i].y);
        }
        stream.writeFloat(edited.points[n - 1].y);
    }
    return streamGood(stream);
}

bool PiecewiseLinearCurve::readState(OV::GP::Stream& stream, int32_t mode) {
    const uint32_t version = stream.readUInt32();
    const uint32_t inScale = stream.readUInt32();
    const uint32_t outScale = stream.readUInt32();
    if (!streamGood(stream)) return false;

    // A version-1 record has no count byte and holds exactly five points.
    int32_t n = 5;
    if (version != 1) n = stream.readUInt8();
    if (!streamGood(stream) || n < CurvePoints::minimumCount || n > CurvePoints::capacity || inScale == 0)
        return false;

    // Filled locally and copied to the members only after the last stream check, so a record that
    // ends early changes nothing.
    CurvePoints points;
    points.count = n;
    points.points[0] = {0.0f, stream.readFloat()};
    for (int32_t i = 1; i + 1 < n; ++i) {
        const float x = stream.readFloat();
        const float y = stream.readFloat();
        points.points[i] = {x, y};
    }
    points.points[n - 1] = {1.0f, stream.readFloat()};
    if (!streamGood(stream)) return false;

    edited = points;
    inputScale = inScale;
    outputScale = outScale;
    if (mode == 2) {
        reader.discardPending();
        reader.resetWorking([this](ReadData& data) {
            data.points = edited;
            data.inputScale = inputScale;
            data.outputScale = outputScale;
        });
        live = points;
        liveStep = 1.0f / static_cast<float>(inScale);
        liveOutputScale = static_cast<float>(outScale);
        computeSlopes();
        // A flag left over from an earlier edit would send the next applyPending back to the
        // reader, over the live points just set.
        pending.store(0, std::memory_order_release);
    } else {
        publishEdited(true);
    }
    return true;
}

} // namespace OV::HALVION
