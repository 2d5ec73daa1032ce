// The installed shape source.
#include "synth/modules/MotionShapeSource_DSP.h"

#include "synth/modules/MotionShape_DSP.h"
#include "synth/modules/StaticTables_DSP.h"

#include <atomic>

namespace OV::HALVION {

namespace {

// The lists the start-up loader fills: the source in use unless another one is installed.
class StaticTableShapes final : public MotionShapeSource {
public:
    int32_t shapeCount(List list) const override {
        switch (list) {
        case List::performer:
            return performerShapeCount();
        case List::lfo:
            return lfoShapeCount();
        case List::envelope:
            return envelopeShapeCount();
        }
        // Reached only when `list` holds a value cast from an integer outside the enumerators;
        // such a list counts as empty.
        return 0;
    }

    const float* points(List list, int32_t index) const override {
        const MotionShape* shape = nullptr;
        switch (list) {
        case List::performer:
            shape = performerShapeAt(index);
            break;
        case List::lfo:
            shape = lfoShapeAt(index);
            break;
        case List::envelope:
            shape = envelopeShapeAt(index);
            break;
        }
        // An unknown list leaves `shape` null as well, so it ends in the same null result as a
        // lookup that finds nothing.
        return shape ? shape->points : nullptr;
    }

    const float* vibratoSine() const override {
        const MotionShape* shape = vibratoSineShape();
        return shape ? shape->points : nullptr;
    }
};

const StaticTableShapes staticTableShapes;
std::atomic<const MotionShapeSource*> installed{nullptr};

} // namespace

// Never returns null. The acquire load pairs with the release store in setCurrent, so a thread
// that sees a new source also sees everything written to it before it was installed.
const MotionShapeSource* MotionShapeSource::current() {
    const MotionShapeSource* source = installed.load(std::memory_order_acquire);
    return source ? source : &staticTableShapes;
}

// Only the pointer is kept: the caller owns the source and must keep it alive while a thread may
// still use it, even after another one replaces it.
void MotionShapeSource::setCurrent(const MotionShapeSource* source) {
    installed.store(source, std::memory_order_release);
}

int32_t MotionShapeSource::countOf(List list) {
    return current()->shapeCount(list);
}

// Looks up the source anew, so after a setCurrent in between, an index checked against countOf may
// meet a different list; test the result for null.
const float* MotionShapeSource::pointsOf(List list, int32_t index) {
    return current()->points(list, index);
}

} // namespace OV::HALVION
