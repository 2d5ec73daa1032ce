// The product's instrument in a test process: the sound library's instrument fixture (settings,
// folders, database, message-box hook, a timer manager the test ticks, the asynchronous-event queue),
// the factory tables of the build, and a host that records what the instrument tells it.
#pragma once

// The engine's headers come before Qt's: its modules name members "slots", which Qt defines away.
#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/modules/StaticTables_DSP.h"

#include "soundlib/tests/InstrumentFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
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

} // namespace OV::HALVION::TESTS
