// The curve generators, the level mapping, the curve routines and the three controls drawn with them, on
// plain pictures; the performer shapes come from the factory table archive the build writes.
#include "synth/modules/StaticTables_DSP.h"
#include "synth/panels/ADShapeSelect_HALVION.h"
#include "synth/panels/CurveDrawing_HALVION.h"
#include "synth/panels/EnvelopeADSRDisplayControl_HALVION.h"
#include "synth/panels/PanelRegistry_HALVION.h"
#include "synth/panels/ShapeControls_HALVION.h"
#include "zgl/Core/src/Controls/ControlFactory_ZGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <typeinfo>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

constexpr uint32_t background = 0xFF101418;

std::unique_ptr<UIA::Picture> makePicture(int32_t w, int32_t h) {
    auto p = std::make_unique<UIA::Picture>();
    EXPECT_TRUE(p->resize(w, h, false));
    p->setOpaque(true);
    p->fill(background);
    return p;
}

std::unique_ptr<GP::Region> regionOf(std::initializer_list<GP::Rect> rects) {
    auto region = std::make_unique<GP::Region>();
    for (const GP::Rect& r : rects)
        region->addRect(r);
    return region;
}

bool samePixels(const UIA::Picture& a, const UIA::Picture& b) {
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            if (*a.pixelAt(x, y) != *b.pixelAt(x, y)) {
                ADD_FAILURE() << "first difference at (" << x << ", " << y << ")";
                return false;
            }
    return true;
}

int32_t touchedRows(const UIA::Picture& p, int32_t& first, int32_t& last) {
    first = p.height;
    last = -1;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            if (*p.pixelAt(x, y) != background) {
                first = std::min(first, y);
                last = std::max(last, y);
            }
    return last < 0 ? 0 : last - first + 1;
}

// Blends into an opaque picture leave its alpha byte undefined: colours compare without it.
uint32_t rgb(uint32_t argb) {
    return argb & 0x00FFFFFFu;
}

TEST(CurveGenerators, GiveTheirValuesPerColumn) {
    ExponentialCurveGenerator exponential;
    exponential.w = 100;
    exponential.prepare();
    EXPECT_FALSE(exponential.dirty);
    EXPECT_NEAR(exponential.value(0), 0.0115f, 0.00005f);
    EXPECT_NEAR(exponential.value(50), 0.938f, 0.001f);
    EXPECT_NEAR(exponential.value(100), 0.9960f, 0.00005f);
    for (int32_t x = 1; x <= 100; ++x)
        EXPECT_GE(exponential.value(x), exponential.value(x - 1)) << x;

    AffineCurveGenerator affine;
    affine.w = 40;
    affine.prepare();
    EXPECT_FLOAT_EQ(affine.value(40), 1.0f);
    EXPECT_FLOAT_EQ(affine.value(10), 0.25f);
    // A new width counts once the generator is marked dirty again.
    affine.w = 80;
    affine.prepare();
    EXPECT_FLOAT_EQ(affine.value(80), 2.0f);
    affine.dirty = true;
    affine.prepare();
    EXPECT_FLOAT_EQ(affine.value(80), 1.0f);

    std::vector<float> columns = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    BufferedCurveGenerator buffered(&columns);
    buffered.w = 9;
    EXPECT_EQ(buffered.value(7), 7.0f);
    EXPECT_EQ(buffered.value(10), 0.0f) << "past the buffer";
    EXPECT_EQ(buffered.value(-1), 0.0f);

    PeriodicCurveGenerator periodic(buffered, 0.5f);
    const struct {
        int32_t x;
        float column;
    } periodicCases[] = {{0, 5}, {4, 9}, {5, 0}, {9, 4}, {10, 5}};
    for (const auto& c : periodicCases)
        EXPECT_EQ(periodic.value(c.x), c.column) << c.x;
}

TEST(LevelMapping, LineAndFillRows) {
    // bottom 20, top 4, height 4: level = g.
    const LevelMapping m = LevelMapping::of(0.0f, 1.0f, 20, 4, 4);
    EXPECT_FLOAT_EQ(m.lineY(0.5f), 18.0f);
    EXPECT_FLOAT_EQ(m.lineY(9.0f), 4.0f) << "never above the top";
    // The fill row rounds level · height - 0.5 with halves to the even neighbour.
    const struct {
        float g;
        int32_t row;
    } fills[] = {{0.0f, 20}, {0.5f, 18}, {0.625f, 18}, {0.75f, 18}, {1.0f, 16}, {9.0f, 4}};
    for (const auto& c : fills)
        EXPECT_EQ(m.fillY(c.g), c.row) << c.g;
    // Start and span: a value of 0.5 over start 0.5 and span 0.5 is the level 0.75.
    EXPECT_FLOAT_EQ(LevelMapping::of(0.5f, 0.5f, 20, 0, 8).lineY(0.5f), 14.0f);
}

TEST(CurveRoutines, AHorizontalLineCoversTwoRowsWithHalfCoveredEnds) {
    const auto pOwned = makePicture(40, 40);
    UIA::Picture& p = *pOwned;
    drawLine(p, 10.5f, 20.0f, 30.5f, 20.0f, *regionOf({{0, 0, 40, 40}}), false);
    int32_t first = 0, last = 0;
    EXPECT_EQ(touchedRows(p, first, last), 2);
    EXPECT_EQ(first, 19);
    for (int32_t x = 10; x < 30; ++x)
        EXPECT_EQ(rgb(*p.pixelAt(x, 19)), rgb(curveColour)) << x;
    // The ends: one half-covered pixel each, the far end left to the next segment.
    EXPECT_NE(*p.pixelAt(9, 20), background);
    EXPECT_NE(rgb(*p.pixelAt(9, 20)), rgb(curveColour));
    EXPECT_EQ(*p.pixelAt(9, 20), *p.pixelAt(30, 20));
    EXPECT_EQ(*p.pixelAt(8, 20), background);
    EXPECT_EQ(*p.pixelAt(31, 20), background);

    // The secondary colour, and a clip that keeps every pixel outside it.
    const auto qOwned = makePicture(40, 40);
    UIA::Picture& q = *qOwned;
    drawLine(q, 10.5f, 20.0f, 30.5f, 20.0f, *regionOf({{15, 0, 18, 40}}), true);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
            EXPECT_EQ(rgb(*q.pixelAt(x, y)),
                      rgb((x >= 15 && x < 18 && (y == 19 || y == 20)) ? secondaryCurveColour : background))
                << x << ", " << y;
}

TEST(CurveRoutines, APartialRepaintDrawsWhatAWholeOneDrawsThere) {
    ExponentialCurveGenerator curve;
    curve.w = 60;
    const LevelMapping m = LevelMapping::of(0.0f, 1.0f, 38, 2, 36);
    const auto wholeOwned = makePicture(80, 40);
    UIA::Picture& whole = *wholeOwned;
    const auto all = regionOf({{0, 0, 80, 40}});
    fillUnderCurve(whole, curve, m, 5, *all);
    drawCurve(whole, curve, m, 5, *all, false);

    // Three strips, then a single column (a play line passing), over the whole picture's pixels.
    const auto stripsOwned = makePicture(80, 40);
    UIA::Picture& strips = *stripsOwned;
    const auto three = regionOf({{0, 0, 21, 40}, {21, 0, 22, 40}, {22, 0, 80, 40}});
    fillUnderCurve(strips, curve, m, 5, *three);
    drawCurve(strips, curve, m, 5, *three, false);
    EXPECT_TRUE(samePixels(whole, strips));

    const auto columnOwned = makePicture(80, 40);
    UIA::Picture& column = *columnOwned;
    fillUnderCurve(column, curve, m, 5, *all);
    drawCurve(column, curve, m, 5, *all, false);
    const auto one = regionOf({{33, 0, 34, 40}});
    column.fillRect(33, 0, 1, 40, background);
    fillUnderCurve(column, curve, m, 5, *one);
    drawCurve(column, curve, m, 5, *one, false);
    EXPECT_TRUE(samePixels(whole, column));
}

TEST(CurveRoutines, FillsReachTheBottomRowAndSkipRegionsTheCurveMisses) {
    AffineCurveGenerator ramp;
    ramp.w = 20;
    const LevelMapping m = LevelMapping::of(0.0f, 0.5f, 30, 0, 20);
    const auto pOwned = makePicture(30, 40);
    UIA::Picture& p = *pOwned;
    fillUnderCurve(p, ramp, m, 4, *regionOf({{0, 0, 30, 40}}));
    for (int32_t x = 4; x <= 24; ++x) {
        const int32_t top = m.fillY(ramp.value(x - 4));
        EXPECT_EQ(*p.pixelAt(x, top - 1), background) << x;
        EXPECT_NE(*p.pixelAt(x, top), background) << x;
        EXPECT_NE(*p.pixelAt(x, 30), background) << x;
        EXPECT_EQ(*p.pixelAt(x, 31), background) << x;
    }
    EXPECT_EQ(*p.pixelAt(3, 30), background);
    EXPECT_EQ(*p.pixelAt(25, 30), background);

    // Rows above the highest level (30 - 0.5 · 20 = row 20) hold nothing of this curve.
    const auto aboveOwned = makePicture(30, 40);
    UIA::Picture& above = *aboveOwned;
    drawCurve(above, ramp, m, 4, *regionOf({{0, 0, 30, 15}}), false);
    fillUnderCurve(above, ramp, m, 4, *regionOf({{0, 0, 30, 15}}));
    int32_t first = 0, last = 0;
    EXPECT_EQ(touchedRows(above, first, last), 0);

    // Under a line: down to the row above the bottom limit, nothing when that limit is above the clip.
    const auto lineOwned = makePicture(30, 40);
    UIA::Picture& line = *lineOwned;
    fillUnderLine(line, 0, 10, 20, 30, 35, *regionOf({{0, 0, 30, 40}}));
    EXPECT_NE(*line.pixelAt(0, 34), background);
    EXPECT_EQ(*line.pixelAt(0, 35), background);
    EXPECT_NE(*line.pixelAt(0, 10), background);
    EXPECT_EQ(*line.pixelAt(0, 9), background);
    EXPECT_EQ(*line.pixelAt(21, 34), background);
    const auto noneOwned = makePicture(30, 40);
    UIA::Picture& none = *noneOwned;
    fillUnderLine(none, 0, 10, 20, 30, 5, *regionOf({{0, 10, 30, 40}}));
    EXPECT_EQ(touchedRows(none, first, last), 0);
}

class ShapeControls : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        loaded = loadStaticTables(std::filesystem::path(OV_SHARE_DIR) / "Orvalis" / "Halvion");
    }
    static void TearDownTestSuite() { releaseStaticTables(); }
    void SetUp() override { ASSERT_TRUE(loaded && performerShapeCount() > 0); }
    static bool loaded;
};
bool ShapeControls::loaded = false;

TEST_F(ShapeControls, ALevelOfZeroDrawsTheCurveFlatOnTheBottomLine) {
    ShapeControl control;
    control.setRect({10, 10, 50, 40});
    control.steps = 1000;
    control.setShapeIndex(0);
    ASSERT_EQ(control.samples().size(), 40u);
    control.setValue(0.0f);
    const auto pOwned = makePicture(60, 50);
    UIA::Picture& p = *pOwned;
    control.paint(p, *regionOf({{10, 10, 50, 40}}));
    int32_t first = 0, last = 0;
    touchedRows(p, first, last);
    // The line about row 39 (bottom - 1) reaches a row either way, clipped to the control.
    EXPECT_GE(first, 38);
    EXPECT_EQ(last, 39);
    ASSERT_TRUE(control.curveEnds().hasStart && control.curveEnds().hasEnd);
    EXPECT_FLOAT_EQ(control.curveEnds().start.x, 10.5f);
    EXPECT_FLOAT_EQ(control.curveEnds().start.y, 39.0f);
    EXPECT_FLOAT_EQ(control.curveEnds().end.x, 48.5f);

    // At full level the shape spans the control's height.
    control.setValue(1.0f);
    const auto fullOwned = makePicture(60, 50);
    UIA::Picture& full = *fullOwned;
    control.paint(full, *regionOf({{10, 10, 50, 40}}));
    EXPECT_GT(touchedRows(full, first, last), 10);

    // An index beyond the list keeps the samples; a resize resamples at the new width.
    control.setShapeIndex(performerShapeCount() + 5);
    EXPECT_EQ(control.samples().size(), 40u);
    control.setRect({10, 10, 30, 40});
    control.onHostChanged();
    EXPECT_EQ(control.samples().size(), 40u) << "the index is still outside the list";
    control.setShapeIndex(1);
    EXPECT_EQ(control.samples().size(), 20u);
}

TEST_F(ShapeControls, AShapeSwitchWithoutAShapeDrawsNothingEvenWhenOn) {
    ShapeSwitch thumbnail;
    thumbnail.setRect({0, 0, 30, 30});
    thumbnail.setBackgroundKind(ZGL::DETAIL::PanelItem::NoPanel);
    thumbnail.setShapeIndex(-1);
    thumbnail.setValue(1);
    const auto pOwned = makePicture(30, 30);
    UIA::Picture& p = *pOwned;
    thumbnail.paint(p, *regionOf({{0, 0, 30, 30}}));
    int32_t first = 0, last = 0;
    EXPECT_EQ(touchedRows(p, first, last), 0);

    // With a shape: the curve, and while on the outline in the curve colour.
    thumbnail.setShapeIndex(0);
    EXPECT_EQ(thumbnail.samples().size(), 30u);
    thumbnail.paint(p, *regionOf({{0, 0, 30, 30}}));
    EXPECT_EQ(rgb(*p.pixelAt(0, 0)), rgb(curveColour));
    EXPECT_EQ(rgb(*p.pixelAt(29, 28)), rgb(curveColour)) << "the outline is one row short of the height";
    EXPECT_EQ(rgb(*p.pixelAt(29, 0)), rgb(curveColour));
    // Margins leave no room: no samples.
    thumbnail.setRect({0, 0, 30, 4});
    thumbnail.setShapeIndex(0);
    EXPECT_TRUE(thumbnail.samples().empty());
}

TEST(StepAmountControl, AFullValueDrawsItsLineOnePixelBelowTheTop) {
    const struct {
        float value;
        int32_t firstFillRow;
    } cases[] = {{1.0f, 12}, {0.0f, 40}, {0.5f, 26}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        StepAmountControl step;
        step.setRect({5, 10, 25, 40});
        step.steps = 1000;
        step.setValue(c.value);
        const auto pOwned = makePicture(30, 50);
        UIA::Picture& p = *pOwned;
        step.paint(p, *regionOf({{5, 10, 25, 40}}));
        // The fill starts at truncate(y) + 1, y = (bottom - 1) - value · (height - 2), and is width - 1 wide.
        EXPECT_NE(*p.pixelAt(5, std::min(c.firstFillRow, 39)), background);
        EXPECT_EQ(*p.pixelAt(5, c.firstFillRow - 3), background) << "above the line";
        EXPECT_EQ(*p.pixelAt(24, 39), background);
        int32_t first = 0, last = 0;
        touchedRows(p, first, last);
        EXPECT_GE(first, 10) << "nothing above the control";
        if (c.value == 1.0f) {
            // y = 11: the line covers rows 10 and 11.
            EXPECT_EQ(first, 10);
            EXPECT_EQ(rgb(*p.pixelAt(12, 11)), rgb(curveColour));
        }
    }
}

TEST(ADShapeSelect, DrawsAttackAndDecayInsideItsRectangle) {
    // A 51-pixel graph (w = 50): a time of 1 is 10 pixels.
    const GP::Rect area{10, 10, 61, 40};
    const struct {
        const char* what;
        float attack, decay;
        int32_t attackEnd;
    } cases[] = {{"the defaults", 1.0f, 2.0f, 21},
                 {"no attack", 0.0f, 2.0f, 11},
                 {"no decay", 1.0f, 0.0f, 21},
                 {"an endless decay", 2.0f, ADShapeSelect::infiniteDecay, 31}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ADShapeSelect graph;
        EXPECT_EQ(graph.attackDisplay(), 1.0f);
        EXPECT_EQ(graph.decayDisplay(), 2.0f);
        graph.setRect(area);
        graph.setAttackDisplay(c.attack);
        graph.setDecayDisplay(c.decay);
        const auto owned = makePicture(80, 60);
        UIA::Picture& p = *owned;
        graph.paint(p, *regionOf({{0, 0, 80, 60}}));
        for (int32_t y = 0; y < 60; ++y) {
            for (int32_t x = 0; x < 80; ++x) {
                if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) {
                    ASSERT_EQ(*p.pixelAt(x, y), background) << "outside at " << x << ", " << y;
                }
            }
        }
        if (c.attack == 0.0f) {
            // A vertical line at the left edge from the top row to bottom - 2.
            for (int32_t y = area.top; y <= area.bottom - 2; ++y)
                EXPECT_EQ(rgb(*p.pixelAt(area.left, y)), rgb(curveColour)) << y;
            EXPECT_EQ(*p.pixelAt(area.left, area.bottom - 1), background);
        } else {
            // The attack's line reaches its top near the end of the attack.
            EXPECT_NE(*p.pixelAt(c.attackEnd - 1, area.top + 1), background);
        }
        if (c.decay == 0.0f) {
            for (int32_t y = area.top + 1; y <= area.bottom - 2; ++y)
                EXPECT_EQ(rgb(*p.pixelAt(c.attackEnd, y)), rgb(curveColour)) << y;
        } else if (c.decay < 0.0f) {
            // Held at the top to the right edge, filled below.
            for (int32_t x = c.attackEnd; x < area.right; ++x) {
                EXPECT_EQ(rgb(*p.pixelAt(x, area.top)), rgb(curveColour)) << x;
                EXPECT_NE(*p.pixelAt(x, area.bottom - 1), background) << x;
            }
        } else {
            // The decay ends at the bottom 20 pixels after the attack; right of it the graph is empty.
            EXPECT_EQ(*p.pixelAt(c.attackEnd + 25, area.top + 15), background);
            EXPECT_NE(*p.pixelAt(c.attackEnd + 2, area.bottom - 1), background);
        }
    }
}

TEST_F(ShapeControls, AreBuiltByTheirClassNames) {
    registerPanelClasses();
    const struct {
        const char* name;
        const std::type_info& type;
    } cases[] = {{"ADShapeSelect", typeid(ADShapeSelect)},
                 {"EnvelopeADSRDisplayControl", typeid(EnvelopeADSRDisplayControl)},
                 {"ShapeControl", typeid(ShapeControl)},
                 {"ShapeSwitch", typeid(ShapeSwitch)},
                 {"StepAmountControl", typeid(StepAmountControl)}};
    for (const auto& c : cases) {
        std::unique_ptr<ZGL::Control> control(ZGL::createControl(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(typeid(*control), c.type) << c.name;
    }
}

} // namespace
} // namespace OV::HALVION::TESTS
