// The editor views' section commands on the product's instrument: each edit shows in the views the panels
// read back, reaches the host as the engine's own edit does, and a slot, row or macro out of range is
// refused without touching anything.
#include "InstrumentFixture.h"

#include <functional>
#include <string>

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

} // namespace
} // namespace OV::HALVION::TESTS
