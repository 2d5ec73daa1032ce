// The product's instrument in a test process: the sound library's instrument fixture (settings,
// folders, database, message-box hook, a timer manager the test ticks, the asynchronous-event queue),
// the factory tables of the build, and a host that records what the instrument tells it.
#pragma once

// The engine's headers come before Qt's: its modules name members "slots", which Qt defines away.
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/ParameterValueBlock_HALVION.h"
#include "synth/engine/PendingPreset_HALVION.h"
#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/params/ParameterId_HALVION.h"

#include "soundlib/tests/InstrumentFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OV::HALVION::TESTS {

inline std::filesystem::path buildShareFolder() {
    return OV_SHARE_DIR;
}

class ParameterHost : public OV::SND::TESTS::RecordingHost {
public:
    void parameterChanged(uint32_t index, float value, int32_t origin) override {
        changes.push_back({index, value, origin});
    }
    void parameterInfoChanged(int32_t index, int32_t flag) override { infoChanges.emplace_back(index, flag); }

    struct Change {
        uint32_t id;
        float value;
        int32_t origin;
    };
    // The last value the host was told for an id; NaN when it was never told.
    float lastValue(uint32_t id) const {
        float v = std::nanf("");
        for (const Change& c : changes)
            if (c.id == id) v = c.value;
        return v;
    }
    std::vector<Change> changes;
    std::vector<std::pair<int32_t, int32_t>> infoChanges;
};

class HalvionInstrumentFixture : public OV::SND::TESTS::InstrumentFixture {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(loadStaticTables(buildShareFolder() / "Orvalis" / "Halvion"));
        // As the program's start builds it: the wavetable parameters select through this order.
        buildWavetableOrder();
    }

    void SetUp() override {
        InstrumentFixture::SetUp();
        // This test's own folders, not those a test before it in the same process had.
        HalvionInstrument::forgetProductFolders();
        instrument = std::make_unique<HalvionInstrument>(&parameterHost);
        ASSERT_TRUE(instrument->init());
        parameterHost.changes.clear();
        parameterHost.infoChanges.clear();
    }
    void TearDown() override {
        if (instrument) instrument->exit();
        instrument.reset();
        HalvionInstrument::forgetProductFolders();
        InstrumentFixture::TearDown();
    }

    // One tick of every framework timer, the instrument's UI timer among them.
    void tick() { timers->tickAll(); }
    // Delivers what other threads posted to the main thread.
    static void drainPosts() { OV::UIA::DETAIL::drainAsyncEvents(1000); }

    ParameterHost parameterHost;
    std::unique_ptr<HalvionInstrument> instrument;
};

// The instrument's sound with that pitch of oscillator 1 (0.5 is the key's own, 1/128 more for each
// semitone), saved as "<name>.ohsv" in the folder (made when missing).
inline std::filesystem::path saveSoundWithPitch(HalvionInstrument& instrument,
                                                const std::filesystem::path& folder, const std::string& name,
                                                float pitch) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / (name + ".ohsv");
    instrument.setParameterFromEditor(static_cast<uint32_t>(ParameterId::osc1Pitch), pitch);
    const uint32_t saved = instrument.saveToFile(file);
    EXPECT_TRUE(saved == 0u || saved == 8u) << name << ": " << saved;
    return file;
}

} // namespace OV::HALVION::TESTS
