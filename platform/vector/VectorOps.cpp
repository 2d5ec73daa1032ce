// Plain loops: the kit's versions only differ in speed, and these run on tables built once.
#include "platform/vector/VectorOps.h"

namespace OV::PLATFORM {

void multiplyByConstant(float factor, float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        values[i] *= factor;
}

void scaleStrided(float factor, float* values, std::size_t count, std::size_t stride) {
    if (stride == 0) stride = 1;
    for (std::size_t i = 0; i < count; ++i)
        values[i * stride] *= factor;
}

void fill(float value, float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        values[i] = value;
}

} // namespace OV::PLATFORM
