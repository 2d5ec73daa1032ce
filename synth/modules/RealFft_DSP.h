// The wavetable builder's in-place real DFT of a power-of-two length, in the packed order
// (DC, Nyquist, then the real and imaginary parts of bins 1 upward). The forward spectrum is scaled
// so that it reads as harmonic amplitudes whatever the length: a cycle k*cos + l*sin of bin b gives
// value 2b = k and value 2b + 1 = -l, and the Nyquist term is dropped. The inverse takes the same
// order, so a spectrum taken at one length can be played back at any other.
// Set-ups come from the vector layer's per-length cache; not for the audio thread (it allocates).
#pragma once

#include <cstdint>

namespace OV::HALVION {

// Nothing for log2Size < 1. False when the transform could not run (no set-up or no memory).
bool realFftInPlace(float* buffer, int32_t log2Size, bool forward);

} // namespace OV::HALVION
