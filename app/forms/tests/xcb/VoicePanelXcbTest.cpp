// The voicing page alone in a window over the editor fixture's instrument, used with the mouse and the
// keyboard: the voice counts typed into their fields reach the parameters when the typing ends, the
// spread ranges' fields keep start and end in the crossfade slots either way round and show them again,
// the spread switches send the opposite of the engine's flag, the voice mode decides the "Legato Triller"
// switch, and the pan distribution switches flip the engine's flag.
#include "testing/editor/PanelAloneFixture.h"

#include "synth/panels/PitchValueControl_HALVION.h"
#include "synth/panels/VoiceSubform_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

class VoicePanelXcb : public PanelAloneFixture<VoiceSubform> {
protected:
    Saturn& slotOf(ParameterId id) { return *engine().saturnSlotOf(parameterRow(id)); }
    float value(ParameterId id) { return instrument->parameterValue(idNumber(id)); }
    // What the engine's slow tick hands on, then the refresh the editor's timer makes of it.
    void apply(uint32_t flags = refreshEverything) {
        render(1);
        refreshShown(flags);
    }
    // A double-click selects the field's text, the keys replace it and Return ends the typing.
    void typeInto(ZGL::Control* field, const std::string& text) {
        ASSERT_NE(field, nullptr);
        doubleClick(centreOf(field->rect));
        settle(60);
        for (char c : text)
            key(static_cast<unsigned long>(c));
        key(XK_Return);
        settle(60);
    }
    // A drag up the left half of a semitone field: two pixels a semitone.
    void dragSemitones(PitchValueControl* field, int semitones) {
        ASSERT_NE(field, nullptr);
        const GP::Rect& r = field->rect;
        const QPoint from = onScreen(r.left + (r.right - r.left) / 4, (r.top + r.bottom) / 2);
        drag(from, from - QPoint(0, 2 * semitones), 4);
        settle(60);
    }
};

TEST_F(VoicePanelXcb, TheVoiceCountsAreWrittenWhenTheTypingEnds) {
    ASSERT_TRUE(page->maxVoicesField != nullptr && page->unisonVoicesField != nullptr);
    apply();
    struct Case {
        const char* typed;
        float written;
    };
    // Sixteen voices, and a count beyond the field's range held at 64.
    const Case cases[] = {{"16", 15.0f / 63.0f}, {"99", 1.0f}, {"16", 15.0f / 63.0f}};
    constexpr auto maxVoices = uint32_t(idNumber(ParameterId::maxVoices));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        parameterHost.clear();
        typeInto(page->maxVoicesField, c.typed);
        ASSERT_TRUE(waitUntil([&] { return value(ParameterId::maxVoices) == c.written; }, 2000))
            << "186 holds " << value(ParameterId::maxVoices);
        const std::vector<EditRecordingHost::Edit> edit = {{true, maxVoices}, {false, maxVoices}};
        EXPECT_EQ(parameterHost.edits, edit);
        EXPECT_FLOAT_EQ(parameterHost.lastValue(maxVoices), c.written);
    }
    // With the voice count's refresh the unison field allows up to the maximum.
    apply(refreshVoices);
    EXPECT_EQ(engine().maxVoiceCount(), 16);
    EXPECT_EQ(page->unisonVoicesField->maximum.toInt(), 16);
    typeInto(page->unisonVoicesField, "40");
    ASSERT_TRUE(waitUntil([&] { return value(ParameterId::unisono) == 15.0f / 63.0f; }, 2000))
        << "187 holds " << value(ParameterId::unisono);
    apply();
    EXPECT_EQ(page->unisonVoicesField->text(), "16");
    EXPECT_EQ(page->maxVoicesField->text(), "16");
}

TEST_F(VoicePanelXcb, TheSpreadRangesKeepStartAndEndEitherWayRound) {
    Saturn& pitch = slotOf(ParameterId::unisonPitchCrossfade);
    Saturn& position = slotOf(ParameterId::unisonPositionCrossfade);
    pitch.setRange(0.0f, 1.0f / 12.0f, 0.0f, 1.0f / 12.0f);
    position.setRange(0.0f, 1.0f, 0.0f, 1.0f);
    apply();
    ASSERT_EQ(page->pitchStart->text(), "0.00");
    ASSERT_EQ(page->pitchEnd->text(), "1.00");

    // 7.00 then 2.00: the start stays on the left above the end, as a negative span.
    dragSemitones(page->pitchStart, 7);
    ASSERT_EQ(page->pitchStart->text(), "7.00");
    dragSemitones(page->pitchEnd, 1);
    ASSERT_EQ(page->pitchEnd->text(), "2.00");
    EXPECT_FLOAT_EQ(pitch.offset.load(), 7.0f / 12.0f);
    EXPECT_FLOAT_EQ(pitch.scale.load(), -5.0f / 12.0f);
    EXPECT_FLOAT_EQ(pitch.lower.load(), 2.0f / 12.0f);
    EXPECT_FLOAT_EQ(pitch.upper.load(), 7.0f / 12.0f);

    typeInto(page->positionStart, "80");
    typeInto(page->positionEnd, "20");
    EXPECT_FLOAT_EQ(position.offset.load(), 0.8f);
    EXPECT_FLOAT_EQ(position.scale.load(), 0.2f - 0.8f);
    EXPECT_FLOAT_EQ(position.lower.load(), 0.2f);
    EXPECT_FLOAT_EQ(position.upper.load(), 0.8f);

    // Shown again from the slots, start on the left and end on the right.
    page->pitchStart->showValue(0.0f);
    page->positionStart->setText("0.0");
    apply();
    EXPECT_EQ(page->pitchStart->text(), "7.00");
    EXPECT_EQ(page->pitchEnd->text(), "2.00");
    EXPECT_EQ(page->positionStart->text(), "80.0");
    EXPECT_EQ(page->positionEnd->text(), "20.0");
    // The ranges are no parameters: the host heard of none.
    EXPECT_TRUE(parameterHost.edits.empty());
}

TEST_F(VoicePanelXcb, TheSwitchesWriteTheModesSpreadsAndPanDistribution) {
    instrument->setParameterFromEditor(idNumber(ParameterId::voiceMode), 0.0f);
    instrument->setParameterFromEditor(idNumber(ParameterId::unisonoSpreadPositionOn), 1.0f);
    apply();
    ZGL::SwitchControl* triller = page->triggerModeSwitches[2];
    ASSERT_TRUE(triller != nullptr && page->legatoTrillerLabel != nullptr);
    // Polyphonic: no "Legato Triller", its caption greyed.
    EXPECT_EQ(page->voiceModeSwitches[0]->value, 1u);
    EXPECT_FALSE(triller->enabled);
    EXPECT_EQ(page->legatoTrillerLabel->item.fontRef().id, VoiceSubform::disabledFont);

    click(centreOf(page->voiceModeSwitches[1]->rect));
    EXPECT_FLOAT_EQ(value(ParameterId::voiceMode), 0.5f);
    apply();
    EXPECT_EQ(engine().voiceModeSet(), 1);
    EXPECT_EQ(page->voiceModeSwitches[0]->value, 0u);
    EXPECT_EQ(page->voiceModeSwitches[1]->value, 1u);
    EXPECT_TRUE(triller->enabled);
    EXPECT_EQ(page->legatoTrillerLabel->item.fontRef().id, VoiceSubform::enabledFont);
    click(centreOf(triller->rect));
    EXPECT_FLOAT_EQ(value(ParameterId::triggerMode), 1.0f);
    apply();
    EXPECT_EQ(triller->value, 1u);
    EXPECT_EQ(page->triggerModeSwitches[0]->value, 0u);

    // The position spread is on: its switch sends off, and the switch shows what the engine took.
    ASSERT_TRUE(engine().unisonSpreadOn(1));
    click(centreOf(page->spreadSwitches[1]->rect));
    EXPECT_EQ(value(ParameterId::unisonoSpreadPositionOn), 0.0f);
    apply();
    EXPECT_FALSE(engine().unisonSpreadOn(1));
    EXPECT_EQ(page->spreadSwitches[1]->value, 0u);
    click(centreOf(page->spreadSwitches[1]->rect));
    EXPECT_EQ(value(ParameterId::unisonoSpreadPositionOn), 1.0f);
    apply();
    EXPECT_EQ(page->spreadSwitches[1]->value, 1u);

    // "Chord" while "Centered" is lit clears the flag and swaps the lit switch; "Centered" back.
    engine().setUnisonPanCentered(true);
    apply();
    ASSERT_EQ(page->centeredSwitch->value, 1u);
    click(centreOf(page->chordSwitch->rect));
    EXPECT_FALSE(engine().unisonPanCentered());
    EXPECT_EQ(page->chordSwitch->value, 1u);
    EXPECT_EQ(page->centeredSwitch->value, 0u);
    EXPECT_NE(engine().pendingChanges(HalvionAudio::ChangedWord::voiceSettings) & 4u, 0u);
    apply();
    EXPECT_EQ(page->chordSwitch->value, 1u);
    click(centreOf(page->centeredSwitch->rect));
    EXPECT_TRUE(engine().unisonPanCentered());
    apply();
    EXPECT_EQ(page->centeredSwitch->value, 1u);
    EXPECT_EQ(page->chordSwitch->value, 0u);

    const QImage shot = grabForm();
    TESTING::keep(shot, "voice-panel/switches-100");
    TESTING::keep(TESTING::doubled(shot), "voice-panel/switches-200");
    for (const std::string& fault : lookFaults(shot, *page))
        ADD_FAILURE() << fault;
}

} // namespace
} // namespace OV::HALVION::TESTS
