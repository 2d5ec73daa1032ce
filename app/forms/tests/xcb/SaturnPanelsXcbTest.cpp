// The Saturn slot panels in a window of their own over the engine's slots, driven and heard as a user
// does: each form looks as its record says with its sub-slots empty, assigned (one of each source
// kind) and muted; a velocity source picked and clicked onto oscillator 1's level makes soft notes
// quieter than hard ones, and with its amount knob double-clicked back to 0 they sound the same.
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "testing/editor/EditorFixture.h"

#include "synth/modules/Saturn_DSP.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "testing/GuiFormWindow.h"
#include "testing/GuiTestHarness.h"
#include "testing/SoundMeasure.h"
#include "testing/editor/EditorScreen.h"
#include "testing/editor/ModulationSlotKeys.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

constexpr uint32_t everything = refreshEverything;

class SaturnPanelsXcb : public EditorFixture {
protected:
    void TearDown() override {
        closeFormWindow();
        panel.reset();
        EditorFixture::TearDown();
    }
    HalvionAudio& engine() { return HalvionInstrumentTestProbe::engine(*instrument); }

    // The panel alone in a window, attached to the slot.
    template <typename Panel> Panel& show(Saturn& slot) {
        closeFormWindow();
        auto made = std::make_unique<Panel>();
        made->setResourceManager(&resources);
        EXPECT_TRUE(made->loadFromResource(Panel::formId));
        made->open();
        made->setInstrument(instrument.get());
        made->attachSaturn(keyOfSlot(engine(), slot));
        made->refresh(everything);
        Panel& p = *made;
        panel = std::move(made);
        shown = showForm(p);
        EXPECT_NE(shown, nullptr);
        return p;
    }
    // In place of the editor's timer: a full refresh of the panel, then a painted tick.
    void refreshShown() {
        panel->refresh(everything);
        shown->tick();
    }
    QImage grabShown() {
        refreshShown();
        return TESTING::settledGrab(shown->windowId(), QRect(0, 0, panel->size.width, panel->size.height));
    }
    // The centre of a control of the shown form, on the screen.
    QPoint at(int32_t id) const {
        const ZGL::Control* c = panel->findControl(id);
        EXPECT_NE(c, nullptr) << id;
        if (c == nullptr) return {};
        const QPoint inWindow((c->rect.left + c->rect.right) / 2, (c->rect.top + c->rect.bottom) / 2);
        return shown->implementation()->nativeHandle()->mapToGlobal(inWindow);
    }

    std::unique_ptr<SaturnBaseSubform> panel;
    TESTING::FormWindow* shown = nullptr;
};

TEST_F(SaturnPanelsXcb, EachFormLooksAsItsRecordSaysEmptyAssignedAndMuted) {
    struct Form {
        const char* name;
        std::function<SaturnBaseSubform&()> show;
        int32_t subSlots;
    };
    Saturn& position = engine().wavetableOscillators().oscillators[0].position;
    Saturn& level = engine().oscillatorAmpSlot(0);
    const Form forms[] = {
        {"saturn1", [&]() -> SaturnBaseSubform& { return show<Saturn1Subform>(engine().glideTimeSlot()); },
         1},
        {"saturn2", [&]() -> SaturnBaseSubform& { return show<Saturn2Subform>(level); }, 2},
        {"saturn3", [&]() -> SaturnBaseSubform& { return show<Saturn3Subform>(position); }, 3},
        {"fader", [&]() -> SaturnBaseSubform& { return show<SaturnFaderSubform>(level); }, 2},
        {"fader-or",
         [&]() -> SaturnBaseSubform& { return show<SaturnFaderOrSubform>(engine().glideTimeSlot()); }, 1},
        {"or",
         [&]() -> SaturnBaseSubform& { return show<SaturnOrSubform>(engine().unisonPitchCrossfadeSlot()); },
         1},
    };
    // One source of each kind over the sub-slots the form has: envelope, motion, macro, key group.
    const int32_t sources[4] = {1, 5, 16, 22};
    for (const Form& f : forms) {
        SaturnBaseSubform& p = f.show();
        Saturn& slot = *slotOfKey(engine(), p.attachedSlot());
        slot.clearSlots();
        slot.setAllMutes(false);
        instrument->setParameterFromEditor(slot.parameterId.load(), 0.5f);
        for (int round = 0; round < 4; ++round) {
            std::string state = "empty";
            if (round > 0) {
                state = "assigned-" + std::to_string(round);
                for (int32_t k = 0; k < f.subSlots; ++k) {
                    slot.setSlotSource(k, sources[(k + round - 1) % 4]);
                    slot.setSlotAmount(k, k % 2 == 0 ? 0.3f : -0.2f);
                }
            }
            if (round == 3) {
                state = "muted";
                slot.setAllMutes(true);
            }
            const QImage grab = grabShown();
            TESTING::keep(grab, std::string("saturn-panels/") + f.name + "-" + state + "-100");
            TESTING::keep(TESTING::doubled(grab),
                          std::string("saturn-panels/") + f.name + "-" + state + "-200");
            for (const std::string& fault : lookFaults(grab, p))
                ADD_FAILURE() << f.name << " " << state << ": " << fault;
        }
        slot.clearSlots();
        slot.setAllMutes(false);
    }
}

// What a musician reads off a sub-slot: its ring and its source label in the colour the engine gives
// the slot (the fader bars' colour; grey when muted), the ring lit over the modulation range only (from
// the base value to the modulated one, both ways around the base for an LFO), and a mode switch that
// looks different in each mode; a picked source lights the label under the pointer in its kind's colour.
TEST_F(SaturnPanelsXcb, RingsAndLabelsShowTheSlotColourOverTheModulationRange) {
    Saturn& position = engine().wavetableOscillators().oscillators[0].position;
    Saturn3Subform& p = show<Saturn3Subform>(position);
    position.clearSlots();
    position.setAllMutes(false);
    instrument->setParameterFromEditor(position.parameterId.load(), 0.5f);
    const uint32_t kindColours[] = {0xFF00A1FF, 0xFF14FF00, 0xFFFFD526, 0xFFEFDB00, 0xFFB3B4BD};
    const struct {
        int32_t source;
        bool muted;
        float amount;
    } cases[] = {{1, false, 0.3f}, {5, false, 0.3f}, {16, false, -0.3f}, {22, false, 0.3f}, {16, true, 0.3f}};
    const ZGL::Control* ring = p.findControl(7);
    const ZGL::Control* label = p.findControl(19);
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(label, nullptr);
    constexpr double pi = 3.14159265358979323846;
    for (const auto& c : cases) {
        position.setSlotSource(0, c.source);
        position.setSlotAmount(0, c.amount);
        position.setSlotMute(0, c.muted);
        const uint32_t expected = position.slotColor(0);
        SCOPED_TRACE("source " + std::to_string(c.source) + (c.muted ? " muted" : ""));
        ASSERT_NE(std::find(std::begin(kindColours), std::end(kindColours), expected), std::end(kindColours));
        const QImage grab = grabShown();
        // The lit ring pixels (the colour of one kind, exactly) and where along the sweep they are.
        const double cx = (ring->rect.left + ring->rect.right) / 2.0,
                     cy = (ring->rect.top + ring->rect.bottom) / 2.0;
        const float base = 0.5f, reach = std::clamp(base + c.amount, 0.0f, 1.0f);
        const bool bothWays = !c.muted && instrument->isLfoSource(c.source);
        const float low = bothWays ? std::min(base - c.amount, reach) : std::min(base, reach);
        const float high = bothWays ? std::max(base - c.amount, reach) : std::max(base, reach);
        // The ring's middle line: 2.5 pixels inside the picture's edge.
        const double radius = (ring->rect.right - ring->rect.left) / 2.0 - 2.5;
        int own = 0, other = 0, litOutside = 0;
        double first = 1, last = 0;
        for (int y = ring->rect.top; y < ring->rect.bottom; ++y)
            for (int x = ring->rect.left; x < ring->rect.right; ++x) {
                const uint32_t v = grab.pixel(x, y) | 0xFF000000u;
                // The sweep runs clockwise (y down) from 7:30 over 270 degrees.
                double a = std::atan2(y + 0.5 - cy, x + 0.5 - cx) - 0.75 * pi;
                while (a < 0)
                    a += 2 * pi;
                const double t = a / (1.5 * pi);
                const double d = std::hypot(y + 0.5 - cy, x + 0.5 - cx);
                // Off the modulation range the ring shows its dark track only.
                const bool bright = std::max({qRed(v), qGreen(v), qBlue(v)}) > 0x40;
                if (std::abs(d - radius) < 0.8 && (t < low - 0.05 || t > high + 0.05) && bright) ++litOutside;
                if (std::find(std::begin(kindColours), std::end(kindColours), v) == std::end(kindColours))
                    continue;
                if (v != expected) {
                    ++other;
                    continue;
                }
                ++own;
                first = std::min(first, t), last = std::max(last, t);
            }
        EXPECT_GT(own, 20);
        EXPECT_EQ(other, 0) << "a ring pixel in another kind's colour";
        EXPECT_EQ(litOutside, 0) << "the ring lit off the modulation range";
        EXPECT_NEAR(first, low, 0.04) << "lit from";
        EXPECT_NEAR(last, high, 0.04) << "lit up to";
        // The source label's text is drawn in the same colour.
        int text = 0;
        for (int y = label->rect.top; y < label->rect.bottom; ++y)
            for (int x = label->rect.left; x < label->rect.right; ++x)
                text += (grab.pixel(x, y) | 0xFF000000u) == expected ? 1 : 0;
        EXPECT_GT(text, 0) << "the label's text in the slot's colour";
    }
    // Each mode of the first sub-slot shows a picture of its own on its switch.
    position.setSlotMute(0, false);
    const ZGL::Control* mode = p.findControl(16);
    ASSERT_NE(mode, nullptr);
    const QRect modeRect(mode->rect.left, mode->rect.top, mode->rect.right - mode->rect.left,
                         mode->rect.bottom - mode->rect.top);
    std::vector<QImage> modes;
    for (int32_t m = 0; m < 3; ++m) {
        position.setSlotMode(0, m);
        modes.push_back(grabShown().copy(modeRect));
    }
    EXPECT_GT(TESTING::differing(modes[0], modes[1]), 0);
    EXPECT_GT(TESTING::differing(modes[1], modes[2]), 0);
    EXPECT_GT(TESTING::differing(modes[0], modes[2]), 0);
    position.clearSlots();

    // With a macro picked, the empty source label under the pointer lights in the macro colour.
    const auto macroPixels = [&] {
        shown->tick();
        const QImage grab =
            TESTING::settledGrab(shown->windowId(), QRect(0, 0, panel->size.width, panel->size.height));
        int n = 0;
        for (int y = label->rect.top; y < label->rect.bottom; ++y)
            for (int x = label->rect.left; x < label->rect.right; ++x)
                n += (grab.pixel(x, y) | 0xFF000000u) == kindColours[2] ? 1 : 0;
        return n;
    };
    refreshShown();
    EXPECT_EQ(macroPixels(), 0);
    instrument->setPickedModulationSource(16);
    moveTo(at(19) + QPoint(1, 0));
    moveTo(at(19));
    EXPECT_TRUE(waitUntil([&] { return macroPixels() > 0; })) << "the pick highlight on the label";
    instrument->clearPickedModulationSource();
}

TEST_F(SaturnPanelsXcb, AVelocitySourceOnOscillatorOnesLevelMakesSoftNotesQuieter) {
    Saturn& level = engine().oscillatorAmpSlot(0);
    level.clearSlots();
    Saturn2Subform& p = show<Saturn2Subform>(level);
    instrument->setParameterFromEditor(level.parameterId.load(), 0.5f);
    refreshShown();

    // The velocity source picked (as the key-group panel picks it) and clicked onto the first sub-slot.
    instrument->setPickedModulationSource(22);
    click(at(19));
    ASSERT_TRUE(waitUntil([&] { return level.slotSource[0].load() == 22; }));
    EXPECT_EQ(instrument->pickedModulationSource(), -1);
    refreshShown();
    // Its amount knob dragged all the way up, past the double-click time of the click that assigned it
    // (a press on the same place within it would be the double-click that resets the knob).
    settle(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    drag(at(5), at(5) - QPoint(0, 60), 12);
    ASSERT_TRUE(waitUntil([&] { return level.slotAmount[0].load() > 0.999f; }))
        << "amount " << level.slotAmount[0].load();

    const auto levelOf = [&](int velocity) {
        noteOn(60, velocity);
        render(int(sampleRate / 20 / 256));
        const double rms = TESTING::rmsLevel(render(int(sampleRate / 5 / 256)));
        noteOff(60);
        render(int(sampleRate / 256));
        return rms;
    };
    const double soft = levelOf(30), hard = levelOf(120);
    EXPECT_GT(hard, 0.0);
    EXPECT_LT(TESTING::decibels(soft), TESTING::decibels(hard) - 1.0) << soft << " against " << hard;

    // A double-click on the amount knob sets it to 0: then the velocity no longer matters.
    refreshShown();
    click(at(5));
    click(at(5));
    ASSERT_TRUE(waitUntil([&] { return level.slotAmount[0].load() == 0.0f; }))
        << "amount " << level.slotAmount[0].load();
    EXPECT_EQ(level.slotSource[0].load(), 22) << "the source stays";
    const double soft0 = levelOf(30), hard0 = levelOf(120);
    EXPECT_GT(soft0, 0.0);
    EXPECT_NEAR(TESTING::decibels(soft0), TESTING::decibels(hard0), 0.1);
    (void)p;
}

} // namespace
} // namespace OV::HALVION::TESTS
