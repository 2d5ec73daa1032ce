// Coefficient tables of the decimating low-pass filter that brings oversampled voices back to the
// host rate: a Kaiser-windowed sinc (N = 24, beta = 8) sampled at the distances each ratio needs.
// Filled once by the start-up table loader before any engine plays, read without locks afterwards.
#pragma once

#include <cstdint>

namespace OV::HALVION {

inline constexpr int32_t taps2Count = 12;
inline constexpr int32_t taps3Count = 24;
inline constexpr int32_t taps4Count = 36;
inline constexpr int32_t taps32Count = 12;

// Weights of the frames at distances 1, 2, 3, ... from the output instant, multiples of the factor
// left out (the sinc is 0 there); see the decimation step for the exact pairing.
alignas(16) extern float taps2[taps2Count];
alignas(16) extern float taps3[taps3Count];
alignas(16) extern float taps4[taps4Count];
// Factor 3/2: outputs that fall on an internal frame, and outputs half-way between two frames.
alignas(16) extern float taps32Even[taps32Count];
alignas(16) extern float taps32Odd[taps32Count];
// The same weights each in four lanes, for the decimation step's four-lane multiply.
alignas(16) extern float tapLanes2[taps2Count][4];
alignas(16) extern float tapLanes3[taps3Count][4];
alignas(16) extern float tapLanes4[taps4Count][4];
alignas(16) extern float tapLanes32Even[taps32Count][4];
alignas(16) extern float tapLanes32Odd[taps32Count][4];
// The weight at distance 0 (the table's scale) in four lanes.
alignas(16) extern float centre2[4];
alignas(16) extern float centre3[4];
alignas(16) extern float centre4[4];
alignas(16) extern float centre32[4];

// Modified Bessel function of the first kind, order 0 (Abramowitz and Stegun 9.8.1 and 9.8.2).
double besselI0(double x);
// sinc(t) * I0(beta * sqrt(1 - (2t/N)^2)) / I0(beta), with sinc(t) = 1 for |pi t| <= 1e-10.
double kaiserSinc(double n, double beta, double t);

// Fills the five tables, their four-lane copies and the four centre constants. Idempotent.
void buildOversamplingTables();

} // namespace OV::HALVION
