// Shared fixture of the voice-module tests: an engine context over a recording instrument and a
// manually ticked timer service with its key-tracking sources, small wavetable and noise lists of the test's
// own in place of the start-up loader's, and memory streams for records.
#pragma once

#include "FakeInstrument.h"
#include "LaneStoreFixture.h"
#include "gp/MemoryStream_GP.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/Glide_DSP.h"
#include "synth/modules/KTRSaturnModulator_DSP.h"
#include "synth/modules/NoiseTable_DSP.h"
#include "synth/modules/Saturn_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/modules/Wavetable_DSP.h"
#include "synth/modules/tests/ReadStreamTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace OV::HALVION {

// Lets the tests print slot ranges in their failure messages.
inline std::ostream& operator<<(std::ostream& out, const SaturnRange& r) {
    return out << "(" << r.offset << ", " << r.scale << ", " << r.lower << ", " << r.upper << ")";
}

} // namespace OV::HALVION

namespace OV::HALVION::TEST {

// The lists the engine context's lookups answer from while a fixture is alive.
struct FakeTables {
    static inline std::vector<std::unique_ptr<Wavetable>> wavetables;
    static inline std::vector<std::unique_ptr<NoiseTable>> noiseTables;

    static const Wavetable* wavetable(int32_t id) {
        return id >= 0 && id < static_cast<int32_t>(wavetables.size()) ? wavetables[id].get() : nullptr;
    }
    static int32_t noiseCount() { return static_cast<int32_t>(noiseTables.size()); }
    static const NoiseTable* noiseTable(int32_t index) {
        return index >= 0 && index < noiseCount() ? noiseTables[index].get() : nullptr;
    }

    // Wavetable i has coarse tune i / 8; noise table i holds i + 3 samples.
    static void fill(int32_t wavetableCount, int32_t noiseTableCount) {
        wavetables.clear();
        for (int32_t i = 0; i < wavetableCount; ++i) {
            auto table = std::make_unique<Wavetable>();
            EXPECT_TRUE(table->allocate(1, 16, 4, 1));
            table->setCoarseTune(static_cast<float>(i) / 8.0f);
            wavetables.push_back(std::move(table));
        }
        noiseTables.clear();
        for (int32_t i = 0; i < noiseTableCount; ++i) {
            auto table = std::make_unique<NoiseTable>();
            const int32_t n = i + 3;
            table->buffer.assign(static_cast<size_t>(n) + 2, static_cast<float>(i));
            for (int32_t& lane : table->length)
                lane = n;
            noiseTables.push_back(std::move(table));
        }
    }
    static void clear() {
        wavetables.clear();
        noiseTables.clear();
    }
};

class VoiceModuleTest : public ::testing::Test {
protected:
    VoiceModuleTest() {
        FakeTables::fill(4, 12);
        engine.findWavetable = &FakeTables::wavetable;
        engine.countNoiseTables = &FakeTables::noiseCount;
        engine.findNoiseTable = &FakeTables::noiseTable;
        // The special kinds' thresholds as the wavetable loader sets them.
        const float thresholds[5] = {-0.45f, -0.4f, -0.25f, -0.16666667f, 0.0f};
        for (int k = 0; k < 5; ++k)
            for (float& lane : specialKindConstants[k])
                lane = thresholds[k];
        engine.voiceCount.store(16);
        engine.voiceGroupCount = 4;
        for (int32_t n = 0; n < trackingCount; ++n) {
            tracking[n] = std::make_unique<KTRSaturnModulator>(&engine, &glide);
            engine.sources[Source::firstKeyTracking + n] = tracking[n].get();
        }
    }
    ~VoiceModuleTest() override {
        for (int32_t n = 0; n < trackingCount; ++n)
            engine.sources[Source::firstKeyTracking + n] = nullptr;
        FakeTables::clear();
    }

    // Key-tracking source 25-33.
    KTRSaturnModulator& trackingSource(int32_t number) {
        return *tracking[number - Source::firstKeyTracking];
    }

    static constexpr int32_t trackingCount = Source::count - Source::firstKeyTracking;
    ManualTimerService timers;
    FakeInstrument instrument;
    EngineContext engine{&instrument};
    DummyGlide glide{&engine};
    std::unique_ptr<KTRSaturnModulator> tracking[trackingCount];
};

// A growing memory stream to write records into, and the bytes written.
struct WrittenStream {
    WrittenStream() { stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 1); }
    std::vector<uint8_t> bytes() const {
        const auto size = static_cast<size_t>(stream.memoryStorage.getPosition());
        return {stream.memoryStorage.data(), stream.memoryStorage.data() + size};
    }
    OV::GP::MemoryStream stream;
};

} // namespace OV::HALVION::TEST
