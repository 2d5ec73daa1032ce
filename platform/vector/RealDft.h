// Real discrete Fourier transform of any length in single precision, over FFTW3, in the packed
// order of the signal-processing kit that the wavetable builder was written for:
//   even n: R0, R(n/2), R1, I1, R2, I2, ..., R(n/2-1), I(n/2-1)
//   odd n:  R0, R1, I1, ..., R((n-1)/2), I((n-1)/2)
// (Rk, Ik the real and imaginary parts of bin k). By default the forward transform is not scaled and
// the inverse divides by n, so inverse(forward(x)) == x; either direction can take its own scale
// instead (as the kit's divide-forward-by-n flag does), applied on the way out at no extra cost.
//
// Set-ups are made once per length and kept for the life of the process in an ordered map; making
// one takes a lock (FFTW's planner is not reentrant), using one does not: any number of threads may
// transform with the same set-up at once. Each transform allocates its scratch buffers, so it is
// not for the audio thread.
#pragma once

#include <cstddef>

namespace OV::PLATFORM {

class RealDft {
public:
    // The set-up for length n, made on first use; null for n == 0 or when FFTW cannot plan it.
    static const RealDft* forLength(std::size_t n);

    std::size_t length() const { return n; }

    // In place on n floats; every output value is multiplied by scale. False only when scratch
    // memory cannot be had; data is then unchanged.
    bool forward(float* data, float scale = 1.0f) const;
    bool inverse(float* data) const { return inverse(data, 1.0f / static_cast<float>(n)); }
    bool inverse(float* data, float scale) const;

    RealDft(const RealDft&) = delete;
    RealDft& operator=(const RealDft&) = delete;
    ~RealDft();

private:
    explicit RealDft(std::size_t length);

    std::size_t n;
    // fftwf_plan, kept opaque so that callers need not see FFTW's header.
    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;
};

} // namespace OV::PLATFORM
