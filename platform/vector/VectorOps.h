// Small float vector routines in place of the signal-processing kit's: multiply by a constant (also
// with a stride) and fill. Plain loops the compiler vectorises; safe on any thread, no allocation.
#pragma once

#include <cstddef>

namespace OV::PLATFORM {

// values[i] *= factor for i < count.
void multiplyByConstant(float factor, float* values, std::size_t count);

// Multiplies count floats taken every stride positions (values[0], values[stride], ...) by factor.
// A stride of 0 is taken as 1.
void scaleStrided(float factor, float* values, std::size_t count, std::size_t stride);

void fill(float value, float* values, std::size_t count);

} // namespace OV::PLATFORM
