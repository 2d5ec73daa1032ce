// One wavetable as the oscillator kernels read it: for every frame a stack of band-limited
// single-cycle waves (mip levels), one per octave of playback pitch, all in one block with a header
// of fixed layout so that a kernel finds a level by two table reads (frame pointer, level offset).
// Built once by the start-up loader, read-only afterwards; readers take no locks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace OV::HALVION {

struct WavetableLevel {
    // Floats from the frame start to the level's first sample (past its leading guard sample).
    int32_t offset;
    float length;
};

// The start of a table's block, 16-byte aligned. The frame table follows it directly: one pointer
// per frame and a copy of the last one, so interpolating between frame k and k + 1 needs no test
// at the last frame. Frames follow the frame table, frameFloats apart, and behind the last frame lies
// a copy of it: frame k + 1 is always frameFloats past frame k, so that a morphing read of one lane
// finds both frames from one offset (a second load at a fixed distance) in the one layout the
// single-frame reads use as well.
struct WavetableHeader {
    static constexpr int32_t levelCount = 16; // levels -1 to 14

    alignas(16) float referencePitch[4];
    float lastFrame;
    float coarseTune;
    float linSlope;
    float linOffset;
    int32_t singleSource;
    // Differs between any two layouts a process ever gives a table (every allocate() takes a new
    // one), so a reader that keeps level offsets or frame pointers of a table can tell, by this and
    // the header's address, that the block it looked them up in is the one it reads; a rebuild in
    // place may land at the same address.
    uint32_t generation;
    WavetableLevel levels[levelCount];
    // Floats from one frame's start to the next one's (and from the last frame to its copy).
    int32_t frameFloats;

    const WavetableLevel& level(int32_t l) const { return levels[l + 1]; }
    float* const* frames() const { return reinterpret_cast<float* const*>(this + 1); }
};

// The pitch in octaves (relative to the oscillator's reference) at which the top level plays.
inline constexpr float wavetableTopPitch = 11.982f;

class Wavetable {
public:
    static constexpr int32_t topLevel = 14;

    Wavetable() = default;
    Wavetable(const Wavetable&) = delete;
    Wavetable& operator=(const Wavetable&) = delete;

    // Frees any previous block and lays out `frames` frames; false when the sizes are refused.
    bool allocate(int32_t frames, int32_t maxSize, int32_t minSize, int32_t oversample);
    // One wave per frame (each a power of two of at least 4 samples). The waves are transformed in
    // place. pitchOctaves below -1000 means "no reference pitch given".
    bool buildFromFrames(std::vector<std::vector<float>>& frameWaves, double pitchOctaves, int32_t maxSize,
                         int32_t minSize, int32_t oversample, int32_t layoutHint, int32_t attenuationCurve);
    // Waves cut into framesPerWave frames; wave 0 is the finest resolution and each next wave has
    // frames of half the length, supplying the levels its resolution carries.
    bool buildFromCutWaves(std::vector<std::vector<float>>& waves, double pitchOctaves, int32_t framesPerWave,
                           int32_t maxSize, int32_t minSize, int32_t oversample, int32_t layoutHint,
                           int32_t attenuationCurve, bool reverseIndex);
    // Levels firstLevel..lastLevel of a frame from a packed spectrum (harmonic amplitudes).
    bool buildLevels(int32_t frame, const std::vector<float>& spectrum, int32_t firstLevel, int32_t lastLevel,
                     int32_t attenuationCurve);
    void setCoarseTune(float octaves);
    // The interpolation ramp between start and full octaves below the top pitch.
    void setLinearRange(float start, float full);
    void release();

    bool isEmpty() const { return header_ == nullptr; }
    const WavetableHeader* header() const { return header_; }
    int32_t frameCount() const { return frames_; }
    int32_t frameFloats() const { return frameFloats_; }
    int32_t log2Max() const { return log2Max_; }
    int32_t log2Min() const { return log2Min_; }
    int32_t log2Oversample() const { return log2Oversample_; }
    size_t blockBytes() const { return blockBytes_; }
    // Level 0-14 of a frame and its length, or null outside the table.
    const float* levelData(int32_t frame, int32_t level) const;
    int32_t levelLength(int32_t level) const;

    // The largest sizes a table may have, so that a folder's few bytes of settings cannot make
    // start-up allocate gigabytes or run transforms of millions of points: Max up to 65536 samples
    // (the top level 14 of the level table), Oversample up to 16, and a level of at most 2^17
    // floats (Max 65536 oversampled twice).
    static constexpr int32_t maxSizeLimit = 65536;
    static constexpr int32_t oversampleLimit = 16;
    static constexpr int32_t levelLengthLimit = 1 << 17;
    // The ceiling on one table's block; larger requests are refused rather than attempted.
    static constexpr size_t maxBlockBytes = size_t{256} << 20;

private:
    void setReferencePitch(double pitchOctaves);

    std::unique_ptr<uint8_t[]> block;
    size_t blockBytes_ = 0;
    WavetableHeader* header_ = nullptr;
    int32_t frames_ = 0;
    int32_t frameFloats_ = 0;
    int32_t log2Max_ = 0;
    int32_t log2Min_ = 0;
    int32_t log2Oversample_ = 0;
};

} // namespace OV::HALVION
