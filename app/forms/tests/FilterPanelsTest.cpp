// The noise, feedback, filter and filter-mix panels of the main form over the real instrument and the
// program's form records: what the main form finds and hands them, what their menus and switches write,
// and what a refresh reads back from the engine.
#include "FormsFixture.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"

#include "synth/panels/FeedbackSubform_HALVION.h"
#include "synth/panels/FiltermodulSubform_HALVION.h"
#include "synth/panels/FiltersSubform_HALVION.h"
#include "synth/panels/HalvionMainForm_HALVION.h"
#include "synth/panels/Mix2F1Subform_HALVION.h"
#include "synth/panels/NoiseSubform_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <array>
#include <string>

namespace OV::HALVION::TESTS {
namespace {

// The tests reach each panel through the main form's child array and work its controls by
// reporting events to their listeners, without opening a popup or clicking. A choice is followed
// from the control to the instrument's parameter, then back: after a tick, the panel's refresh
// must restore the control from the engine's state. Some tests set the engine directly instead, so
// that only the refresh can explain what the panel shows. Which parameter a control serves is read
// from its tab index.
class FilterPanels : public FormsFixture {
protected:
    template <typename T> T& child(HalvionMainForm::Child c) {
        T* panel = dynamic_cast<T*>(manager->mainForm.children[c]);
        // The same index finds the class name in the main form's table, so a failure says which
        // control was missing or of another type.
        EXPECT_NE(panel, nullptr) << HalvionMainForm::childControls[c].className;
        return *panel;
    }
    FiltersSubform& filters() { return child<FiltersSubform>(HalvionMainForm::filters); }
    // A choice in a button menu as the popup reports it: the menu takes the row and tells its listener.
    static void choose(ZGL::ButtonMenuControl& menu, int32_t row) {
        // Only the event a popup would send is made up here. It carries the menu's own id, and the
        // row travels in index.
        ZGL::PopupMenuChoiceData choice;
        choice.index = row;
        menu.onControlEvent(static_cast<uint32_t>(menu.id), ZGL::ControlEvent::changed, &choice);
    }
    // The label's text in its own font, to be held whole within the label's width.
    static int32_t textWidth(ZGL::LabelControl& label) {
        EXPECT_NE(label.textFont(), nullptr);
        // A label without a font is reported above and measured as 0, so the missing font is not
        // used.
        if (label.textFont() == nullptr) return 0;
        return label.textFont()->textWidth(label.item.text.c_str(),
                                           static_cast<int32_t>(label.item.text.size()));
    }
    // The parameter of the slot attached to a knob or fader panel, as its main control carries it.
    static int32_t slotParameter(const SaturnSelectorBaseSubform* panel) {
        // -99 stands for a missing panel or main control. It matches no expected id, so the
        // comparison fails with a telling number and nothing is dereferenced.
        return panel != nullptr && panel->mainSelector != nullptr ? panel->mainSelector->tabIndex(0) : -99;
    }
};

TEST_F(FilterPanels, TheMainFormHandsEachPanelTheInstrumentAndEachFilterItsIndexAndSlots) {
    FiltersSubform& container = filters();
    NoiseSubform& noise = child<NoiseSubform>(HalvionMainForm::noise);
    FeedbackSubform& feedback = child<FeedbackSubform>(HalvionMainForm::feedback);
    Mix2F1Subform& mix = child<Mix2F1Subform>(HalvionMainForm::filterMix);
    // The panels are of four classes; the cast to their common getter base gives the list a single
    // element type.
    for (const HalvionInstrumentGetter* panel :
         {static_cast<HalvionInstrumentGetter*>(&container), static_cast<HalvionInstrumentGetter*>(&noise),
          static_cast<HalvionInstrumentGetter*>(&feedback), static_cast<HalvionInstrumentGetter*>(&mix)})
        EXPECT_EQ(panel->getInstrument(), instrument.get());

    struct Expected {
        const char* switchText;
        int32_t gain, cutoff, bandwidth, resonance;
        uint32_t background;
    };
    // Cutoff, bandwidth and resonance have consecutive ids, 33 to 35 for the first filter and 36
    // to 38 for the second. Handing a filter the wrong index would show in all three.
    const Expected expected[2] = {{"Filter 1", 52, 33, 34, 35, 26}, {"Filter 2", 53, 36, 37, 38, 32}};
    for (int32_t n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        FiltermodulSubform* filter = container.filters[n];
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->getInstrument(), instrument.get());
        EXPECT_EQ(filter->filterIndex, n);
        ASSERT_NE(filter->onOffSwitch, nullptr);
        EXPECT_EQ(filter->onOffSwitch->text(), expected[n].switchText);
        // Each filter on its own picture, loaded while the form is open.
        EXPECT_EQ(filter->background.picture.id, expected[n].background);
        EXPECT_NE(filter->background.picture.get(), nullptr);
        ASSERT_NE(filter->gainFader, nullptr);
        // The gain fader is a plain control and carries its parameter itself, whereas the three
        // knobs are slot panels asked through their main selector.
        EXPECT_EQ(filter->gainFader->tabIndex(0), expected[n].gain);
        EXPECT_EQ(slotParameter(filter->cutoffPanel), expected[n].cutoff);
        EXPECT_EQ(slotParameter(filter->bandwidthPanel), expected[n].bandwidth);
        EXPECT_EQ(slotParameter(filter->resonancePanel), expected[n].resonance);
        EXPECT_FLOAT_EQ(filter->cutoffPanel->defaultValue(), 0.3f);
    }
    // Two mix panels exist: the one inside the filters container serves parameter 54, the separate
    // one of the main form 39.
    EXPECT_EQ(slotParameter(container.mixPanel), 54);
    EXPECT_EQ(slotParameter(mix.faderPanel), 39);
    EXPECT_FLOAT_EQ(mix.faderPanel->defaultValue(), 0.0f);
    EXPECT_EQ(slotParameter(noise.colourPanel), 23);
    EXPECT_EQ(slotParameter(noise.ampPanel), 24);
    // What a reset would write differs by panel: both noise knobs go to 1, the feedback amp and
    // the filter mix fader to 0.
    EXPECT_FLOAT_EQ(noise.colourPanel->defaultValue(), 1.0f);
    EXPECT_FLOAT_EQ(noise.ampPanel->defaultValue(), 1.0f);
    EXPECT_EQ(slotParameter(feedback.ampPanel), 26);
    EXPECT_FLOAT_EQ(feedback.ampPanel->defaultValue(), 0.0f);
    EXPECT_EQ(noise.routingFader->tabIndex(0), 25);
    EXPECT_EQ(feedback.routingFader->tabIndex(0), 27);
}

TEST_F(FilterPanels, ATypeChosenInAFilterMenuWritesItsValueAndCaptionsTheKnobs) {
    struct Case {
        const char* text;
        float value;
        std::array<const char*, 3> captions;
    };
    // The 13 types share the range 0 to 1 in steps of 1/12, so Bandpass at 7/12 is about 0.583 and
    // the last, Acid, is 1. "n.a." marks a knob that the type does not use.
    const Case cases[] = {
        {"None", 0.0f, {"n.a.", "n.a.", "n.a."}},
        {"Lowpass 4", 1.0f / 12.0f, {"Cutoff", "n.a.", "Resonance"}},
        {"Bandpass", 7.0f / 12.0f, {"Cutoff", "Bandwidth", "Resonance"}},
        {"Scream", 9.0f / 12.0f, {"Cutoff", "Scream", "Resonance"}},
        {"Comb", 11.0f / 12.0f, {"Pitch", "Damping", "Feedback"}},
        {"Acid", 1.0f, {"Cutoff", "n.a.", "Resonance"}},
    };
    // Indexed like the filters: 177 is the type of the first, 179 that of the second.
    const int32_t typeIds[2] = {177, 179};
    for (int32_t n = 0; n < 2; ++n) {
        FiltermodulSubform& filter = *filters().filters[n];
        ASSERT_NE(filter.typeMenu, nullptr);
        ASSERT_EQ(filter.typeMenu->menu().itemCount(), 13);
        // The order turns knobs off and on again: bandwidth is unused for Lowpass 4, used for
        // Bandpass and unused for Acid. A caption or font left over from the previous case would
        // therefore be noticed.
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " filter " + std::to_string(n + 1));
            // The row is searched by its text, so the table needs no row numbers; -1 remains when
            // the text is not in the menu and stops the test before a choice is made.
            int32_t row = -1;
            for (int32_t r = 0; r < filter.typeMenu->menu().itemCount(); ++r)
                if (filter.typeMenu->menu().item(r)->text == c.text) row = r;
            ASSERT_NE(row, -1);
            choose(*filter.typeMenu, row);
            EXPECT_FLOAT_EQ(instrument->parameterValue(typeIds[n]), c.value);
            tickForms();
            // Called explicitly after the tick, since the captions and the menu text checked below
            // are what this refresh leaves behind.
            filter.refresh(refreshSettings);
            // Must be in the same order as the filter's captions array, because k indexes both.
            const SaturnBaseSubform* knobs[3] = {filter.cutoffPanel, filter.bandwidthPanel,
                                                 filter.resonancePanel};
            for (int32_t k = 0; k < 3; ++k) {
                ASSERT_NE(filter.captions[k], nullptr);
                ASSERT_NE(knobs[k], nullptr);
                // A knob without a function is veiled with its caption in the disabled face.
                EXPECT_EQ(knobs[k]->showsWithoutFunction(), std::string_view(c.captions[k]) == "n.a.") << k;
                EXPECT_EQ(filter.captions[k]->item.text, c.captions[k]) << k;
                // An unused knob's caption in the disabled face; a used one back in the form's own.
                EXPECT_EQ(filter.captions[k]->item.font.id,
                          std::string_view(c.captions[k]) == "n.a." ? disabledTextFont : knobCaptionFont)
                    << k;
                // Measured in the font the caption has now, so the disabled face and the normal
                // one both have to fit.
                EXPECT_LE(textWidth(*filter.captions[k]),
                          filter.captions[k]->rect.right - filter.captions[k]->rect.left)
                    << c.captions[k];
            }
            EXPECT_EQ(filter.typeMenu->text(), c.text);
        }
    }
    // The two filters keep their own types.
    FiltermodulSubform& first = *filters().filters[0];
    // The loop left both filters on Acid, value 1. Moving only the first to row 1 gives 1/12
    // there, and the second must still read 1.
    choose(*first.typeMenu, 1);
    EXPECT_FLOAT_EQ(instrument->parameterValue(177), 1.0f / 12.0f);
    EXPECT_FLOAT_EQ(instrument->parameterValue(179), 1.0f);
}

TEST_F(FilterPanels, SwitchesWriteOnAsOneAndOffAsZeroAndShowTheEnginesOffFlag) {
    NoiseSubform& noise = child<NoiseSubform>(HalvionMainForm::noise);
    FeedbackSubform& feedback = child<FeedbackSubform>(HalvionMainForm::feedback);
    struct Case {
        FormBase* panel;
        ZGL::SwitchControl* control;
        int32_t parameter;
    };
    // The table pairs each switch with the panel whose refresh must restore it and with the
    // parameter it writes.
    const Case cases[] = {{&noise, noise.onOffSwitch, 172},
                          {&feedback, feedback.onOffSwitch, 174},
                          {filters().filters[0], filters().filters[0]->onOffSwitch, 176},
                          {filters().filters[1], filters().filters[1]->onOffSwitch, 178}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        ASSERT_NE(c.control, nullptr);
        // Starting and ending at 1 covers both directions of change, whatever position the switch
        // had before.
        for (uint32_t position : {1u, 0u, 1u}) {
            c.control->setValue(position);
            // As the switch reports a click to whoever listens to it.
            ZGL::ControlEventData note(0, nullptr);
            // The event carries the position in row, in agreement with the value just set on the
            // control.
            note.row = static_cast<int32_t>(position);
            // True shows that a listener took the event.
            EXPECT_TRUE(c.control->notifyListeners(ZGL::ControlEvent::changed, &note, false));
            // The parameter is an off flag, so it runs opposite to the switch: position 1 writes 0
            // and position 0 writes 1.
            EXPECT_FLOAT_EQ(instrument->parameterValue(c.parameter), position == 0 ? 1.0f : 0.0f);
            tickForms();
            c.control->setValue(7); // a stale position the refresh must replace
            c.panel->refresh(refreshSettings);
            // The refresh has to invert the flag again: a parameter of 0 shows as position 1.
            EXPECT_EQ(c.control->value, position);
        }
    }
}

TEST_F(FilterPanels, NoiseTypesAndFeedbackTapsReadBackFromTheEngine) {
    NoiseSubform& noise = child<NoiseSubform>(HalvionMainForm::noise);
    ASSERT_NE(noise.typeMenu, nullptr);
    ASSERT_EQ(noise.typeMenu->menu().itemCount(), 12);
    EXPECT_EQ(noise.typeMenu->menu().item(11)->text, "Aluminium");
    choose(*noise.typeMenu, 11);
    // Twelve types make steps of 1/11, so the last row, 11, gives exactly 1.
    EXPECT_FLOAT_EQ(instrument->parameterValue(173), 1.0f);
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).noiseTableSelected(), 11);
    // Set in the engine, past the menu and its parameter: the menu still stands at 11 and can
    // reach 3 only by reading the engine.
    HalvionInstrumentTestProbe::engine(*instrument).setNoiseType(3);
    noise.refresh(refreshSettings);
    EXPECT_EQ(noise.typeMenu->value, 3u);
    EXPECT_EQ(noise.typeMenu->text(), "Tape");

    FeedbackSubform& feedback = child<FeedbackSubform>(HalvionMainForm::feedback);
    ASSERT_NE(feedback.sourceLabel, nullptr);
    struct Case {
        int32_t tap;
        const char* text;
    };
    // The taps are out of order with "off" in the middle, and each text differs from the one
    // before, so a label that was not updated fails at once.
    const Case cases[] = {{2, "pre A"}, {-1, "off"}, {0, "F1"}, {1, "F2"}, {3, "post A"}};
    for (const Case& c : cases) {
        // No control of the panel is involved; the label can learn of the tap only through the
        // refresh that follows.
        HalvionInstrumentTestProbe::engine(*instrument).setFeedbackPosition(c.tap);
        feedback.refresh(refreshSettings);
        EXPECT_EQ(feedback.sourceLabel->item.text, c.text) << c.tap;
        // The tap's name whole within its label.
        EXPECT_LE(textWidth(*feedback.sourceLabel),
                  feedback.sourceLabel->rect.right - feedback.sourceLabel->rect.left)
            << c.text;
    }
}

} // namespace
} // namespace OV::HALVION::TESTS
