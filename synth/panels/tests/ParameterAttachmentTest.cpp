// The binding of a control to a parameter, without a window: a recording instrument double and the
// control library's own fader and switch, driven as the form would drive them.
#include "synth/panels/ParameterAttachment_HALVION.h"
#include "synth/panels/tests/RecordingEditing.h"
#include "synth/params/RefreshFlag_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

namespace OV::HALVION {
namespace {

using TESTS::RecordingEditing;

// Holds one attachment between a recording instrument and two controls, so a test can follow a
// change from the control's event to the strings in `editing.calls`. Each test binds the
// attachment first, then drives the control or calls refresh. The recorded calls read "begin id",
// "set id value", "end id", and are compared as a whole list, so order, count and number text all
// matter.
class AttachmentTest : public ::testing::Test {
protected:
    AttachmentTest() {
        // These ids are how an event finds its attachment: the tests that call onControlEvent
        // directly pass 2 for the fader and 12 for the switch, and 3 as a control that is not
        // bound.
        fader.id = 2;
        fader.steps = 1000;
        onOff.id = 12;
        attachment.setEditing(&editing);
    }

    // A switch's click as the control reports it: its press, the new position, its release.
    void click(ZGL::SwitchControl& s, uint32_t position) {
        // The value and the note's row both hold the new position before the changed event goes
        // out, so a listener sees the same position from either. The press goes first and the
        // release last because some bindings take them as the bounds of their edit.
        ZGL::ControlEventData note(0, nullptr);
        s.notifyListeners(ZGL::ControlEvent::focusMoved, &note, false);
        s.value = position;
        note.row = static_cast<int32_t>(position);
        s.notifyListeners(ZGL::ControlEvent::changed, &note, false);
        s.notifyListeners(ZGL::ControlEvent::editEnded, &note, false);
    }

    RecordingEditing editing;
    ZGL::SelectorControl fader;
    ZGL::SwitchControl onOff;
    // Declared last so that it is destroyed first: it listens to the controls and points to the
    // instrument, which must still exist when it lets go of them.
    ParameterAttachment attachment;
};

TEST_F(AttachmentTest, AFaderGestureIsOneEditOfItsParameterAndNamesItInTheTabIndex) {
    attachment.attach(&fader, ParameterId::noiseFilterRouting);
    EXPECT_EQ(fader.tabIndex(0), idNumber(ParameterId::noiseFilterRouting));
    fader.changeValue(0.25f, 0, nullptr);
    fader.changeValue(0.75f, 0, nullptr);
    // 25 is the parameter's number, the same one the tab index gives. Each changeValue is a
    // complete gesture, so two changes give six calls and not one begin and end around two sets.
    EXPECT_EQ(editing.calls, (std::vector<std::string>{"begin 25", "set 25 0.25", "end 25", "begin 25",
                                                       "set 25 0.75", "end 25"}));
    EXPECT_FLOAT_EQ(editing.editedValue(ParameterId::noiseFilterRouting), 0.75f);
}

TEST_F(AttachmentTest, ARefreshShowsTheStoredValueOnlyWithTheParameterBit) {
    attachment.attach(&fader, ParameterId::feedbackFilterRouting);
    editing.values[ParameterId::feedbackFilterRouting] = 0.4f;
    // The stored 0.4 is already waiting here, so the fader staying at 0 shows that the bits
    // decide, not whether the value has changed.
    attachment.refresh(refreshTick | refreshSettings);
    EXPECT_FLOAT_EQ(fader.value(), 0.0f) << "a refresh without the parameter bit moved the fader";
    attachment.refresh(refreshParameters);
    EXPECT_FLOAT_EQ(fader.value(), 0.4f);
    editing.values[ParameterId::feedbackFilterRouting] = 0.9f;
    attachment.refresh(refreshEverything);
    EXPECT_FLOAT_EQ(fader.value(), 0.9f);
    EXPECT_TRUE(editing.calls.empty()) << "a refresh wrote to the instrument";
}

TEST_F(AttachmentTest, ASwitchClickIsOneEditWithTheTableConversionAndKeepsItsTabIndex) {
    ASSERT_TRUE(attachment.attach(&onOff, ParameterId::noiseOn));
    EXPECT_EQ(onOff.tabIndex(0), -1);
    // Position 0 is on (1.0), any other position off (0.0).
    click(onOff, 1);
    // The conversion runs against the position number: position 1 wrote 0 and position 0 writes 1.
    click(onOff, 0);
    EXPECT_EQ(editing.calls, (std::vector<std::string>{"begin 172", "set 172 0", "end 172", "begin 172",
                                                       "set 172 1", "end 172"}));
}

TEST_F(AttachmentTest, TheEqualizersSwitchIsAnOnOffSwitchThroughItsOwnSetter) {
    ASSERT_TRUE(attachment.attach(&onOff, ParameterId::eqOn));
    click(onOff, 1);
    EXPECT_EQ(editing.calls, (std::vector<std::string>{"begin 150", "set 150 0", "end 150"}));
    // attach with a switch reports by its result whether the parameter can be bound that way, so a
    // caller has to check it.
    EXPECT_FALSE(attachment.attach(&onOff, ParameterId::eqPeakBoost))
        << "an equalizer knob taken as a switch";
}

TEST_F(AttachmentTest, LitAndChoiceSwitchesWriteOneEditPerChange) {
    struct Case {
        const char* what;
        bool lit;
        uint32_t position;
        float expected;
    };
    // A lit switch is on in any position but 0; a choice switch writes its place whatever its position.
    for (const Case& c : {Case{"lit on", true, 1, 1.0f}, Case{"lit off", true, 0, 0.0f},
                          Case{"choice lit", false, 1, 0.5f}, Case{"choice dark", false, 0, 0.5f}}) {
        SCOPED_TRACE(c.what);
        editing.calls.clear();
        // The same attachment is bound again on each pass, and each binding replaces the last; the
        // three calls expected below would double if the earlier one still listened.
        if (c.lit)
            attachment.attachLit(&onOff, ParameterId::vibratoMonoOn);
        else
            attachment.attachChoice(&onOff, ParameterId::voiceMode, 0.5f);
        EXPECT_EQ(onOff.tabIndex(0), -1) << "a switch keeps the resource's tab index";
        click(onOff, c.position);
        const int32_t id = idNumber(attachment.parameter());
        EXPECT_EQ(editing.calls, (std::vector<std::string>{fmt::format("begin {}", id),
                                                           fmt::format("set {} {}", id, c.expected),
                                                           fmt::format("end {}", id)}));
        // A refresh leaves a switch to its panel, which shows the engine's state.
        editing.values[attachment.parameter()] = 1.0f - c.expected;
        // In the lit cases the store now contradicts the switch: "lit on" has position 1 over a
        // stored 0, so a refresh that followed the store would move it.
        const uint32_t shown = onOff.value;
        attachment.refresh(refreshEverything);
        EXPECT_EQ(onOff.value, shown);
    }
}

// What a toggle and a position switch write depends on the stored value and on their light; a
// panel's rule may refuse a value, and then nothing is written.
TEST_F(AttachmentTest, TogglesAndPositionSwitchesWriteFromTheStoredValueOrTheirLight) {
    struct Case {
        const char* what;
        bool toggle;
        float stored;
        uint32_t position;
        bool refused;
        std::vector<std::string> calls;
    };
    // A toggle inverts the stored value: 0 gives 1 and 1 gives 0, where a lit switch at these
    // positions would write 0 and 1. A position switch writes its first value when lit, 0.75, and
    // its second when dark, 0. A refusal leaves out the begin and end too.
    const Case cases[] = {
        {"toggle of a spread that is off", true, 0.0f, 0, false, {"begin 189", "set 189 1", "end 189"}},
        {"toggle of a spread that is on", true, 1.0f, 1, false, {"begin 189", "set 189 0", "end 189"}},
        {"lit tap", false, 0.0f, 1, false, {"begin 175", "set 175 0.75", "end 175"}},
        {"dark tap", false, 0.75f, 0, false, {"begin 175", "set 175 0", "end 175"}},
        {"a tap the panel refuses", false, 0.0f, 1, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new attachment for each case keeps a refusing rule from reaching the next one, and its
        // end of scope frees the switch before the next binding.
        ParameterAttachment a;
        a.setEditing(&editing);
        editing.calls.clear();
        if (c.toggle) {
            a.attachToggle(&onOff, ParameterId::unisonoSpreadPositionOn);
        } else {
            a.attachPosition(&onOff, ParameterId::feedbackPosition, 0.75f, 0.0f);
            a.onlyWhen([refused = c.refused](float) { return !refused; });
        }
        // Stored after binding and before the click, so a toggle has to read the value at the
        // click and not when it was attached.
        editing.values[a.parameter()] = c.stored;
        click(onOff, c.position);
        EXPECT_EQ(editing.calls, c.calls);
    }
}

// A step button's press and release are its gesture; each press moves the stored value by its step,
// held within 0 and 1.
TEST_F(AttachmentTest, AStepButtonMovesTheStoredValueByItsStepWithinTheRange) {
    const struct {
        float stored;
        float step;
        // 0.5 plus 1/128 is 0.5078125, while 1 plus 1/128 would be 1.0078125 and is held at 1. At
        // either end the gesture is still sent, with the unchanged value.
        float written;
    } cases[] = {{0.5f, 1.0f / 128.0f, 0.5f + 1.0f / 128.0f},
                 {0.5f, -1.0f / 12800.0f, 0.5f - 1.0f / 12800.0f},
                 {1.0f, 1.0f / 128.0f, 1.0f},
                 {0.0f, -1.0f / 12800.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} by {}", c.stored, c.step));
        editing.calls.clear();
        editing.values[ParameterId::osc1Pitch] = c.stored;
        attachment.attachStep(&onOff, ParameterId::osc1Pitch, c.step);
        click(onOff, 1);
        EXPECT_EQ(editing.calls,
                  (std::vector<std::string>{"begin 8", fmt::format("set 8 {}", c.written), "end 8"}));
    }
}

TEST_F(AttachmentTest, ASwitchIsNotBoundToAParameterThatIsNoOnOffSwitch) {
    EXPECT_FALSE(attachment.attach(&onOff, ParameterId::noiseType));
    click(onOff, 1);
    // The refused binding leaves no control behind, so the click above reaches nothing.
    EXPECT_EQ(attachment.control(), nullptr);
    EXPECT_TRUE(editing.calls.empty());
}

TEST_F(AttachmentTest, EventsAnswerAsThePanelsDid) {
    attachment.attach(&fader, ParameterId::noiseFilterRouting);
    ZGL::ControlEventData note(0, nullptr);
    // Another control's events and other events are not the attachment's.
    EXPECT_FALSE(attachment.onControlEvent(3, ZGL::ControlEvent::changed, &note));
    EXPECT_FALSE(attachment.onControlEvent(2, ZGL::ControlEvent::hintQuery, &note));
    attachment.setEditing(nullptr);
    // Without an instrument the fader's events are taken and dropped.
    EXPECT_TRUE(attachment.onControlEvent(2, ZGL::ControlEvent::changed, &note));
    EXPECT_TRUE(attachment.onControlEvent(2, ZGL::ControlEvent::focusMoved, &note));
    // The instrument has to be back before the switch's events, since without one they could
    // record nothing.
    attachment.setEditing(&editing);
    attachment.attach(&onOff, ParameterId::feedbackOn);
    EXPECT_FALSE(attachment.onControlEvent(12, ZGL::ControlEvent::focusMoved, &note))
        << "a switch's press has no gesture of its own";
    EXPECT_TRUE(attachment.onControlEvent(12, ZGL::ControlEvent::changed, &note));
    // Exactly three calls also shows that the events sent without an instrument, and the switch's
    // press, recorded nothing. The size is tested first so that index 1 exists when it is read.
    EXPECT_TRUE(editing.calls.size() == 3 && editing.calls[1] == "set 174 1") << editing.calls.size();
}

TEST_F(AttachmentTest, TheValueTextIsTheInstrumentsTextOfTheStoredValue) {
    EXPECT_EQ(attachment.valueText(), "") << "an unbound attachment has no text";
    attachment.attach(&fader, ParameterId::noiseFilterRouting);
    editing.values[ParameterId::noiseFilterRouting] = 0.5f;
    // The double builds its text from the parameter's number and the value, so this shows that
    // both reach it.
    EXPECT_EQ(attachment.valueText(), "25 at 0.5");
    attachment.setEditing(nullptr);
    EXPECT_EQ(attachment.valueText(), "");
}

TEST_F(AttachmentTest, RebindingOrDestroyingStopsListeningToTheControl) {
    attachment.attach(&fader, ParameterId::noiseFilterRouting);
    // Binding the same control twice must leave one listener: the change below gives three calls,
    // not six.
    attachment.attach(&fader, ParameterId::noiseFilterRouting);
    fader.changeValue(0.5f, 0, nullptr);
    EXPECT_EQ(editing.calls.size(), 3u) << "a second set-up listened twice";
    editing.calls.clear();
    attachment.attach(&onOff, ParameterId::noiseOn);
    fader.changeValue(0.25f, 0, nullptr);
    EXPECT_TRUE(editing.calls.empty()) << "the old control still edits";
    {
        // The knob is declared before the attachment and outlives it, so its later change would
        // still call a listener that had not been removed.
        ZGL::SelectorControl knob;
        knob.id = 7;
        knob.steps = 100;
        auto bound = std::make_unique<ParameterAttachment>();
        bound->setEditing(&editing);
        bound->attach(&knob, ParameterId::pan);
        bound.reset();
        // A destroyed attachment is no longer a listener (with AddressSanitizer this would be a use after
        // free).
        knob.changeValue(0.3f, 0, nullptr);
    }
    EXPECT_TRUE(editing.calls.empty());
}

} // namespace
} // namespace OV::HALVION
