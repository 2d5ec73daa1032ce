// What each panel's parameter controls edit, without a window: the panels loaded from the program's
// records over the product's instrument, their attachments then handed a recording instrument, and each
// control driven as the form drives it (a knob's press, move and release; a switch's click; a menu's
// choice; a field's typed number). The panels' section commands, the edits that are no parameter, are
// recorded by the editor-views double shown in the instrument's place.
#include "FormsFixture.h"

#include "synth/panels/DelaySyncSubform_HALVION.h"
#include "synth/panels/EnvelopeSubform_HALVION.h"
#include "synth/panels/FXSubform_HALVION.h"
#include "synth/panels/FiltermodulSubform_HALVION.h"
#include "synth/panels/FlowSubform_HALVION.h"
#include "synth/panels/GlobalSubform_HALVION.h"
#include "synth/panels/HalvionMainForm_HALVION.h"
#include "synth/panels/LFOSubform_HALVION.h"
#include "synth/panels/MacroSubforms_HALVION.h"
#include "synth/panels/ModulationSubform_HALVION.h"
#include "synth/panels/MotionSpeedSyncSubform_HALVION.h"
#include "synth/panels/NoiseSubform_HALVION.h"
#include "synth/panels/OscPitchSubform_HALVION.h"
#include "synth/panels/PerformerSubform_HALVION.h"
#include "synth/panels/PitchSubform_HALVION.h"
#include "synth/panels/PitchValueControl_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/panels/SelectModulatorSubform_HALVION.h"
#include "synth/panels/StepPageBase_HALVION.h"
#include "synth/panels/VoiceSubform_HALVION.h"
#include "synth/panels/WTOscSubform_HALVION.h"
#include "synth/panels/WaveTableMenu_HALVION.h"
#include "synth/panels/tests/FixedEditorViews.h"
#include "synth/panels/tests/RecordingEditing.h"
#include "synth/params/RoutingValues_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

// The case tables reach the fixture through a `PanelBindings&`, from lambdas and from the free
// function `pitchPanelOf`. Protected members such as `load` can't be called that way, not even
// from a test derived from this class, so the public functions here pass them on.
class PanelBindings : public FormsFixture {
public:
    template <typename Panel> Panel& panel() { return load<Panel>(); }
    HalvionInstrument& product() { return *instrument; }
    HalvionFormManager& forms() { return *manager; }

protected:
    template <typename Panel> Panel& load() { return loadPanel<Panel>(); }

    // A knob's or fader's drag to `value`, a switch's click into position `value`, a menu's choice of
    // row `value` or a field's typed number `value`, as the control reports it to its listeners.
    static void drive(ZGL::Control& control, float value) {
        // A selector reports the whole gesture by itself from this one call. The kinds of control
        // below are set by hand, and their events are sent one by one in the order a user causes
        // them.
        if (auto* selector = dynamic_cast<ZGL::SelectorControl*>(&control)) {
            selector->changeValue(value, 0, nullptr);
            return;
        }
        ZGL::ControlEventData note(0, nullptr);
        if (auto* menu = dynamic_cast<ZGL::ButtonMenuControl*>(&control)) {
            // The assertion leaves only `drive`; the calling test goes on and then finds no
            // recorded edit. It also needs this function to return void.
            ASSERT_NE(menu->menu().item(static_cast<int32_t>(value)), nullptr) << "no such row";
            // The argument is the row in the menu, not the entry's value; a case that knows only
            // the value has to look its row up first. The choice is a single `changed` event, with
            // no press or release around it.
            menu->setSelectedValue(static_cast<int32_t>(value));
            note.row = static_cast<int32_t>(value);
            menu->notifyListeners(ZGL::ControlEvent::changed, &note, false);
            return;
        }
        if (auto* field = dynamic_cast<ZGL::ValueEditControl*>(&control)) {
            // Press, number, change, release. The note carries no number for a field, so a
            // listener has to read it from the field, which is why the value is set before
            // `changed` is sent. The number is cut to a whole one.
            field->notifyListeners(ZGL::ControlEvent::focusMoved, &note, false);
            field->setValue(ZGL::Value(static_cast<int32_t>(value), ZGL::Value::IntType), false, 0, nullptr,
                            true);
            field->notifyListeners(ZGL::ControlEvent::changed, &note, false);
            field->notifyListeners(ZGL::ControlEvent::editEnded, &note, false);
            return;
        }
        // The cast is to a reference, so a control of any other kind throws `std::bad_cast` here
        // and isn't silently skipped.
        auto& s = dynamic_cast<ZGL::SwitchControl&>(control);
        s.notifyListeners(ZGL::ControlEvent::focusMoved, &note, false);
        // Written directly, so that no event comes from the assignment itself; the position then
        // goes out both in the switch and as the note's row.
        s.value = static_cast<uint32_t>(value);
        note.row = static_cast<int32_t>(value);
        s.notifyListeners(ZGL::ControlEvent::changed, &note, false);
        s.notifyListeners(ZGL::ControlEvent::editEnded, &note, false);
    }
};

// One row of the table: how to reach an attachment, the parameter it must be bound to, what the
// control is driven with and what must be stored. `valueIn` and `stored` differ wherever the panel
// converts the number or decides the value itself.
struct Binding {
    // The two names only label a failure; the control itself is found through the attachment.
    const char* panel;
    const char* control;
    // The panel's attachment of the control, with the panel set up as the case needs.
    std::function<ParameterAttachment&(PanelBindings&)> attachment;
    ParameterId parameter;
    // The knob's value, the switch's position, the menu's row or the field's number given.
    float valueIn;
    // Compared as printed text, not within a tolerance, so the expression here has to give the
    // very float the panel computes. Write it in the same form, such as 2.0f / 3.0f, and not as a
    // rounded decimal.
    float stored;
};

// The pitch panel of oscillator `n` (0-2) in the oscillator panel shown for it.
OscPitchSubform& pitchPanelOf(PanelBindings& t, int32_t n) {
    // The index counts from 0, so 1 gives `osc2Pitch`. The check is an EXPECT because an ASSERT
    // can't be used in a function that returns a value.
    auto& oscillator = t.panel<WTOscSubform>();
    oscillator.setOscillatorIndex(n);
    EXPECT_NE(oscillator.pitchPanel, nullptr);
    return *oscillator.pitchPanel;
}

// Only the binding is looked at: what the attachment is given, not how the engine takes it.
TEST_F(PanelBindings, EachControlIsOneEditOfItsParameter) {
    using T = PanelBindings;
    // Choices are mostly stored as their place over the last place: the third of four bypass
    // sources is 2/3, the second of three trigger modes 0.5, and insert 2 at position 5 is 5/7,
    // with 0 for no position. For switches that write their own place, `valueIn` has no influence
    // on `stored`, which is why some rows are driven with 0 and still store something else.
    const Binding bindings[] = {
        {"macro", "knob of macro 1",
         [](T& t) -> ParameterAttachment& {
             // The array counts from 0, so macro 1 is `macros[0]`; the attachment belongs to the
             // macro's own small panel and not to the one that holds them.
             return t.panel<MacroControlSubform>().macros[0]->knobAttachment;
         },
         ParameterId::macro1, 1.0f, 1.0f},
        {"macro", "knob of macro 6",
         [](T& t) -> ParameterAttachment& {
             // The wide panel is a type of its own, with the same array of macros. The value
             // 64/127 lies on one of the knob's steps, so what is driven in is also what is
             // stored.
             return t.panel<MacroControlWideSubform>().macros[5]->knobAttachment;
         },
         ParameterId::macro6, 64.0f / 127.0f, 64.0f / 127.0f}, // the knob's 127 steps
        // Its switch wrote a value with no begin or end of an edit.
        {"modulation oscillator", "on/off switch off",
         [](T& t) -> ParameterAttachment& { return t.panel<ModulationSubform>().onAttachment; },
         ParameterId::modOscOn, 1.0f, 0.0f},
        {"modulation oscillator", "on/off switch on",
         [](T& t) -> ParameterAttachment& { return t.panel<ModulationSubform>().onAttachment; },
         ParameterId::modOscOn, 0.0f, 1.0f},
        // A routing switch writes its place in its row, whatever position the click leaves it in.
        {"modulation oscillator", "ring modulation by oscillator 3",
         [](T& t) -> ParameterAttachment& { return t.panel<ModulationSubform>().routingAttachments[0][3]; },
         ParameterId::modOscRingModOsc, 1.0f, 1.0f},
        {"modulation oscillator", "phase row off",
         [](T& t) -> ParameterAttachment& { return t.panel<ModulationSubform>().routingAttachments[1][0]; },
         ParameterId::modOscPhaseOsc, 1.0f, 0.0f},
        {"modulation oscillator", "position of oscillator 1",
         [](T& t) -> ParameterAttachment& { return t.panel<ModulationSubform>().routingAttachments[2][1]; },
         ParameterId::modOscPositionOsc, 0.0f, 1.0f / 3.0f},
        {"modulation oscillator", "FM of filter 2",
         [](T& t) -> ParameterAttachment& { return t.panel<ModulationSubform>().routingAttachments[3][2]; },
         ParameterId::modOscFilterFmOsc, 1.0f, 1.0f},
        {"envelope 3", "velocity slider",
         [](T& t) -> ParameterAttachment& {
             // The envelope page edits whichever envelope is selected, so the page is selected
             // first and the refresh then binds the sliders to it. Taking the attachment before
             // the refresh could give the binding of another envelope. The first page plus 2 is
             // envelope 3.
             t.product().setSelectedModulationPage(EnvelopeSubform::firstEnvelopePage + 2);
             auto& page = t.panel<EnvelopeSubform>();
             page.refresh(refreshEverything);
             return page.velocityAttachment;
         },
         ParameterId::env3Velocity, 0.5f, 0.5f},
        {"envelope 4", "key-tracking slider",
         [](T& t) -> ParameterAttachment& {
             // The selection stays in the instrument from case to case, so each envelope case
             // selects its own page; plus 3 is envelope 4.
             t.product().setSelectedModulationPage(EnvelopeSubform::firstEnvelopePage + 3);
             auto& page = t.panel<EnvelopeSubform>();
             page.refresh(refreshEverything);
             return page.keyTrackingAttachment;
         },
         ParameterId::env4KeyTracking, 0.125f, 0.125f},
        {"effects", "effect 1 switch",
         [](T& t) -> ParameterAttachment& { return t.panel<FXSubform>().onOffAttachments[0]; },
         ParameterId::masterFx1On, 0.0f, 1.0f},
        {"effects", "effect 2 switch",
         [](T& t) -> ParameterAttachment& { return t.panel<FXSubform>().onOffAttachments[1]; },
         ParameterId::masterFx2On, 1.0f, 0.0f},
        {"effects", "equalizer switch",
         [](T& t) -> ParameterAttachment& { return t.panel<FXSubform>().onOffAttachments[2]; },
         ParameterId::eqOn, 1.0f, 0.0f},
        {"pitch", "vibrato mono switch",
         [](T& t) -> ParameterAttachment& { return t.panel<PitchSubform>().monoAttachment; },
         ParameterId::vibratoMonoOn, 1.0f, 1.0f},
        {"voice", "third voice mode",
         [](T& t) -> ParameterAttachment& { return t.panel<VoiceSubform>().voiceModeAttachments[2]; },
         ParameterId::voiceMode, 1.0f, 1.0f},
        {"voice", "second trigger mode",
         [](T& t) -> ParameterAttachment& { return t.panel<VoiceSubform>().triggerModeAttachments[1]; },
         ParameterId::triggerMode, 0.0f, 0.5f},
        // A spread switch does not move itself: it writes the other state of the stored one.
        {"voice", "position spread switch while the spread is off",
         [](T& t) -> ParameterAttachment& { return t.panel<VoiceSubform>().spreadAttachments[1]; },
         ParameterId::unisonoSpreadPositionOn, 0.0f, 1.0f},
        {"voice", "pan spread switch while the spread is off",
         [](T& t) -> ParameterAttachment& { return t.panel<VoiceSubform>().spreadAttachments[2]; },
         ParameterId::unisonoSpreadPanOn, 1.0f, 1.0f},
        {"motion rate and sync of slot 7", "sync switch",
         [](T& t) -> ParameterAttachment& {
             auto& block = t.panel<MotionSpeedSyncSubform>();
             // The index counts from slot 5: 2 is slot 7, as 1 is slot 6 and 3 is slot 8 in the
             // other motion cases.
             block.bindSwitches(2);
             return block.syncAttachment;
         },
         ParameterId::mod7Sync, 1.0f, 1.0f},
        {"step page's rate and sync of slot 8", "restart switch",
         [](T& t) -> ParameterAttachment& {
             auto& block = t.panel<MotionSpeedSyncSubform>();
             // The same block, bound through the free function instead of its own `bindSwitches`;
             // the index means the same, so 3 is slot 8.
             bindSpeedSyncSwitches(&block, 3);
             return block.restartAttachment;
         },
         ParameterId::mod8Restart, 0.0f, 0.0f},
        {"motion sync of slot 6", "position sync switch",
         [](T& t) -> ParameterAttachment& {
             auto& page = t.panel<MotionSyncSubform>();
             // Index 1 is slot 6. Binding comes before the attachment is taken, as it decides
             // which parameter the switch edits.
             page.bind(1);
             return page.positionSyncAttachment;
         },
         ParameterId::mod6PositionSync, 1.0f, 1.0f},
        {"noise", "amplitude knob",
         [](T& t) -> ParameterAttachment& {
             // This panel is taken from the main form's children, and its amplitude knob sits in a
             // panel of its own inside it. The cast gives null if the child at that place is of
             // another type.
             auto* noise = dynamic_cast<NoiseSubform*>(t.forms().mainForm.children[HalvionMainForm::noise]);
             EXPECT_TRUE(noise != nullptr && noise->ampPanel != nullptr);
             return noise->ampPanel->mainAttachment;
         },
         ParameterId::noiseAmp, 0.375f, 0.375f},
        {"flow", "third bypass source",
         [](T& t) -> ParameterAttachment& { return t.panel<FlowSubform>().sourceAttachments[2]; },
         ParameterId::bypassSource, 1.0f, 2.0f / 3.0f},
        {"flow", "last bypass target",
         [](T& t) -> ParameterAttachment& { return t.panel<FlowSubform>().targetAttachments[2]; },
         ParameterId::bypassTarget, 1.0f, 1.0f},
        // The feedback and insert switches light themselves: lit writes their place, dark none.
        {"flow", "third feedback tap lit",
         [](T& t) -> ParameterAttachment& { return t.panel<FlowSubform>().feedbackAttachments[2]; },
         ParameterId::feedbackPosition, 1.0f, 0.75f},
        {"flow", "first feedback tap dark",
         [](T& t) -> ParameterAttachment& { return t.panel<FlowSubform>().feedbackAttachments[0]; },
         ParameterId::feedbackPosition, 0.0f, 0.0f},
        {"flow", "insert 2 lit at position 5",
         [](T& t) -> ParameterAttachment& { return t.panel<FlowSubform>().insertAttachments[4][1]; },
         ParameterId::insert2Position, 1.0f, 5.0f / 7.0f},
        {"flow", "insert 1 dark at position 2",
         [](T& t) -> ParameterAttachment& { return t.panel<FlowSubform>().insertAttachments[1][0]; },
         ParameterId::insert1Position, 0.0f, 0.0f},
        // A menu writes its entry's type as its parameter's conversion takes it, one edit per choice.
        {"noise", "type menu",
         [](T& t) -> ParameterAttachment& { return t.panel<NoiseSubform>().typeAttachment; },
         ParameterId::noiseType, 3.0f, 3.0f / 11.0f},
        {"filter 1", "type menu: no filter first",
         [](T& t) -> ParameterAttachment& { return t.panel<FiltermodulSubform>().typeAttachment; },
         ParameterId::filter1Type, 0.0f, 0.0f},
        {"filter 2", "type menu: type 12 last",
         [](T& t) -> ParameterAttachment& {
             auto& filter = t.panel<FiltermodulSubform>();
             // One panel serves both filters. The filter 1 case above sets no index; index 1 turns
             // the same menu to filter 2, where row 12 is the last and is stored as 1.
             filter.setFilterIndex(1);
             return filter.typeAttachment;
         },
         ParameterId::filter2Type, 12.0f, 1.0f},
        {"effects", "effect 1 type menu: type 13 after 14",
         [](T& t) -> ParameterAttachment& { return t.panel<FXSubform>().typeAttachments[0]; },
         ParameterId::masterFx1Type, 15.0f, 15.0f / 17.0f},
        {"effects", "effect 2 type menu: no tubes",
         [](T& t) -> ParameterAttachment& { return t.panel<FXSubform>().typeAttachments[1]; },
         ParameterId::masterFx2Type, 14.0f, 1.0f},
        {"oscillator 2", "mode menu: bend up second",
         [](T& t) -> ParameterAttachment& {
             auto& oscillator = t.panel<WTOscSubform>();
             // Index 1 is oscillator 2. Row 1 of the mode menu is stored as 0.25, one step of
             // four.
             oscillator.setOscillatorIndex(1);
             return oscillator.modeAttachment;
         },
         ParameterId::osc2Mode, 1.0f, 0.25f},
        // A pitch step button's press, value and release are one gesture: the stored value (here 0)
        // moved by a semitone or a cent, held within 0 and 1.
        {"oscillator 2 pitch", "semitone up button",
         [](T& t) -> ParameterAttachment& { return pitchPanelOf(t, 1).stepAttachments[0]; },
         ParameterId::osc2Pitch, 1.0f, 1.0f / 128.0f},
        {"oscillator 3 pitch", "cent up button",
         [](T& t) -> ParameterAttachment& { return pitchPanelOf(t, 2).stepAttachments[2]; },
         ParameterId::osc3Pitch, 1.0f, 1.0f / 12800.0f},
        {"oscillator 1 pitch", "semitone down button at the bottom",
         [](T& t) -> ParameterAttachment& { return pitchPanelOf(t, 0).stepAttachments[1]; },
         ParameterId::osc1Pitch, 1.0f, 0.0f},
        // A field's number is one gesture: its press or typing, the value, the release.
        {"oscillator 1 pitch", "read-out: 7 semitones",
         [](T& t) -> ParameterAttachment& { return pitchPanelOf(t, 0).readoutAttachment; },
         ParameterId::osc1Pitch, 7.0f, 0.5f + 7.0f / 128.0f},
        {"synced delay of effect 1", "left denominator field",
         [](T& t) -> ParameterAttachment& {
             auto& sync = t.panel<DelaySyncSubform>();
             // The tab chooses the effect, 0 for the first. A denominator of 3 is stored as 3/7:
             // the number itself is used, without taking off 1.
             sync.setTab(0);
             return sync.fieldAttachments[1];
         },
         ParameterId::masterFx1SyncLeftDenominator, 3.0f, 3.0f / 7.0f},
        {"synced delay of effect 2", "right numerator field",
         [](T& t) -> ParameterAttachment& {
             auto& sync = t.panel<DelaySyncSubform>();
             // Tab 1 is the second effect. A numerator counts from 1, so 5 is stored as (5 - 1) /
             // 31.
             sync.setTab(1);
             return sync.fieldAttachments[2];
         },
         ParameterId::masterFx2SyncRightNumerator, 5.0f, 4.0f / 31.0f},
        {"motion sync of slot 6", "numerator field",
         [](T& t) -> ParameterAttachment& {
             auto& page = t.panel<MotionSyncSubform>();
             // Slot 6 again. A numerator of 9 gives 0.25, which is 8/32; the synced delay's
             // numerators are divided by 31, so the two conversions aren't interchangeable.
             page.bind(1);
             return page.numeratorAttachment;
         },
         ParameterId::mod6Numerator, 9.0f, 0.25f},
        {"motion sync of slot 8", "denominator field",
         [](T& t) -> ParameterAttachment& {
             auto& page = t.panel<MotionSyncSubform>();
             // Index 3 is slot 8. A denominator of 2 gives 0.25, which is 2/8, while the synced
             // delay's denominators are divided by 7.
             page.bind(3);
             return page.denominatorAttachment;
         },
         ParameterId::mod8Denominator, 2.0f, 0.25f},
        // A voice count is written once, when its editing ends, as (n - 1) / 63.
        {"voice", "maximum voices field",
         [](T& t) -> ParameterAttachment& { return t.panel<VoiceSubform>().maxVoicesAttachment; },
         ParameterId::maxVoices, 16.0f, 15.0f / 63.0f},
        {"voice", "unison voices field",
         [](T& t) -> ParameterAttachment& { return t.panel<VoiceSubform>().unisonVoicesAttachment; },
         ParameterId::unisono, 8.0f, 7.0f / 63.0f},
    };
    // The rows run one after another on the same fixture, so what one of them loads or selects is
    // still there for the next.
    for (const Binding& b : bindings) {
        SCOPED_TRACE(fmt::format("{}: {}", b.panel, b.control));
        // The set-up runs while the real instrument is still attached, so its page selections and
        // refreshes can't turn up among the recorded calls.
        ParameterAttachment& attachment = b.attachment(*this);
        ASSERT_NE(attachment.control(), nullptr) << "the control is not bound";
        // Checked before anything is driven: a control bound to the wrong parameter is reported as
        // such, and not only as a difference in the recorded calls.
        EXPECT_EQ(attachment.parameter(), b.parameter);
        RecordingEditing recording;
        attachment.setEditing(&recording);
        drive(*attachment.control(), b.valueIn);
        const int32_t id = idNumber(b.parameter);
        // The whole list is compared, so a second `set`, a missing `end` or an edit of another
        // parameter fails as well as a wrong value.
        EXPECT_EQ(recording.calls, (std::vector<std::string>{fmt::format("begin {}", id),
                                                             fmt::format("set {} {}", id, b.stored),
                                                             fmt::format("end {}", id)}));
        // The recorder lives only for this round of the loop while the attachment stays in its
        // panel, so the instrument is put back before the recorder is gone.
        attachment.setEditing(instrument.get());
    }
}

// What the voice page's controls write depends on what is stored: a spread switch pressed while its
// spread is on turns it off, and a voice field whose editing ends on the stored count (a click) or is
// still going (a drag's steps) writes nothing.
TEST_F(PanelBindings, TheVoicePagesSwitchesAndFieldsWriteAgainstTheStoredValue) {
    auto& voice = load<VoiceSubform>();
    RecordingEditing recording;
    // The recorder also answers as the stored state: the position spread is on and the maximum is
    // 16 voices. The controls are judged against these values and not against the instrument's.
    recording.values[ParameterId::unisonoSpreadPositionOn] = 1.0f;
    recording.values[ParameterId::maxVoices] = voiceCountToValue(16);
    // The same three attachments are given back to the instrument at the end; a control added here
    // belongs in that list too.
    for (ParameterAttachment* a :
         {&voice.spreadAttachments[1], &voice.maxVoicesAttachment, &voice.unisonVoicesAttachment})
        a->setEditing(&recording);
    ASSERT_NE(voice.spreadSwitches[1], nullptr);
    // The same switch, driven to the same position 0 as in the table above, where the spread was
    // off and 1 was written. Here the stored 1 gives 0, so it's the stored value that decides, not
    // the position.
    drive(*voice.spreadSwitches[1], 0.0f);
    const int32_t spread = idNumber(ParameterId::unisonoSpreadPositionOn);
    EXPECT_EQ(recording.calls,
              (std::vector<std::string>{fmt::format("begin {}", spread), fmt::format("set {} 0", spread),
                                        fmt::format("end {}", spread)}));

    recording.calls.clear();
    ASSERT_NE(voice.maxVoicesField, nullptr);
    // This sends the full gesture, press, change and release, with the 16 that is already stored.
    // Not even an empty `begin` and `end` may be recorded.
    drive(*voice.maxVoicesField, 16.0f);
    EXPECT_TRUE(recording.calls.empty()) << "the stored count was written again";

    ASSERT_NE(voice.unisonVoicesField, nullptr);
    ZGL::ControlEventData note(0, nullptr);
    auto& field = *voice.unisonVoicesField;
    // The events are sent by hand, because `drive` would end the edit after its first number, and
    // a drag has several before its release.
    field.notifyListeners(ZGL::ControlEvent::focusMoved, &note, false);
    // Each step puts a new number into the field and reports it; the edit stays open until
    // `editEnded` below.
    for (int32_t n : {2, 3, 4}) {
        field.setValue(ZGL::Value(n, ZGL::Value::IntType), false, 0, nullptr, true);
        field.notifyListeners(ZGL::ControlEvent::changed, &note, false);
    }
    EXPECT_TRUE(recording.calls.empty()) << "a drag's step was written";
    field.notifyListeners(ZGL::ControlEvent::editEnded, &note, false);
    const int32_t unison = idNumber(ParameterId::unisono);
    // One edit with the last number only: 4 voices are stored as (4 - 1) / 63, and the 2 and 3 on
    // the way leave no trace.
    EXPECT_EQ(recording.calls, (std::vector<std::string>{fmt::format("begin {}", unison),
                                                         fmt::format("set {} {}", unison, 3.0f / 63.0f),
                                                         fmt::format("end {}", unison)}));
    for (ParameterAttachment* a :
         {&voice.spreadAttachments[1], &voice.maxVoicesAttachment, &voice.unisonVoicesAttachment})
        a->setEditing(instrument.get());
}

// The range fields show the ranges as the views keep them, a start beyond its end on the left.
TEST_F(PanelBindings, TheVoicePagesRangeFieldsShowTheSpreadRangesInOrder) {
    auto& voice = load<VoiceSubform>();
    FixedEditorViews views;
    // The first pair is the pitch range in octaves, the second the position range from 0 to 1,
    // each as start and end. Both starts are above their ends, so a field that sorted its range
    // would show the two numbers swapped.
    views.spreadRanges = {{{7.0f / 12.0f, 2.0f / 12.0f}, {0.8f, 0.2f}}};
    // The views have to be in place before the refresh, which fills the fields from them.
    voice.showViewsOf(&views);
    voice.refresh(refreshSettings);
    ASSERT_TRUE(voice.pitchStart && voice.pitchEnd && voice.positionStart && voice.positionEnd);
    // The field shows semitones: 7/12 of an octave times 12. The way there and back may round,
    // hence the tolerance.
    EXPECT_NEAR(voice.pitchStart->value.toFloat(), 7.0f, 1e-4f);
    EXPECT_NEAR(voice.pitchEnd->value.toFloat(), 2.0f, 1e-4f);
    // Positions are shown in percent, so 0.8 becomes 80.
    EXPECT_NEAR(voice.positionStart->value.toFloat(), 80.0f, 1e-3f);
    EXPECT_NEAR(voice.positionEnd->value.toFloat(), 20.0f, 1e-3f);
    EXPECT_TRUE(views.commands.empty()) << "a refresh wrote to the instrument";
}

// The arrows step from the wavetable the views show (none here: next gives the catalogue's first, previous
// its last) and the menu's choice writes its cell's table; each is one edit of the oscillator's wavetable.
TEST_F(PanelBindings, TheWavetableArrowsAndMenuAreEditsOfTheOscillatorsWavetable) {
    auto& osc = load<WTOscSubform>();
    // Index 1 is oscillator 2, which is why the edits below are expected under `osc2Wavetable`.
    osc.setOscillatorIndex(1);
    FixedEditorViews views;
    osc.showViewsOf(&views);
    RecordingEditing recording;
    // The two arrows and the menu have separate attachments for the same parameter, so all three
    // need the recorder.
    for (ParameterAttachment* a :
         {&osc.arrowAttachments[0], &osc.arrowAttachments[1], &osc.wavetableAttachment})
        a->setEditing(&recording);
    const int32_t id = idNumber(ParameterId::osc2Wavetable);
    // Builds the one gesture expected for a given table. The value comes from the panel's own
    // conversion, so the test covers which table is written and how often, not the conversion
    // itself.
    const auto oneEdit = [id](int32_t wavetable) {
        return std::vector<std::string>{fmt::format("begin {}", id),
                                        fmt::format("set {} {}", id, WTOscSubform::wavetableValue(wavetable)),
                                        fmt::format("end {}", id)};
    };
    ASSERT_TRUE(osc.arrows[0] != nullptr && osc.arrows[1] != nullptr);
    // Arrow 1 is next and arrow 0 previous, as the index below shows.
    for (const bool next : {true, false}) {
        SCOPED_TRACE(next ? "next" : "previous");
        recording.calls.clear();
        drive(*osc.arrows[next ? 1 : 0], 1.0f);
        // The -1 stands for no wavetable, which is what the views show here. Each step starts
        // again from there: what the first arrow wrote went to the recorder and doesn't change the
        // views.
        EXPECT_EQ(recording.calls, oneEdit(WTOscSubform::stepWavetable(-1, next)));
    }
    recording.calls.clear();
    // The choice is handed straight to the panel, without opening the menu. The cell travels in
    // the note as row and column, and the panel has to turn it into a table.
    ZGL::ControlEventData choice(static_cast<int32_t>(WaveTableMenu::chosenEvent), nullptr);
    choice.row = 1;
    choice.column = 2;
    osc.onControlEvent(WaveTableMenu::controlId, WaveTableMenu::chosenEvent, &choice);
    EXPECT_EQ(recording.calls, oneEdit(WTOscSubform::wavetableAt(1, 2)));
    for (ParameterAttachment* a :
         {&osc.arrowAttachments[0], &osc.arrowAttachments[1], &osc.wavetableAttachment})
        a->setEditing(instrument.get());
}

// An insert is never placed where the other one is: that switch writes nothing.
TEST_F(PanelBindings, AnInsertSwitchAtThePlaceOfTheOtherInsertWritesNothing) {
    // Insert 1 is put at position 3 in the instrument before the panel is loaded. That is the
    // place the switch driven below stands for.
    instrument->setParameterFromEditor(idNumber(ParameterId::insert1Position), insertPositionToValue(3));
    auto& flow = load<FlowSubform>();
    RecordingEditing recording;
    // The first index is the position, the second the insert, both from 0: insert 2 at position 3.
    ParameterAttachment& held = flow.insertAttachments[2][1];
    // Only this attachment gets the recorder, and the recorder is told nothing of insert 1; its
    // place has to be known from the instrument.
    held.setEditing(&recording);
    // Without a bound control the record would be empty for the wrong reason.
    ASSERT_NE(held.control(), nullptr);
    drive(*held.control(), 1.0f);
    EXPECT_TRUE(recording.calls.empty()) << "insert 2 placed where insert 1 is";
    held.setEditing(instrument.get());
}

// Two halves: each macro knob's tab index is its parameter's number, and a slider that moves to
// another envelope takes the new parameter's number and value with it.
TEST_F(PanelBindings, AKnobsTabIndexAndRefreshFollowItsParameterWhenThePanelIsRebound) {
    auto& macros = load<MacroControlSubform>();
    for (int32_t m = 0; m < MacroControlBaseSubform::macroCount; ++m) {
        ASSERT_NE(macros.macros[m], nullptr);
        ASSERT_NE(macros.macros[m]->knob, nullptr);
        EXPECT_EQ(macros.macros[m]->knob->tabIndex(0), idNumber(macroParameter(m))) << m;
    }
    // Bound to envelope 1 first, so that the change of page below is a real rebinding and not the
    // first one.
    instrument->setSelectedModulationPage(EnvelopeSubform::firstEnvelopePage);
    auto& envelope = load<EnvelopeSubform>();
    envelope.refresh(refreshEverything);
    RecordingEditing recording;
    // Distinctive and exact as a float, so the slider can show it only by reading envelope 2's
    // velocity from the recorder.
    recording.values[ParameterId::env2Velocity] = 0.625f;
    // Another envelope's page: the same slider now edits and shows envelope 2's velocity.
    instrument->setSelectedModulationPage(EnvelopeSubform::firstEnvelopePage + 1);
    // The refresh of the modulation page alone has to be enough to rebind the slider.
    envelope.refresh(refreshModulationPage);
    ASSERT_NE(envelope.velocitySelector, nullptr);
    EXPECT_EQ(envelope.velocitySelector->tabIndex(0), idNumber(ParameterId::env2Velocity));
    // Handed over after the rebinding; the next refresh then reads the value through the
    // attachment, so the slider shows the recorder's number.
    envelope.velocityAttachment.setEditing(&recording);
    envelope.refresh(refreshParameters);
    EXPECT_FLOAT_EQ(envelope.velocitySelector->value(), 0.625f);
    // Showing a value moves the slider too, and that must not be taken for an edit by the user.
    EXPECT_TRUE(recording.calls.empty()) << "a refresh wrote to the instrument";
}

// One row of the table of section commands. Unlike the parameter rows, it has to drive the control
// itself, as some cases press two controls or send an event that `drive` doesn't know.
struct SectionCommandCase {
    const char* panel;
    const char* control;
    // Loads the panel, shows `views` in the instrument's place and drives the control.
    std::function<void(PanelBindings&, FixedEditorViews& views)> act;
    // The full list in order. An empty one means that the control must send no command at all.
    std::vector<std::string> commands;
};

// A panel's edit that is no parameter is one command of the instrument's, with the slot, row or macro
// the panel is bound to; the engine is not reached around it.
TEST_F(PanelBindings, EachSectionControlIsOneCommandOfTheInstrument) {
    using T = PanelBindings;
    using V = FixedEditorViews;
    // Finds any control by its id, fields as well as switches. It returns a reference, so the
    // check can only be an EXPECT, and an ASSERT wouldn't compile here.
    const auto switchOf = [](ZGL::Form& form, int32_t id) -> ZGL::Control& {
        ZGL::Control* control = form.findControl(id);
        EXPECT_NE(control, nullptr) << "no control " << id;
        return *control;
    };
    // Slots, rows, shapes and macros count from 0 in the commands but from 1 in the labels: slot 3
    // switched on is "mono 2 1". The lambdas hold `switchOf` by reference, so they may run only
    // inside this test, as the loop below does.
    const SectionCommandCase cases[] = {
        {"LFO of slot 3",
         "mono switch on",
         [&](T& t, V& v) {
             auto& page = t.panel<LFOSubform>();
             // This page takes its slot as a plain field; the performer page below is given its
             // slot through `bind` instead.
             page.slot = 2;
             page.showViewsOf(&v);
             drive(switchOf(page, LFOSubform::monoId), 1.0f);
         },
         {"mono 2 1"}},
        {"performer of slot 2",
         "mono switch off",
         [&](T& t, V& v) {
             auto& page = t.panel<PerformerSubform>();
             // Index 1 is slot 2, and the switch's position 0 becomes the last number of the
             // command.
             page.bind(1);
             page.showViewsOf(&v);
             drive(switchOf(page, StepPageBase::monoId), 0.0f);
         },
         {"mono 1 0"}},
        {"modulation oscillator",
         "phase row's selector",
         [&](T& t, V& v) {
             auto& panel = t.panel<ModulationSubform>();
             panel.showViewsOf(&v);
             // The selector only brings a row of the panel up, so its command is a page and not a
             // parameter; row 1 is the phase row.
             drive(switchOf(panel, ModulationSubform::targetSelectorIds[1]), 1.0f);
         },
         {"page 1"}},
        // A routed target brings its row up; switching a row off leaves the page alone.
        {"modulation oscillator",
         "position row routed",
         [&](T& t, V& v) {
             auto& panel = t.panel<ModulationSubform>();
             panel.showViewsOf(&v);
             // The first index is the row, the second the oscillator. Routing oscillator 1 in row
             // 2 also brings page 2 up; the list holds that page change and nothing else.
             drive(switchOf(panel, ModulationSubform::routingIds[2][1]), 1.0f);
         },
         {"page 2"}},
        {"modulation oscillator",
         "filter FM row off",
         [&](T& t, V& v) {
             auto& panel = t.panel<ModulationSubform>();
             panel.showViewsOf(&v);
             // Place 0 in a row is its off switch. It is driven with 1, as a click lights it, and
             // still no page may be sent.
             drive(switchOf(panel, ModulationSubform::routingIds[3][0]), 1.0f);
         },
         {}},
        {"performer shape 6 of slot 4",
         "switch on",
         [&](T& t, V& v) {
             auto& element = t.panel<PerformerDragElementSubform>();
             element.slot = 3;
             // Shapes count from 0, so 5 is the sixth. Slot and shape are both set before the
             // switch is driven, because the command names both.
             element.setShape(5);
             element.showViewsOf(&v);
             drive(switchOf(element, PerformerDragElementSubform::switchId), 1.0f);
         },
         {"shape 3 5"}},
        {"performer shape 6 of slot 4",
         "switch off",
         [&](T& t, V& v) {
             auto& element = t.panel<PerformerDragElementSubform>();
             element.slot = 3;
             element.setShape(5);
             element.showViewsOf(&v);
             // Switching off sends -1 in place of the shape, which means no shape for the slot,
             // whichever shape the element stands for.
             drive(switchOf(element, PerformerDragElementSubform::switchId), 0.0f);
         },
         {"shape 3 -1"}},
        // The stepper, type 2, whichever row of the menu holds it.
        {"type of slot 3",
         "stepper entry",
         [&](T& t, V& v) {
             auto& menu = t.panel<SelectModulatorSubform>();
             menu.slot = 2;
             menu.showViewsOf(&v);
             ASSERT_NE(menu.typeMenu, nullptr);
             // `drive` wants a row, while the case knows the type. Looking it up keeps the case
             // right if the entries change places.
             const int32_t row = menu.typeMenu->menu().indexOfValue(2);
             // A type that isn't in the menu must not be driven as a row; the assertion ends only
             // this lambda, and the command list is compared all the same.
             ASSERT_GE(row, 0);
             drive(*menu.typeMenu, static_cast<float>(row));
         },
         {"type 2 2"}},
        {"macro 5",
         "name typed",
         [&](T& t, V& v) {
             MacroSelectorSubform* macro = t.panel<MacroControlSubform>().macros[4];
             ASSERT_TRUE(macro != nullptr && macro->nameEdit != nullptr);
             EXPECT_EQ(macro->macroIndex, 4);
             // The views are shown to the one macro and not to the panel around it, as the command
             // comes from the macro's own small panel.
             macro->showViewsOf(&v);
             // A text field is none of the kinds `drive` handles, so the text is put in and its
             // change reported by hand.
             macro->nameEdit->setText("Air");
             ZGL::ControlEventData note(0, nullptr);
             macro->nameEdit->notifyListeners(ZGL::ControlEvent::changed, &note, false);
         },
         {"macro name 4 Air"}},
        // The spread ranges keep octaves (semitones / 12) and 0-1 (percent / 100).
        {"voice page",
         "pitch spread's start typed",
         [&](T& t, V& v) {
             auto& voice = t.panel<VoiceSubform>();
             voice.showViewsOf(&v);
             // Typed as 6 semitones and kept as 6 / 12 = 0.5 octaves. Range 0 is the pitch range,
             // in the same order as in the views.
             drive(switchOf(voice, VoiceSubform::pitchStartId), 6.0f);
         },
         {"range start 0 0.5"}},
        {"voice page",
         "position spread's end typed",
         [&](T& t, V& v) {
             auto& voice = t.panel<VoiceSubform>();
             voice.showViewsOf(&v);
             // Typed as 25 percent and kept as 0.25; range 1 is the position range.
             drive(switchOf(voice, VoiceSubform::positionEndId), 25.0f);
         },
         {"range end 1 0.25"}},
        {"voice page",
         "Chord pressed",
         [&](T& t, V& v) {
             auto& voice = t.panel<VoiceSubform>();
             voice.showViewsOf(&v);
             // Chord and Centered are the two faces of one setting, so Chord sends "centered 0".
             // Both lights are checked without a refresh in between: the press itself has to
             // darken the other switch.
             drive(switchOf(voice, VoiceSubform::chordId), 1.0f);
             EXPECT_EQ(voice.centeredSwitch->value, 0u);
             EXPECT_EQ(voice.chordSwitch->value, 1u);
         },
         {"centered 0"}},
        {"voice page",
         "Centered pressed",
         [&](T& t, V& v) {
             auto& voice = t.panel<VoiceSubform>();
             voice.showViewsOf(&v);
             // The reverse of the case above: the press sends 1, and Chord has to go dark at once.
             drive(switchOf(voice, VoiceSubform::centeredId), 1.0f);
             EXPECT_EQ(voice.chordSwitch->value, 0u);
         },
         {"centered 1"}},
        // The switches that do not move themselves write the other state of the one shown (off here).
        {"global page",
         "on Seq. stop pressed",
         [&](T& t, V& v) {
             auto& global = t.panel<GlobalSubform>();
             global.showViewsOf(&v);
             drive(switchOf(global, GlobalSubform::holdReleaseOnStopId), 1.0f);
         },
         {"hold release 1"}},
        {"global page",
         "Extern Sync pressed",
         [&](T& t, V& v) {
             auto& global = t.panel<GlobalSubform>();
             global.showViewsOf(&v);
             drive(switchOf(global, GlobalSubform::externalSyncId), 1.0f);
         },
         {"external sync 1"}},
        {"global page",
         "tune typed",
         [&](T& t, V& v) {
             auto& global = t.panel<GlobalSubform>();
             global.showViewsOf(&v);
             // A negative number has to come through whole: the tune field is typed with -3 and
             // the command carries -3, with no shift or scaling.
             drive(switchOf(global, GlobalSubform::tuneId), -3.0f);
         },
         {"tune -3"}},
        {"global page",
         "tempo typed, then Reset",
         [&](T& t, V& v) {
             auto& global = t.panel<GlobalSubform>();
             global.showViewsOf(&v);
             // Two controls in one case, to show that Reset adds a command of its own and doesn't
             // send the tempo a second time.
             drive(switchOf(global, GlobalSubform::tempoId), 96.0f);
             drive(switchOf(global, GlobalSubform::tempoResetId), 1.0f);
         },
         {"tempo 96", "restart clocks"}},
        {"global page",
         "Ultra, then the sound's High under Use Preset",
         [&](T& t, V& v) {
             auto& global = t.panel<GlobalSubform>();
             global.showViewsOf(&v);
             // The first press sets the global quality, the second only the sound's own. The
             // second must not send another global quality along with it.
             drive(switchOf(global, GlobalSubform::qualityIds[2]), 1.0f);
             drive(switchOf(global, GlobalSubform::presetQualityIds[1]), 1.0f);
         },
         {"quality 2", "sound quality 1"}},
    };
    for (const SectionCommandCase& c : cases) {
        SCOPED_TRACE(fmt::format("{}: {}", c.panel, c.control));
        // New views for each case, so the list starts empty and a command can't be counted for the
        // next case.
        FixedEditorViews views;
        c.act(*this, views);
        // Compared as a whole, so an extra command, a missing one or two in the wrong order fail
        // alike.
        EXPECT_EQ(views.commands, c.commands);
    }
}

} // namespace
} // namespace OV::HALVION::TESTS
