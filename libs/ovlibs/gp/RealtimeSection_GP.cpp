// Real-time section marker and the audio floating-point mode.
#include "gp/RealtimeSection_GP.h"

#include <cstdint>
#include <xmmintrin.h>

namespace OV::GP {

namespace {

thread_local bool inRealtimeSection = false;

// x87 control word: exception masks (bits 0-5), precision control (bits 8-9, 3 = 64-bit mantissa) and
// rounding control (bits 10-11, 0 = nearest). Masked, extended precision, nearest.
constexpr uint16_t kX87Fields = 0x0F3F;
constexpr uint16_t kX87Audio = 0x033F;

// Every SSE exception masked (0x1F80), round to nearest, flush-to-zero (0x8000), denormals-are-zero (0x0040).
constexpr unsigned kMxcsrAudio = 0x9FC0;

} // namespace

void enterRealtimeSection() {
    inRealtimeSection = true;
}

void leaveRealtimeSection() {
    inRealtimeSection = false;
}

bool isInRealtimeSection() {
    return inRealtimeSection;
}

void setAudioFloatingPointMode() {
    uint16_t control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    control = static_cast<uint16_t>((control & ~kX87Fields) | kX87Audio);
    asm volatile("fldcw %0" : : "m"(control));
    asm volatile("fnclex");
    _mm_setcsr(kMxcsrAudio);
}

} // namespace OV::GP
