// The envelope graph on its own: layout, what each setter marks, the morph mix, drawing and the drag
// report. The envelope shapes come from the factory table archive the build writes.
#include "framework/EventTarget_UIA.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/panels/EnvelopeADSRDisplayControl_HALVION.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>

namespace OV::HALVION::TESTS {
namespace {

using Display = EnvelopeADSRDisplayControl;
constexpr uint32_t background = 0xFF101418;

class EnvelopeDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        loaded = loadStaticTables(std::filesystem::path(OV_SHARE_DIR) / "Orvalis" / "Halvion");
    }
    static void TearDownTestSuite() { releaseStaticTables(); }
    void SetUp() override {
        ASSERT_TRUE(loaded && envelopeShapeCount() >= 2);
        display.setRect({0, 0, 541, 98});
    }

    // Delay 0, the other stages 1 each; attack level 1, decay 0.5, sustain 0.25.
    void setStages() {
        for (int32_t s = Display::attack; s <= Display::release; ++s)
            display.setStageTime(s, 1.0f);
        display.setStageLevel(Display::attack, 1.0f);
        display.setStageLevel(Display::decay, 0.5f);
        display.setStageLevel(Display::sustainLoop, 0.25f);
        display.setMorphShapes(0, 1);
    }

    static bool loaded;
    Display display;
};
bool EnvelopeDisplay::loaded = false;

TEST_F(EnvelopeDisplay, StagesTakeTheirShareOfTheWidth) {
    setStages();
    display.update();
    EXPECT_EQ(display.stageEdges(), (std::array<int32_t, 5>{0, 135, 270, 405, 541}));
    EXPECT_EQ(display.stageWidths(), (std::array<int32_t, 5>{0, 135, 135, 135, 136}));
    // H = 96: level 1 is row 0, 0.5 row 48 (47.5 rounds to even), 0.25 row 72 (23.5 to 24).
    EXPECT_EQ(display.levelOffsets(), (std::array<int32_t, 5>{96, 0, 48, 72, 96}));

    // Without a loop the sustain stage has no width and the release starts where the decay ends.
    display.setLoopActive(false);
    display.update();
    EXPECT_EQ(display.stageEdges(), (std::array<int32_t, 5>{0, 180, 360, 360, 541}));
    EXPECT_EQ(display.stageWidths()[Display::sustainLoop], 0);
    EXPECT_EQ(display.stageWidths()[Display::release], 181);
    EXPECT_EQ(display.levelOffsets()[Display::sustainLoop], display.levelOffsets()[Display::decay]);

    // All times at zero: everything but the release collapses, nothing divides by zero.
    for (int32_t s = Display::delay; s <= Display::release; ++s)
        display.setStageTime(s, 0.0f);
    display.update();
    EXPECT_EQ(display.stageEdges(), (std::array<int32_t, 5>{0, 0, 0, 0, 541}));
}

TEST_F(EnvelopeDisplay, SettersMarkOnlyWhatTheChangeNeeds) {
    setStages();
    display.update();
    ASSERT_EQ(display.dirtyBits(), 0u);
    const struct {
        const char* what;
        void (*change)(Display&);
        uint32_t bits;
    } cases[] = {
        {"decay level", [](Display& d) { d.setStageLevel(Display::decay, 0.6f); }, 0x4 | 0x8},
        {"release level", [](Display& d) { d.setStageLevel(Display::release, 0.1f); }, 0x10},
        {"a level within the tolerance", [](Display& d) { d.setStageLevel(Display::decay, 0.60005f); }, 0},
        {"attack time", [](Display& d) { d.setStageTime(Display::attack, 2.0f); }, Display::everything},
        {"shape 1", [](Display& d) { d.setMorphShapes(1, 1); }, 0x30},
        {"shape 2", [](Display& d) { d.setMorphShapes(1, 0); }, 0x50},
        {"loop morph", [](Display& d) { d.setLoopMorph(0.3f); }, 0x10},
        {"linear", [](Display& d) { d.setLinear(true); }, 0x2},
        {"loop off", [](Display& d) { d.setLoopActive(false); }, Display::everything},
    };
    for (const auto& c : cases) {
        c.change(display);
        EXPECT_EQ(display.dirtyBits(), c.bits) << c.what;
        display.update();
        EXPECT_EQ(display.dirtyBits(), 0u) << c.what;
    }
    // With the loop off its time changes nothing; with it on it moves every stage.
    display.setStageTime(Display::sustainLoop, 3.0f);
    EXPECT_EQ(display.dirtyBits(), 0u);
    display.setLoopActive(true);
    display.update();
    display.setStageTime(Display::sustainLoop, 1.0f);
    EXPECT_EQ(display.dirtyBits(), Display::everything);
}

TEST_F(EnvelopeDisplay, TheLoopMixFollowsTheMorphAmount) {
    setStages();
    display.setLoopMorph(0.0f);
    display.update();
    std::vector<float> first = display.mixSamples();
    ASSERT_EQ(first.size(), 136u) << "the loop's width + 1";
    EXPECT_EQ(first.back(), 1.0f);
    display.setLoopMorph(1.0f);
    display.update();
    const std::vector<float> second = display.mixSamples();
    ASSERT_EQ(second.size(), first.size());
    EXPECT_NE(first, second) << "two different shapes";
    display.setLoopMorph(0.5f);
    display.update();
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_FLOAT_EQ(display.mixSamples()[i], 0.5f * first[i] + 0.5f * second[i]) << i;
    display.setLoopMorph(0.0f);
    display.update();
    EXPECT_EQ(display.mixSamples(), first) << "exactly shape 1 again";
}

TEST_F(EnvelopeDisplay, DrawsNothingUntilBothShapesAreSet) {
    setStages();
    display.setMorphShapes(0, -1);
    display.update();
    UIA::Picture p;
    ASSERT_TRUE(p.resize(541, 98, false));
    p.setOpaque(true);
    p.fill(background);
    GP::Region all;
    all.addRect({0, 0, 541, 98});
    display.paint(p, all);
    for (int32_t y = 0; y < 98; ++y)
        for (int32_t x = 0; x < 541; ++x)
            ASSERT_EQ(*p.pixelAt(x, y), background);

    display.setMorphShapes(0, 1);
    display.update();
    display.paint(p, all);
    // The attack rises to the top row at its end; the release ends on the bottom line.
    EXPECT_NE(*p.pixelAt(134, 1), background);
    EXPECT_NE(*p.pixelAt(535, 95), background);
    EXPECT_EQ(*p.pixelAt(70, 2), background) << "above the attack's line";
    // Nothing of the graph falls outside the bottom - 1 fill line and the curve rows.
    for (int32_t x = 0; x < 541; ++x)
        EXPECT_EQ(*p.pixelAt(x, 97), background) << x;
}

struct DragListener : ZGL::ControlListener {
    bool onControlEvent(uint32_t, uint32_t eventId, ZGL::ControlEventData* data) override {
        if (eventId != ZGL::ControlEvent::changed || data == nullptr) return false;
        drags.push_back(*static_cast<EnvelopeDragData*>(data->data));
        return true;
    }
    std::vector<EnvelopeDragData> drags;
};

TEST_F(EnvelopeDisplay, ADragReportsItsStageInWholeUnits) {
    ZGL::Form form;
    auto* owned = new Display;
    owned->setRect({10, 20, 551, 118});
    form.addControl(owned);
    owned->setOwner(&form);
    for (int32_t s = Display::attack; s <= Display::release; ++s)
        owned->setStageTime(s, 1.0f);
    owned->update();
    DragListener listener;
    owned->addListener(&listener);

    const auto send = [&](uint32_t id, int32_t x, int32_t y, int32_t action) {
        UIA::MouseEventData mouse;
        mouse.x = x;
        mouse.y = y;
        mouse.buttonOrDelta = 1;
        mouse.actionOrVertical = action;
        return owned->handleEvent(id, &mouse);
    };
    // Edges 135, 270, 405, 541 from the control's left (10): x = 100 lies in the attack.
    send(UIA::EventId::mouseButton, 100, 60, 1);
    EXPECT_EQ(owned->draggedStage(), Display::attack);
    EXPECT_TRUE(owned->hasMouseCapture());
    send(UIA::EventId::mouseMove, 300, -40, 0);
    send(UIA::EventId::mouseMove, 310, -40, 0);
    ASSERT_EQ(listener.drags.size(), 2u);
    EXPECT_EQ(listener.drags[0].stage, Display::attack);
    EXPECT_FLOAT_EQ(listener.drags[0].dx, 1.0f);
    EXPECT_FLOAT_EQ(listener.drags[0].dy, 1.0f);
    EXPECT_FLOAT_EQ(listener.drags[1].dx, 0.05f);
    EXPECT_FLOAT_EQ(listener.drags[1].dy, 0.0f);
    send(UIA::EventId::mouseButton, 310, -40, 2);
    EXPECT_FALSE(owned->hasMouseCapture());
    send(UIA::EventId::mouseMove, 400, 0, 0);
    EXPECT_EQ(listener.drags.size(), 2u) << "no drag after the release";

    // A press on a stage's right edge drags that stage; one past the release drags none.
    const struct {
        int32_t x;
        int32_t stage;
    } presses[] = {{145, Display::attack}, {146, Display::decay}, {551, Display::release}, {552, -1}};
    for (const auto& c : presses) {
        send(UIA::EventId::mouseButton, c.x, 60, 1);
        EXPECT_EQ(owned->draggedStage(), c.stage) << c.x;
        send(UIA::EventId::mouseButton, c.x, 60, 2);
    }
    owned->removeListener(&listener);
}

} // namespace
} // namespace OV::HALVION::TESTS
