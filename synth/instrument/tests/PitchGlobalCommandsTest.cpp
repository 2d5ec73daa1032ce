// The editor views' pitch-page settings and the global page's master effect types on the product's
// instrument: each command shows in the play settings and section states the pages read back (the glide's
// traversal from the next slow tick, when it is in force), the bend ranges are held to their limit, and
// an oscillator, effect or type out of range changes nothing.
#include "InstrumentFixture.h"

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace OV::HALVION::TESTS {
namespace {

class PitchGlobalCommands : public HalvionInstrumentFixture {
protected:
    // The slow tick the audio thread would run, here while the host renders nothing.
    void slowTick() { instrument->runStalledControlTick(0); }
    EditorViews& views() { return *instrument; }
};

struct SettingCase {
    const char* name;
    std::function<void(EditorViews&)> command;
    // True when the play settings show the command's setting.
    std::function<bool(const PlaySettings&)> shown;
};

TEST_F(PitchGlobalCommands, EachPitchSettingShowsInThePlaySettings) {
    const SettingCase cases[] = {
        {"bend up 5", [](EditorViews& v) { v.setBendRangeUp(5.0f); },
         [](const PlaySettings& s) { return s.bendUp == 5.0f; }},
        {"bend down -7.5", [](EditorViews& v) { v.setBendRangeDown(-7.5f); },
         [](const PlaySettings& s) { return s.bendDown == -7.5f; }},
        {"bend up beyond the limit", [](EditorViews& v) { v.setBendRangeUp(30.0f); },
         [](const PlaySettings& s) { return s.bendUp == 24.0f; }},
        {"bend down beyond the limit", [](EditorViews& v) { v.setBendRangeDown(-100.0f); },
         [](const PlaySettings& s) { return s.bendDown == -24.0f; }},
        {"glide Equal", [](EditorViews& v) { v.setGlideTraversalEqual(true); },
         [](const PlaySettings& s) { return s.glideEqual; }},
        {"glide Rate", [](EditorViews& v) { v.setGlideTraversalEqual(false); },
         [](const PlaySettings& s) { return !s.glideEqual; }},
        {"Restart via Gate on", [](EditorViews& v) { v.setPhaseReset(true); },
         [](const PlaySettings& s) { return s.phaseReset; }},
        {"Restart via Gate off", [](EditorViews& v) { v.setPhaseReset(false); },
         [](const PlaySettings& s) { return !s.phaseReset; }},
        {"oscillator 2 starts at a quarter", [](EditorViews& v) { v.setStartPhase(1, 0.25f); },
         [](const PlaySettings& s) { return s.startPhase[1] == 0.25f; }},
        {"the modulation oscillator starts at three quarters",
         [](EditorViews& v) { v.setStartPhase(3, 0.75f); },
         [](const PlaySettings& s) { return std::abs(s.startPhase[3] - 0.75f) < 1e-5f; }},
    };
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.shown(views().playSettings())) << "shown before the command";
        c.command(views());
        slowTick();
        EXPECT_TRUE(c.shown(views().playSettings()));
    }
}

TEST_F(PitchGlobalCommands, TheGlideTraversalIsInForceFromTheNextSlowTick) {
    for (const bool equal : {true, false}) {
        SCOPED_TRACE(equal);
        views().setGlideTraversalEqual(equal);
        slowTick();
        ASSERT_EQ(views().playSettings().glideEqual, equal);
        views().setGlideTraversalEqual(!equal);
        EXPECT_EQ(views().playSettings().glideEqual, equal) << "in force before the tick";
        slowTick();
        EXPECT_EQ(views().playSettings().glideEqual, !equal);
    }
}

TEST_F(PitchGlobalCommands, AMasterEffectTypeSwitchedShowsInTheSectionStates) {
    EXPECT_TRUE(views().viewsLive());
    for (const auto& [effect, type] : {std::pair{0, 4}, std::pair{1, 7}, std::pair{0, 17}}) {
        SCOPED_TRACE(fmt::format("effect {} type {}", effect, type));
        views().switchMasterEffectType(effect, type);
        EXPECT_EQ(views().sectionStates().masterEffectType[effect], type);
    }
    EXPECT_EQ(views().sectionStates().masterEffectType[1], 7) << "effect 0's switch moved effect 1";
}

TEST_F(PitchGlobalCommands, OutOfRangeTargetsChangeNothing) {
    for (int32_t n = 0; n < 4; ++n)
        views().setStartPhase(n, 0.5f);
    views().switchMasterEffectType(0, 2);
    views().switchMasterEffectType(1, 3);
    views().setBendRangeUp(4.0f);
    const PlaySettings played = views().playSettings();
    const SectionStates sections = views().sectionStates();
    for (const int32_t outside : {-1, 4, 1000})
        views().setStartPhase(outside, 0.25f);
    views().setStartPhase(0, std::nanf(""));
    views().setBendRangeUp(std::numeric_limits<float>::infinity());
    for (const int32_t effect : {-1, 2, 1000})
        views().switchMasterEffectType(effect, 5);
    // An unknown type, and the types effect 2's menu does not have.
    for (const auto& [effect, type] :
         {std::pair{0, 18}, std::pair{0, -1}, std::pair{1, 13}, std::pair{1, 15}})
        views().switchMasterEffectType(effect, type);
    slowTick();
    const PlaySettings after = views().playSettings();
    for (int32_t n = 0; n < 4; ++n)
        EXPECT_FLOAT_EQ(after.startPhase[n], played.startPhase[n]) << n;
    EXPECT_FLOAT_EQ(after.bendUp, played.bendUp);
    for (int32_t e = 0; e < 2; ++e)
        EXPECT_EQ(views().sectionStates().masterEffectType[e], sections.masterEffectType[e]) << e;
}

} // namespace
} // namespace OV::HALVION::TESTS
