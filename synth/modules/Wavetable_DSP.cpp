// Wavetable layout and the band-limiting of its mip levels: a frame's spectrum is cut to the
// harmonics a level can carry without aliasing at its octave, optionally rolled off, and transformed
// back at the level's length.
#include "synth/modules/Wavetable_DSP.h"

#include "synth/modules/RealFft_DSP.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

namespace OV::HALVION {

namespace {

// Gains in dB of the kept harmonics of levels 0-5; the lowest levels (highest notes) carry the
// fewest harmonics, and a gentle roll-off there tames the brightness jump between octaves.
constexpr float attenuationDb[2][6] = {
    {-6.0f, -4.0f, -2.0f, -1.0f, -0.5f, 0.0f},
    {-6.0f, -5.0f, -4.0f, -3.0f, -2.0f, -1.0f},
};

// Curves 1 and 2 pick a row of the table; any other curve, and any level above 5, gives unity.
// Decibels become an amplitude factor through 10^(dB/20), so curve 1 at level 0 yields 10^(-0.3),
// about 0.5.
float levelGain(int32_t curve, int32_t level) {
    if ((curve != 1 && curve != 2) || level < 0 || level > 5) return 1.0f;
    return std::pow(10.0f, attenuationDb[curve - 1][level] / 20.0f);
}

int32_t exponentOf(uint64_t powerOfTwo) {
    return static_cast<int32_t>(std::countr_zero(powerOfTwo));
}

bool isPowerOfTwo(int64_t v) {
    return v > 0 && std::has_single_bit(static_cast<uint64_t>(v));
}

// Transforms every frame in place and clears its DC and Nyquist terms.
bool toSpectrum(float* frame, int32_t exponent) {
    if (!realFftInPlace(frame, exponent, true)) return false;
    // Slot 1 holds the Nyquist term of this length; buildLevels reuses the slots at other lengths,
    // where it would turn up as a different harmonic.
    frame[0] = 0.0f;
    frame[1] = 0.0f;
    return true;
}

// Layout stamps: 0 is never given, so a reader's zeroed stamp matches no table.
std::atomic<uint32_t> nextGeneration{0};

} // namespace

void Wavetable::release() {
    block.reset();
    blockBytes_ = 0;
    header_ = nullptr;
    frames_ = 0;
    frameFloats_ = 0;
}

bool Wavetable::allocate(int32_t frames, int32_t maxSize, int32_t minSize, int32_t oversample) {
    // Releasing first means that a refused request leaves the table empty, not holding its former
    // contents.
    release();
    if (!isPowerOfTwo(maxSize) || !isPowerOfTwo(minSize) || !isPowerOfTwo(oversample) || frames <= 0)
        return false;
    const int32_t lMax = exponentOf(static_cast<uint64_t>(maxSize));
    const int32_t lMin = exponentOf(static_cast<uint64_t>(minSize));
    const int32_t lOver = exponentOf(static_cast<uint64_t>(oversample));
    // The top level is lMax - 2, since level L carries 4 << L packed floats; 4 is therefore the
    // smallest size and 65536 the largest (16 - 2 = 14).
    if (lMin <= 1 || lMax < lMin || lMax - 2 > topLevel) return false;
    if (oversample > oversampleLimit || (int64_t{1} << (lOver + lMax)) > levelLengthLimit) return false;

    // One level per octave from maxSize down to 4, none stored shorter than minSize, each with
    // five guard floats. For 2048, 256 and no oversampling: 2053 + 1029 + 517 + 7 * 261 = 5426.
    uint64_t floatsPerFrame = 0;
    for (int32_t e = lMax; e >= 2; --e)
        floatsPerFrame += (uint64_t{1} << (lOver + std::max(e, lMin))) + 5;
    const uint64_t fixedBytes =
        sizeof(WavetableHeader) + (static_cast<uint64_t>(frames) + 1) * sizeof(float*);
    // The frames and the copy of the last one behind them.
    const uint64_t dataBytes = (static_cast<uint64_t>(frames) + 1) * floatsPerFrame * sizeof(float);
    const uint64_t bytes = fixedBytes + dataBytes + alignof(WavetableHeader);
    if (bytes > maxBlockBytes) return false;

    block.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
    if (!block) return false;
    std::memset(block.get(), 0, static_cast<size_t>(bytes));
    blockBytes_ = static_cast<size_t>(bytes);
    const uintptr_t raw = reinterpret_cast<uintptr_t>(block.get());
    const uintptr_t aligned =
        (raw + alignof(WavetableHeader) - 1) & ~(uintptr_t{alignof(WavetableHeader)} - 1);
    header_ = new (reinterpret_cast<void*>(aligned)) WavetableHeader{};
    frames_ = frames;
    frameFloats_ = static_cast<int32_t>(floatsPerFrame);
    log2Max_ = lMax;
    log2Min_ = lMin;
    log2Oversample_ = lOver;

    for (float& lane : header_->referencePitch)
        lane = wavetableTopPitch;
    header_->lastFrame = static_cast<float>(frames - 1);
    header_->coarseTune = 0.0f;
    // Slope 0 and offset 1 make the ramp slope * pitch + offset a constant 1 until setLinearRange
    // is called.
    header_->linSlope = 0.0f;
    header_->linOffset = 1.0f;
    header_->singleSource = 1;
    // Relaxed order is enough because only the uniqueness of the number matters. When the counter
    // wraps, fetch_add returns 0xFFFFFFFF, the sum is 0 and the loop takes 1 instead.
    do
        header_->generation = nextGeneration.fetch_add(1, std::memory_order_relaxed) + 1;
    while (header_->generation == 0);

    float** table = reinterpret_cast<float**>(header_ + 1);
    float* data = reinterpret_cast<float*>(table + frames + 1);
    for (int32_t k = 0; k < frames; ++k)
        table[k] = data + static_cast<size_t>(k) * floatsPerFrame;
    // The extra entry points at the last frame itself, not at the data copy behind it, which
    // buildLevels fills.
    table[frames] = table[frames - 1];
    header_->frameFloats = static_cast<int32_t>(floatsPerFrame);

    // Largest level first, each behind the previous one's samples and five guards.
    const int32_t top = lMax - 2;
    // Offset 1 leaves room for the first level's guard at samples[-1]. With the sizes 2048, 256
    // and 1, level 9 starts at 1 and level 8 at 2054: floats 2049 to 2052 trail level 9 and 2053
    // leads level 8.
    int32_t offset = 1;
    for (int32_t level = top; level >= 0; --level) {
        const int32_t length = 1 << (lOver + std::max(level + 2, lMin));
        header_->levels[level + 1] = {offset, static_cast<float>(length)};
        offset += length + 5;
    }
    // Levels above the top share its storage, so building one of them rewrites the same samples
    // and the last one built decides what they hold.
    for (int32_t level = top + 1; level <= topLevel; ++level)
        header_->levels[level + 1] = header_->levels[top + 1];
    header_->levels[0] = header_->levels[1];
    return true;
}

int32_t Wavetable::levelLength(int32_t level) const {
    if (header_ == nullptr || level < -1 || level > topLevel) return 0;
    return static_cast<int32_t>(header_->level(level).length);
}

const float* Wavetable::levelData(int32_t frame, int32_t level) const {
    if (header_ == nullptr || frame < 0 || frame >= frames_ || level < -1 || level > topLevel) return nullptr;
    return header_->frames()[frame] + header_->level(level).offset;
}

// Each level starts from a fresh copy of the spectrum, because the inverse transform overwrites
// its input with samples. A failed transform returns at once with earlier levels already
// rewritten; both builders then release the table.
bool Wavetable::buildLevels(int32_t frame, const std::vector<float>& spectrum, int32_t firstLevel,
                            int32_t lastLevel, int32_t attenuationCurve) {
    if (header_ == nullptr || frame < 0 || frame >= frames_ || firstLevel < 0 || lastLevel > topLevel ||
        lastLevel < firstLevel)
        return false;
    float* frameStart = header_->frames()[frame];
    for (int32_t level = firstLevel; level <= lastLevel; ++level) {
        const WavetableLevel& entry = header_->level(level);
        const int32_t n = static_cast<int32_t>(entry.length);
        float* samples = frameStart + entry.offset;
        // Two packed floats make one harmonic and the first pair is the cleared DC and Nyquist, so
        // level 0 keeps 4 floats for harmonic 1 alone and level 1 keeps 8 for harmonics 1 to 3. A
        // shorter source or level limits this further.
        const size_t keep = std::min({size_t{4} << level, static_cast<size_t>(n), spectrum.size()});
        const float gain = levelGain(attenuationCurve, level);
        for (size_t i = 0; i < keep; ++i)
            samples[i] = spectrum[i] * gain;
        // The zeros stand for the missing harmonics; without them, samples left by an earlier
        // build of the same storage would be transformed as coefficients.
        std::fill(samples + keep, samples + n, 0.0f);
        if (!realFftInPlace(samples, exponentOf(static_cast<uint64_t>(n)), false)) return false;
        // Wrapped copies let an interpolator read from one sample before to four after any index
        // without masking it.
        for (int32_t i = 0; i < 4; ++i)
            samples[n + i] = samples[i];
        samples[-1] = samples[n - 1];
        // The copy behind the last frame: the level with its leading guard and its four trailing ones.
        if (frame == frames_ - 1) std::copy(samples - 1, samples + n + 4, samples - 1 + frameFloats_);
    }
    return true;
}

void Wavetable::setReferencePitch(double pitchOctaves) {
    // The comparison is false for NaN too, which then gets the top pitch like an absent value. A
    // pitch of 0 is stored as 8.
    const float pitch = pitchOctaves > -1000.0 ? static_cast<float>(pitchOctaves + 8.0) : wavetableTopPitch;
    for (float& lane : header_->referencePitch)
        lane = pitch;
}

bool Wavetable::buildFromFrames(std::vector<std::vector<float>>& frameWaves, double pitchOctaves,
                                int32_t maxSize, int32_t minSize, int32_t oversample,
                                [[maybe_unused]] int32_t layoutHint, int32_t attenuationCurve) {
    // The caller's waves become spectra here, even when a later step fails, so the same vectors
    // must not be passed in again.
    for (auto& wave : frameWaves) {
        if (wave.size() < 4 || !isPowerOfTwo(static_cast<int64_t>(wave.size()))) return false;
        if (!toSpectrum(wave.data(), exponentOf(wave.size()))) return false;
    }
    if (frameWaves.size() > static_cast<size_t>(INT32_MAX)) return false;
    if (!allocate(static_cast<int32_t>(frameWaves.size()), maxSize, minSize, oversample)) return false;
    for (int32_t i = 0; i < frames_; ++i) {
        if (!buildLevels(i, frameWaves[static_cast<size_t>(i)], 0, topLevel, attenuationCurve)) {
            release();
            return false;
        }
    }
    setReferencePitch(pitchOctaves);
    header_->singleSource = 1;
    return true;
}

bool Wavetable::buildFromCutWaves(std::vector<std::vector<float>>& waves, double pitchOctaves,
                                  int32_t framesPerWave, int32_t maxSize, int32_t minSize, int32_t oversample,
                                  [[maybe_unused]] int32_t layoutHint, int32_t attenuationCurve,
                                  bool reverseIndex) {
    if (waves.empty() || framesPerWave <= 0) return false;
    std::vector<int32_t> exponents;
    for (auto& wave : waves) {
        const size_t frameLength = wave.size() / static_cast<size_t>(framesPerWave);
        if (frameLength < 4 || wave.size() % static_cast<size_t>(framesPerWave) != 0 ||
            !isPowerOfTwo(static_cast<int64_t>(frameLength)))
            return false;
        const int32_t exponent = exponentOf(frameLength);
        for (int32_t j = 0; j < framesPerWave; ++j)
            if (!toSpectrum(wave.data() + static_cast<size_t>(j) * frameLength, exponent)) return false;
        exponents.push_back(exponent);
    }
    if (!allocate(framesPerWave, maxSize, minSize, oversample)) return false;

    const int32_t e0 = exponents[0];
    const size_t lastWave = waves.size() - 1;
    std::vector<float> spectrum;
    for (size_t i = 0; i < waves.size(); ++i) {
        const int32_t exponent = exponents[i];
        // Each wave must have frames half as long as the one before: exponents 11, 10, 9 pass, 11,
        // 9 do not.
        if (exponent != e0 - static_cast<int32_t>(i)) {
            release();
            return false;
        }
        int32_t top = exponent - 2;
        if (top > topLevel) {
            if (i != 0) continue;
            top = topLevel;
        }
        if (top < 0) {
            if (i != lastWave) continue;
            top = 0;
        }
        // A wave supplies the one level its length matches; the first also covers the levels above
        // and the last those below. Exponents 11, 10 and 9 build levels 9 to 14, 8, and 0 to 7.
        int32_t first = top;
        int32_t last = top;
        if (i == 0) last = topLevel;
        if (i == lastWave) first = 0;
        const size_t frameLength = size_t{1} << exponent;
        for (int32_t j = 0; j < framesPerWave; ++j) {
            const float* source = waves[i].data() + static_cast<size_t>(j) * frameLength;
            spectrum.assign(source, source + frameLength);
            const int32_t index = reverseIndex ? framesPerWave - 1 - j : j;
            if (!buildLevels(index, spectrum, first, last, attenuationCurve)) {
                release();
                return false;
            }
        }
    }
    setReferencePitch(pitchOctaves);
    header_->singleSource = waves.size() == 1 ? 1 : 0;
    return true;
}

void Wavetable::setCoarseTune(float octaves) {
    if (header_ != nullptr) header_->coarseTune = octaves;
}

void Wavetable::setLinearRange(float start, float full) {
    if (header_ == nullptr) return;
    const float startPitch = wavetableTopPitch - start;
    const float fullPitch = wavetableTopPitch - full;
    // Equal ends would divide by zero, so the former ramp stays. With start 2 and full 4 the
    // pitches are 9.982 and 7.982, giving slope -0.5 and offset 4.991: 0 at the start pitch, 1 at
    // the full one.
    if (fullPitch == startPitch) return;
    header_->linSlope = 1.0f / (fullPitch - startPitch);
    header_->linOffset = -header_->linSlope * startPitch;
}

} // namespace OV::HALVION
