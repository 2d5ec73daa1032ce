// The performer and stepper pages alone in a window over the editor fixture's instrument, used with the
// mouse: the randomise menus drawing from the seeded project generator, "Load Curve" and its palette, the
// step editors' range strip, start handle and painting drags (with Alt keeping the levels), the stepper's
// snap to twelfths, the playing step's header following the rendered blocks, the knobs and faders of the
// motion slot's parameters, a stepper on the filter's cut-off heard stepping, and both pages' look at
// 100 and 200 %.
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "testing/editor/PanelAloneFixture.h"

#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/MotionShapeSource_DSP.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/modules/PerformerMotion_DSP.h"
#include "synth/modules/Random_DSP.h"
#include "synth/modules/StepperMotion_DSP.h"
#include "synth/panels/MotionSpeedSyncSubform_HALVION.h"
#include "synth/panels/PerformerSubform_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/panels/ShapeControls_HALVION.h"
#include "synth/panels/StepEditors_HALVION.h"
#include "synth/panels/StepperSubform_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"
#include "testing/GuiFormWindow.h"
#include "testing/GuiTestHarness.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <X11/keysym.h>
#include <fmt/printf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

// Slot types as setMotionSlotType takes them. bindSlot passes one of these before it opens the
// slot's page.
constexpr int32_t performerType = 1;
constexpr int32_t stepperType = 2;
// The modulation page of motion slot k is 10 + k, so slot 2 is page 12. Pages below 10, such as 7,
// belong to no motion slot.
constexpr int32_t firstMotionPage = 10;

// What the tests compare of a performer: both rows' levels and shapes of every step.
struct PerformerSteps {
    // Indexed [row][step], the other way round from the motion's [step][row], so that looping over
    // it row by row follows the order in which the randomiser draws. Row 0 is the upper one.
    std::array<std::array<float, 16>, 2> levels{};
    std::array<std::array<uint32_t, 16>, 2> shapes{};
    // Loads the shared values one at a time into plain arrays, which can then be compared with ==
    // as a whole.
    static PerformerSteps of(const PerformerMotion& m) {
        PerformerSteps out;
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t s = 0; s < 16; ++s) {
                out.levels[size_t(r)][size_t(s)] = m.stepLevel[s][r].load();
                out.shapes[size_t(r)][size_t(s)] = m.stepShape[s][r].load();
            }
        return out;
    }
};

// What both step pages' tests share: binding the page to a motion slot, turning control positions
// into screen points, and the check of the side column. The base depends on the template
// parameter, so inherited members have to be reached through this->.
template <typename Page> class StepPageFixture : public PanelAloneFixture<Page> {
protected:
    using Base = PanelAloneFixture<Page>;
    // The type is set before the page is selected, so that the refresh finds a slot of the right
    // kind to bind to. A test that switches slots has to call this again before it looks at the
    // page's controls.
    void bindSlot(int32_t slot, int32_t type) {
        this->engine().setMotionSlotType(slot, type, 1);
        this->instrument->setSelectedModulationPage(firstMotionPage + slot);
        this->refreshShown();
        this->settle(30);
    }
    // A point of a control of any form inside the page, on the screen.
    QPoint at(ZGL::Form& form, const ZGL::Control* c, int32_t dx = -1, int32_t dy = -1) const {
        // Each axis is taken by itself: a negative offset means the middle of the control, any
        // other is counted from its left or top edge. With dx = 15 and dy left out, the point is
        // 15 pixels from the left at half height.
        const GP::Rect r = inFrame(form, c->rect);
        return this->onScreen(dx < 0 ? (r.left + r.right) / 2 : r.left + dx,
                              dy < 0 ? (r.top + r.bottom) / 2 : r.top + dy);
    }
    // Takes a point in the frame's own coordinates. It goes through inFrame as a one-pixel
    // rectangle because that conversion works on rectangles.
    QPoint atFrame(ZGL::Form& frame, int32_t x, int32_t y) const {
        const GP::Rect r = inFrame(frame, {x, y, x + 1, y + 1});
        return this->onScreen(r.left, r.top);
    }
    // The assertion leaves this helper alone, so with a null switch the calling test goes on
    // without the click.
    void pressSwitch(ZGL::Form& form, ZGL::Control* c) {
        ASSERT_NE(c, nullptr);
        this->click(at(form, c));
        this->settle(30);
    }
    // First and last step of the slot's range, both included: (4, 11) is eight steps long.
    std::pair<int32_t, int32_t> range(int32_t slot = 0) { return this->engine().motionRange(slot); }

    // The side column bound to slot k: the whole rate and sync block lies inside the page, clear of the
    // knob and the faders beside it; the level fader, the rate knob and the restart and sync switches
    // each edit their parameter as one gesture, the slot's motion follows (the motions run while a
    // voice plays), and a value set elsewhere shows at the next refresh.
    void checkSideColumn(int32_t k, FormBase* blockForm, SaturnSelectorBaseSubform* level,
                         std::initializer_list<ZGL::Form*> beside) {
        using Edit = EditRecordingHost::Edit;
        // The page hands the block over as a plain form, so its type is checked here before its
        // stack and switches are used.
        auto* block = dynamic_cast<MotionSpeedSyncSubform*>(blockForm);
        ASSERT_NE(block, nullptr);
        ASSERT_NE(block->stack, nullptr);
        ASSERT_NE(level, nullptr);
        // Both rectangles are converted by inFrame, so they can be compared although the block is
        // nested inside the page.
        const GP::Rect area = inFrame(*this->page, {0, 0, this->page->size.width, this->page->size.height});
        const GP::Rect whole = inFrame(*block, {0, 0, block->size.width, block->size.height});
        EXPECT_TRUE(whole.left >= area.left && whole.top >= area.top && whole.right <= area.right &&
                    whole.bottom <= area.bottom)
            << "block " << whole.left << ", " << whole.top << ", " << whole.right << ", " << whole.bottom;
        // Two rectangles are clear of each other when one ends before the other begins on at least
        // one axis. Edges that just touch count as clear.
        for (ZGL::Form* other : beside) {
            ASSERT_NE(other, nullptr);
            const GP::Rect r = inFrame(*other, {0, 0, other->size.width, other->size.height});
            EXPECT_TRUE(r.right <= whole.left || r.left >= whole.right || r.bottom <= whole.top ||
                        r.top >= whole.bottom)
                << "form " << other->formId << " covers the block";
        }

        // The rate parameter runs evenly in pitch, and this turns it into a frequency: 69 stands
        // for 440 Hz and every 12 units double it. A pitch of 57 gives 440 * 2^(-12/12) = 220 Hz.
        const auto hzOf = [](float v) {
            return 440.0 * std::pow(2.0, (MotionBase::rateOffset + MotionBase::rateScale * v - 69.0) / 12.0);
        };
        MotionBase& motion = this->engine().motionSlot(k);
        // One control of the column. engineSide returns the motion's present value, the value
        // expected for the parameter and the tolerance. A tolerance of 0 asks for an exact match,
        // as for the switches.
        struct Row {
            const char* name;
            ZGL::Form* form;
            ZGL::Control* control;
            int32_t id;
            // The motion's value and what the parameter asks of it, and how near.
            std::function<std::array<double, 3>(float)> engineSide;
        };
        // The parameter ids go up by one per slot: slot 2 has level 72, rate 60, restart 80 and
        // sync 76. The table is built before any row is checked, so a missing rate knob becomes a
        // null control here and is reported by the row's own assertion.
        const Row rows[] = {
            {"level", level, level->mainSelector, 70 + k,
             [&](float v) {
                 return std::array<double, 3>{this->engine().motionIndLevelSaturn(k).baseValue(), v, 1e-6};
             }},
            {"rate", block->stack->speedPage.rate,
             block->stack->speedPage.rate != nullptr ? block->stack->speedPage.rate->mainSelector : nullptr,
             58 + k,
             [&](float v) {
                 return std::array<double, 3>{motion.rate[0], hzOf(v), 0.01 * hzOf(v)};
             }},
            {"restart", block, block->restartSwitch, 78 + k,
             [&](float v) {
                 return std::array<double, 3>{double(motion.restart.load()), v > 0.5f ? 1.0 : 0.0, 0.0};
             }},
            {"sync", block, block->syncSwitch, 74 + k,
             [&](float v) {
                 return std::array<double, 3>{double(motion.sync.load()), v > 0.5f ? 1.0 : 0.0, 0.0};
             }},
        };
        // Sync goes off first, because with sync on the ratio page covers the rate knob that the
        // second row drags. The assertion below makes sure the rate page is showing.
        this->instrument->setParameterFromEditor(74 + k, 0.0f);
        this->noteOn(57);
        this->render(2);
        this->refreshShown();
        ASSERT_FALSE(block->stack->showsSyncPage());
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            ASSERT_NE(row.control, nullptr);
            EXPECT_EQ(row.control->tabIndex(0), row.id);
            const bool isSwitch = dynamic_cast<ZGL::SwitchControl*>(row.control) != nullptr;
            // A knob or fader starts from the middle, which leaves room for the upward drag to
            // raise it. A switch needs no preparation, since its click is judged against the state
            // it had before.
            if (!isSwitch) {
                this->instrument->setParameterFromEditor(row.id, 0.5f);
                this->render(2);
                this->refreshShown(refreshParameters);
            }
            const float before = this->instrument->parameterValue(row.id);
            // Drops the edits recorded so far, so that the list compared below holds this gesture
            // and nothing from the setup.
            this->parameterHost.clear();
            // This local point hides the method of the same name for the rest of the loop body, so
            // the method is called through this->.
            const QPoint at = this->at(*row.form, row.control);
            if (isSwitch)
                this->click(at);
            else
                this->drag(at, at - QPoint(0, 30), 6);
            this->settle(30);
            const float after = this->instrument->parameterValue(row.id);
            if (isSwitch)
                EXPECT_FLOAT_EQ(after, before > 0.5f ? 0.0f : 1.0f);
            else
                EXPECT_GT(after, before);
            const auto id = static_cast<uint32_t>(row.id);
            EXPECT_FLOAT_EQ(this->parameterHost.lastValue(id), after);
            // Exactly one begin and one end for this parameter. A drag of several moves that
            // opened a new edit for each move would fail here, as would an edit to a neighbouring
            // id.
            EXPECT_EQ(this->parameterHost.edits, (std::vector<Edit>{{true, id}, {false, id}}));
            this->render(2);
            // Read after the render, so the engine has processed blocks with the new value before
            // its side is compared.
            const std::array<double, 3> heard = row.engineSide(after);
            EXPECT_NEAR(heard[0], heard[1], heard[2]) << "the motion follows";
            // Restoring the earlier value also matters for what follows: the sync row ends
            // switched off again, so the click after the loop turns sync on.
            if (isSwitch) {
                // Set elsewhere: the switch shows it.
                this->instrument->setParameterFromEditor(row.id, before);
                this->refreshShown(refreshParameters);
                EXPECT_EQ(static_cast<ZGL::SwitchControl*>(row.control)->value, before > 0.5f ? 1u : 0u);
            } else {
                this->instrument->setParameterFromEditor(row.id, 0.25f);
                this->refreshShown(refreshParameters);
                // The small tolerance allows for a control that holds its position in finite
                // steps.
                EXPECT_NEAR(static_cast<ZGL::SelectorControl*>(row.control)->value(), 0.25f, 0.002f);
            }
        }
        // Sync on, clicked: the ratio page takes the rate knob's place.
        this->click(this->at(*block, block->syncSwitch));
        this->settle(30);
        this->refreshShown(refreshParameters);
        EXPECT_TRUE(block->stack->showsSyncPage());
        // The note held for the whole check is let go, so that a caller can run the check again
        // for another slot.
        this->noteOff(57);
        this->render(2);
    }
};

class PerformerPageXcb : public StepPageFixture<PerformerSubform> {
protected:
    void SetUp() override {
        StepPageFixture<PerformerSubform>::SetUp();
        // A skip or a fatal failure in the base's SetUp returns from that function alone. Without
        // this line the code below would go on to use a page that may not have been made.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NE(page->editor, nullptr);
        ASSERT_NE(page->sideArea, nullptr);
        // The tests store and expect shape numbers from 0 to 15, so the performer's list must hold
        // at least sixteen shapes.
        ASSERT_GE(MotionShapeSource::countOf(MotionShapeSource::List::performer), 16);
        bindSlot(0, performerType);
        ASSERT_EQ(page->slot, 0);
    }
    PerformerMotion& motion(int32_t slot = 0) { return engine().performerMotion(slot); }
    PerformerShapeSubform& frame() { return *page->editor; }
    // The frame keeps its elements under a common base type and the cast is unchecked, so s must
    // be 0 to 15 and the frame must have built its elements.
    PerformerElementSubform& element(int32_t s) {
        return *static_cast<PerformerElementSubform*>(frame().elements[size_t(s)]);
    }
    // The strip's x (frame coordinates) of a fractional step position.
    int32_t stripX(float e) {
        // The strip's width, right edge included, is shared by sixteen steps. On a strip 480
        // pixels wide a step takes 30, so e = 8.5, the middle of step 8, lies 255 pixels from the
        // left.
        const GP::Rect& r = frame().rangeStrip->rect;
        return r.left +
               static_cast<int32_t>(std::lround(e * static_cast<float>(r.right - r.left + 1) / 16.0f));
    }
    // Presses at one step position, visits the others in turn and lets go at the last one. The
    // pauses give the page time to handle each move before the next. The list must not be empty,
    // because its last entry is read for the release.
    void dragStrip(float from, std::initializer_list<float> through) {
        const int32_t y = (frame().rangeStrip->rect.top + frame().rangeStrip->rect.bottom) / 2;
        press(atFrame(frame(), stripX(from), y));
        settle(30);
        for (float e : through) {
            moveTo(atFrame(frame(), stripX(e), y));
            settle(30);
        }
        release(atFrame(frame(), stripX(*(through.end() - 1)), y));
        settle(30);
    }
};

TEST_F(PerformerPageXcb, AFreshRepeatSwitchRandomisesBothRowsLevelsAndCurves) {
    for (int32_t s = 0; s < 16; ++s)
        for (int32_t r = 0; r < 2; ++r) {
            // A known start for every step: a level or shape that the randomiser misses keeps 0.5
            // or 0 and shows up in the comparison.
            motion().setStepShapeLevel(s, r, 0.5f);
            motion().setStepShape(s, r, 0);
        }
    EXPECT_EQ(page->chosenCommand(), PerformerSubform::randomiseAll) << "the separator counts as all";
    // The generator is seeded before the click and again with the same number after it, so the
    // test can replay the page's draws. One draw more or fewer, or another order, shifts
    // everything after it.
    OV::DSP::ProjectRandom::seed(21);
    pressSwitch(*page, page->repeatSwitch);
    // The same draws in the same order: upper levels, lower levels, upper curves, lower curves.
    OV::DSP::ProjectRandom::seed(21);
    PerformerSteps expected;
    for (auto& row : expected.levels)
        for (float& v : row)
            v = OV::DSP::ProjectRandom::unit();
    // The scaling spreads the draws evenly over sixteen shapes: a draw of 16384 gives 16384 * 16 /
    // 32768 = 8, and draws from 0 to 32767 stay within 0 to 15.
    for (auto& row : expected.shapes)
        for (uint32_t& v : row)
            v = static_cast<uint32_t>(int64_t(OV::DSP::ProjectRandom::next()) * 16 / 32768);
    const PerformerSteps got = PerformerSteps::of(motion());
    // Compared without a tolerance, since both sides come from the same generator and the same
    // arithmetic.
    EXPECT_EQ(got.levels, expected.levels);
    EXPECT_EQ(got.shapes, expected.shapes);
}

TEST_F(PerformerPageXcb, RandomiseMenuEntriesTouchOnlyTheirRowsAndKinds) {
    ZGL::PopupMenu& menu = page->randomiseMenu->menu();
    ASSERT_EQ(menu.itemCount(), 12);
    EXPECT_EQ(menu.selectedIndex, 11) << "the popup opens on \"Randomize all\"";
    EXPECT_EQ(menu.item(2)->text, "Randomize upper curves");
    struct Case {
        int32_t command;
        bool upperLevels, lowerLevels, upperShapes, lowerShapes;
    };
    // The numbers are the values of the menu entries and not their places in the menu, which is
    // why indexOfValue translates them below. The flags say which of the four arrays the command
    // may change.
    const Case cases[] = {{6, false, false, true, false},
                          {9, false, true, false, false},
                          {11, false, true, false, true},
                          {13, true, true, false, false},
                          {14, false, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        for (int32_t s = 0; s < 16; ++s)
            for (int32_t r = 0; r < 2; ++r) {
                motion().setStepShapeLevel(s, r, 0.5f);
                motion().setStepShape(s, r, 0);
            }
        page->randomiseMenu->setSelectedValue(menu.indexOfValue(c.command));
        // The same seed for each case keeps the draws, and so the counts below, the same from run
        // to run.
        OV::DSP::ProjectRandom::seed(3);
        pressSwitch(*page, page->repeatSwitch);
        const PerformerSteps got = PerformerSteps::of(motion());
        // Counts the steps of one row that no longer hold their starting value.
        const auto moved = [](const auto& row, auto initial) {
            int n = 0;
            for (auto v : row)
                n += v != initial ? 1 : 0;
            return n;
        };
        // More than half is asked for and not all sixteen, because a drawn shape can be 0 again
        // and then looks unchanged.
        EXPECT_EQ(moved(got.levels[0], 0.5f) > 8, c.upperLevels);
        EXPECT_EQ(moved(got.levels[1], 0.5f) > 8, c.lowerLevels);
        EXPECT_EQ(moved(got.shapes[0], 0u) > 8, c.upperShapes);
        EXPECT_EQ(moved(got.shapes[1], 0u) > 8, c.lowerShapes);
        // The comparison above would still pass with up to eight stray changes, so a row of levels
        // outside the command is held to none at all.
        if (!c.upperLevels) {
            EXPECT_EQ(moved(got.levels[0], 0.5f), 0);
        }
        if (!c.lowerLevels) {
            EXPECT_EQ(moved(got.levels[1], 0.5f), 0);
        }
    }
}

TEST_F(PerformerPageXcb, LoadCurveShowsThePaletteAndOffClearsTheLoadShape) {
    EXPECT_FALSE(page->sideArea->showsPalette());
    pressSwitch(*page, page->loadCurveSwitch);
    EXPECT_TRUE(instrument->loadCurveMode());
    // The switch changes the mode and asks for a page refresh. The palette itself appears when
    // that refresh is carried out, which the next line does in place of the editor's timer.
    EXPECT_NE(HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) & refreshModulationPage, 0u);
    refreshShown();
    ASSERT_TRUE(page->sideArea->showsPalette());
    // Element 5 of the palette (second row, second from the left) selects shape 5.
    PerformerDragShapeSubform& palette = page->sideArea->palette;
    PerformerDragElementSubform* five = palette.elements[5];
    ASSERT_NE(five, nullptr);
    ASSERT_NE(five->shapeSwitch, nullptr);
    // An element's place in the palette is also its shape number, so pressing element 5 has to
    // select shape 5 in the motion.
    EXPECT_EQ(five->shapeSwitch->shapeIndex(), 5);
    pressSwitch(*five, five->shapeSwitch);
    EXPECT_EQ(motion().selectedElement.load(), 5);
    refreshShown();
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(palette.elements[size_t(i)]->shapeSwitch->value, i == 5 ? 1u : 0u) << i;
    // Another element takes over; switched off, none is selected.
    PerformerDragElementSubform* twelve = palette.elements[12];
    pressSwitch(*twelve, twelve->shapeSwitch);
    EXPECT_EQ(motion().selectedElement.load(), 12);
    refreshShown();
    EXPECT_EQ(five->shapeSwitch->value, 0u) << "at most one element is on";
    pressSwitch(*twelve, twelve->shapeSwitch);
    EXPECT_EQ(motion().selectedElement.load(), -1);
    // Selected once more so that there is a load shape to lose: from -1, the check after switching
    // the mode off would pass without anything having been cleared.
    pressSwitch(*twelve, twelve->shapeSwitch);
    ASSERT_EQ(motion().selectedElement.load(), 12);
    // Off: the load shape goes, the motion's controls come back.
    pressSwitch(*page, page->loadCurveSwitch);
    EXPECT_FALSE(instrument->loadCurveMode());
    EXPECT_EQ(motion().selectedElement.load(), -1);
    refreshShown();
    EXPECT_FALSE(page->sideArea->showsPalette());
}

TEST_F(PerformerPageXcb, TheMotionControlsFollowThePagesSlot) {
    PerformerMotionSubform& controls = page->sideArea->motionPage;
    // The first and the last slot, with the ids of the amp knob, level fader and crossfade fader.
    // Each id goes up with the slot: 62 + 3 = 65, 70 + 3 = 73, 66 + 3 = 69.
    for (const auto& [slot, ids] : {std::pair{0, std::array<int32_t, 3>{62, 70, 66}},
                                    std::pair{3, std::array<int32_t, 3>{65, 73, 69}}}) {
        SCOPED_TRACE(slot);
        bindSlot(slot, performerType);
        EXPECT_EQ(page->slot, slot);
        EXPECT_EQ(frame().slot, slot);
        EXPECT_EQ(controls.slot, slot);
        const SaturnSelectorBaseSubform* panels[3] = {controls.ampKnob, controls.levelFader,
                                                      controls.crossfadeFader};
        for (size_t i = 0; i < 3; ++i) {
            ASSERT_NE(panels[i], nullptr);
            EXPECT_EQ(panels[i]->mainSelector->tabIndex(0), ids[i]);
        }
    }
    // A page that is no motion slot leaves the binding.
    instrument->setSelectedModulationPage(7);
    refreshShown();
    EXPECT_EQ(page->slot, 3);
    // Mono reaches the slot's motion.
    pressSwitch(*page, page->monoSwitch);
    EXPECT_EQ(engine().motionSlot(3).mono.load(), 1);
}

TEST_F(PerformerPageXcb, TheRangeStripMovesTheRangeWithinTheSteps) {
    engine().setMotionRangeEnd(0, 11);
    engine().setMotionRangeStart(0, 4);
    ASSERT_EQ(range(), std::make_pair(4, 11));
    refreshShown();
    // Pressed in the middle and dragged by three steps; further right it stops at the last step.
    dragStrip(8.5f, {9.5f, 10.5f, 11.5f});
    EXPECT_EQ(range(), std::make_pair(7, 14));
    // The drag asks for 5.4 steps, but the range 7 to 14 can move by just one before its end
    // reaches step 15. It stops there with its length of eight steps kept and is not squeezed
    // against the edge.
    dragStrip(10.5f, {12.5f, 14.5f, 15.9f});
    EXPECT_EQ(range(), std::make_pair(8, 15));
}

TEST_F(PerformerPageXcb, ALeftQuarterPressDragsTheFirstStepNeverPastTheLast) {
    engine().setMotionRangeEnd(0, 11);
    engine().setMotionRangeStart(0, 4);
    refreshShown();
    // The range 4 to 11 is eight steps long, so its left quarter is two steps wide and 4.5 falls
    // inside it. The press therefore takes hold of the first step alone, and 3.2 puts it on step 3
    // while the last stays at 11.
    dragStrip(4.5f, {3.2f});
    EXPECT_EQ(range(), std::make_pair(3, 11));
    // The pointer goes on to step 15, but the first step stops at the last one. What remains is a
    // range of one step, never an empty or reversed one.
    dragStrip(3.5f, {8.5f, 13.5f, 15.5f});
    EXPECT_EQ(range(), std::make_pair(11, 11));
    refreshShown();
    // Steps outside the range show the dim header in the dim font.
    EXPECT_EQ(element(3).header->value, PerformerStepperElementBaseSubform::outsideRange);
    EXPECT_EQ(element(11).header->value, PerformerStepperElementBaseSubform::inRange);
}

TEST_F(PerformerPageXcb, TheStartHandleSetsTheStartStep) {
    const QPoint from = at(frame(), frame().handle);
    press(from);
    settle(30);
    const int32_t y = (frame().rangeStrip->rect.top + frame().rangeStrip->rect.bottom) / 2;
    // A step is 30 pixels wide in the frame, so the middle of step 6 is at 6 * 30 + 15 = 195.
    moveTo(atFrame(frame(), frame().elements[6] != nullptr ? 6 * 30 + 15 : 0, y));
    settle(30);
    release(atFrame(frame(), 6 * 30 + 15, y));
    settle(30);
    EXPECT_EQ(motion().startStep.load(), 6);
    refreshShown();
    // The handle snaps to the left edge of its step, 180, although the pointer let go at 195.
    EXPECT_EQ(frame().handle->rect.left, 6 * 30);
}

// A painting drag over steps 2 to 5 of the upper row at one height, with modifier keys held.
class PerformerPaintXcb : public PerformerPageXcb {
protected:
    // Presses in the first step, visits every later one at two points and lets go in the last, so
    // fromStep must not be greater than toStep. dy is the height within the row, the same all the
    // way, which should give all painted steps one level.
    void paintUpperRow(int32_t fromStep, int32_t toStep, int32_t dy, unsigned long heldKey = 0) {
        ShapeControl* row = element(fromStep).rows[0];
        ASSERT_NE(row, nullptr);
        const unsigned keycode = heldKey != 0 ? input.keycodeOf(heldKey) : 0;
        if (keycode != 0) {
            // The key goes down and is synced before the mouse button, and comes up after its
            // release, so the whole drag carries the modifier.
            input.key(keycode, true);
            input.sync();
            settle(30);
        }
        press(at(element(fromStep), row, 15, dy));
        settle(30);
        for (int32_t s = fromStep + 1; s <= toStep; ++s) {
            moveTo(at(element(s), element(s).rows[0], 8, dy));
            settle(20);
            moveTo(at(element(s), element(s).rows[0], 20, dy));
            settle(20);
        }
        release(at(element(toStep), element(toStep).rows[0], 20, dy));
        settle(30);
        if (keycode != 0) {
            input.key(keycode, false);
            input.sync();
            settle(30);
        }
    }
    // Resets the upper row alone, the one that the painting drags use.
    void flatten(float level) {
        for (int32_t s = 0; s < 16; ++s) {
            motion().setStepShapeLevel(s, 0, level);
            motion().setStepShape(s, 0, 0);
        }
    }
};

TEST_F(PerformerPaintXcb, PaintingGivesEachStepTheLoadShapeAndThePointersLevel) {
    flatten(0.1f);
    motion().setSelectedElement(3);
    refreshShown();
    const ShapeControl& row = *element(2).rows[0];
    // The division drops the remainder, so the expected level is worked out from dy and not taken
    // as 0.75. A row 42 pixels high gives dy = 10 and a level of 1 - 10 / 42 = 0.762.
    const int32_t dy = (row.rect.bottom - row.rect.top) / 4;
    paintUpperRow(2, 5, dy);
    // The pointer's height a quarter down the row.
    const float level = 1.0f - float(dy) / float(row.rect.bottom - row.rect.top);
    for (int32_t s = 0; s < 16; ++s) {
        SCOPED_TRACE(s);
        // The steps on both sides of the drag are checked as well. They must keep exactly the
        // level they were given, so they are compared without a tolerance.
        const bool painted = s >= 2 && s <= 5;
        EXPECT_EQ(motion().stepShape[s][0].load(), painted ? 3u : 0u);
        if (painted)
            EXPECT_NEAR(motion().stepLevel[s][0].load(), level, 0.05f);
        else
            EXPECT_EQ(motion().stepLevel[s][0].load(), 0.1f);
    }
    // The selection is gone from the motion, yet the later steps of the drag received shape 3 too.
    // The frame therefore has to remember the shape for the length of the drag and forget it at
    // the release.
    EXPECT_EQ(motion().selectedElement.load(), -1) << "the first press uses the load shape up";
    EXPECT_EQ(frame().paintedLoadShape, -1) << "the release ends the painted shape";
    EXPECT_EQ(frame().painting, 0);
}

TEST_F(PerformerPaintXcb, WithAltTheLevelsStayAndTheLoadShapeStaysSelected) {
    flatten(0.2f);
    motion().setSelectedElement(4);
    refreshShown();
    paintUpperRow(1, 4, 10, XK_Alt_L);
    for (int32_t s = 1; s <= 4; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(motion().stepShape[s][0].load(), 4u);
        EXPECT_EQ(motion().stepLevel[s][0].load(), 0.2f);
    }
    // Step 5 is the first one beyond the drag and must be untouched.
    EXPECT_EQ(motion().stepShape[5][0].load(), 0u);
    // Unlike a drag without Alt, this one leaves the load shape selected, ready for another.
    EXPECT_EQ(motion().selectedElement.load(), 4);
}

TEST_F(PerformerPaintXcb, AmpSwitchesPaintTheFirstOnesState) {
    for (int32_t s = 0; s < 16; ++s)
        motion().setStepAmp(s, false);
    refreshShown();
    ZGL::SwitchControl* first = element(6).ampSwitch;
    ASSERT_NE(first, nullptr);
    // The press turns step 6 on, and the drag hands that state to each switch the pointer crosses.
    press(at(element(6), first));
    settle(30);
    for (int32_t s = 7; s <= 9; ++s) {
        moveTo(at(element(s), element(s).ampSwitch));
        settle(20);
    }
    release(at(element(9), element(9).ampSwitch));
    settle(30);
    for (int32_t s = 0; s < 16; ++s)
        EXPECT_EQ(motion().stepAmp[s].load() != 0, s >= 6 && s <= 9) << s;
}

class StepperPageXcb : public StepPageFixture<StepperSubform> {
protected:
    void SetUp() override {
        StepPageFixture<StepperSubform>::SetUp();
        // As on the performer page, a base SetUp that skipped or failed must end this one too,
        // before page is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NE(page->editor, nullptr);
        bindSlot(0, stepperType);
        ASSERT_EQ(page->slot, 0);
    }
    StepperMotion& motion(int32_t slot = 0) { return engine().stepperMotion(slot); }
    StepperShapeSubform& frame() { return *page->editor; }
    StepperElementSubform& element(int32_t s) {
        return *static_cast<StepperElementSubform*>(frame().elements[size_t(s)]);
    }
};

TEST_F(StepperPageXcb, RandomiseDrawsValuesAndGlidesFromTheProjectGenerator) {
    struct Case {
        int32_t command;
        bool values, glides;
    };
    // Command 1 draws the values, 2 the glides and 3 both.
    for (const Case& c : {Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
        SCOPED_TRACE(c.command);
        for (int32_t s = 0; s < 16; ++s) {
            motion().setStepValue(s, 0.5f);
            motion().setStepGlide(s, false);
        }
        page->randomiseMenu->setSelectedValue(page->randomiseMenu->menu().indexOfValue(c.command));
        OV::DSP::ProjectRandom::seed(9);
        pressSwitch(*page, page->repeatSwitch);
        OV::DSP::ProjectRandom::seed(9);
        std::array<float, 16> values{};
        std::array<bool, 16> glides{};
        // Values come before glides in the sequence. Where the command leaves the values alone
        // nothing is drawn for them, so for command 2 the first draw after the seed already
        // belongs to the first glide.
        for (float& v : values)
            v = c.values ? OV::DSP::ProjectRandom::unit() : 0.5f;
        // The && keeps the generator still when no glides are asked for. A draw in the upper half
        // of the range, 16384 or more, turns a glide on.
        for (bool& g : glides)
            g = c.glides && OV::DSP::ProjectRandom::next() >= 16384;
        for (int32_t s = 0; s < 16; ++s) {
            EXPECT_EQ(motion().stepValue[s].load(), values[size_t(s)]) << s;
            EXPECT_EQ(motion().stepGlide[s].load() != 0, glides[size_t(s)]) << s;
        }
    }
}

TEST_F(StepperPageXcb, SnapTurnsAValueIntoTwelfthsAndTheReadoutShowsThem) {
    struct Case {
        bool snapSwitch;
        uint32_t modifiers;
        float value, stored;
        const char* shown;
    };
    // A value is shown times twelve: 0.3 reads 3.60. Snapping rounds that to 4 and stores 4 / 12,
    // and 0.96 * 12 = 11.52 becomes 12, the full value 1. The third case has the switch off and
    // Alt held, which snaps just the same.
    const Case cases[] = {
        {false, 0, 0.3f, 0.3f, "3.60"},
        {true, 0, 0.3f, 4.0f / 12.0f, "4.00"},
        {false, UIA::Modifier::alt, 0.3f, 4.0f / 12.0f, "4.00"},
        {true, 0, 0.96f, 1.0f, "12.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The switch keeps its state from one case to the next, so it is pressed only when the
        // case needs the other state.
        if ((page->snapSwitch->value != 0) != c.snapSwitch) pressSwitch(*page, page->snapSwitch);
        ASSERT_EQ(frame().snapToGrid, c.snapSwitch);
        StepAmountControl* amount = element(3).amount;
        ASSERT_NE(amount, nullptr);
        // A mouse record filled in by hand carries the modifier straight to the control, so no
        // real key or pointer is needed here.
        UIA::MouseEventData record;
        record.modifiers = c.modifiers;
        record.buttonOrDelta = 1;
        record.actionOrVertical = 1;
        amount->changeValue(c.value, static_cast<int32_t>(UIA::EventId::mouseButton), &record);
        EXPECT_FLOAT_EQ(motion().stepValue[3].load(), c.stored);
        EXPECT_EQ(fmt::sprintf("%.2f", frame().readout()), c.shown);
    }
}

TEST_F(StepperPageXcb, DraggingOverTheValuesPaintsThemAtThePointersHeight) {
    for (int32_t s = 0; s < 16; ++s)
        motion().setStepValue(s, 0.0f);
    refreshShown();
    StepAmountControl* first = element(4).amount;
    ASSERT_NE(first, nullptr);
    // Half-way down the control stands for a value of 0.5. The tolerance below leaves room for
    // rounding to whole pixels.
    const int32_t dy = (first->rect.bottom - first->rect.top) / 2;
    press(at(element(4), first, 10, dy));
    settle(30);
    for (int32_t s = 5; s <= 7; ++s) {
        moveTo(at(element(s), element(s).amount, 10, dy));
        settle(20);
    }
    release(at(element(7), element(7).amount, 10, dy));
    settle(30);
    for (int32_t s = 0; s < 16; ++s) {
        SCOPED_TRACE(s);
        if (s >= 4 && s <= 7)
            EXPECT_NEAR(motion().stepValue[s].load(), 0.5f, 0.06f);
        else
            EXPECT_EQ(motion().stepValue[s].load(), 0.0f);
    }
    // A negative readout means that no value is being shown.
    EXPECT_LT(frame().readout(), 0.0f) << "the readout goes with the drag";
}

// The lit header follows the sounding voice: none before a note, the playing step while it is held,
// none again once its release has ended (the step counter keeps the last voice's step meanwhile).
TEST_F(StepperPageXcb, AHeldNoteLightsThePlayingStepsHeaderAndSilenceLightsNone) {
    // Parameter 58 is the rate of slot 0. It is set high so that several steps pass within the
    // blocks rendered below.
    instrument->setParameterFromEditor(58, 0.75f);
    // Collects every lit header and not just the first, so that two lit at once would be noticed.
    const auto litSteps = [&] {
        std::vector<int32_t> steps;
        for (int32_t s = 0; s < 16; ++s)
            if (element(s).header->value == PerformerStepperElementBaseSubform::playing) steps.push_back(s);
        return steps;
    };
    // Step 12 in every lane, as a voice that has gone may leave it.
    for (OV::GP::Shared<int32_t>& step : motion().step)
        step.store(11);
    render(8);
    // Refreshed with the tick flag alone: the playing header has to follow without a full refresh
    // of the page.
    page->refresh(refreshTick);
    EXPECT_EQ(litSteps(), std::vector<int32_t>{}) << "nothing plays yet";
    noteOn(60);
    std::vector<int32_t> lit;
    // Gathers the lit steps in the order they appear, until there are three or 60 * 8 = 480 blocks
    // have gone by. The limit makes a motion that stands still fail below and not loop for ever.
    for (int32_t n = 0; n < 60 && lit.size() < 3; ++n) {
        render(8);
        page->refresh(refreshTick);
        const std::vector<int32_t> now = litSteps();
        ASSERT_EQ(now.size(), 1u);
        // The step is kept per voice, and the header has to show that of the lead voice.
        ASSERT_EQ(now[0], motion().step[engine().leadVoice.load()].load());
        if (lit.empty() || lit.back() != now[0]) lit.push_back(now[0]);
    }
    noteOff(60);
    ASSERT_GE(lit.size(), 3u) << "the playing step moves on as blocks render";
    // The next lit step must be the neighbour of the first, with step 15 followed by 0. Eight
    // blocks between refreshes must therefore be shorter than a step, or one would be missed.
    EXPECT_EQ(lit[1], (lit[0] + 1) % 16);
    // Renders until the released voice is gone, for at most 400 rounds. The assertion that follows
    // tells a finished release from a loop that ran out.
    for (int32_t n = 0; n < 400 && engine().published().read().voiceCount > 0; ++n)
        render(8);
    ASSERT_EQ(engine().published().read().voiceCount, 0) << "the release ends";
    page->refresh(refreshTick);
    EXPECT_EQ(litSteps(), std::vector<int32_t>{}) << "the note has ended";
}

TEST_F(StepperPageXcb, TheSlotsKnobAndFadersEditTheirParametersAndFollowThePage) {
    struct Case {
        int32_t page;
        std::array<int32_t, 3> ids;
    };
    // Page 12 is slot 2, so each id is two higher than on page 10.
    for (const Case& c : {Case{10, {62, 70, 66}}, Case{12, {64, 72, 68}}}) {
        SCOPED_TRACE(c.page);
        bindSlot(c.page - firstMotionPage, stepperType);
        const SaturnSelectorBaseSubform* panels[3] = {page->ampKnob, page->levelFader, page->glideFader};
        for (size_t i = 0; i < 3; ++i) {
            ASSERT_NE(panels[i], nullptr);
            ASSERT_NE(panels[i]->mainSelector, nullptr);
            EXPECT_EQ(panels[i]->mainSelector->tabIndex(0), c.ids[i]);
            // Starts from the middle so that the drag upwards has room to change the value. The
            // host's list is cleared after this, so its first entry belongs to the drag.
            instrument->setParameterFromEditor(c.ids[i], 0.5f);
            parameterHost.clear();
            const QPoint from =
                at(*const_cast<SaturnSelectorBaseSubform*>(panels[i]), panels[i]->mainSelector);
            drag(from, from + QPoint(0, -30));
            settle(30);
            EXPECT_NE(instrument->parameterValue(c.ids[i]), 0.5f) << c.ids[i];
            ASSERT_FALSE(parameterHost.edits.empty());
            EXPECT_EQ(parameterHost.edits.front().id, uint32_t(c.ids[i]));
            // A value set elsewhere shows at the next parameter refresh.
            instrument->setParameterFromEditor(c.ids[i], 0.25f);
            refreshShown(refreshParameters);
            EXPECT_NEAR(panels[i]->mainSelector->value(), 0.25f, 0.002f) << c.ids[i];
        }
    }
}

TEST_F(StepperPageXcb, AStepperOnTheCutoffStepsTheSpectrumOncePerStep) {
    // Steps alternating closed and open, synced to sixteenths (numerator 1, denominator 16).
    for (int32_t s = 0; s < 16; ++s)
        motion().setStepValue(s, s % 2 == 0 ? 0.0f : 1.0f);
    // Parameter 74 switches sync on for slot 0, so the steps follow the tempo and their length can
    // be worked out below.
    instrument->setParameterFromEditor(74, 1.0f);
    instrument->setParameterFromEditor(137, 0.0f);
    instrument->setParameterFromEditor(141, 5 * 0.125f);
    instrument->setParameterFromEditor(idNumber(ParameterId::filter1On), 1.0f);
    instrument->setParameterFromEditor(idNumber(ParameterId::filter1Type), filterTypeToValue(0));
    instrument->setParameterFromEditor(62, 1.0f);
    // The base of 0.3 and the amount of 0.6 set further down reach 0.9 together, so the sweep is
    // wide without running into the top of the range.
    instrument->setParameterFromEditor(idNumber(ParameterId::filter1Cutoff), 0.3f);
    Saturn& cutoff = *engine().saturnSlotOf(parameterRow(idNumber(ParameterId::filter1Cutoff)));
    ASSERT_TRUE(cutoff.setSlotSource(0, 4));
    cutoff.setSlotAmount(0, 0.6f);
    // Some blocks are rendered before the sync rate and the tempo are read, so that the motion has
    // taken the settings above.
    render(4);
    const MotionBase& slot = engine().motionSlot(0);
    ASSERT_FLOAT_EQ(slot.syncRate(), 4.0f) << "four steps a beat";
    // Steps per beat times beats per second, turned over: at 120 beats a minute, 1 / (4 * 120 /
    // 60) = 0.125 s.
    const double stepSeconds = 1.0 / (double(slot.syncRate()) * double(slot.tempo) / 60.0);
    noteOn(48);
    // The start of the note is rendered and thrown away, so that its attack does not count as a
    // change of brightness.
    render(40);
    // Per window of 8 blocks: how much of the signal lies in its sample-to-sample differences.
    std::vector<double> brightness;
    constexpr int32_t windows = 48, blocksPerWindow = 8;
    size_t windowSize = 0;
    for (int32_t n = 0; n < windows; ++n) {
        const std::vector<float> out = render(blocksPerWindow);
        windowSize = out.size();
        double level = 0, edge = 0;
        for (size_t i = 1; i < out.size(); ++i) {
            // Both sums grow with the square of the loudness, so their ratio depends on the
            // spectrum and not on the level. A constant signal gives 0, and one that jumps between
            // +1 and -1 gives 2 * 2 / 1 = 4.
            level += double(out[i]) * out[i];
            edge += double(out[i] - out[i - 1]) * (out[i] - out[i - 1]);
        }
        // A silent window counts as 0, which avoids dividing by zero.
        brightness.push_back(level > 0 ? edge / level : 0);
    }
    noteOff(48);
    double low = 1e9, high = 0;
    for (double b : brightness) {
        low = std::min(low, b);
        high = std::max(high, b);
    }
    // The two extremes must lie well apart, or the middle between them would sort the windows by
    // chance.
    ASSERT_GT(high, 2 * low) << "the cut-off opens and closes";
    // Changes between dull and bright: one per step.
    const double middle = (low + high) / 2;
    int changes = 0;
    for (size_t n = 1; n < brightness.size(); ++n)
        changes += (brightness[n] > middle) != (brightness[n - 1] > middle) ? 1 : 0;
    // The measured time divided by the length of a step: 2 s of 0.125 s steps holds 16 changes.
    // The tolerance of 1.5 plus 5 % allows for steps cut off at either end and for changes that
    // fall inside a window.
    const double expected = double(windows) * double(windowSize) / sampleRate / stepSeconds;
    EXPECT_NEAR(changes, expected, 1.5 + expected * 0.05) << "step " << stepSeconds << " s";
}

// The pages' look. Left out: the step elements' backgrounds, over which the frame draws its curve
// connectors and start handle by design; the elements are checked alone below.
TEST_F(StepperPageXcb, TheRateAndSyncBlockShowsWholeAndEditsBesideTheFaders) {
    // Two slots, so that a block still tied to the first one would be caught by its parameter ids.
    for (const int32_t k : {0, 2}) {
        SCOPED_TRACE(k);
        bindSlot(k, stepperType);
        checkSideColumn(k, page->speedSync, page->levelFader,
                        {page->ampKnob, page->levelFader, page->glideFader});
    }
}

TEST_F(PerformerPageXcb, TheRateAndSyncBlockShowsWholeAndEditsBesideTheFaders) {
    // Here the controls sit on the side area's motion page, while the stepper has them on the page
    // itself.
    PerformerMotionSubform& controls = page->sideArea->motionPage;
    for (const int32_t k : {0, 2}) {
        SCOPED_TRACE(k);
        bindSlot(k, performerType);
        checkSideColumn(k, controls.speedSync, controls.levelFader,
                        {controls.ampKnob, controls.levelFader, controls.crossfadeFader});
    }
}

// Recognises a fault by the text that lookFaults writes, so a change in that wording has to be
// made here too, or these backgrounds will be reported again.
bool leftOutOfPageLook(const std::string& fault) {
    return fault.find("> form 28 background") != std::string::npos ||
           fault.find("> form 35 background") != std::string::npos;
}

// The pictures are kept before the look is judged, so a failing run leaves them to be looked at.
// The doubled one is just for viewing, as the faults are searched in the plain shot. Every fault
// is reported, because ADD_FAILURE does not end the test.
void checkLook(const QImage& shot, ZGL::Form& page, const char* name) {
    TESTING::keep(shot, std::string("step-panels/") + name + "-100");
    TESTING::keep(TESTING::doubled(shot), std::string("step-panels/") + name + "-200");
    for (const std::string& fault : lookFaults(shot, page))
        if (!leftOutOfPageLook(fault)) ADD_FAILURE() << fault;
}

class StepElementsXcb : public EditorFixture {
protected:
    // Opens one element in a window of its own and checks it without the filter used for the
    // pages, so its background is judged here, where no frame draws over it.
    template <typename Element> void checkAlone(const char* name) {
        std::unique_ptr<Element> element = openPanel<Element>();
        ASSERT_NE(element, nullptr);
        TESTING::FormWindow* shown = showForm(*element);
        ASSERT_NE(shown, nullptr);
        element->refresh(refreshEverything);
        shown->tick();
        const QImage shot =
            TESTING::settledGrab(shown->windowId(), QRect(0, 0, element->size.width, element->size.height));
        TESTING::keep(TESTING::doubled(shot), std::string("step-panels/") + name + "-200");
        for (const std::string& fault : lookFaults(shot, *element))
            ADD_FAILURE() << fault;
        // The element is destroyed before its window is closed, so the window has to let go of it
        // first, or it would be left with a pointer to a dead form.
        shown->forms.clear();
        element->close();
        element.reset();
        closeFormWindow();
    }
};

TEST_F(StepElementsXcb, EachStepElementAloneLooksAsItsRecordSays) {
    checkAlone<PerformerElementSubform>("performer-element");
    checkAlone<StepperElementSubform>("stepper-element");
    checkAlone<PerformerDragElementSubform>("palette-element");
}

TEST_F(PerformerPageXcb, ACurveConnectorJoinsNeighbouringStepsAtTheirBoundary) {
    // Step 3 ends high and step 4 starts low: the connector crosses the rows' heights at the boundary.
    for (int32_t s = 0; s < 16; ++s) {
        motion().setStepShape(s, 0, 0);
        motion().setStepShapeLevel(s, 0, 0.0f);
    }
    motion().setStepShapeLevel(3, 0, 1.0f);
    refreshShown();
    const QImage shot = grabForm();
    const ShapeControl& left = *element(3).rows[0];
    const ShapeControl& right = *element(4).rows[0];
    ASSERT_TRUE(left.curveEnds().hasEnd);
    ASSERT_TRUE(right.curveEnds().hasStart);
    // The heights count from the top of each element, so they can be compared between neighbours
    // and placed on the page by adding the element's top.
    const float fromY = left.curveEnds().end.y, toY = right.curveEnds().start.y;
    // With the ends far apart, the point half-way between them is clear of both curves, and a
    // bright pixel there must come from the connector.
    ASSERT_GT(std::fabs(fromY - toY), 10.0f) << "the ends lie apart";
    // The boundary column in the page's coordinates, half-way between the two ends' heights.
    const GP::Rect boundary = inFrame(element(4), {0, 0, 1, 1});
    // For ends at heights 5 and 45 this is the element's top plus 25.
    const int32_t y = boundary.top + static_cast<int32_t>((fromY + toY) / 2.0f);
    int bright = 0;
    // Five columns around the boundary are searched and one bright pixel is enough, since the line
    // may fall a pixel or two to either side.
    for (int32_t x = boundary.left - 2; x <= boundary.left + 2; ++x)
        bright += qGray(shot.pixel(x, y)) > 180 ? 1 : 0;
    EXPECT_GT(bright, 0) << "no connector at (" << boundary.left << ", " << y << ")";
}

TEST_F(PerformerPageXcb, TheFormsLookAsTheirRecordsSay) {
    // A fixed seed gives the same steps, and so the same picture, on every run.
    OV::DSP::ProjectRandom::seed(2);
    instrument->editSteps(0, EditorViews::StepSequencer::performer, StepEdit::randomiseOf(15));
    refreshShown();
    checkLook(grabForm(), *page, "performer");
    instrument->setLoadCurveMode(true);
    // One selected element puts a lit switch into the palette's picture beside the unlit ones.
    motion().setSelectedElement(6);
    refreshShown();
    checkLook(grabForm(), *page, "performer-palette");
}

TEST_F(StepperPageXcb, TheFormsLookAsTheirRecordsSay) {
    OV::DSP::ProjectRandom::seed(2);
    instrument->editSteps(0, EditorViews::StepSequencer::stepper, StepEdit::randomiseOf(3));
    // A range of 2 to 12 leaves steps 0, 1 and 13 to 15 outside, so the picture holds the headers
    // of both kinds.
    engine().setMotionRangeEnd(0, 12);
    engine().setMotionRangeStart(0, 2);
    refreshShown();
    checkLook(grabForm(), *page, "stepper");
}

} // namespace
} // namespace OV::HALVION::TESTS
