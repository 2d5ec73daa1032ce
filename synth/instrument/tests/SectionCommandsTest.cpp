// The editor views' section commands on the product's instrument: each edit shows in the views the panels
// read back, reaches the host as the engine's own edit does, and a slot, row or macro out of range is
// refused without touching anything.
#include "InstrumentFixture.h"

#include "synth/params/EngineRanges_HALVION.h"

#include <functional>
#include <string>
#include <utility>

namespace OV::HALVION::TESTS {
namespace {

using SectionCommands = HalvionInstrumentFixture;

struct CommandCase {
    const char* name;
    std::function<void(EditorViews&)> command;
    // True when the views show the command's edit.
    std::function<bool(const EditorViews&)> shown;
    // The host heard of the change (the document's changed mark follows that notice).
    bool hostTold;
};

TEST_F(SectionCommands, EachCommandShowsInTheViewsThePanelsRead) {
    const CommandCase cases[] = {
        {"mono of slot 2", [](EditorViews& v) { v.setMotionSlotMono(1, true); },
         [](const EditorViews& v) { return v.motionSlotState(1).mono && !v.motionSlotState(0).mono; }, false},
        {"modulation oscillator page", [](EditorViews& v) { v.setModOscillatorPage(3); },
         [](const EditorViews& v) { return v.sectionStates().modOscillatorPage == 3; }, false},
        {"performer shape of slot 4", [](EditorViews& v) { v.setPerformerShape(3, 7); },
         [](const EditorViews& v) { return v.motionSlotState(3).performerShape == 7; }, false},
        {"type of slot 3: stepper", [](EditorViews& v) { v.setMotionSlotType(2, 2); },
         [](const EditorViews& v) { return v.motionSlotState(2).type == 2; }, true},
        {"name of macro 5", [](EditorViews& v) { v.setMacroName(4, "Air"); },
         [](const EditorViews& v) { return v.macroName(4) == "Air"; }, true},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditorViews& views = *instrument;
        parameterHost.infoChanges.clear();
        EXPECT_FALSE(c.shown(views)) << "already shown before the command";
        c.command(views);
        EXPECT_TRUE(c.shown(views));
        if (c.hostTold) {
            EXPECT_FALSE(parameterHost.infoChanges.empty());
        }
    }
}

TEST_F(SectionCommands, OutOfRangeTargetsChangeNothing) {
    EditorViews& views = *instrument;
    const MotionSlotState before[2] = {views.motionSlotState(0), views.motionSlotState(3)};
    const int32_t page = views.sectionStates().modOscillatorPage;
    for (const int32_t outside : {-1, 4, 1000}) {
        SCOPED_TRACE(outside);
        views.setMotionSlotMono(outside, true);
        views.setPerformerShape(outside, 2);
        views.setMotionSlotType(outside, 2);
        views.setModOscillatorPage(outside);
        views.setMacroName(outside + (outside >= 0 ? 4 : 0), "Out");
    }
    // An unknown type is refused too.
    views.setMotionSlotType(0, 9);
    for (int32_t i = 0; i < 2; ++i) {
        const MotionSlotState after = views.motionSlotState(i == 0 ? 0 : 3);
        EXPECT_EQ(after.mono, before[i].mono) << i;
        EXPECT_EQ(after.type, before[i].type) << i;
        EXPECT_EQ(after.performerShape, before[i].performerShape) << i;
    }
    EXPECT_EQ(views.sectionStates().modOscillatorPage, page);
    for (int32_t m = 0; m < 8; ++m)
        EXPECT_NE(views.macroName(m), "Out") << m;
}

// The voice page's spread ranges: each end is set alone and keeps the other, and a start beyond the end
// stays the start (a negative span), as the fields show it.
TEST_F(SectionCommands, ASpreadRangesEndsAreSetApartAndKeepTheirOrder) {
    using Range = EditorViews::SpreadRange;
    EditorViews& views = *instrument;
    views.setSpreadRangeStart(Range::pitch, 0.25f);
    views.setSpreadRangeEnd(Range::pitch, 0.5f);
    EXPECT_EQ(views.spreadRange(Range::pitch), (std::pair{0.25f, 0.5f}));
    views.setSpreadRangeStart(Range::pitch, 7.0f / 12.0f);
    EXPECT_EQ(views.spreadRange(Range::pitch), (std::pair{7.0f / 12.0f, 0.5f}));
    views.setSpreadRangeEnd(Range::pitch, 2.0f / 12.0f);
    EXPECT_EQ(views.spreadRange(Range::pitch), (std::pair{7.0f / 12.0f, 2.0f / 12.0f}));
    views.setSpreadRangeEnd(Range::position, 0.2f);
    views.setSpreadRangeStart(Range::position, 0.8f);
    EXPECT_EQ(views.spreadRange(Range::position), (std::pair{0.8f, 0.2f}));
    EXPECT_EQ(views.spreadRange(Range::pitch), (std::pair{7.0f / 12.0f, 2.0f / 12.0f}))
        << "the position range moved the pitch range";
}

// The voice and global pages' engine settings show in the settings those pages read back; the global
// tune is held to its range.
TEST_F(SectionCommands, TheVoiceAndGlobalSettingsShowInThePlaySettings) {
    EditorViews& views = *instrument;
    views.setUnisonPanCentered(true);
    EXPECT_TRUE(views.playSettings().unisonPanCentered);
    views.setUnisonPanCentered(false);
    EXPECT_FALSE(views.playSettings().unisonPanCentered);
    views.setGlobalTune(-3.5f);
    EXPECT_FLOAT_EQ(views.playSettings().globalTune, -3.5f);
    views.setGlobalTune(30.0f);
    EXPECT_FLOAT_EQ(views.playSettings().globalTune, EngineRanges::globalTuneLimit);
    views.setExternalSync(false);
    views.setTempo(96.0f);
    EXPECT_FLOAT_EQ(views.playSettings().tempo, 96.0f);
    views.setExternalSync(true);
    EXPECT_TRUE(views.playSettings().externalSync);
    views.setTempo(140.0f);
    EXPECT_FLOAT_EQ(views.playSettings().tempo, 96.0f) << "the sound's tempo moved under external sync";
    views.setExternalSync(false);
    EXPECT_FALSE(views.playSettings().externalSync);
}

} // namespace
} // namespace OV::HALVION::TESTS
