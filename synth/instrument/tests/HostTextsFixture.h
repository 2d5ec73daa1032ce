// An instrument whose host-facing tables are registered the way start-up registers them, with the
// user's local data folder inside the test's own folder.
#pragma once

#include "InstrumentFixture.h"

#include "synth/instrument/ParameterNames_HALVION.h"

#include <cstdlib>

namespace OV::HALVION::TESTS {

class HostTextsFixture : public HalvionInstrumentFixture {
protected:
    void SetUp() override {
        HalvionInstrumentFixture::SetUp();
        ::setenv("OV_FOLDER_LOCAL_APPDATA", (folder / "local").c_str(), 1);
        registerParameterNameTable();
    }
    void TearDown() override {
        HalvionInstrumentFixture::TearDown();
        ::unsetenv("OV_FOLDER_LOCAL_APPDATA");
    }

    std::string name(uint32_t id, int32_t maxLength) {
        std::string text = "untouched";
        instrument->getParameterName(id, maxLength, text);
        return text;
    }
    std::string valueText(uint32_t id, float v) {
        std::string text = "untouched";
        EXPECT_TRUE(instrument->getParameterValueText(id, v, text));
        return text;
    }
};

} // namespace OV::HALVION::TESTS
