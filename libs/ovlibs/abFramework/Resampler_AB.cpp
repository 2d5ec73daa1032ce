// Block resampler (see header). Every mode but the copy runs one loop: before each output sample
// the input samples the step asks for enter each channel's history ring, then the output is the dot
// product of the newest window of the history with the weights of the current phase, four at a time.
// The history ring is stored twice in a row so the window is always one contiguous run.
#include "abFramework/Resampler_AB.h"

#include "platform/vector/Float4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace OV::AB {

namespace {

using OV::DSP::Float4;

// Output samples that the history may run ahead of (a call bringing more input than its outputs use).
constexpr int32_t historySlack = 64;

// Changed on the main thread only (construction and destruction of resamplers).
float* zeroBuffer = nullptr;
int32_t zeroBufferUsers = 0;

constexpr double quality0[2][6] = {{1, 0, -2.5, 1.5, 0, 0}, {2, -4, 2.5, -0.5, 0, 0}};
constexpr double quality1[3][6] = {{1, 0, -2.33333325, 1.33333337, 0, 0},
                                   {2.5, -4.91666651, 3.0, -0.583333313, 0, 0},
                                   {-1.5, 1.75, -0.666666687, 0.0833333358, 0, 0}};
constexpr double quality2[4][6] = {
    {1, 0, -1.87302399, -0.0835108012, 1.57484603, -0.618311226},
    {0.451441675, 3.10433793, -8.84603691, 7.73408079, -2.81585836, 0.372034907},
    {9.00938606, -21.7275257, 19.6527004, -8.48140812, 1.76715064, -0.14338401},
    {-5.90981865, 10.3496838, -6.88088322, 2.20463395, -0.343589604, 0.0209644325}};

double binomial(int32_t n, int32_t k) {
    double r = 1.0;
    for (int32_t i = 1; i <= k; ++i)
        r = r * double(n - k + i) / double(i);
    return r;
}

// Coefficients in f of p(a + b f), p given in ascending powers up to `order`.
void composeLinear(const double* p, int32_t order, double a, double b, double* out) {
    for (int32_t k = 0; k <= order; ++k) {
        double sum = 0.0;
        for (int32_t j = k; j <= order; ++j)
            sum += p[j] * binomial(j, k) * std::pow(a, j - k);
        out[k] = sum * std::pow(b, k);
    }
}

} // namespace

double besselI0(double x) {
    const double ax = std::fabs(x);
    if (ax < 3.75) {
        const double t = (x / 3.75) * (x / 3.75);
        return 1.0 +
               t * (3.5156229 +
                    t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
    }
    const double t = 3.75 / ax;
    return std::exp(ax) / std::sqrt(ax) *
           (0.39894228 +
            t * (0.01328592 +
                 t * (0.00225319 +
                      t * (-0.00157565 +
                           t * (0.00916281 + t * (-0.02057706 +
                                                  t * (0.02635537 + t * (-0.01647633 + t * 0.00392377))))))));
}

double kaiserSinc(double x) {
    if (x == 0.0) return 1.0;
    // The zeros of the sinc are exact, so a phase-0 row is a pure copy of its centre sample.
    if (std::fabs(x) >= 8.0 || x == std::round(x)) return 0.0;
    const double px = std::numbers::pi * x;
    const double r = x / 8.0;
    return std::sin(px) / px * besselI0(8.0 * std::sqrt(1.0 - r * r)) / besselI0(8.0);
}

const PolynomialKernel& PolynomialKernel::forQuality(int32_t quality) {
    static const PolynomialKernel kernels[3] = {{4, 3, quality0}, {6, 3, quality1}, {8, 5, quality2}};
    return kernels[std::clamp(quality, 0, 2)];
}

double PolynomialKernel::operator()(double x) const {
    const double ax = std::fabs(x);
    const int32_t segment = int32_t(ax);
    if (segment >= points / 2) return 0.0;
    double v = 0.0;
    for (int32_t k = order; k >= 0; --k)
        v = v * ax + segments[segment][k];
    return v;
}

Resampler::Resampler() {
    if (zeroBufferUsers++ == 0) zeroBuffer = new float[zeroBufferFrames]();
}

Resampler::~Resampler() {
    if (--zeroBufferUsers == 0) {
        delete[] zeroBuffer;
        zeroBuffer = nullptr;
    }
}

void Resampler::releaseAll() {
    mode_ = modeNone;
    rows_.clear();
    boundaries_.clear();
    before_.clear();
    after_.clear();
    weights_.clear();
    histories_.clear();
    active_.clear();
    activeCount_ = 0;
    taps_ = groups_ = ring_ = writeIndex_ = 0;
    factor_ = 1;
    gain_ = 1.0f;
    delay_ = 0;
    delayMs_ = 0.0f;
}

void Resampler::configure(uint32_t source, uint32_t destination, uint32_t channels, int32_t quality) {
    if (mode_ != modeNone && source == sourceRate_ && destination == destinationRate_ &&
        channels == channels_)
        return;
    releaseAll();
    sourceRate_ = source;
    destinationRate_ = destination;
    channels_ = channels;
    pending_ = 1;
    phase_ = 0;
    if (source == 0 || destination == 0) {
        ratio_ = 0.0f;
        return;
    }
    ratio_ = float(double(destination) / double(source));
    if (source >= destination) {
        whole_ = source / destination;
        numerator_ = source % destination;
    } else {
        whole_ = 0;
        numerator_ = source;
    }
    denominator_ = destination;

    if (source == destination) {
        mode_ = modeCopy;
        return;
    }
    if (destination % source == 0) {
        factor_ = int32_t(destination / source);
        mode_ = factor_ == 2 ? modeUp2 : modeUpInteger;
        whole_ = 0;
        numerator_ = 1;
        denominator_ = uint32_t(factor_);
        prepareIntegerMode();
    } else if (source % destination == 0) {
        factor_ = int32_t(source / destination);
        mode_ = factor_ == 2 ? modeDown2 : modeDownInteger;
        prepareIntegerMode();
    } else {
        mode_ = modePolynomial;
        preparePolynomialMode(quality);
    }
    ring_ = groups_ * 4 + historySlack;
    histories_.assign(channels_, std::vector<float>(size_t(ring_) * 2, 0.0f));
    active_.assign(channels_, Active{});
    weights_.assign(size_t(groups_) * 4, 0.0f);
}

void Resampler::prepareIntegerMode() {
    const int32_t f = factor_;
    const bool up = mode_ == modeUpInteger || mode_ == modeUp2;
    taps_ = up ? 16 : 16 * f;
    groups_ = taps_ / 4;
    delay_ = up ? 8 : 8 * f;
    gain_ = up ? 1.0f : ratio_;
    // Window sample t is x[newest - taps + 1 + t]; the output sits `delay` samples behind the newest,
    // plus the phase c / f of the up modes.
    const int32_t rows = up ? f : 1;
    rows_.assign(size_t(rows) * size_t(taps_), 0.0f);
    for (int32_t c = 0; c < rows; ++c)
        for (int32_t t = 0; t < taps_; ++t) {
            const double distance = up ? double(c) / f + 7.0 - t : double(8 * f - 1 - t) / f;
            rows_[size_t(c) * size_t(taps_) + size_t(t)] = float(kaiserSinc(distance));
        }
}

void Resampler::preparePolynomialMode(int32_t quality) {
    const PolynomialKernel& kernel = PolynomialKernel::forQuality(quality);
    const int32_t points = kernel.points;
    order_ = kernel.order;
    double halfWidth = points / 2.0;
    double s = 1.0;
    if (destinationRate_ > sourceRate_) {
        taps_ = points;
    } else {
        // Stretched by 1 / ratio so that it low-passes at the destination's Nyquist frequency.
        s = double(destinationRate_) / double(sourceRate_);
        taps_ = int32_t(std::ceil(double(sourceRate_) * points / double(destinationRate_)));
        halfWidth = points / (2.0 * s);
    }
    scale_ = float(s);
    delay_ = int32_t(std::lround(halfWidth));
    delayMs_ = float(halfWidth / double(sourceRate_) * 1000.0);
    groups_ = (taps_ + 3) / 4;
    const int32_t padding = groups_ * 4 - taps_;
    const int32_t terms = order_ + 1;
    boundaries_.assign(size_t(groups_) * 4, 2.0f);
    before_.assign(size_t(groups_) * size_t(terms) * 4, 0.0f);
    after_.assign(size_t(groups_) * size_t(terms) * 4, 0.0f);
    // Tap t (after the zero padding at the oldest end) reads x[k] with tau - k = f + c at phase f, so
    // its kernel argument |u| = |f + c| s moves linearly with f and crosses at most one segment knot.
    for (int32_t t = 0; t < taps_; ++t) {
        const int32_t slot = t + padding;
        const int32_t g = slot / 4, lane = slot % 4;
        const int32_t c = taps_ - 1 - t - delay_;
        const double a = c >= 0 ? c * s : -c * s;
        const double b = c >= 0 ? s : -s;
        int32_t first;
        double boundary;
        if (b > 0) {
            first = int32_t(std::floor(a));
            boundary = (first + 1 - a) / b;
        } else {
            first = int32_t(std::ceil(a)) - 1;
            boundary = (a - first) / -b;
        }
        const int32_t second = b > 0 ? first + 1 : first - 1;
        double coefficients[6] = {};
        const auto store = [&](int32_t segment, std::vector<float>& table) {
            if (segment < 0 || segment >= points / 2) return;
            composeLinear(kernel.segments[segment], order_, a, b, coefficients);
            for (int32_t k = 0; k < terms; ++k)
                table[(size_t(g) * size_t(terms) + size_t(k)) * 4 + size_t(lane)] =
                    float(coefficients[k] * s);
        };
        store(first, before_);
        if (boundary < 1.0) {
            boundaries_[size_t(g) * 4 + size_t(lane)] = float(boundary);
            store(second, after_);
        }
    }
}

uint32_t Resampler::outputFramesFor(uint32_t n) const {
    if (mode_ == modeNone) return 0;
    if (mode_ == modeCopy) return n;
    const int64_t step = int64_t(whole_) * denominator_ + numerator_;
    const int64_t reach = (int64_t(n) - pending_ + 1) * denominator_ - phase_;
    if (reach <= 0 || step <= 0) return 0;
    return uint32_t((reach + step - 1) / step);
}

void Resampler::advanceWithoutData(uint32_t n, uint32_t m) {
    if (mode_ == modeNone || mode_ == modeCopy) return;
    const uint64_t x = uint64_t(numerator_) * m;
    uint64_t carries = x / denominator_;
    phase_ += uint32_t(x - carries * denominator_);
    if (phase_ >= denominator_) {
        phase_ -= denominator_;
        ++carries;
    }
    const int64_t consumed = int64_t(m) * whole_ + pending_ + int64_t(carries);
    pending_ = int32_t(std::max<int64_t>(consumed - int64_t(n), -historySlack));
}

void Resampler::pushInput(uint32_t position) {
    const int32_t w = writeIndex_;
    for (uint32_t i = 0; i < activeCount_; ++i) {
        Active& a = active_[i];
        const float v = a.missing ? a.input[position % zeroBufferFrames] : a.input[position];
        a.history[w] = v;
        a.history[w + ring_] = v;
    }
    writeIndex_ = w + 1 == ring_ ? 0 : w + 1;
}

void Resampler::computeOutput(uint32_t position, int32_t lag) {
    const float* weights = weights_.data();
    if (mode_ == modePolynomial) {
        const Float4 f(float(double(phase_) / double(denominator_)));
        const size_t terms = size_t(order_) + 1;
        for (int32_t g = 0; g < groups_; ++g) {
            const OV::DSP::Mask4 second = f >= Float4::loadUnaligned(&boundaries_[size_t(g) * 4]);
            const float* b = &before_[size_t(g) * terms * 4];
            const float* a = &after_[size_t(g) * terms * 4];
            Float4 w = OV::DSP::select(second, Float4::loadUnaligned(a + (terms - 1) * 4),
                                       Float4::loadUnaligned(b + (terms - 1) * 4));
            for (size_t k = terms - 1; k-- > 0;)
                w = w * f + OV::DSP::select(second, Float4::loadUnaligned(a + k * 4),
                                            Float4::loadUnaligned(b + k * 4));
            w.storeUnaligned(&weights_[size_t(g) * 4]);
        }
    } else if (mode_ == modeUpInteger || mode_ == modeUp2) {
        weights = &rows_[size_t(phase_) * size_t(taps_)];
    } else {
        weights = rows_.data();
    }
    const int32_t length = groups_ * 4;
    const int32_t newest = writeIndex_ - 1 + ring_;
    const int32_t start = newest - lag - length + 1;
    for (uint32_t i = 0; i < activeCount_; ++i) {
        const float* window = active_[i].history + start;
        Float4 sum = Float4::zero();
        for (int32_t g = 0; g < groups_; ++g)
            sum += Float4::loadUnaligned(weights + g * 4) * Float4::loadUnaligned(window + g * 4);
        active_[i].output[position] = OV::DSP::horizontalSum(sum) * gain_;
    }
}

void Resampler::convert(uint32_t n, uint32_t m) {
    uint32_t in = 0;
    for (uint32_t out = 0; out < m; ++out) {
        for (; pending_ > 0 && in < n; ++in, --pending_)
            pushInput(in);
        // Short of input (a caller asking for more than the input completes) the output is taken
        // from the newest window.
        computeOutput(out, pending_ < 0 ? -pending_ : 0);
        phase_ += numerator_;
        if (phase_ >= denominator_) {
            phase_ -= denominator_;
            ++pending_;
        }
        pending_ += int32_t(whole_);
    }
    for (; in < n; ++in) {
        pushInput(in);
        --pending_;
    }
    // History beyond the slack is gone; the stream jumps rather than read outside the ring.
    if (pending_ < -historySlack) pending_ = -historySlack;
}

void Resampler::process(PortBlockList& source, PortBlockList& destination, int32_t inputFrames) {
    const uint32_t n = inputFrames < 0 ? source.currentFrames() : uint32_t(inputFrames);
    const uint32_t m = destination.currentFrames();
    if (n + m == 0 || mode_ == modeNone) return;
    const size_t blocks = std::min(source.size(), destination.size());
    if (mode_ == modeCopy) {
        for (size_t b = 0; b < blocks; ++b)
            destination.block(b).copyFrom(source.block(b), 0, 0, source.block(b).frameCount());
        return;
    }

    activeCount_ = 0;
    uint32_t index = 0;
    for (size_t b = 0; b < source.size() && index < channels_; ++b) {
        AudioBlock& from = source.block(b);
        AudioBlock* to = b < blocks ? &destination.block(b) : nullptr;
        for (uint32_t c = 0; c < from.channelCount() && index < channels_; ++c, ++index) {
            float* history = histories_[index].data();
            float* output = to ? to->channel(c) : nullptr;
            const bool active = !from.isSilent() && from.channels() && !from.isChannelDisabled(c) && output;
            if (!active) {
                std::fill(histories_[index].begin(), histories_[index].end(), 0.0f);
                continue;
            }
            Active& a = active_[activeCount_++];
            a.input = from.channel(c);
            a.missing = !a.input;
            if (a.missing) a.input = zeroBuffer;
            a.output = output;
            a.history = history;
            a.block = to;
            a.channel = c;
            to->beginWrite(c);
        }
    }
    // The rest of the configured channels have no block this time: they start from silence later.
    for (; index < channels_; ++index)
        std::fill(histories_[index].begin(), histories_[index].end(), 0.0f);

    if (activeCount_ == 0)
        advanceWithoutData(n, m);
    else
        convert(n, m);

    for (uint32_t i = 0; i < activeCount_; ++i)
        active_[i].block->endWrite(active_[i].channel);
    for (size_t b = 0; b < blocks; ++b) {
        AudioBlock& from = source.block(b);
        AudioBlock& to = destination.block(b);
        // Markers keep their place; their values and the block time are rescaled by the ratio.
        const BlockMarkers marks = from.markers();
        BlockMarkers& target = to.markers();
        target.clear();
        const int64_t first = from.frameOffset(), last = first + from.frameCount();
        for (uint32_t i = 0; i < marks.count(); ++i) {
            const BlockMarker& mark = marks.entries[i];
            if (mark.position < first || mark.position > last) continue;
            target.append(mark.position, int32_t(std::lround(double(mark.value) * ratio_)));
        }
        target.time = marks.time * ratio_;
    }
}

} // namespace OV::AB
