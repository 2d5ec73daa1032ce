// Where the motions find their drawn shapes: by default the process-wide performer, LFO and
// envelope shape lists that the table loader fills at start-up, and the vibrato's sine; tests
// install lists of their own. Each shape is 512 points; motions store indexes into these lists.
// The lists do not change while engines run, so the audio thread reads them freely; before the
// tables load every list is empty and every shape reads as silence.
#pragma once

#include <cstdint>

namespace OV::HALVION {

class MotionShapeSource {
public:
    static constexpr int32_t shapePoints = 512;

    enum class List : int32_t { performer = 0, lfo = 1, envelope = 2 };

    virtual ~MotionShapeSource() = default;

    virtual int32_t shapeCount(List list) const = 0;
    // The 512 points of shape `index`, or null when there is no such shape.
    virtual const float* points(List list, int32_t index) const = 0;
    // The vibrato's "Standard Sine", or null.
    virtual const float* vibratoSine() const = 0;

    // The installed source, else the static table lists.
    static const MotionShapeSource* current();
    // Null goes back to the static table lists.
    static void setCurrent(const MotionShapeSource* source);

    // Conveniences over current().
    static int32_t countOf(List list);
    static const float* pointsOf(List list, int32_t index);
};

// Shape point i, 0 outside 0-511 and for a missing shape.
inline float shapePoint(const float* points, int32_t i) {
    return (points && i >= 0 && i < MotionShapeSource::shapePoints) ? points[i] : 0.0f;
}

} // namespace OV::HALVION
