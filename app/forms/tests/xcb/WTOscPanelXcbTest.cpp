// The wavetable oscillator panel over the product's instrument, driven as a user drives it: the arrows
// step through the catalogue and around its ends (also from no wavetable at all), the button and the
// captions follow the wavetable's kind, the mode menu writes its choices and sets the intensity knob's
// default, a wavetable chosen in the wavetable menu plays, a click on the switch silences the
// oscillator, and the form looks as its record says for each oscillator and in the main form.
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "testing/editor/EditorFixture.h"

#include "gp/Registry_GP.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/panels/FiltermodulSubform_HALVION.h"
#include "synth/panels/FiltersSubform_HALVION.h"
#include "synth/panels/HalvionEditor_HALVION.h"
#include "synth/panels/HalvionMainForm_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/panels/WTOscSubform_HALVION.h"
#include "synth/panels/WaveTableMenu_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "testing/GuiFormWindow.h"
#include "testing/GuiTestHarness.h"
#include "testing/SoundMeasure.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

constexpr uint32_t everything = refreshEverything;
// Oscillator 1's parameters, used as bases: those of oscillators 2 and 3 follow at steps of three,
// so setWavetable adds 3 * n and the mode test reads modeParameter + 3 for oscillator 2.
constexpr int32_t wavetableParameter = idNumber(ParameterId::osc1Wavetable);
constexpr int32_t modeParameter = idNumber(ParameterId::osc1Mode);

// The first and last entries of a column of the catalogue.
int32_t firstOf(int32_t column) {
    return WTOscSubform::wavetableAt(0, column);
}
// Reads the column's length from the wavetable order, so it needs the order that SetUpTestSuite
// builds. Rows count from 0, hence the minus one.
int32_t lastOf(int32_t column) {
    return WTOscSubform::wavetableAt(wavetableOrder().groupSizes[column] - 1, column);
}

// The look check's faults about form 3 itself ("form 53 > form 3: ..."), not about the plain panels
// that other classes fill in.
std::vector<std::string> ownFaults(const std::vector<std::string>& faults) {
    std::vector<std::string> own;
    for (const std::string& fault : faults) {
        // A fault begins with the path of forms down to the one concerned. Searching backwards
        // from the first colon or bracket finds the innermost form: in "form 53 > form 3: ..." the
        // search starts at 16, finds "form " at 10, and atoi reads the 3 at 15. Words after the
        // colon can't mislead it.
        const size_t colon = fault.find_first_of(":(");
        const size_t at = fault.rfind("form ", colon);
        if (at != std::string::npos && std::atoi(fault.c_str() + at + 5) == WTOscSubform::formId)
            own.push_back(fault);
    }
    return own;
}

// The magnitudes of the first harmonics of f in the samples (a plain DFT at each harmonic).
std::vector<double> harmonics(const std::vector<float>& x, double f, int count) {
    std::vector<double> out;
    for (int h = 1; h <= count; ++h) {
        double re = 0, im = 0;
        // The phase step per sample for harmonic h at 48000 samples a second. For f = 220 and h =
        // 12 it stands for 2640 Hz.
        const double w = 2 * std::numbers::pi * f * h / 48000.0;
        for (size_t n = 0; n < x.size(); ++n) {
            re += x[n] * std::cos(w * double(n));
            im -= x[n] * std::sin(w * double(n));
        }
        // Dividing by the sample count makes renders of different lengths comparable; a steady
        // sine of amplitude A on the harmonic gives about A / 2. The samples must not be empty, or
        // this divides zero by zero.
        out.push_back(std::hypot(re, im) / double(x.size()));
    }
    return out;
}

// Serves two kinds of test: show() puts one panel alone in a form window and works with panel and
// shown, while tests that call openWindow() use the whole editor and leave both null.
class WTOscPanelXcb : public EditorFixture {
protected:
    // The catalogue, as the program's start builds it with the parameter names.
    static void SetUpTestSuite() {
        EditorFixture::SetUpTestSuite();
        buildWavetableOrder();
    }
    void TearDown() override {
        // The panel was given plain pointers to the fixture's resources and instrument, so it goes
        // before the base class tears down.
        dropPanel();
        EditorFixture::TearDown();
    }
    HalvionAudio& engine() { return HalvionInstrumentTestProbe::engine(*instrument); }
    // Asks the engine, not the panel, which wavetable oscillator n has; -1 means none. Tests wait
    // on this to learn that a click has got all the way through.
    int32_t shownWavetable(int32_t n = 0) {
        return wavetableKey(engine().wavetableOscillators().oscillators[n].wavetableId.load());
    }
    // Takes the parameter's way in, as the editor does: the catalogue id is first turned into the
    // parameter's float value. For n = 1 the parameter is wavetableParameter + 3.
    void setWavetable(int32_t id, int32_t n = 0) {
        instrument->setParameterFromEditor(wavetableParameter + 3 * n, WTOscSubform::wavetableValue(id));
    }

    // The panel of oscillator n alone in a window.
    WTOscSubform& show(int32_t n) {
        // Closing the previous panel first lets a test call show() repeatedly, but the reference
        // returned earlier is dead from then on.
        dropPanel();
        panel = std::make_unique<WTOscSubform>();
        // The order matters: the resource manager must be there before the form loads, and the
        // oscillator index and instrument must be set before the first refresh fills the controls
        // from them.
        panel->setResourceManager(&resources);
        EXPECT_TRUE(panel->loadFromResource(WTOscSubform::formId));
        panel->open();
        panel->setOscillatorIndex(n);
        panel->setInstrument(instrument.get());
        panel->refresh(everything);
        shown = showForm(*panel);
        EXPECT_NE(shown, nullptr);
        refreshShown();
        return *panel;
    }
    // The panel and its child panels close while the window they were shown in is still there.
    void dropPanel() {
        // The window lets go of its forms first, so that it holds no pointer to the panel once
        // that is destroyed. The null checks make a second call harmless, as when TearDown follows
        // a test that has already dropped its panel or never showed one.
        if (shown != nullptr) shown->forms.clear();
        if (panel != nullptr) panel->close();
        panel.reset();
        closeFormWindow();
        shown = nullptr;
    }
    // Brings the controls up to the engine's state, then ticks the window. Needs a panel shown by
    // show().
    void refreshShown() {
        panel->refresh(everything);
        shown->tick();
    }
    // The centre of a control in screen coordinates, for click(). The panel fills the window from
    // its origin, so the control's rect serves as window coordinates. An unknown id fails the test
    // and gives the point 0, 0.
    QPoint at(int32_t id) const {
        const ZGL::Control* c = panel->findControl(id);
        EXPECT_NE(c, nullptr) << id;
        if (c == nullptr) return {};
        const QPoint inWindow((c->rect.left + c->rect.right) / 2, (c->rect.top + c->rect.bottom) / 2);
        return shown->implementation()->nativeHandle()->mapToGlobal(inWindow);
    }
    // Oscillator 1 alone, at a fixed mode and position.
    void oscillatorOneAlone() {
        // With the other two oscillators off and noise and feedback at zero, the level and
        // spectrum measured afterwards come from oscillator 1.
        instrument->setParameterFromEditor(idNumber(ParameterId::osc1On), 1.0f);
        instrument->setParameterFromEditor(idNumber(ParameterId::osc2On), 0.0f);
        instrument->setParameterFromEditor(idNumber(ParameterId::osc3On), 0.0f);
        instrument->setParameterFromEditor(idNumber(ParameterId::noiseAmp), 0.0f);
        instrument->setParameterFromEditor(idNumber(ParameterId::feedbackAmp), 0.0f);
    }

    // Owns the panel, while shown below is a borrowed pointer to its window, which
    // closeFormWindow() closes.
    std::unique_ptr<WTOscSubform> panel;
    TESTING::FormWindow* shown = nullptr;
};

TEST_F(WTOscPanelXcb, TheArrowsStepThroughTheCatalogueAndAroundItsEnds) {
    WTOscSubform& p = show(0);
    // The steps below write 85 as the catalogue's first entry, so a changed catalogue stops the
    // test here rather than in a puzzling step.
    ASSERT_EQ(firstOf(0), 85);
    struct Step {
        const char* what;
        int32_t from;
        int32_t arrow;
        int32_t expected;
    };
    const Step steps[] = {
        {"next after the last column's last", lastOf(4), WTOscSubform::nextId, 85},
        {"previous from the first", 85, WTOscSubform::previousId, lastOf(4)},
        {"next after column 3's last", lastOf(3), WTOscSubform::nextId, firstOf(4)},
        {"previous from column 4's first", firstOf(4), WTOscSubform::previousId, lastOf(3)},
        {"next inside a column", firstOf(1), WTOscSubform::nextId, WTOscSubform::wavetableAt(1, 1)},
    };
    // The start is confirmed in the engine and shown on the panel before the click, and the host's
    // record is emptied after that, so the changes found at the end come from the arrow and not
    // from setWavetable.
    for (const Step& s : steps) {
        setWavetable(s.from);
        ASSERT_EQ(shownWavetable(), s.from) << s.what;
        refreshShown();
        parameterHost.clear();
        click(at(s.arrow));
        EXPECT_TRUE(waitUntil([&] { return shownWavetable() == s.expected; }, 3000))
            << s.what << ": " << shownWavetable() << ", not " << s.expected;
        EXPECT_FLOAT_EQ(instrument->parameterValue(wavetableParameter),
                        WTOscSubform::wavetableValue(s.expected))
            << s.what;
        ASSERT_FALSE(parameterHost.changes.empty()) << s.what << ": the host hears of it";
    }
    (void)p;
}

TEST_F(WTOscPanelXcb, WithoutAWavetableTheButtonIsEmptyAndTheArrowsGoToTheEnds) {
    WTOscSubform& p = show(0);
    for (const bool next : {true, false}) {
        // Clears the wavetable in the engine directly, without a parameter write. It is repeated
        // in the second pass because the first pass's click has chosen one.
        ASSERT_TRUE(engine().wavetableOscillators().setWavetable(0, -1, true, false));
        refreshShown();
        ASSERT_EQ(shownWavetable(), -1);
        EXPECT_EQ(p.wavetableButton->text(), "") << "no wavetable, no name";
        click(at(next ? WTOscSubform::nextId : WTOscSubform::previousId));
        // With no current entry to step from, "next" enters the catalogue at its front and
        // "previous" at its back.
        const int32_t expected = next ? wavetableOrder().order.front() : wavetableOrder().order.back();
        EXPECT_TRUE(waitUntil([&] { return shownWavetable() == expected; }, 3000))
            << (next ? "next" : "previous") << " gave " << shownWavetable();
    }
}

TEST_F(WTOscPanelXcb, TheButtonCaptionsAndModeMenuFollowTheWavetablesKind) {
    WTOscSubform& p = show(0);
    struct Kind {
        int32_t id;
        const char* button;
        const char* position;
        const char* intensity;
        bool modeMenu;
    };
    // Two wavetables with their own captions and no mode menu, then an ordinary one. Its name is
    // left null because it depends on the catalogue; the loop then compares it with buttonText
    // alone.
    const Kind kinds[] = {
        {85, "VA-PWM", "Pls-Saw Pos", "Pulse Width", false},
        {87, "VA-Sync", "Pls-Saw Pos", "Sync", false},
        {firstOf(1), nullptr, "Wt-position", "Intensity", true},
    };
    for (const Kind& k : kinds) {
        setWavetable(k.id);
        refreshShown();
        if (k.button != nullptr) {
            EXPECT_EQ(p.wavetableButton->text(), k.button) << k.id;
        }
        EXPECT_EQ(p.wavetableButton->text(), std::string(WTOscSubform::buttonText(k.id))) << k.id;
        EXPECT_FALSE(p.wavetableButton->text().empty()) << k.id;
        EXPECT_EQ(p.positionCaption->item.text, k.position) << k.id;
        EXPECT_EQ(p.intensityCaption->item.text, k.intensity) << k.id;
        // Each caption whole within its label, in the label's own font.
        for (ZGL::LabelControl* caption : {p.positionCaption, p.intensityCaption}) {
            ASSERT_NE(caption->textFont(), nullptr);
            const std::string& text = caption->item.text;
            EXPECT_LE(caption->textFont()->textWidth(text.c_str(), static_cast<int32_t>(text.size())),
                      caption->rect.right - caption->rect.left)
                << text;
        }
        EXPECT_EQ(p.modeMenu->visible, k.modeMenu) << k.id;
        EXPECT_EQ(p.modeMenu->enabled, k.modeMenu) << k.id;
        // Without a mode menu the intensity knob's default is the middle, 0.5. Where the menu
        // shows, the default depends on the chosen mode, which the next test covers.
        if (!k.modeMenu) {
            ASSERT_NE(p.intensityPanel, nullptr);
            EXPECT_FLOAT_EQ(p.intensityPanel->mainSelector->defaultValue(), 0.5f) << k.id;
        }
    }
}

TEST_F(WTOscPanelXcb, ModesChosenInTheMenuWriteTheirValuesAndSetTheIntensityDefault) {
    // The view size is stored before the window opens, so the editor starts from a known size and
    // not from one left in the registry.
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 100, 0));
    ASSERT_NE(openWindow(), nullptr);
    auto* osc = dynamic_cast<WTOscSubform*>(forms().mainForm.children[HalvionMainForm::oscillator2]);
    ASSERT_NE(osc, nullptr);
    ASSERT_NE(osc->modeMenu, nullptr);
    // An ordinary wavetable: the mode menu shows.
    setWavetable(firstOf(1), 1);
    // The menu is hidden for some wavetables, so the test waits until the editor has followed the
    // change before it clicks there.
    ASSERT_TRUE(waitUntil([&] { return osc->modeMenu->visible; }, 3000));
    struct Mode {
        const char* text;
        float value;
        float intensityDefault;
    };
    // Listed in menu order, so the index k is also the item's index and the button's value, and
    // the parameter is k / 4: "Bend -" is item 3 and writes 0.75.
    const Mode modes[] = {{"Spectrum", 0.0f, 1.0f},
                          {"Bend +", 0.25f, 0.0f},
                          {"Bend -/+", 0.5f, 0.5f},
                          {"Bend -", 0.75f, 0.0f},
                          {"Formant", 1.0f, 0.5f}};
    ZGL::PopupMenu& menu = osc->modeMenu->menu();
    ASSERT_EQ(menu.itemCount(), 5);
    // Each mode in turn, the last first so that every choice changes the value.
    for (int32_t k : {4, 0, 1, 2, 3, 4}) {
        const Mode& m = modes[k];
        SCOPED_TRACE(m.text);
        EXPECT_EQ(menu.item(k)->text, m.text);
        click(centre(controlOnScreen(*osc, WTOscSubform::modeMenuId)));
        ASSERT_TRUE(waitUntil([&] { return menu.isOpen(); }, 3000));
        settle(100);
        // Entries may differ in height, so the middle of entry k is the menu's top, plus the
        // heights of the entries above it, plus half its own. The geometry is read after the menu
        // has opened and settled.
        const int32_t y = menu.contentRect.top + menu.heightAbove(k) + menu.entryHeight(k) / 2;
        click(toScreen({menu.contentRect.left + 12, y}));
        EXPECT_TRUE(waitUntil([&] { return instrument->parameterValue(modeParameter + 3) == m.value; }, 3000))
            << instrument->parameterValue(modeParameter + 3);
        EXPECT_TRUE(waitUntil([&] { return osc->modeMenu->value == static_cast<uint32_t>(k); }, 3000))
            << "the button shows the mode";
        EXPECT_FALSE(menu.isOpen());
        EXPECT_FLOAT_EQ(osc->intensityPanel->mainSelector->defaultValue(), m.intensityDefault);
    }
    EXPECT_FLOAT_EQ(instrument->parameterValue(modeParameter),
                    oscillatorModeToValue(engine().wavetableOscillators().oscillators[0].mode.load()))
        << "oscillator 1 untouched";
}

TEST_F(WTOscPanelXcb, AWavetableChosenInTheMenuReadsBackAndChangesTheSound) {
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 100, 0));
    ASSERT_NE(openWindow(), nullptr);
    auto* osc = dynamic_cast<WTOscSubform*>(forms().mainForm.children[HalvionMainForm::oscillator1]);
    ASSERT_NE(osc, nullptr);
    EXPECT_EQ(osc->getOscillatorIndex(), 0);
    WaveTableMenu& menu = *forms().waveTableMenu();
    struct Cell {
        int32_t row, column;
    };
    // All five columns are visited, with rows down to 29 so that cells far from the corner are hit
    // too. The comparison of spectra below uses entries 0 and 3 by position, so reordering this
    // list changes what it compares.
    const Cell cells[] = {{0, 0}, {1, 0}, {0, 1}, {12, 2}, {29, 3}, {5, 4}};
    oscillatorOneAlone();
    // Note 57 is the A at 220 Hz, the fundamental given to harmonics() below. It is held through
    // all the choices, so each wavetable changes under a sounding note.
    noteOn(57);
    std::vector<std::vector<double>> spectra;
    for (const Cell& c : cells) {
        const int32_t id = WTOscSubform::wavetableAt(c.row, c.column);
        ASSERT_GE(id, 0) << c.row << ", " << c.column;
        click(centre(controlOnScreen(*osc, WTOscSubform::wavetableButtonId)));
        ASSERT_TRUE(waitUntil([&] { return forms().overlay.holdsControl(&menu); }, 3000));
        settle(100);
        // The cell's rect is relative to the menu, the menu's to the overlay, and the overlay has
        // its own origin in the window, so all three are added. A cell from 40 to 60 in a menu at
        // 100 is clicked at 150 plus the origin.
        const GP::Rect cell = menu.cellRect(c.row, c.column);
        const GP::Rect& r = menu.Control::rect;
        const ZGL::Point origin = forms().overlayOrigin;
        click(toScreen({origin.x + r.left + (cell.left + cell.right) / 2,
                        origin.y + r.top + (cell.top + cell.bottom) / 2}));
        EXPECT_TRUE(waitUntil([&] { return shownWavetable() == id; }, 3000))
            << "cell " << c.row << ", " << c.column << ": " << shownWavetable() << ", not " << id;
        // The stored float must convert back to the very id that was clicked, so neighbouring
        // catalogue entries may not fall together in the parameter's range.
        EXPECT_EQ(wavetableIdForParameter(instrument->parameterValue(wavetableParameter)), id);
        EXPECT_FALSE(forms().overlay.holdsControl(&menu));
        // This render's sound is dropped, so the change of wavetable is past before the spectrum
        // is taken.
        render(8);
        spectra.push_back(harmonics(render(40), 220.0, 12));
    }
    // Another wavetable, another spectrum: the harmonics' shapes differ between the first two choices.
    double distance = 0, level = 0;
    // Sums the differences harmonic by harmonic between row 0 of column 0 and row 12 of column 2.
    // Measured against the level of both, the result runs from 0 for equal spectra to 1 for
    // spectra with no harmonic in common; more than 0.1 is asked for.
    for (size_t h = 0; h < spectra[0].size(); ++h) {
        distance += std::abs(spectra[0][h] - spectra[3][h]);
        level += spectra[0][h] + spectra[3][h];
    }
    EXPECT_GT(level, 1e-4) << "the note sounds";
    EXPECT_GT(distance, 0.1 * level) << "wavetables " << WTOscSubform::wavetableAt(0, 0) << " and "
                                     << WTOscSubform::wavetableAt(12, 2) << " sound alike";
    noteOff(57);
}

TEST_F(WTOscPanelXcb, AClickOnTheSwitchSilencesTheOscillator) {
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 100, 0));
    ASSERT_NE(openWindow(), nullptr);
    auto* osc = dynamic_cast<WTOscSubform*>(forms().mainForm.children[HalvionMainForm::oscillator1]);
    ASSERT_NE(osc, nullptr);
    oscillatorOneAlone();
    settle(200);
    noteOn(60);
    render(8);
    const double on = TESTING::rmsLevel(render(20));
    // Proves there is something to silence: without it the drop measured below could pass or fail
    // on noise alone.
    EXPECT_GT(TESTING::decibels(on), -40.0) << "oscillator 1 alone sounds";
    click(centre(controlOnScreen(*osc, WTOscSubform::onOffId)));
    // The engine keeps the opposite sense of the parameter: its off flag is 1 when osc1On is 0.
    ASSERT_TRUE(waitUntil([&] { return engine().oscillatorOff(0) == 1; }, 3000));
    EXPECT_FLOAT_EQ(instrument->parameterValue(idNumber(ParameterId::osc1On)), 0.0f);
    // Lets the fade after the click run out before the quiet level is measured.
    render(2);
    const double off = TESTING::rmsLevel(render(20));
    // The limit is relative to the level before the click: a note at -20 dB has to fall below -60
    // dB.
    EXPECT_LT(TESTING::decibels(off), TESTING::decibels(on) - 40.0) << "silence after the click: " << off;
    noteOff(60);
}

TEST_F(WTOscPanelXcb, TheFormLooksAsItsRecordSaysForEachOscillatorAndInTheMainForm) {
    for (int32_t n = 0; n < 3; ++n) {
        WTOscSubform& p = show(n);
        const QImage shot = TESTING::settledGrab(shown->windowId(), QRect(0, 0, p.size.width, p.size.height));
        TESTING::keep(shot, "wt-osc/form-" + std::to_string(n + 1));
        TESTING::keep(TESTING::doubled(shot), "wt-osc/form-" + std::to_string(n + 1) + "-200");
        for (const std::string& fault : ownFaults(lookFaults(shot, p)))
            ADD_FAILURE() << "oscillator " << n + 1 << ": " << fault;
        // Each arrow carries a light mark on its face, not a face alone.
        for (int32_t arrowId : {WTOscSubform::previousId, WTOscSubform::nextId}) {
            // The shot starts at the form's origin, so the arrow's rect indexes its pixels
            // directly, with right and bottom excluded. A missing arrow drawing would leave a
            // plain face with hardly a pixel brighter than 170 of 255.
            const ZGL::Control* arrow = p.findControl(arrowId);
            ASSERT_NE(arrow, nullptr);
            int lit = 0;
            for (int32_t y = arrow->rect.top; y < arrow->rect.bottom; ++y)
                for (int32_t x = arrow->rect.left; x < arrow->rect.right; ++x)
                    lit += qGray(shot.pixel(x, y)) > 170 ? 1 : 0;
            EXPECT_GE(lit, 6) << "oscillator " << n + 1 << ", arrow " << arrowId;
        }
        // Alone the switch has no text index; in the main form, further down, it must read "OSC1"
        // to "OSC3".
        EXPECT_EQ(p.onOffSwitch->tabIndex(0), -1) << "named by the main form, not alone";
    }
    // The lone panel closes before the editor's window opens over the same instrument.
    dropPanel();
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 100, 0));
    ASSERT_NE(openWindow(), nullptr);
    const QImage shot = grab();
    TESTING::keep(shot, "wt-osc/main-100");
    // The filters beside them show the engine's types too, once the window is up after other panels
    // were shown over the same instrument.
    auto* filters = dynamic_cast<FiltersSubform*>(forms().mainForm.children[HalvionMainForm::filters]);
    ASSERT_NE(filters, nullptr);
    for (FiltermodulSubform* f : filters->filters) {
        ASSERT_NE(f, nullptr);
        // "Type" and "CutOff" must have given way to texts that follow the engine's filter type.
        EXPECT_NE(f->typeMenu->text(), "Type") << "filter " << f->filterIndex + 1;
        EXPECT_NE(f->captions[0]->item.text, "CutOff") << "filter " << f->filterIndex + 1;
    }
    for (int32_t n = 0; n < 3; ++n) {
        // Relies on the three oscillator panels being neighbours, in order, among the main form's
        // children.
        auto* osc = dynamic_cast<WTOscSubform*>(forms().mainForm.children[HalvionMainForm::oscillator1 + n]);
        ASSERT_NE(osc, nullptr) << n;
        EXPECT_EQ(osc->getOscillatorIndex(), n);
        EXPECT_EQ(osc->onOffSwitch->text(), "OSC" + std::to_string(n + 1));
        // The routing parameters lie five apart, unlike the wavetable and mode parameters at
        // three: oscillator 3's is the first one's number plus 10.
        EXPECT_EQ(osc->routingFader->tabIndex(0), idNumber(ParameterId::osc1FilterRouting) + 5 * n);
        EXPECT_EQ(osc->wavetableButton->text(), std::string(WTOscSubform::buttonText(shownWavetable(n))))
            << "oscillator " << n + 1 << " shows its wavetable";
        // The capital P matters: the panel itself writes "Wt-position" for an ordinary wavetable,
        // so this spelling can only be the form's initial text.
        EXPECT_NE(osc->positionCaption->item.text, "Wt-Position") << n << ": the resource text is replaced";
        for (const std::string& fault : ownFaults(lookFaults(shot, *osc)))
            ADD_FAILURE() << "oscillator " << n + 1 << " in the main form: " << fault;
    }
}

} // namespace
} // namespace OV::HALVION::TESTS
