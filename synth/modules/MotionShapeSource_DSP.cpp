// The installed shape source.
#include "synth/modules/MotionShapeSource_DSP.h"

#include <atomic>

namespace OV::HALVION {

namespace {
std::atomic<const MotionShapeSource*> installed{nullptr};
}

const MotionShapeSource* MotionShapeSource::current() {
    return installed.load(std::memory_order_acquire);
}

void MotionShapeSource::setCurrent(const MotionShapeSource* source) {
    installed.store(source, std::memory_order_release);
}

int32_t MotionShapeSource::countOf(List list) {
    const MotionShapeSource* source = current();
    return source ? source->shapeCount(list) : 0;
}

const float* MotionShapeSource::pointsOf(List list, int32_t index) {
    const MotionShapeSource* source = current();
    return source ? source->points(list, index) : nullptr;
}

} // namespace OV::HALVION
