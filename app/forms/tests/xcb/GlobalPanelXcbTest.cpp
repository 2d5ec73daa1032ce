// The global page, alone in a window over the editor fixture's instrument and in the editor's centre
// stack, used with the mouse: randomising within each section's window, with Keep OSC Pitch and with
// new connections drawn from the seeded project generator; copy and paste of a section giving back the
// engine state that was copied; the quality switches; the tempo reset under external sync; the
// controls menu of the hold-release switch; the options reaching the user registry (read with sqlite3);
// and a seeded "Randomize" that renders the same blocks twice.
#include "testing/editor/PanelAloneFixture.h"

#include "abFramework/MasterClockMidi_AB.h"
#include "gp/MemoryStream_GP.h"
#include "gp/Registry_GP.h"
#include "synth/modules/Random_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/panels/CenterSubform_HALVION.h"
#include "synth/panels/GlobalSubform_HALVION.h"
#include "synth/panels/HalvionEditor_HALVION.h"
#include "synth/panels/HalvionMainForm_HALVION.h"
#include "synth/panels/PitchValueControl_HALVION.h"
#include "synth/panels/StackSelectorSubform_HALVION.h"
#include "synth/panels/StackSubform_HALVION.h"
#include "synth/panels/WTOscSubform_HALVION.h"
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

using Section = GlobalSubform::Section;

class GlobalPanelXcb : public PanelAloneFixture<GlobalSubform> {
protected:
    static void SetUpTestSuite() {
        // A static function of this name hides the base's, so the base's set-up has to be called
        // by hand. The wavetable order is then built once for the whole suite, ahead of the tests
        // that look tables up with wavetableAt.
        PanelAloneFixture<GlobalSubform>::SetUpTestSuite();
        buildWavetableOrder();
    }
    // The slot pointer is dereferenced unchecked: pass only ids of parameters that have a Saturn
    // slot.
    Saturn& slotOf(int32_t id) { return *engine().saturnSlotOf(parameterRow(id)); }
    Saturn& slotOf(ParameterId id) { return slotOf(idNumber(id)); }
    float value(int32_t id) { return instrument->parameterValue(id); }
    void press(ZGL::Control* c) {
        // A failed assertion leaves this helper only, and the calling test goes on after it.
        ASSERT_NE(c, nullptr);
        click(centreOf(c->rect));
        settle(30);
    }
    // The randomise options as the switches show them: Parameter, Mod Depth, Connections, Type Sel,
    // Matrix, Keep OSC Pitch.
    void setOptions(bool parameter, bool modDepth, bool connections, bool types, bool matrix, bool keep) {
        // The order of the pairs is free, but each switch has to stand beside its own argument,
        // since the loop below knows nothing else about them.
        const std::pair<ZGL::SwitchControl*, bool> wanted[] = {
            {page->parameterOption, parameter},     {page->modDepthOption, modDepth},
            {page->connectionsOption, connections}, {page->typeOption, types},
            {page->matrixOption, matrix},           {page->keepPitchOption, keep}};
        for (const auto& [s, on] : wanted) {
            ASSERT_NE(s, nullptr);
            // A click toggles, so only a switch that differs from the wanted state is pressed. The
            // check after it shows that the click arrived, which matters because later presses
            // rely on these options.
            if ((s->value != 0) != on) press(s);
            ASSERT_EQ(s->value != 0, on);
        }
    }
    void setAmount(Section section, int32_t percent) {
        // The amount is put into the field directly, not typed. It is a whole percentage: 30
        // stands for a window 0.3 wide, 100 for the full range.
        page->amountFields[size_t(section)]->setValue(ZGL::Value(percent, ZGL::Value::IntType), false, 0,
                                                      nullptr, true);
    }
};

TEST_F(GlobalPanelXcb, ParameterRandomisationStaysInAWindowOfTheAmountAroundTheValue) {
    // The limits in the cases below are worked out for an amount of 30, so another default would
    // make them wrong.
    ASSERT_EQ(page->amountFields[0]->text(), "30");
    setOptions(true, false, false, false, false, false);
    // The window is 0.3 wide and centred on the value, then shifted to fit 0 to 1. Around 0.5 it
    // is 0.35 to 0.65. Around 0.9 it would be 0.75 to 1.05, so it moves down to 0.7 to 1.0. Around
    // 0.1 it would begin at -0.05, so it moves up to 0.0 to 0.3.
    struct Case {
        float from, low, high;
    };
    // The window of 0.3 moves inside the range at its ends.
    const Case cases[] = {{0.9f, 0.7f, 1.0f}, {0.1f, 0.0f, 0.3f}, {0.5f, 0.35f, 0.65f}};
    constexpr int32_t position = 9;
    OV::DSP::ProjectRandom::seed(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        bool moved = false;
        for (int32_t n = 0; n < 6; ++n) {
            // The start value is set again before each press. Otherwise the last result would
            // become the centre of the next window, and the value could wander out of the limits.
            instrument->setParameterFromEditor(position, c.from);
            instrument->setParameterFromEditor(33, 0.25f);
            press(page->randomSwitches[GlobalSubform::osc]);
            // The small margin allows for float rounding at the edges of the window.
            EXPECT_GE(value(position), c.low - 1e-6f);
            EXPECT_LE(value(position), c.high + 1e-6f);
            // A single draw may happen to land on the old value, so it is enough that one of the
            // six presses moves the parameter.
            moved = moved || value(position) != c.from;
            EXPECT_EQ(value(33), 0.25f) << "the filter section was left alone";
        }
        EXPECT_TRUE(moved);
    }
    // The host heard of every parameter.
    parameterHost.clear();
    // The list was cleared just before, so it holds the changes of this one press. Although only
    // one section is randomised, at least as many changes as the instrument has parameters are
    // expected.
    press(page->randomSwitches[GlobalSubform::osc]);
    EXPECT_GE(parameterHost.changes.size(), size_t(HalvionInstrument::parameterTotal));
}

TEST_F(GlobalPanelXcb, KeepOscPitchLeavesThePitchesAndTheirSlots) {
    // At 100 the window covers the whole range, so a pitch that is not held back would almost
    // surely leave 0.6.
    setAmount(GlobalSubform::osc, 100);
    setOptions(true, true, true, false, false, true);
    // The first four ids are the pitches that have to stay. Id 9, the position, gets the same
    // value, source and amount as a counter-check: if it stayed too, the test would only show that
    // nothing was randomised.
    for (int32_t id : {8, 13, 18, 28, 9}) {
        instrument->setParameterFromEditor(id, 0.6f);
        slotOf(id).setSlotSource(0, 1);
        slotOf(id).setSlotAmount(0, 0.3f);
    }
    OV::DSP::ProjectRandom::seed(11);
    for (int32_t n = 0; n < 4; ++n)
        press(page->randomSwitches[GlobalSubform::osc]);
    for (int32_t id : {8, 13, 18, 28}) {
        SCOPED_TRACE(id);
        // Exact equality is meant: a pitch that is left alone keeps the very float it was given.
        EXPECT_EQ(value(id), 0.6f);
        EXPECT_EQ(slotOf(id).slotSource[0].load(), 1);
        EXPECT_FLOAT_EQ(slotOf(id).slotAmount[0].load(), 0.3f);
    }
    EXPECT_NE(value(9), 0.6f) << "the position is randomised";
    EXPECT_NE(slotOf(9).slotAmount[0].load(), 0.3f);
}

TEST_F(GlobalPanelXcb, ConnectionsDrawFromTheTwentySourcesAndLeaveEmptySubSlots) {
    setAmount(GlobalSubform::osc, 100);
    setOptions(false, false, true, false, false, false);
    const std::span<const ParameterId> withSources = GlobalSubform::layout(GlobalSubform::osc).slotParameters;
    for (ParameterId id : withSources) {
        // Source 0 is a real source and -1 means none. Sub-slot 0 is therefore filled and open to
        // new connections, while the others are empty and have to stay so.
        slotOf(id).setSlotSource(0, 0);
        for (int32_t k = 1; k < SaturnData::maxSlots; ++k)
            slotOf(id).setSlotSource(k, -1);
    }
    OV::DSP::ProjectRandom::seed(3);
    // The same draws, replayed: for each slot with a source a draw against the amount, then k of 20.
    OV::DSP::ProjectRandom::seed(3);
    std::vector<int32_t> expected;
    for (size_t i = 0; i < withSources.size(); ++i) {
        // The draw against the amount uses up one number of the generator even when its outcome is
        // not in doubt. Leaving it out would shift the later draws and break the comparison. A
        // slot that fails this draw keeps the 0 it was given above.
        if (OV::DSP::ProjectRandom::unit() >= 1.0f) {
            expected.push_back(0);
            continue;
        }
        const int32_t k = OV::DSP::ProjectRandom::next() % 20;
        // Twenty draws map onto the allowed sources by stepping over 8 to 12: k = 7 stays 7, k = 8
        // becomes 13 and k = 19 becomes 24.
        expected.push_back(k < 8 ? k : k + 5);
    }
    // The replay above has moved the generator on, so it is seeded again for the page to draw the
    // same sequence. The match also needs the page to visit the slots in the order of
    // slotParameters.
    OV::DSP::ProjectRandom::seed(3);
    press(page->randomSwitches[GlobalSubform::osc]);
    for (size_t i = 0; i < withSources.size(); ++i) {
        SCOPED_TRACE(idNumber(withSources[i]));
        const int32_t source = slotOf(withSources[i]).slotSource[0].load();
        EXPECT_EQ(source, expected[i]);
        EXPECT_FALSE(source >= 8 && source <= 12) << "an internal attack-decay envelope";
        for (int32_t k = 1; k < SaturnData::maxSlots; ++k)
            EXPECT_EQ(slotOf(withSources[i]).slotSource[k].load(), -1) << "an empty sub-slot got a source";
    }
    // Many more draws: never 8-12, never beyond the performance sources.
    for (int32_t n = 0; n < 20; ++n) {
        // The section is randomised by a direct call here, without the mouse. The generator runs
        // on unseeded, so each round brings other draws.
        page->randomiseSection(GlobalSubform::osc);
        for (ParameterId id : withSources) {
            const int32_t source = slotOf(id).slotSource[0].load();
            EXPECT_TRUE((source >= 0 && source <= 7) || (source >= 13 && source <= 24)) << source;
        }
    }
}

TEST_F(GlobalPanelXcb, PastingTheOscillatorsGivesBackTheCopiedEngineState) {
    // Oscillator 2 on a table of the catalogue with modulation of its position.
    instrument->setParameterFromEditor(162, WTOscSubform::wavetableValue(WTOscSubform::wavetableAt(1, 2)));
    instrument->setParameterFromEditor(14, 0.3f);
    slotOf(14).setSlotSource(0, 4);
    slotOf(14).setSlotAmount(0, -0.4f);
    // A source below "none" travels as a signed number.
    slotOf(14).setSlotSource(1, -2);
    // One rendered block lets the engine take up the new settings before they are copied.
    render(1);
    press(page->copySwitches[GlobalSubform::osc]);
    // The copy is held by value, because copySection further down fills the page's buffer anew.
    // Through a reference the buffer could end up compared with itself.
    const GlobalSubform::SectionCopy copied = page->copied(GlobalSubform::osc);
    for (bool filled : copied.filled)
        ASSERT_TRUE(filled);

    // Another wavetable, mode, knob, amount and source on oscillator 2.
    instrument->setParameterFromEditor(162, WTOscSubform::wavetableValue(WTOscSubform::wavetableAt(0, 5)));
    instrument->setParameterFromEditor(163, 0.0f);
    instrument->setParameterFromEditor(14, 0.8f);
    slotOf(14).setSlotSource(0, 15);
    slotOf(14).setSlotSource(1, 2);
    slotOf(14).setSlotAmount(0, 0.9f);
    render(1);
    // This shows that the sound really was changed. Without it a paste that did nothing could
    // pass.
    ASSERT_NE(value(14), 0.3f);

    press(page->pasteSwitches[GlobalSubform::osc]);
    render(2);
    EXPECT_EQ(slotOf(14).slotSource[1].load(), -2);
    // What the engine holds now, read as a copy reads it, equals what was copied.
    page->copySection(GlobalSubform::osc);
    // The second copy is taken from the engine after the paste, so equal fields mean that values,
    // amounts, type numbers and routing words made the full round trip.
    const GlobalSubform::SectionCopy& again = page->copied(GlobalSubform::osc);
    EXPECT_EQ(again.values, copied.values);
    EXPECT_EQ(again.slotAmounts, copied.slotAmounts);
    EXPECT_EQ(again.typeNumbers, copied.typeNumbers);
    EXPECT_EQ(again.routingWords, copied.routingWords);
}

TEST_F(GlobalPanelXcb, PastingASectionNeverCopiedChangesNothingButTellsTheHost) {
    GlobalSubform fresh;
    fresh.setInstrument(instrument.get());
    instrument->setParameterFromEditor(33, 0.4f);
    // Setting parameter 33 is itself a change, so the list is emptied and the count below belongs
    // to the paste alone.
    parameterHost.clear();
    // The page's own buffer holds no filter copy either.
    ASSERT_FALSE(page->copied(GlobalSubform::filter).filled[0]);
    press(page->pasteSwitches[GlobalSubform::filter]);
    EXPECT_EQ(value(33), 0.4f);
    EXPECT_GE(parameterHost.changes.size(), size_t(HalvionInstrument::parameterTotal));
}

TEST_F(GlobalPanelXcb, UsePresetEnablesTheSoundsQualityAndEcoTakesItAway) {
    press(page->qualitySwitches[3]);
    EXPECT_EQ(engine().globalQuality(), 3);
    // The mode is set on the engine behind the page's back, so the switches show it only after the
    // refresh that follows.
    engine().setSoundQualityMode(1);
    refreshShown(refreshSettings);
    // The four switches act as one choice: only the one at index 3 may be lit.
    for (size_t m = 0; m < 4; ++m)
        EXPECT_EQ(page->qualitySwitches[m]->value, m == 3 ? 1u : 0u);
    for (size_t m = 0; m < 3; ++m) {
        EXPECT_TRUE(page->presetQualitySwitches[m]->enabled);
        EXPECT_EQ(page->presetQualitySwitches[m]->value, m == 1 ? 1u : 0u);
    }
    EXPECT_EQ(page->presetQualityLabels[3]->item.fontRef().id, GlobalSubform::enabledFont);
    press(page->presetQualitySwitches[2]);
    EXPECT_EQ(engine().soundQuality(), 2);
    QImage shot = grabForm();
    TESTING::keep(shot, "global-panel/use-preset-100");
    TESTING::keep(TESTING::doubled(shot), "global-panel/use-preset-200");
    for (const std::string& fault : lookFaults(shot, *page))
        ADD_FAILURE() << fault;

    press(page->qualitySwitches[0]);
    EXPECT_EQ(engine().globalQuality(), 0);
    refreshShown(refreshSettings);
    for (size_t m = 0; m < 3; ++m) {
        EXPECT_FALSE(page->presetQualitySwitches[m]->enabled);
        // Enabled switches show 0 or 1. The third value picks a frame of its own, so a disabled
        // switch does not look like one that is merely off.
        EXPECT_EQ(page->presetQualitySwitches[m]->value, 3u) << "the inactive frame";
    }
    EXPECT_EQ(page->presetQualityLabels[3]->item.fontRef().id, GlobalSubform::disabledFont);
    shot = grabForm();
    TESTING::keep(shot, "global-panel/eco-100");
    TESTING::keep(TESTING::doubled(shot), "global-panel/eco-200");
    for (const std::string& fault : lookFaults(shot, *page))
        ADD_FAILURE() << fault;
}

TEST_F(GlobalPanelXcb, ResetRestartsTheClocksUnlessSyncedToAPlayingHost) {
    // The position is read from the engine at each call, so the same name gives the clock before
    // and after a reset.
    const auto position = [&] { return engine().transport().engineClock().currentPosition.beats; };
    render(40);
    const double ran = position();
    ASSERT_GT(ran, 0.0);
    press(page->tempoResetSwitch);
    render(1);
    // Forty blocks had run before the reset and only one after it, so a clock that began again has
    // to stand lower than before.
    EXPECT_LT(position(), ran) << "the clock did not start again";

    // The fixture's host plays without a transport: it gets one, as an audio host has.
    if (instrument->hostClock() == nullptr)
        instrument->hostInterface()->clock =
            std::make_shared<OV::AB::MasterClockMidi>(instrument->hostInterface(), 120.0f);
    OV::AB::SyncedClock* host = instrument->hostClock();
    ASSERT_NE(host, nullptr);
    press(page->externalSyncSwitch);
    ASSERT_TRUE(engine().externalSyncOn());
    host->start();
    render(40);
    const double synced = position();
    press(page->tempoResetSwitch);
    render(1);
    // One more block has been rendered since the reading, so the position may have grown. Only a
    // step back would show that the reset went through.
    EXPECT_GE(position(), synced) << "the reset moved the clock under external sync";
    host->stop(true);
    // The second press undoes the first, so the test ends with external sync off and the host
    // clock stopped.
    press(page->externalSyncSwitch);
    EXPECT_FALSE(engine().externalSyncOn());
}

TEST_F(GlobalPanelXcb, TheOptionsReachTheUserRegistry) {
    const auto stored = [&](const char* name) {
        // The value is read by a separate process, so it has to be in the database file already
        // and not just in this program's memory. A name with no row gives empty text. Error output
        // is joined in, so it appears in the message of a failed comparison.
        return OV::SND::TESTS::shell("sqlite3 -readonly '" + userRegistryFile().string() +
                                     "' \"SELECT hex(data) FROM vals WHERE name = '" + name + "'\" 2>&1");
    };
    press(page->qualitySwitches[1]);
    // The number 1 is stored as four bytes, lowest first, hence 01 00 00 00 and not 00 00 00 01.
    EXPECT_EQ(stored("GlobalQualityMode"), "01000000");
    const bool hold = engine().envelopeHoldReleaseOn();
    press(page->holdReleaseOnStopSwitch);
    EXPECT_NE(engine().envelopeHoldReleaseOn(), hold);
    EXPECT_NE(stored("EnvelopeHoldRelease"), "");
    // "man. / midi CC" releases the held envelopes through its parameter, which the host hears of.
    parameterHost.clear();
    press(page->holdReleaseNowSwitch);
    EXPECT_FLOAT_EQ(parameterHost.lastValue(uint32_t(idNumber(ParameterId::envelopeHoldReset))), 1.0f);
    press(page->externalSyncSwitch);
    EXPECT_NE(stored("ExternalSync"), "");
    press(page->externalSyncSwitch);
    // Two semitones up on the tune field's left half.
    const GP::Rect& r = page->tuneField->rect;
    // A quarter of the width from the left edge is the middle of the left half.
    const QPoint from = onScreen(r.left + (r.right - r.left) / 4, (r.top + r.bottom) / 2);
    // Screen coordinates grow downwards, so subtracting from y drags up. Four pixels make two
    // semitones here.
    drag(from, from - QPoint(0, 4), 4);
    EXPECT_FLOAT_EQ(engine().globalTuneSet(), 2.0f);
    // The float 2.0 has the bit pattern 0x40000000, and with the lowest byte first it reads 00 00
    // 00 40.
    EXPECT_EQ(stored("GlobalTune"), "00000040") << "2.0 as a float";
}

// The stored sound, as a host saves it.
std::vector<uint8_t> storedSound(HalvionInstrument& instrument) {
    OV::GP::MemoryStream out;
    EXPECT_TRUE(out.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 4096, 4096));
    EXPECT_TRUE(instrument.writeStateChunk(OV::SND::fourCC("prst"), out, 0));
    // The write position after the chunk marks the end of the valid bytes; the storage may be
    // larger. The bytes are copied out because the stream ends with this function.
    return {out.memoryStorage.data(), out.memoryStorage.data() + out.memoryStorage.tell64()};
}

TEST_F(GlobalPanelXcb, ASeededRandomizeMakesTheSameSoundTwice) {
    setOptions(true, true, true, true, true, false);
    const auto randomised = [&](uint32_t seed) {
        // Randomising starts from the present values, so each run has to begin from the same
        // sound. Equal seeds alone would not give equal results.
        instrument->resetToInitialSound();
        instrument->setParameterFromEditor(idNumber(ParameterId::osc1On), 1.0f);
        render(2);
        // The seed is set directly before the press, after the blocks are rendered, so that
        // nothing in between can use up numbers of the sequence.
        OV::DSP::ProjectRandom::seed(seed);
        press(page->randomiseAllSwitch);
        render(2);
        return storedSound(*instrument);
    };
    const std::vector<uint8_t> first = randomised(2024);
    const std::vector<uint8_t> second = randomised(2024);
    // Two empty results would be equal as well, so this check gives the next one its meaning.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    EXPECT_NE(randomised(2025), first) << "another seed, another sound";
    // The randomised sound plays.
    randomised(2024);
    noteOn(60);
    render(8);
    // The first eight blocks are thrown away and the next eight are summed, so the sound has to
    // last beyond the note's first moment.
    const std::vector<float> out = render(8);
    noteOff(60);
    double energy = 0.0;
    for (float x : out)
        energy += double(x) * x;
    EXPECT_GT(energy, 0.0);
}

class GlobalPageInTheEditor : public EditorFixture {};

TEST_F(GlobalPageInTheEditor, ARightClickOnTheHoldReleaseSwitchOffersMidiLearnForItsParameter) {
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 100, 0));
    ASSERT_NE(openWindow(), nullptr);
    HalvionMainForm& main = forms().mainForm;
    auto* area = dynamic_cast<CenterSubform*>(main.children[HalvionMainForm::centre]);
    ASSERT_TRUE(area != nullptr && area->stack != nullptr && main.stackSelector != nullptr);
    click(centre(controlOnScreen(*main.stackSelector, 125)));
    // The page changes some time after the click, and currentPage may be null until then, so both
    // conditions are asked again until they hold.
    ASSERT_TRUE(waitUntil([&] {
        return area->stack->currentPage != nullptr &&
               area->stack->currentPage->formId == GlobalSubform::formId;
    }));
    auto& global = static_cast<GlobalSubform&>(area->stack->page(StackSubform::global));
    // Button 3 is the right mouse button. The page has to be the one on show, which the wait above
    // makes sure of, or the click would land on another page's control.
    click(centre(controlOnScreen(global, GlobalSubform::holdReleaseNowId)), 3);
    ASSERT_TRUE(waitUntil([&] { return global.controlsMenu.popup.isOpen(); }, 2000));
    EXPECT_EQ(global.controlsMenu.currentParameter, idNumber(ParameterId::envelopeHoldReset));
    TESTING::keep(grab(), "global-panel/controls-menu");
    // The popup is closed again, so it is not left open when the fixture takes the window down.
    key(XK_Escape);
}

} // namespace
} // namespace OV::HALVION::TESTS
