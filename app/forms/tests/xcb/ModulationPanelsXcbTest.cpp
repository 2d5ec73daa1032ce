// The modulation oscillator's panel, the modulation-only slot panel, the modulator preset bar and the
// motion type menu on screen, as a user meets them: each routing switch clicked is one edit of its
// parameter, reaches the engine at the next block and is shown back after an outside change; a filter
// that takes no FM disables its switch; the preset bar's menus, names, questions and files over the
// test's own "motions" folders; a saved envelope loaded into another envelope plays the same; and each
// form looks as its record says.
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "testing/editor/EditorFixture.h"

#include "gp/MessageBox_GP.h"
#include "synth/modules/ModulatorPresets_DSP.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/modules/Saturn_DSP.h"
#include "synth/panels/EnterString_HALVION.h"
#include "synth/panels/ModulationOnlySubform_HALVION.h"
#include "synth/panels/ModulationSubform_HALVION.h"
#include "synth/panels/ModulatorIOSubform_HALVION.h"
#include "synth/panels/OscPitchSubform_HALVION.h"
#include "synth/panels/PitchValueControl_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/panels/SelectModulatorSubform_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "testing/GuiFormWindow.h"
#include "testing/GuiTestHarness.h"
#include "testing/SoundMeasure.h"
#include "testing/TempFolder.h"
#include "testing/editor/EditorScreen.h"
#include "testing/editor/ModulationSlotKeys.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <QWindow>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

namespace fs = std::filesystem;

// A mask with bits 0 to 27 set and the top four clear. show() and refreshShown() use it by
// default, so a panel is told of every change those bits can name, unless a test passes narrower
// flags to see what a single one brings about.
constexpr uint32_t everything = 0x0FFFFFFF;

// The texts of a menu's entries, separators as "-".
std::vector<std::string> entryTexts(const ZGL::PopupMenu& menu) {
    std::vector<std::string> texts;
    for (const auto& e : menu.entries)
        texts.push_back(e->separator && e->text.empty() ? "-" : e->text);
    return texts;
}

// What the panels asked of the text-entry dialog, and the answers the test gives it.
struct NameQuestions {
    // The dialog hook is a plain function without an object, so its records and answers are
    // static. They outlive a test, which is why SetUp calls reset().
    inline static std::vector<std::string> proposals;
    inline static std::vector<std::string> prompts;
    inline static std::vector<std::string> titles;
    // An answer per question: the name typed, or nothing for a cancel; none left cancels.
    inline static std::deque<std::optional<std::string>> answers;
    // The request goes both ways: its text arrives as the proposed name and leaves as the typed
    // one. The question is recorded before an answer is looked for, so a cancelled dialog is
    // counted too, and a cancel returns false with the proposal unchanged.
    static bool ask(EnterStringRequest& request) {
        proposals.push_back(request.text);
        prompts.push_back(request.prompt);
        titles.emplace_back(request.record.titleText());
        if (answers.empty()) return false;
        // Copied, not referenced, because pop_front() on the next line destroys the element.
        const std::optional<std::string> answer = answers.front();
        answers.pop_front();
        if (!answer) return false;
        request.text = *answer;
        return true;
    }
    // Tests also call this between two steps, so that index 0 means the first question of the new
    // step and no unused answer is left over.
    static void reset() {
        proposals.clear();
        prompts.clear();
        titles.clear();
        answers.clear();
    }
};

// The message boxes shown, and the answers (answer codes) the test gives them; none left answers OK.
struct Questions {
    inline static std::vector<std::string> texts;
    inline static std::vector<int32_t> buttonCounts;
    inline static std::deque<int32_t> answers;
    // Stands in for the box on the screen and returns at once, so a panel that asks something
    // never waits for a user. The text is copied into a string of its own, since the request
    // belongs to the caller.
    static int32_t ask(const GP::MessageBoxRequest& request) {
        texts.emplace_back(request.text);
        buttonCounts.push_back(request.buttonCount);
        if (answers.empty()) return GP::kAnswerOk;
        const int32_t a = answers.front();
        answers.pop_front();
        return a;
    }
    static void reset() {
        texts.clear();
        buttonCounts.clear();
        answers.clear();
    }
};

// Shows one panel at a time in a window of its own. The fixture owns the panel through `panel`,
// while `shown` only points to the window, so both change together in show() and TearDown(). The
// helpers below the set-up click, grab and refresh whichever panel is current, and the text and
// message dialogs are answered from the two queues above.
class ModulationPanelsXcb : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // A skip in the base SetUp() only returns from that function. Without this check the
        // environment and the hooks would be changed for a test that does not run.
        if (IsSkipped()) return;
        // The user's and the factory's "motions" folders inside the test's own folders.
        for (const char* name : {"XDG_DATA_HOME", "OV_FOLDER_LOCAL_APPDATA"}) {
            const char* old = std::getenv(name);
            // The old value is copied before setenv() replaces it, because the pointer from
            // getenv() may not survive that. An empty optional means the variable was not set at
            // all, which differs from one set to an empty text.
            saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(name, data.path().c_str(), 1);
        }
        // Comes after the variables are changed, so the motion folders are prepared from the
        // test's own paths. The two checks that follow stop the test before a preset could be
        // written anywhere else.
        fs::create_directories(data / "Orvalis" / "Halvion");
        prepareMotionFolders();
        ASSERT_FALSE(userMotionFolder().empty());
        ASSERT_TRUE(fs::is_directory(userMotionFolder()));
        NameQuestions::reset();
        Questions::reset();
        // Both setters return the function that was installed before, which TearDown() puts back.
        previousEnterString = setEnterStringFunction(&NameQuestions::ask);
        previousHook = GP::setMessageBoxHook(&Questions::ask);
    }
    void TearDown() override {
        // The order matters: the window lets go of the form first, then the panel is closed and
        // destroyed, and the window goes last. The other way round the window would hold a pointer
        // to a destroyed form, or the panel would be closed without its window.
        if (shown != nullptr) shown->forms.clear();
        if (panel != nullptr) panel->close();
        panel.reset();
        shown = nullptr;
        closeFormWindow();
        setEnterStringFunction(previousEnterString);
        GP::setMessageBoxHook(previousHook);
        // Variables that were not set before are removed again instead of being left empty, so
        // later tests in the same process find the environment as it was.
        for (const auto& [name, value] : saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        // Run again now that the old environment is back, so that the motion folders no longer
        // follow the test's temporary paths.
        prepareMotionFolders();
        EditorFixture::TearDown();
    }
    HalvionAudio& engine() { return HalvionInstrumentTestProbe::engine(*instrument); }

    // The panel alone in a window, loaded, opened and refreshed as its page would.
    template <typename Panel> Panel& show(const std::function<void(Panel&)>& before = {}) {
        // The panel before goes while its window is still there.
        if (shown != nullptr) shown->forms.clear();
        if (panel != nullptr) panel->close();
        panel.reset();
        shown = nullptr;
        closeFormWindow();
        std::unique_ptr<Panel> made = openPanel<Panel>();
        EXPECT_NE(made, nullptr) << Panel::className();
        // The instrument comes first, then the caller's `before`, then the refresh. A test can
        // thus set fields such as `kind`, `index` or `slot` in `before`, and the first refresh
        // already works with them.
        made->setInstrument(instrument.get());
        if (before) before(*made);
        made->refresh(everything);
        // Taken before the move, which leaves `made` empty. The panel itself stays where it is, so
        // the reference holds until the next show() or TearDown() destroys the panel.
        Panel& p = *made;
        panel = std::move(made);
        shown = showForm(p);
        EXPECT_NE(shown, nullptr);
        return p;
    }
    void refreshShown(uint32_t flags = everything) {
        // The refresh brings the controls up to date, and the tick then gives the window its turn
        // to show them. A grab without the tick could still hold the old picture.
        panel->refresh(flags);
        shown->tick();
    }
    // The centre of a control of the shown panel, or of a panel inside it, on the screen.
    QPoint at(ZGL::Form& form, int32_t id) const {
        const QPoint p = centreInFormWindow(form, id);
        EXPECT_FALSE(p.isNull()) << id;
        return p;
    }
    QPoint at(int32_t id) const { return at(*panel, id); }
    QImage grabShown() {
        // Cut to the panel's own size at 100 %, so a control's rectangle can be used directly as
        // pixel coordinates in the grab.
        return TESTING::settledGrab(shown->windowId(), QRect(0, 0, panel->size.width, panel->size.height));
    }
    // The frame a switch of the shown panel shows on the screen: the frame of its picture whose colour
    // at a point of the face clear of the text and of the stretched middle (three pixels in from the
    // top-left corner) is nearest to the screen's there.
    int32_t frameOnScreen(const QImage& grab, const ZGL::SwitchControl& s) const {
        const UIA::Picture* p = s.item.picture.get();
        if (p == nullptr) return -1;
        // The grab must be at 100 % with the panel at its origin. A switch whose rectangle starts
        // at (40, 20) is read at (43, 23), and each frame of its picture three pixels in from that
        // frame's own offset.
        const QRgb seen = grab.pixel(s.rect.left + 3, s.rect.top + 3);
        int32_t best = -1;
        long bestDistance = 0;
        for (uint32_t f = 0; f < p->frames(); ++f) {
            const UIA::PicturePoint o = p->frameOffset(f);
            const uint32_t c = *p->pixelAt(o.x + 3, o.y + 3);
            // The distance is the sum of the differences in red, green and blue; alpha is left
            // out. A screen colour of (200, 100, 50) against a frame's (190, 100, 60) gives 10 + 0
            // + 10 = 20. The channels become long before the subtraction, since an unsigned
            // difference below zero would wrap to a huge value.
            const long d = std::labs(long((c >> 16) & 0xFF) - qRed(seen)) +
                           std::labs(long((c >> 8) & 0xFF) - qGreen(seen)) +
                           std::labs(long(c & 0xFF) - qBlue(seen));
            // The first frame is taken whatever its distance. After that only a strictly smaller
            // distance wins, so of two equally near frames the lower one is returned.
            if (best == -1 || d < bestDistance) best = int32_t(f), bestDistance = d;
        }
        return best;
    }
    // A choice in a button menu's tree as the menu makes it: its root chooses the entry.
    static void choose(ZGL::PopupMenu& holder, int32_t index) {
        UIA::MouseEventData mouse{};
        mouse.buttonOrDelta = 1;
        mouse.actionOrVertical = 2;
        // `holder` may be a submenu, so the choice is passed to the root along with the menu that
        // holds the entry. The assertion only leaves this helper: the calling test goes on after a
        // failure and its own checks fail as well.
        ASSERT_TRUE(holder.root()->chooseEntry(&holder, index, UIA::EventId::mouseButton, &mouse));
    }
    // The menu as it opens under a click on its button, then closed again with Escape.
    void openAndClose(ZGL::ButtonMenuControl& menu) {
        // Tests call this before they read a menu's entries or indices such as `copyEntry` and
        // `pasteEntry`, and again after files have changed, as the entries are expected to match
        // the folders at the latest opening.
        click(at(menu.id));
        key(XK_Escape);
        // Closes a popup that is still open after the key, so the next click lands on the panel
        // and not on a menu.
        ZGL::PopupMenu::closeCurrentPopup();
        settle(60);
    }
    fs::path userFile(const std::string& name, PresetKind kind) const {
        return userMotionFolder() / (name + presetExtension(kind));
    }

    // A member of the fixture, so it is destroyed after TearDown() has put the environment back,
    // and nothing looks for the folder once it is gone.
    TESTING::TempFolder data{"ov-motions"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    EnterStringFunction previousEnterString = nullptr;
    GP::MessageBoxHook previousHook = nullptr;
    std::unique_ptr<FormBase> panel;
    TESTING::FormWindow* shown = nullptr;
};

// ---- the modulation oscillator ---------------------------------------------------------------------

TEST_F(ModulationPanelsXcb, EachRoutingSwitchIsOneEditHeardAtTheNextBlockAndShownAfterAnOutsideChange) {
    instrument->setParameterFromEditor(idNumber(ParameterId::modOscOn), 1.0f);
    auto& m = show<ModulationSubform>();
    render(1);
    struct Case {
        int32_t row, d;
    };
    // Each row is clicked from its last switch down to 0, the off switch. With three steps the
    // clicks are 3, 2, 1, 0 and the outside changes after them 0, 3, 2, 1, so from the second
    // click of a row on, each click lands on a switch that is not lit and has to change the value.
    std::vector<Case> cases;
    for (int32_t r = 0; r < ModulationSubform::rows; ++r)
        for (int32_t d = ModulationSubform::rowSteps[r]; d >= 0; --d)
            cases.push_back({r, d});
    const auto boundOf = [&](int32_t row) {
        const ModulationRouting routing = engine().modOscillator().routing();
        // In the order of the panel's rows. The engine counts its targets from 0 and uses -1 for
        // none, one less than the switch number, which is why the check below expects `c.d - 1`:
        // switch 0 gives -1 and switch 2 gives 1.
        const int32_t bound[4] = {routing.ringModSource, routing.phaseSource, routing.positionSource,
                                  routing.filterFmTarget};
        return bound[row];
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " switch " + std::to_string(c.d));
        const int32_t id = ModulationSubform::rowParameter(c.row);
        // The switches divide the range 0 to 1 evenly. In a row with three steps, switch 2 stands
        // for 2/3; in a row with two steps, switch 1 stands for 0.5.
        const float value = float(c.d) / float(ModulationSubform::rowSteps[c.row]);
        const int32_t pageBefore = engine().modOscillator().editorPage;
        parameterHost.clear();
        // Gesture: a click on the switch is one edit of the row's parameter.
        click(at(ModulationSubform::routingIds[c.row][c.d]));
        EXPECT_FLOAT_EQ(instrument->parameterValue(id), value);
        // One edit is a begin and an end for the same parameter. Comparing the whole list also
        // catches a second edit or one of another parameter.
        const std::vector<EditRecordingHost::Edit> edit = {{true, uint32_t(id)}, {false, uint32_t(id)}};
        EXPECT_EQ(parameterHost.edits, edit);
        // A routed target brings its row's knob up; an off switch leaves the knob where it was.
        EXPECT_EQ(engine().modOscillator().editorPage, c.d > 0 ? c.row : pageBefore);
        // Engine: the next block plays the routing.
        render(1);
        EXPECT_EQ(boundOf(c.row), c.d - 1);
        // Refresh: an outside change to another target is shown by the switches on the screen.
        const int32_t other = (c.d + 1) % (ModulationSubform::rowSteps[c.row] + 1);
        // Set through the instrument and not by a click, so the switches can only learn of it from
        // the refresh. The step after the clicked one is used, going round to 0 after the last.
        instrument->setParameterFromEditor(id, float(other) / float(ModulationSubform::rowSteps[c.row]));
        refreshShown();
        const QImage grab = grabShown();
        // Looks at the whole row, so a switch that stays lit next to the new one is found as well.
        for (int32_t d = 0; d <= ModulationSubform::rowSteps[c.row]; ++d) {
            ZGL::SwitchControl* s = m.routingSwitches[c.row][d];
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(frameOnScreen(grab, *s), d == other ? 1 : 0) << "switch " << d;
        }
    }
}

TEST_F(ModulationPanelsXcb, TheOnSwitchAndTheTargetSelectorsEditTheOscillatorAndShowItsState) {
    instrument->setParameterFromEditor(idNumber(ParameterId::modOscOn), 1.0f);
    auto& m = show<ModulationSubform>();
    ASSERT_NE(m.onSwitch, nullptr);
    ASSERT_NE(m.pitchSubform, nullptr) << "the pitch panel is registered and found";
    ASSERT_NE(m.targetSubform, nullptr) << "the target knob panel is registered and found";
    ASSERT_NE(m.targetLabel, nullptr);
    const int32_t on = idNumber(ParameterId::modOscOn);
    // Off comes first because the oscillator was switched on above: each click has to turn the
    // present state over.
    for (const bool switchOn : {false, true}) {
        SCOPED_TRACE(switchOn ? "on" : "off");
        parameterHost.clear();
        click(at(ModulationSubform::onSwitchId));
        EXPECT_FLOAT_EQ(instrument->parameterValue(on), switchOn ? 1.0f : 0.0f);
        const std::vector<EditRecordingHost::Edit> edit = {{true, uint32_t(on)}, {false, uint32_t(on)}};
        EXPECT_EQ(parameterHost.edits, edit);
        render(1);
        EXPECT_EQ(engine().modOscillatorOff(), !switchOn);
        instrument->setParameterFromEditor(on, switchOn ? 0.0f : 1.0f);
        refreshShown();
        EXPECT_EQ(m.onSwitch->value, switchOn ? 1u : 0u);
        // Puts back what the click had set, so the next round starts with the oscillator off and
        // its click turns it on.
        instrument->setParameterFromEditor(on, switchOn ? 1.0f : 0.0f);
        refreshShown();
    }
    // The target selectors: the label, the knob panel's slot and the one lit selector follow.
    Saturn* targetSlots[4] = {&engine().modOscRingModSlot(), &engine().modOscPhaseSlot(),
                              &engine().modOscPositionSlot(), &engine().modOscFilterFmSlot()};
    // No target follows directly on the one before it, so a selector that merely moved on to the
    // next row would fail.
    for (int32_t r : {2, 0, 3, 1}) {
        SCOPED_TRACE(r);
        parameterHost.clear();
        click(at(ModulationSubform::targetSelectorIds[r]));
        EXPECT_EQ(engine().modOscillator().editorPage, r);
        EXPECT_TRUE(parameterHost.edits.empty()) << "the selectors edit no parameter";
        // Only the page flag is passed: the label, the knob panel's slot and the lit selector must
        // all follow from it without a full refresh.
        refreshShown(refreshModulationPage);
        EXPECT_EQ(m.targetLabel->item.text, ModulationSubform::targetNames[r]);
        // The panel holds a key and not the slot itself. Resolving it in the engine gives an
        // address that can be compared with the slot expected for this row.
        EXPECT_EQ(slotOfKey(engine(), m.targetSubform->attachedSlot()), targetSlots[r]);
        const QImage grab = grabShown();
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(frameOnScreen(grab, *m.targetSelectors[k]), k == r ? 1 : 0) << k;
    }
    EXPECT_EQ(slotOfKey(engine(), m.pitchSubform->attachedSlot()), &engine().modOscPitchSlot());
    ASSERT_NE(m.targetSubform->mainSelector, nullptr);
    EXPECT_EQ(m.targetSubform->defaultValue(), 0.0f);
}

TEST_F(ModulationPanelsXcb, ThePitchAndEachTargetsKnobAreOneEditHeardAtTheNextBlockAndShownAgain) {
    instrument->setParameterFromEditor(idNumber(ParameterId::modOscOn), 1.0f);
    auto& m = show<ModulationSubform>();
    ASSERT_NE(m.pitchSubform, nullptr);
    ASSERT_NE(m.targetSubform, nullptr);
    // The pitch (28): a semitone step.
    const int32_t pitch = idNumber(ParameterId::modOscPitch);
    const float before = instrument->parameterValue(pitch);
    parameterHost.clear();
    click(at(*m.pitchSubform, OscPitchSubform::semitoneUpId));
    EXPECT_NEAR(instrument->parameterValue(pitch), before + OscPitchSubform::semitoneStep, 1e-6f);
    EXPECT_EQ(parameterHost.edits,
              (std::vector<EditRecordingHost::Edit>{{true, uint32_t(pitch)}, {false, uint32_t(pitch)}}));
    // The parameter has changed at once, but the slot's base value is read only after a block has
    // been rendered, which is when the engine takes the change over.
    render(1);
    EXPECT_NEAR(engine().modOscPitchSlot().baseValue(), instrument->parameterValue(pitch), 1e-6f);
    instrument->setParameterFromEditor(pitch, 0.5f + 12.0f / 128.0f);
    refreshShown();
    // The parameter spans 128 semitones with 0.5 as zero: 0.5 + 12/128 = 0.59375, and (0.59375 -
    // 0.5) * 128 gives the 12.00 shown.
    EXPECT_EQ(m.pitchSubform->readout->text(), "12.00");
    // Ring modulation, phase, position and filter FM (29-32): the chosen target's knob.
    const ParameterId targets[4] = {ParameterId::modOscRingMod, ParameterId::modOscPhase,
                                    ParameterId::modOscPosition, ParameterId::modOscFilterFm};
    for (int32_t r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        const int32_t id = idNumber(targets[r]);
        click(at(ModulationSubform::targetSelectorIds[r]));
        refreshShown();
        ZGL::SelectorControl* knob = m.targetSubform->mainSelector;
        ASSERT_NE(knob, nullptr);
        // The knob carries the number of the parameter it edits as its tab index, so this shows
        // that the one shared knob now belongs to the chosen target.
        EXPECT_EQ(knob->tabIndex(0), id);
        // A known low start leaves the knob room to rise, so the upward drag has to take the value
        // past 0.25. The recorder is cleared after this, and the edits counted are the drag's
        // alone.
        instrument->setParameterFromEditor(id, 0.2f);
        refreshShown();
        parameterHost.clear();
        const QPoint c = at(*m.targetSubform, knob->id);
        // Screen coordinates grow downwards, so -40 drags the knob up.
        drag(c, c + QPoint(0, -40));
        const float dragged = instrument->parameterValue(id);
        EXPECT_GT(dragged, 0.25f);
        EXPECT_EQ(parameterHost.edits,
                  (std::vector<EditRecordingHost::Edit>{{true, uint32_t(id)}, {false, uint32_t(id)}}));
        render(1);
        EXPECT_NEAR(slotOfKey(engine(), m.targetSubform->attachedSlot())->baseValue(), dragged, 1e-6f);
        instrument->setParameterFromEditor(id, 0.75f);
        refreshShown();
        EXPECT_NEAR(knob->value(), 0.75f, 1e-6f);
        for (const std::string& fault : lookFaults(grabShown(), m))
            ADD_FAILURE() << fault;
    }
}

TEST_F(ModulationPanelsXcb, AFilterThatTakesNoFmDisablesItsSwitchAndTheRowShowsOff) {
    instrument->setParameterFromEditor(idNumber(ParameterId::modOscOn), 1.0f);
    // Filter 1 gets a type that takes no FM and filter 2 one that does, so both states of the
    // switch can be seen side by side in one row.
    instrument->setParameterFromEditor(idNumber(ParameterId::filter1Type), filterTypeToValue(7));
    instrument->setParameterFromEditor(idNumber(ParameterId::filter2Type), filterTypeToValue(0));
    ASSERT_EQ(engine().filterType(0), 7);
    // Filter FM routed to filter 1.
    instrument->setParameterFromEditor(idNumber(ParameterId::modOscFilterFmOsc), 0.5f);
    auto& m = show<ModulationSubform>();
    refreshShown();
    // Row 3 is the filter FM row: entry 0 is its off switch, entry 1 belongs to filter 1 and entry
    // 2 to filter 2.
    ZGL::SwitchControl* const* fm = m.routingSwitches[3];
    const QImage grab = grabShown();
    EXPECT_FALSE(fm[1]->enabled);
    EXPECT_EQ(frameOnScreen(grab, *fm[1]), 2) << "filter 1's FM switch shows its disabled frame";
    EXPECT_TRUE(fm[2]->enabled);
    EXPECT_EQ(frameOnScreen(grab, *fm[2]), 0);
    // The parameter still holds 0.5, which is filter 1. The row shows what can take effect and not
    // what is stored, so the off switch is lit.
    EXPECT_EQ(frameOnScreen(grab, *fm[0]), 1) << "the FM row lights its off switch";
    // Filter 2 takes FM: routed there, its switch lights.
    instrument->setParameterFromEditor(idNumber(ParameterId::modOscFilterFmOsc), 1.0f);
    refreshShown();
    const QImage second = grabShown();
    EXPECT_EQ(frameOnScreen(second, *fm[2]), 1);
    EXPECT_EQ(frameOnScreen(second, *fm[0]), 0);
    // Filter 1's switch keeps its disabled frame wherever the row is routed, since that depends on
    // the filter's type alone.
    EXPECT_EQ(frameOnScreen(second, *fm[1]), 2);
}

// ---- the modulation-only slot panel ---------------------------------------------------------------

TEST_F(ModulationPanelsXcb, AModulationOnlyKnobDraggedChangesNothingButAltDoubleClickClearsTheSubSlot) {
    Saturn& slot = engine().ampGainSlot();
    // The second half accepts a sub-slot that already had source 1, in which case the call need
    // not report a change.
    ASSERT_TRUE(slot.setSlotSource(0, 1) || slot.slotSource[0].load() == 1);
    auto& p = show<ModulationOnlySubform>(
        [&](ModulationOnlySubform& panel) { panel.attachSaturn(keyOfSlot(engine(), slot)); });
    const float amount = slot.slotAmount[0].load();
    parameterHost.clear();
    drag(at(ModulationOnlySubform::amountKnobIds[0]),
         at(ModulationOnlySubform::amountKnobIds[0]) + QPoint(0, -60));
    EXPECT_EQ(slot.slotAmount[0].load(), amount);
    EXPECT_EQ(slot.slotSource[0].load(), 1);
    EXPECT_TRUE(parameterHost.edits.empty()) << "a drag starts no edit";
    const unsigned alt = input.keycodeOf(XK_Alt_L);
    moveTo(at(ModulationOnlySubform::amountKnobIds[0]));
    // Alt is held around both clicks, which follow each other without a wait so that they count as
    // a double-click. The key has to be released afterwards, or it would stay down on the display
    // for whatever comes next.
    input.key(alt, true);
    input.sync();
    settle(60);
    input.click(1);
    input.click(1);
    input.sync();
    settle(150);
    input.key(alt, false);
    input.sync();
    settle(60);
    // -1 marks a sub-slot without a source, and the source label is then empty.
    EXPECT_EQ(slot.slotSource[0].load(), -1) << "Alt and a double-click clear the sub-slot";
    EXPECT_EQ(slot.slotMute[0].load(), 0);
    refreshShown();
    ZGL::SwitchControl* label = nullptr;
    ASSERT_TRUE(p.findControlOfType(label, ModulationOnlySubform::sourceLabelIds[0]));
    EXPECT_EQ(label->text(), "");
}

// ---- the motion type menu --------------------------------------------------------------------------

TEST_F(ModulationPanelsXcb, TheTypeMenuHoldsTheThreeMotionsAndSetsTheSlotsType) {
    auto& s = show<SelectModulatorSubform>([](SelectModulatorSubform& p) { p.slot = 2; });
    ASSERT_NE(s.typeMenu, nullptr);
    EXPECT_EQ(entryTexts(s.typeMenu->menu()), (std::vector<std::string>{"LFO", "Performer", "Stepper"}));
    const int32_t types[] = {MotionType::stepper, MotionType::performer, MotionType::lfo};
    for (int32_t type : types) {
        SCOPED_TRACE(type);
        // Looked up by the motion type, so the choice does not depend on where the entry stands in
        // the menu.
        choose(s.typeMenu->menu(), s.typeMenu->menu().indexOfValue(type));
        EXPECT_EQ(engine().motionSlotType(2), type);
    }
    // Changed in the engine behind the menu's back: the text on the button can only follow through
    // the refresh.
    engine().setMotionSlotType(2, MotionType::performer, 1);
    refreshShown();
    EXPECT_EQ(s.typeMenu->text(), "Performer");
}

// ---- the preset bar --------------------------------------------------------------------------------

TEST_F(ModulationPanelsXcb, TheLoadMenuOffersCopyAloneThenPasteForThatKindOnly) {
    engine().setMotionSlotType(0, MotionType::lfo, 1);
    auto& io = show<ModulatorIOSubform>([](ModulatorIOSubform& p) {
        p.kind = 1;
        p.index = 0;
    });
    ASSERT_NE(io.loadMenu, nullptr);
    ZGL::PopupMenu& menu = io.loadMenu->menu();
    openAndClose(*io.loadMenu);
    EXPECT_EQ(entryTexts(menu), std::vector<std::string>{"copy"}) << "no presets, no separator";
    // The index is read after the menu was opened. Copying writes the motion to a preset file
    // named "buffer" in the user's folder, and pasting reads it back from there.
    choose(menu, io.copyEntry);
    EXPECT_TRUE(fs::exists(userFile("buffer", PresetKind::lfo)));
    EXPECT_EQ(io.loadMenu->text(), "Select LFO preset") << "the buffer is no preset name";
    openAndClose(*io.loadMenu);
    EXPECT_EQ(entryTexts(menu), (std::vector<std::string>{"copy", "paste"}));
    // Another LFO's bar offers the paste too; a stepper's does not.
    for (const auto& [kind, paste] : {std::pair{1, true}, std::pair{2, false}}) {
        SCOPED_TRACE(kind);
        // show() destroys the panel before it, so `io` and `menu` must not be used from here on.
        // The capture is written `kind = kind` because C++17 does not let a lambda capture a
        // structured binding directly.
        auto& other = show<ModulatorIOSubform>([kind = kind](ModulatorIOSubform& p) {
            p.kind = kind;
            p.index = 3;
        });
        openAndClose(*other.loadMenu);
        EXPECT_EQ(other.pasteEntry != -1, paste);
    }
}

TEST_F(ModulationPanelsXcb, FoldersFillTheMenusAndLoadingTheBufferShowsTheSelectText) {
    engine().setMotionSlotType(0, MotionType::lfo, 1);
    ASSERT_TRUE(writeLfoPreset("MyLFO1", engine().lfoMotion(0)));
    ASSERT_TRUE(writeLfoPreset("buffer", engine().lfoMotion(0)));
    fs::create_directories(sharedMotionFolder());
    // The same preset under another name in the shared folder, which the menu lists under
    // "factory". Its own name shows which folder an entry came from.
    fs::copy_file(userFile("MyLFO1", PresetKind::lfo), sharedMotionFolder() / "Wobble.lfo");
    auto& io = show<ModulatorIOSubform>([](ModulatorIOSubform& p) { p.kind = 1; });
    ZGL::PopupMenu& menu = io.loadMenu->menu();
    openAndClose(*io.loadMenu);
    EXPECT_EQ(entryTexts(menu), (std::vector<std::string>{"factory", "user", "-", "copy", "paste"}));
    ASSERT_NE(menu.item(1)->subMenu, nullptr);
    ZGL::PopupMenu& user = *menu.item(1)->subMenu;
    EXPECT_EQ(entryTexts(user), std::vector<std::string>{"MyLFO1"}) << "the buffer is left out";
    EXPECT_EQ(entryTexts(*menu.item(0)->subMenu), std::vector<std::string>{"Wobble"});
    choose(user, 0);
    EXPECT_EQ(io.loadMenu->text(), "MyLFO1");
    EXPECT_EQ(io.presetNames[0], "MyLFO1");
    parameterHost.clear();
    // A paste loads the "buffer" file like a preset but leaves the name empty, so the button goes
    // back to its general text.
    choose(menu, io.pasteEntry);
    EXPECT_EQ(io.loadMenu->text(), "Select LFO preset");
    EXPECT_EQ(io.presetNames[0], "");
    EXPECT_GE(parameterHost.changes.size(), size_t(HalvionInstrument::parameterTotal))
        << "the host hears every parameter";
    // The delete menu: the user presets without the buffer; deleting the shown one empties the name.
    choose(user, 0);
    // The preset was loaded again just before, so its name is on the button when its file is
    // deleted. Only then can the test see the name being emptied.
    openAndClose(*io.deleteMenu);
    ASSERT_EQ(entryTexts(io.deleteMenu->menu()), std::vector<std::string>{"MyLFO1"});
    choose(io.deleteMenu->menu(), 0);
    EXPECT_FALSE(fs::exists(userFile("MyLFO1", PresetKind::lfo)));
    EXPECT_EQ(io.loadMenu->text(), "Select LFO preset");
    openAndClose(*io.deleteMenu);
    ASSERT_EQ(entryTexts(io.deleteMenu->menu()), std::vector<std::string>{"<none>"});
    EXPECT_TRUE(io.deleteMenu->menu().item(0)->separator) << "<none> cannot be chosen";
    // A sound loaded forgets the names.
    choose(*menu.item(0)->subMenu, 0);
    EXPECT_EQ(io.presetNames[0], "Wobble");
    refreshShown(refreshSound | refreshModulationPage);
    EXPECT_EQ(io.loadMenu->text(), "Select LFO preset");
}

TEST_F(ModulationPanelsXcb, SaveProposesTheNextFreeNameAndNoAsksAgain) {
    engine().setMotionSlotType(0, MotionType::lfo, 1);
    ASSERT_TRUE(writeLfoPreset("MyLFO1", engine().lfoMotion(0)));
    ASSERT_TRUE(writeLfoPreset("MyLFO2", engine().lfoMotion(0)));
    auto& io = show<ModulatorIOSubform>([](ModulatorIOSubform& p) { p.kind = 1; });
    // Typed: an existing name (No), the same again (Cancel).
    NameQuestions::answers = {std::string("MyLFO1"), std::string("MyLFO1")};
    // The trace: MyLFO3 is proposed, MyLFO1 is typed and exists, No brings the dialog back with
    // MyLFO1 as the proposal, the same name is typed again, and Cancel ends the save. That makes
    // two name questions and two message boxes.
    Questions::answers = {GP::kAnswerNo, GP::kAnswerCancel};
    click(at(ModulatorIOSubform::saveButtonId));
    ASSERT_EQ(NameQuestions::proposals, (std::vector<std::string>{"MyLFO3", "MyLFO1"}))
        << "MyLFO3 proposed; after No the dialog again with the typed name";
    EXPECT_EQ(NameQuestions::prompts[0], "Please enter a name for this LFO.");
    EXPECT_EQ(NameQuestions::titles[0], "Modulator Name");
    ASSERT_EQ(Questions::texts.size(), 2u);
    EXPECT_EQ(Questions::texts[0], "The LFO \"MyLFO1\" already exists. Overwrite ?");
    EXPECT_EQ(Questions::buttonCounts[0], 3);
    EXPECT_FALSE(fs::exists(userFile("MyLFO3", PresetKind::lfo)));
    EXPECT_EQ(io.presetNames[0], "") << "a cancel stops the save";
    // The proposal taken: saved, shown, and a well-formed file.
    NameQuestions::reset();
    NameQuestions::answers = {std::string("MyLFO3")};
    click(at(ModulatorIOSubform::saveButtonId));
    EXPECT_EQ(io.loadMenu->text(), "MyLFO3");
    const fs::path file = userFile("MyLFO3", PresetKind::lfo);
    ASSERT_TRUE(fs::exists(file));
    // Runs xmllint through the shell, so the tool has to be installed: a missing one gives a
    // nonzero status just as a malformed file does.
    const std::string lint = "xmllint --noout --nonet '" + file.string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(lint.c_str()), 0) << file;
    // The envelope's prompt ends in its kind word and a full stop.
    auto& env = show<ModulatorIOSubform>([](ModulatorIOSubform& p) { p.kind = 0; });
    NameQuestions::reset();
    // No answer is queued, so the dialog is cancelled at once. The prompt and the proposal are
    // recorded all the same, and the preset name stays empty.
    click(at(ModulatorIOSubform::saveButtonId));
    ASSERT_EQ(NameQuestions::prompts.size(), 1u);
    EXPECT_EQ(NameQuestions::prompts[0], "Please enter a name for this env..");
    EXPECT_EQ(NameQuestions::proposals[0], "MyEnvelope1");
    EXPECT_EQ(env.presetNames[0], "");
}

TEST_F(ModulationPanelsXcb, NamesThatLeaveTheFolderAndUnreadableFilesAreRefusedAndTold) {
    engine().setMotionSlotType(0, MotionType::lfo, 1);
    auto& io = show<ModulatorIOSubform>([](ModulatorIOSubform& p) { p.kind = 1; });
    // One level above the user's motion folder, which is exactly where the name "../x" would lead.
    const fs::path outside = userMotionFolder().parent_path() / "x.lfo";
    std::ofstream(outside) << "<LFO/>";
    EXPECT_FALSE(deletePreset("../x", PresetKind::lfo));
    EXPECT_TRUE(fs::exists(outside)) << "nothing outside the folder is touched";
    // The entries cover going up a folder, both kinds of path separator, a leading dot, a control
    // character and no name at all. The empty one differs from a cancel: the dialog returns true
    // with an empty text, so the user has to be told.
    const std::string refused[] = {"../x", "a/b", "a\\b", "..", ".hidden", std::string("tab\tname"), ""};
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        Questions::reset();
        NameQuestions::reset();
        NameQuestions::answers = {name};
        click(at(ModulatorIOSubform::saveButtonId));
        EXPECT_EQ(Questions::texts, std::vector<std::string>{"Couldn't save File."});
        EXPECT_EQ(io.presetNames[0], "");
    }
    // The six bytes are those of "<LFO/>" written above, so the file was neither replaced nor
    // added to.
    EXPECT_EQ(fs::file_size(outside), 6u);
    size_t files = 0;
    // Counts through the whole temporary folder and not only the motion folder, so a file that
    // landed elsewhere below it is found too. The one file expected is the x.lfo written by the
    // test.
    for (const auto& entry : fs::recursive_directory_iterator(data.path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u) << "no file was written anywhere";
    // A preset that does not parse: the user is told and the button keeps its text.
    std::ofstream(userFile("Broken", PresetKind::lfo)) << "<LFO";
    Questions::reset();
    openAndClose(*io.loadMenu);
    ASSERT_NE(io.loadMenu->menu().item(0)->subMenu, nullptr);
    choose(*io.loadMenu->menu().item(0)->subMenu, 0);
    EXPECT_EQ(Questions::texts, std::vector<std::string>{"Couldn't load File."});
    EXPECT_EQ(io.loadMenu->text(), "Select LFO preset");
    EXPECT_EQ(io.presetNames[0], "");
}

TEST_F(ModulationPanelsXcb, AnEnvelopeSavedAndLoadedIntoAnotherEnvelopePlaysTheSame) {
    // Envelope 1 with a slow attack and a low sustain drives the amplifier.
    const int32_t attack = idNumber(ParameterId::env1AttackTime),
                  sustain = idNumber(ParameterId::env1SustainLevel);
    instrument->setParameterFromEditor(attack, 0.35f);
    instrument->setParameterFromEditor(sustain, 0.3f);
    Saturn& amp = engine().ampGainSlot();
    // Source 0 is envelope 1 and source 1 is envelope 2, here for the first sub-slot of the
    // amplifier's gain.
    amp.setSlotSource(0, 0);
    // Every note starts its oscillators at the same phase and no noise plays: two notes render alike.
    instrument->setParameterFromEditor(idNumber(ParameterId::noiseOn), 0.0f);
    engine().setOscillatorRetrigger(true);
    engine().setPhaseReset(true);
    const auto play = [&] {
        // The first blocks let changed parameters reach the engine before the note. Then 48 levels
        // are taken over four blocks each, 192 blocks in all, and the long stretch after the
        // note's end lets it die away so that it does not sound into the next one.
        render(4);
        noteOn(60);
        std::vector<double> levels;
        for (int b = 0; b < 48; ++b)
            levels.push_back(TESTING::rmsLevel(render(4)));
        noteOff(60);
        render(400);
        return levels;
    };
    const std::vector<double> first = play();
    auto& io = show<ModulatorIOSubform>([](ModulatorIOSubform& p) {
        p.kind = 0;
        p.index = 0;
    });
    NameQuestions::answers = {std::string("Slow")};
    click(at(ModulatorIOSubform::saveButtonId));
    ASSERT_TRUE(fs::exists(userFile("Slow", PresetKind::envelope)));
    // Into envelope 2, which then drives the amplifier in place of envelope 1 (set back to fast).
    io.index = 1;
    refreshShown();
    openAndClose(*io.loadMenu);
    ASSERT_NE(io.loadMenu->menu().item(0)->subMenu, nullptr);
    choose(*io.loadMenu->menu().item(0)->subMenu, 0);
    EXPECT_EQ(io.loadMenu->text(), "Slow");
    // Envelope 1 now has a different shape, so the second note can only match the first if the
    // amplifier follows envelope 2 and the preset brought the slow shape there.
    instrument->setParameterFromEditor(attack, 0.0f);
    instrument->setParameterFromEditor(sustain, 1.0f);
    amp.setSlotSource(0, 1);
    const std::vector<double> second = play();
    ASSERT_EQ(first.size(), second.size());
    const double peak = *std::max_element(first.begin(), first.end());
    ASSERT_GT(peak, 0.0) << "the note sounds";
    // Makes sure the comparison means something: with a fast attack the first level would already
    // be near the peak, and a preset that lost its attack time might go unnoticed.
    EXPECT_LT(first[0], peak * 0.5) << "the attack is slow enough to hear";
    for (size_t b = 0; b < first.size(); ++b)
        EXPECT_NEAR(second[b], first[b], 1e-4 * peak) << "block " << b;
}

// ---- the look ------------------------------------------------------------------------------------

TEST_F(ModulationPanelsXcb, EachFormLooksAsItsRecordSays) {
    engine().setMotionSlotType(0, MotionType::lfo, 1);
    // Works on the panel that show() made last, so it has to come after show() and its refresh.
    // Both sizes are kept as pictures, but only the 100 % grab is compared with the form.
    const auto check = [&](const char* name) {
        const QImage grab = grabShown();
        TESTING::keep(grab, std::string("modulation-panels/") + name + "-100");
        TESTING::keep(TESTING::doubled(grab), std::string("modulation-panels/") + name + "-200");
        for (const std::string& fault : lookFaults(grab, *panel))
            ADD_FAILURE() << name << ": " << fault;
    };
    instrument->setParameterFromEditor(idNumber(ParameterId::modOscOn), 1.0f);
    // With three steps, 2/3 is the second target, so the phase row is checked with a target lit
    // instead of its off switch.
    instrument->setParameterFromEditor(idNumber(ParameterId::modOscPhaseOsc), 2.0f / 3.0f);
    show<ModulationSubform>();
    refreshShown();
    check("modulation-oscillator");
    show<ModulationOnlySubform>(
        [&](ModulationOnlySubform& p) { p.attachSaturn(ModulationSlotKey::ampGain()); });
    refreshShown();
    check("modulation-only");
    show<ModulatorIOSubform>([](ModulatorIOSubform& p) { p.kind = 1; });
    refreshShown();
    check("modulator-io");
    show<SelectModulatorSubform>();
    refreshShown();
    check("select-modulator");
}

} // namespace
} // namespace OV::HALVION::TESTS
