// Empty base of every object that holds four-lane vector members (the synth engine, its modules and
// smoothers): deriving from it makes the object, and so every `new` of it, 16-byte aligned.
#pragma once

namespace OV::GP::SIMD {

struct alignas(16) Aligner {};

} // namespace OV::GP::SIMD
