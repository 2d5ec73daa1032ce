// FFTW3 (single precision) behind the kit-style packed real DFT. FFTW's half-complex r2c output is
// repacked here; the plans are made on buffers of the plan's own and executed on per-call scratch
// buffers (the new-array execute functions), which is what makes concurrent use safe.
#include "platform/vector/RealDft.h"

#include <fftw3.h>

#include <map>
#include <memory>
#include <mutex>

namespace OV::PLATFORM {

namespace {

std::mutex& planMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::size_t, std::unique_ptr<RealDft>>& planCache() {
    static std::map<std::size_t, std::unique_ptr<RealDft>> cache;
    return cache;
}

struct Scratch {
    float* real = nullptr;
    fftwf_complex* spectrum = nullptr;
    explicit Scratch(std::size_t n) {
        real = fftwf_alloc_real(n);
        spectrum = fftwf_alloc_complex(n / 2 + 1);
    }
    ~Scratch() {
        fftwf_free(real);
        fftwf_free(spectrum);
    }
    bool ok() const { return real != nullptr && spectrum != nullptr; }
};

} // namespace

RealDft::RealDft(std::size_t length) : n(length) {
    // FFTW_ESTIMATE plans without timing runs, so a given length always takes the same code path
    // and the tables built from it come out the same on every start.
    Scratch s(n);
    if (!s.ok()) return;
    const int len = static_cast<int>(n);
    forwardPlan = fftwf_plan_dft_r2c_1d(len, s.real, s.spectrum, FFTW_ESTIMATE);
    inversePlan = fftwf_plan_dft_c2r_1d(len, s.spectrum, s.real, FFTW_ESTIMATE);
}

RealDft::~RealDft() {
    std::lock_guard<std::mutex> lock(planMutex());
    if (forwardPlan != nullptr) fftwf_destroy_plan(static_cast<fftwf_plan>(forwardPlan));
    if (inversePlan != nullptr) fftwf_destroy_plan(static_cast<fftwf_plan>(inversePlan));
}

const RealDft* RealDft::forLength(std::size_t n) {
    if (n == 0 || n > static_cast<std::size_t>(1) << 30) return nullptr;
    std::lock_guard<std::mutex> lock(planMutex());
    auto& cache = planCache();
    auto found = cache.find(n);
    if (found == cache.end()) {
        std::unique_ptr<RealDft> made(new RealDft(n));
        if (made->forwardPlan == nullptr || made->inversePlan == nullptr) return nullptr;
        found = cache.emplace(n, std::move(made)).first;
    }
    return found->second.get();
}

bool RealDft::forward(float* data, float scale) const {
    Scratch s(n);
    if (!s.ok()) return false;
    for (std::size_t i = 0; i < n; ++i)
        s.real[i] = data[i];
    fftwf_execute_dft_r2c(static_cast<fftwf_plan>(forwardPlan), s.real, s.spectrum);
    const std::size_t half = n / 2;
    data[0] = s.spectrum[0][0] * scale;
    std::size_t out = 1;
    if (n % 2 == 0) data[out++] = s.spectrum[half][0] * scale;
    const std::size_t lastBin = n % 2 == 0 ? half - 1 : half;
    for (std::size_t k = 1; k <= lastBin; ++k) {
        data[out++] = s.spectrum[k][0] * scale;
        data[out++] = s.spectrum[k][1] * scale;
    }
    return true;
}

bool RealDft::inverse(float* data, float scale) const {
    Scratch s(n);
    if (!s.ok()) return false;
    const std::size_t half = n / 2;
    s.spectrum[0][0] = data[0];
    s.spectrum[0][1] = 0.0f;
    std::size_t in = 1;
    if (n % 2 == 0) {
        s.spectrum[half][0] = data[in++];
        s.spectrum[half][1] = 0.0f;
    }
    const std::size_t lastBin = n % 2 == 0 ? half - 1 : half;
    for (std::size_t k = 1; k <= lastBin; ++k) {
        s.spectrum[k][0] = data[in++];
        s.spectrum[k][1] = data[in++];
    }
    fftwf_execute_dft_c2r(static_cast<fftwf_plan>(inversePlan), s.spectrum, s.real);
    for (std::size_t i = 0; i < n; ++i)
        data[i] = s.real[i] * scale;
    return true;
}

} // namespace OV::PLATFORM
