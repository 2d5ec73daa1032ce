// The pitch and global pages' edits that are no parameter, without a window: each page loaded from the
// program's records over the product's instrument, the editor-views double shown in the instrument's
// place, and each control driven as the form drives it (a switch's click, a field's typed number, a
// selector's move). The double records the commands the pitch page sends and the modulation-slot edits
// and master effect types the global page's paste and randomise send; views that are not live take
// nothing, from these pages or from a step page's "Mono".
#include "FormsFixture.h"

#include "synth/modules/Random_DSP.h"
#include "synth/panels/GlobalSubform_HALVION.h"
#include "synth/panels/PerformerSubform_HALVION.h"
#include "synth/panels/PitchSubform_HALVION.h"
#include "synth/panels/StepPageBase_HALVION.h"
#include "synth/panels/tests/FixedEditorViews.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

class PitchGlobalPages : public FormsFixture {
protected:
    // A page alone, as its container gives it the instrument, then shown the double's views in the
    // instrument's place.
    template <typename Page> Page& load() {
        Page& page = loadPanel<Page>();
        page.showViewsOf(&views);
        return page;
    }

    // A click that leaves switch `id` in `position`, reported as the form reports it.
    static void click(ZGL::Form& form, int32_t id, uint32_t position) {
        auto* s = dynamic_cast<ZGL::SwitchControl*>(form.findControl(id));
        ASSERT_NE(s, nullptr) << "no switch " << id;
        ZGL::ControlEventData note(0, nullptr);
        s->notifyListeners(ZGL::ControlEvent::focusMoved, &note, false);
        s->value = position;
        s->notifyListeners(ZGL::ControlEvent::changed, &note, false);
        s->notifyListeners(ZGL::ControlEvent::editEnded, &note, false);
    }
    // A number typed into field `id`.
    static void type(ZGL::Form& form, int32_t id, float number) {
        auto* field = dynamic_cast<ZGL::ValueEditControl*>(form.findControl(id));
        ASSERT_NE(field, nullptr) << "no field " << id;
        ZGL::ControlEventData note(0, nullptr);
        field->setValue(ZGL::Value::fromFloat(number), false, 0, nullptr, true);
        field->notifyListeners(ZGL::ControlEvent::changed, &note, false);
    }
    // Selector `id` moved to `value`.
    static void turn(ZGL::Form& form, int32_t id, float value) {
        auto* selector = dynamic_cast<ZGL::SelectorControl*>(form.findControl(id));
        ASSERT_NE(selector, nullptr) << "no selector " << id;
        selector->changeValue(value, 0, nullptr);
    }
    // The global page's randomise options: only Mod Depth, or only Connections.
    static void chooseOptions(GlobalSubform& page, bool modDepth, bool connections) {
        for (ZGL::SwitchControl* option : {page.parameterOption, page.modDepthOption, page.connectionsOption,
                                           page.typeOption, page.matrixOption, page.keepPitchOption}) {
            ASSERT_NE(option, nullptr);
            option->value = 0;
        }
        page.modDepthOption->value = modDepth ? 1 : 0;
        page.connectionsOption->value = connections ? 1 : 0;
    }

    FixedEditorViews views;
};

struct PitchCommandCase {
    const char* control;
    std::function<void(PitchSubform&)> act;
    std::vector<std::string> commands;
};

TEST_F(PitchGlobalPages, EachPitchPageControlIsOneCommandOfTheViews) {
    using P = PitchSubform;
    const PitchCommandCase cases[] = {
        {"bend up typed", [](P& p) { type(p, P::bendUpId, 5.5f); }, {"bend up 5.5"}},
        {"bend down typed", [](P& p) { type(p, P::bendDownId, -12.0f); }, {"bend down -12"}},
        {"Equal pressed",
         [](P& p) {
             click(p, P::equalId, 1);
             EXPECT_EQ(p.equalSwitch->value, 1u);
             EXPECT_EQ(p.rateSwitch->value, 0u) << "a radio pair";
         },
         {"glide equal 1"}},
        {"Rate pressed",
         [](P& p) {
             click(p, P::rateId, 1);
             EXPECT_EQ(p.equalSwitch->value, 0u);
             EXPECT_EQ(p.rateSwitch->value, 1u);
         },
         {"glide equal 0"}},
        {"Restart via Gate on, then off",
         [](P& p) {
             click(p, P::restartId, 1);
             click(p, P::restartId, 0);
         },
         {"phase reset 1", "phase reset 0"}},
        {"oscillator phases moved",
         [](P& p) {
             turn(p, P::phaseIds[0], 0.25f);
             turn(p, P::phaseIds[1], 0.5f);
             turn(p, P::phaseIds[2], 1.0f);
         },
         {"start phase 0 0.25", "start phase 1 0.5", "start phase 2 1"}},
        // The modulation oscillator's phase stays below a whole cycle.
        {"modulation oscillator's phase at its end",
         [](P& p) { turn(p, P::phaseIds[3], 1.0f); },
         {fmt::format("start phase 3 {}", 0.99999f)}},
    };
    for (const PitchCommandCase& c : cases) {
        SCOPED_TRACE(c.control);
        views.commands.clear();
        c.act(load<PitchSubform>());
        EXPECT_EQ(views.commands, c.commands);
        EXPECT_TRUE(views.modulationEdits.empty());
    }
}

// A slot of the double: its base value and sub-slots as (source, amount, mode), the count in use.
ModulationSlotState shownSlot(float base, int32_t used, std::vector<ModulationSlotState::SubSlot> subSlots) {
    ModulationSlotState s;
    s.baseValue = base;
    s.subSlotCount = used;
    for (size_t k = 0; k < subSlots.size(); ++k)
        s.subSlots[k] = subSlots[k];
    return s;
}

ModulationSlotState::SubSlot subSlotOf(int32_t source, float amount, int32_t mode) {
    ModulationSlotState::SubSlot s;
    s.source = source;
    s.amount = amount;
    s.mode = mode;
    return s;
}

// The paste gives each copied sub-slot its amount, then (after the types) its source and mode, and
// the master effects their types as commands; the base value read from the slot is pasted as the
// parameter's value.
TEST_F(PitchGlobalPages, APastedMasterEffectSectionEditsItsSlotsAndSwitchesItsTypesThroughTheViews) {
    const ModulationSlotKey key = ModulationSlotKey::of(ParameterId::masterFx1Param2);
    views.modulationSlots = {
        {key, shownSlot(0.7f, 2, {subSlotOf(4, 0.25f, 1), subSlotOf(21, -0.5f, 0), subSlotOf(-1, 0.0f, 0)})}};
    views.sections.masterEffectType[0] = 3;
    views.sections.masterEffectType[1] = 5;
    auto& page = load<GlobalSubform>();
    click(page, GlobalSubform::copyIds[GlobalSubform::masterFx], 1);
    EXPECT_EQ(page.copied(GlobalSubform::masterFx).typeNumbers, (std::vector<int32_t>{3, 5}));
    EXPECT_TRUE(views.commands.empty()) << "a copy changed something";
    EXPECT_TRUE(views.modulationEdits.empty()) << "a copy changed something";

    click(page, GlobalSubform::pasteIds[GlobalSubform::masterFx], 1);
    EXPECT_EQ(views.commands, (std::vector<std::string>{"master type 0 3", "master type 1 5"}));
    using E = ModulationEdit;
    const std::vector<FixedEditorViews::ModulationEditRecord> edits = {
        {key, E::amountOf(0, 0.25f)}, {key, E::amountOf(1, -0.5f)}, {key, E::amountOf(2, 0.0f)},
        {key, E::sourceOf(0, 4)},     {key, E::modeOf(0, 1)},       {key, E::sourceOf(1, 21)},
        {key, E::modeOf(1, 0)},       {key, E::sourceOf(2, -1)},    {key, E::modeOf(2, 0)}};
    EXPECT_EQ(views.modulationEdits, edits) << "only the slot the views show is edited";
    EXPECT_FLOAT_EQ(instrument->parameterValue(idNumber(ParameterId::masterFx1Param2)), 0.7f);
}

struct RandomiseCase {
    const char* name;
    GlobalSubform::Section section;
    ParameterId slot;
    // The section's amount in percent and the option switched on.
    int32_t percent;
    bool modDepth;
    // Per sub-slot in use: the window the new amount lies in, or the sources a new source is drawn from
    // (a sub-slot without a source gets none).
    std::vector<std::pair<float, float>> windows;
};

// Mod Depth moves each used sub-slot's amount within a window of twice the amount (half the range for
// an oscillator's pitch) around it; Connections at 100 % gives each used sub-slot that has a source a
// new one of the twenty, never an internal attack-decay envelope. Sub-slots beyond the count in use are
// left alone.
TEST_F(PitchGlobalPages, RandomisingASectionEditsTheUsedSubSlotsWithinTheirWindows) {
    using G = GlobalSubform;
    const RandomiseCase cases[] = {
        {"filter cut-off's depths at 30 %",
         G::filter,
         ParameterId::filter1Cutoff,
         30,
         true,
         {{-0.05f, 0.55f}, {-0.8f, -0.2f}}},
        {"oscillator 1 pitch's depths at 30 %",
         G::osc,
         ParameterId::osc1Pitch,
         30,
         true,
         {{0.2f, 0.5f}, {-0.5f, -0.2f}}},
        {"insert 1 dry/wet's sources at 100 %", G::insertFx, ParameterId::insert1DryWet, 100, false, {}},
    };
    for (const RandomiseCase& c : cases) {
        SCOPED_TRACE(c.name);
        OV::DSP::ProjectRandom::seed(144);
        views.modulationEdits.clear();
        const ModulationSlotKey key = ModulationSlotKey::of(c.slot);
        const float amounts[3] = {c.section == G::osc ? 0.45f : 0.25f, -0.5f, 0.1f};
        views.modulationSlots = {{key, shownSlot(0.5f, 2,
                                                 {subSlotOf(4, amounts[0], 0), subSlotOf(-1, amounts[1], 0),
                                                  subSlotOf(7, amounts[2], 0)})}};
        auto& page = load<GlobalSubform>();
        chooseOptions(page, c.modDepth, !c.modDepth);
        page.amountFields[size_t(c.section)]->setValue(ZGL::Value(c.percent, ZGL::Value::IntType), false, 0,
                                                       nullptr, true);
        click(page, G::randomIds[size_t(c.section)], 1);
        EXPECT_TRUE(views.commands.empty());
        if (c.modDepth) {
            ASSERT_EQ(views.modulationEdits.size(), c.windows.size());
            for (size_t k = 0; k < c.windows.size(); ++k) {
                const FixedEditorViews::ModulationEditRecord& r = views.modulationEdits[k];
                EXPECT_EQ(r.key, key);
                EXPECT_EQ(r.edit.kind, ModulationEdit::Kind::amount);
                EXPECT_EQ(r.edit.subSlot, int32_t(k));
                EXPECT_GE(r.edit.value, c.windows[k].first - 1e-6f) << k;
                EXPECT_LE(r.edit.value, c.windows[k].second + 1e-6f) << k;
            }
            continue;
        }
        ASSERT_EQ(views.modulationEdits.size(), 1u) << "only sub-slot 0 has a source and is in use";
        const ModulationEdit& edit = views.modulationEdits[0].edit;
        EXPECT_EQ(edit.kind, ModulationEdit::Kind::source);
        EXPECT_EQ(edit.subSlot, 0);
        EXPECT_TRUE((edit.number >= 0 && edit.number <= 7) || (edit.number >= 13 && edit.number <= 24))
            << edit.number;
    }
}

// Without live views the pages' controls send nothing and copy nothing; the step page's "Mono" neither.
TEST_F(PitchGlobalPages, ViewsThatAreNotLiveTakeNothingFromThePages) {
    views.live = false;
    views.sections.masterEffectType[0] = 3;
    views.modulationSlots = {
        {ModulationSlotKey::of(ParameterId::filter1Cutoff), shownSlot(0.5f, 1, {subSlotOf(4, 0.25f, 0)})}};
    auto& pitch = load<PitchSubform>();
    type(pitch, PitchSubform::bendUpId, 3.0f);
    click(pitch, PitchSubform::equalId, 1);
    click(pitch, PitchSubform::restartId, 1);
    turn(pitch, PitchSubform::phaseIds[0], 0.5f);

    auto& global = load<GlobalSubform>();
    chooseOptions(global, true, true);
    for (const int32_t id :
         {GlobalSubform::copyAllId, GlobalSubform::pasteAllId, GlobalSubform::randomiseAllId,
          GlobalSubform::externalSyncId, GlobalSubform::qualityIds[0]})
        click(global, id, 1);
    type(global, GlobalSubform::tuneId, 2.0f);
    for (const bool filled : global.copied(GlobalSubform::filter).filled)
        EXPECT_FALSE(filled);

    auto& performer = load<PerformerSubform>();
    performer.bind(1);
    click(performer, StepPageBase::monoId, 1);

    EXPECT_EQ(views.commands, std::vector<std::string>{});
    EXPECT_TRUE(views.modulationEdits.empty());
}

} // namespace
} // namespace OV::HALVION::TESTS
