// The Saturn slot panels in a window of their own over the engine's slots, driven and heard as a user
// does: each form looks as its record says with its sub-slots empty, assigned (one of each source
// kind) and muted; a velocity source picked and clicked onto oscillator 1's level makes soft notes
// quieter than hard ones, and with its amount knob double-clicked back to 0 they sound the same.
#include "testing/editor/EditorFixture.h"

#include "synth/modules/Saturn_DSP.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "testing/GuiFormWindow.h"
#include "testing/GuiTestHarness.h"
#include "testing/SoundMeasure.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace OV::HALVION::TESTS {
namespace {

constexpr uint32_t everything = SaturnBaseSubform::refreshAll;

class SaturnPanelsXcb : public EditorFixture {
protected:
    void TearDown() override {
        closeFormWindow();
        panel.reset();
        EditorFixture::TearDown();
    }
    HalvionAudio& engine() { return *instrument->engine; }

    // The panel alone in a window, attached to the slot.
    template <typename Panel> Panel& show(Saturn& slot) {
        closeFormWindow();
        auto made = std::make_unique<Panel>();
        made->setResourceManager(&resources);
        EXPECT_TRUE(made->loadFromResource(Panel::formId));
        made->open();
        made->setInstrument(instrument.get());
        made->attachSaturn(&slot);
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
    Saturn& position = engine().wavetableOsc.oscillators[0].position;
    Saturn& level = engine().oscillatorAmp[0];
    const Form forms[] = {
        {"saturn1", [&]() -> SaturnBaseSubform& { return show<Saturn1Subform>(engine().glideTime); }, 1},
        {"saturn2", [&]() -> SaturnBaseSubform& { return show<Saturn2Subform>(level); }, 2},
        {"saturn3", [&]() -> SaturnBaseSubform& { return show<Saturn3Subform>(position); }, 3},
        {"fader", [&]() -> SaturnBaseSubform& { return show<SaturnFaderSubform>(level); }, 2},
        {"fader-or", [&]() -> SaturnBaseSubform& { return show<SaturnFaderOrSubform>(engine().glideTime); },
         1},
        {"or", [&]() -> SaturnBaseSubform& { return show<SaturnOrSubform>(engine().unisonPitchCrossfade); },
         1},
    };
    // One source of each kind over the sub-slots the form has: envelope, motion, macro, key group.
    const int32_t sources[4] = {1, 5, 16, 22};
    for (const Form& f : forms) {
        SaturnBaseSubform& p = f.show();
        Saturn& slot = *p.getSaturn();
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

TEST_F(SaturnPanelsXcb, AVelocitySourceOnOscillatorOnesLevelMakesSoftNotesQuieter) {
    Saturn& level = engine().oscillatorAmp[0];
    level.clearSlots();
    Saturn2Subform& p = show<Saturn2Subform>(level);
    instrument->setParameterFromEditor(level.parameterId.load(), 0.5f);
    refreshShown();

    // The velocity source picked (as the key-group panel picks it) and clicked onto the first sub-slot.
    instrument->setPickedModulationSource(22);
    click(at(19));
    ASSERT_TRUE(waitUntil([&] { return level.slotSource[0].load() == 22; }));
    EXPECT_EQ(instrument->pickedModulationSource, -1);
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
