// The noise, feedback and filter panels on screen, as a user meets them: each form alone looks as its
// record says, and filter 1's cut-off knob dragged down with the mouse darkens a held note.
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "testing/editor/EditorFixture.h"

#include "gp/Registry_GP.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/panels/FeedbackSubform_HALVION.h"
#include "synth/panels/FiltermodulSubform_HALVION.h"
#include "synth/panels/FiltersSubform_HALVION.h"
#include "synth/panels/HalvionEditor_HALVION.h"
#include "synth/panels/HalvionMainForm_HALVION.h"
#include "synth/panels/Mix2F1Subform_HALVION.h"
#include "synth/panels/NoiseSubform_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

// The energy of the spectrum above `hz` in a Hann-windowed stretch at 48 kHz, by a plain DFT.
double energyAbove(const std::vector<float>& samples, double hz) {
    // Only the last 4096 samples are measured, about 85 ms at 48 kHz, so the start of a longer
    // render has no influence. A shorter stretch gives 0.0, the same answer as silence.
    const size_t n = 4096;
    if (samples.size() < n) return 0.0;
    const size_t start = samples.size() - n;
    double sum = 0.0;
    // Bin k stands for k * 48000 / 4096 Hz, steps of about 11.7 Hz. For 2000 Hz the product is
    // 170.67, cut to 170, and the added 1 starts the sum at bin 171, about 2004 Hz. The sum ends
    // below bin 2048, half the sample rate.
    for (size_t k = static_cast<size_t>(hz * n / 48000.0) + 1; k < n / 2; ++k) {
        std::complex<double> x = 0.0;
        for (size_t i = 0; i < n; ++i) {
            // The window fades both ends to zero. Without it, strong low partials that do not fit
            // a whole number of periods would spill into the bins above `hz` and hide the
            // darkening.
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n);
            // The phase repeats every n steps, so k * i is reduced modulo n while still an
            // integer. That keeps the angle within one turn and the cosine and sine exact for
            // large products.
            x += w * samples[start + i] *
                 std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k * i % n) / n);
        }
        // std::norm is the squared magnitude, so the sum is a power and ratios of it turn into
        // decibels with a factor of 10, not 20.
        sum += std::norm(x);
    }
    return sum;
}

class FilterPanelsXcb : public EditorFixture {};

TEST_F(FilterPanelsXcb, EachFormAloneLooksAsItsRecordSays) {
    struct Case {
        const char* name;
        int32_t formId;
        std::function<ZGL::Form*()> make;
    };
    const Case cases[] = {{"noise", NoiseSubform::formId, &NoiseSubform::create},
                          {"feedback", FeedbackSubform::formId, &FeedbackSubform::create},
                          {"filter", FiltermodulSubform::formId, &FiltermodulSubform::create},
                          {"filters", FiltersSubform::formId, &FiltersSubform::create},
                          {"filter-mix", Mix2F1Subform::formId, &Mix2F1Subform::create}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZGL::Form> form(c.make());
        form->setResourceManager(&resources);
        ASSERT_TRUE(form->loadFromResource(c.formId));
        // Forms derived from FormBase get the instrument before they open, and their refresh after
        // it. A form of another class skips both steps and is shown as loaded.
        if (auto* panel = dynamic_cast<FormBase*>(form.get())) panel->setInstrument(instrument.get());
        form->open();
        if (auto* panel = dynamic_cast<FormBase*>(form.get())) panel->refresh(refreshEverything);
        TESTING::FormWindow* shown = showForm(*form);
        ASSERT_NE(shown, nullptr);
        const QImage grab =
            TESTING::settledGrab(shown->windowId(), QRect(0, 0, form->size.width, form->size.height));
        TESTING::keep(grab, std::string("filter-panels/") + c.name + "-100");
        TESTING::keep(TESTING::doubled(grab), std::string("filter-panels/") + c.name + "-200");
        // Each fault is added as a failure without leaving the loop, so one run lists them all and
        // the clean-up below still happens.
        for (const std::string& fault : lookFaults(grab, *form))
            ADD_FAILURE() << fault;
        // The form belongs to this loop, not to the window. The window's list is emptied before
        // the form is closed and destroyed, or it would go on listing a form that is gone.
        shown->forms.clear();
        form->close();
        form.reset();
        closeFormWindow();
    }
}

TEST_F(FilterPanelsXcb, DraggingFilterOnesCutoffDownDarkensAHeldNote) {
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 100, 0));
    ASSERT_NE(openWindow(), nullptr);
    auto* filters = dynamic_cast<FiltersSubform*>(forms().mainForm.children[HalvionMainForm::filters]);
    ASSERT_NE(filters, nullptr);
    FiltermodulSubform* filter = filters->filters[0];
    ASSERT_NE(filter, nullptr);
    // As the window opens, both filters show the engine's types and their captions, not the record's.
    for (FiltermodulSubform* f : filters->filters) {
        ASSERT_NE(f, nullptr);
        const int32_t row = f->typeMenu->menu().indexOfValue(
            HalvionInstrumentTestProbe::engine(*instrument).filterType(f->filterIndex));
        // The row is used as an index into the menu on the next line, so a type that the menu does
        // not list has to stop the test here.
        ASSERT_GE(row, 0);
        EXPECT_EQ(f->typeMenu->text(), f->typeMenu->menu().item(row)->text) << f->filterIndex;
        EXPECT_NE(f->captions[0]->item.text, "CutOff") << f->filterIndex;
    }
    instrument->setParameterFromEditor(idNumber(ParameterId::filter1On), 1.0f);
    instrument->setParameterFromEditor(idNumber(ParameterId::filter1Type), filterTypeToValue(0));
    instrument->setParameterFromEditor(idNumber(ParameterId::filter1Cutoff), 1.0f);
    ASSERT_NE(filter->cutoffPanel, nullptr);
    ZGL::SelectorControl* knob = filter->cutoffPanel->mainSelector;
    ASSERT_NE(knob, nullptr);
    // The knob follows the parameter with a delay. The drag has to start from a knob that already
    // stands at the top, or it would set out from an older value.
    ASSERT_TRUE(waitUntil([&] { return knob->value() > 0.99f; }));

    noteOn(48);
    // This first stretch is thrown away, so that the measurement below is not taken from the
    // note's onset. The same is done after the drag, before the second measurement.
    render(40);
    const double open = energyAbove(render(20), 2000.0);
    ASSERT_GT(open, 0.0) << "the held note is silent";
    const QRect onScreen = controlOnScreen(*filter->cutoffPanel, knob->id);
    ASSERT_FALSE(onScreen.isEmpty());
    drag(centre(onScreen), centre(onScreen) + QPoint(0, 300), 12);
    ASSERT_TRUE(
        waitUntil([&] { return instrument->parameterValue(idNumber(ParameterId::filter1Cutoff)) < 0.5f; }));
    render(40);
    const double closed = energyAbove(render(20), 2000.0);
    noteOff(48);
    // Twelve decibels down means a power ratio of about 0.063, so less than a sixteenth of the
    // energy above 2000 Hz may be left.
    EXPECT_LT(10.0 * std::log10(closed / open), -12.0)
        << "cut-off now " << instrument->parameterValue(idNumber(ParameterId::filter1Cutoff));
}

} // namespace
} // namespace OV::HALVION::TESTS
