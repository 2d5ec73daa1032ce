// The key-tracking curve display without a window: its mouse edits become the editor views' key-curve
// edits, addressed to the curve they hit, with the values the drag, the double-click and the right-click
// give; the display draws the views' copies and holds no curve of its own.
#include "synth/panels/FormBase_HALVION.h"
#include "synth/panels/PiecewiseLinearCurveControl_HALVION.h"
#include "synth/panels/tests/FixedEditorViews.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace OV::HALVION {
namespace {

using Control = PiecewiseLinearCurveControl;
using Record = FixedEditorViews::KeyCurveEditRecord;

KeyCurveState curveOf(std::initializer_list<KeyCurveState::Point> points) {
    KeyCurveState c;
    for (const KeyCurveState::Point& p : points)
        c.points[c.pointCount++] = p;
    return c;
}

const KeyCurveState identity =
    curveOf({{0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 0.5f}, {0.75f, 0.75f}, {1.0f, 1.0f}});

std::string text(const KeyCurveKey& key, const KeyCurveEdit& e) {
    return (key.pitch ? "pitch " : "filter ") + std::to_string(key.index) + ": kind " +
           std::to_string(int(e.kind)) + " index " + std::to_string(e.index) + " x " + std::to_string(e.x) +
           " y " + std::to_string(e.y) + (e.atStart ? " start" : "");
}

// The display as the key-tracking form places it (plot 378 x 130 pixels at 25, 28), showing the pitch
// view's user curve or, with `filter`, filter set 1's two curves.
class KeyCurveDisplay : public ::testing::Test {
protected:
    KeyCurveDisplay() {
        control.setRect(GP::Rect{0, 22, 428, 164});
        views.keyCurves[0] = identity;
        control.setViews(&views);
        control.setDisplayMode(Control::curvesMode);
        control.setCurveA(KeyCurveKey::pitchCurve());
        control.updatePointPixels();
    }
    void showFilterSet(const KeyCurveState& a, const KeyCurveState& b) {
        views.keyCurves[1] = a;
        views.keyCurves[2] = b;
        control.setCurveA(KeyCurveKey::filterCurve(0));
        control.setCurveB(KeyCurveKey::filterCurve(1));
        control.updatePointPixels();
    }
    void mouse(uint32_t event, int32_t button, int32_t action, Control::PixelPoint at,
               uint32_t modifiers = 0) {
        UIA::MouseEventData m;
        m.x = at.x;
        m.y = at.y;
        m.modifiers = modifiers;
        m.buttonOrDelta = button;
        m.actionOrVertical = action;
        control.handleEvent(event, &m);
    }
    void press(Control::PixelPoint at, uint32_t modifiers = 0) {
        mouse(UIA::EventId::mouseButton, FormBase::leftButton, FormBase::pressAction, at, modifiers);
    }
    void moveTo(Control::PixelPoint at, uint32_t modifiers = 0) {
        mouse(UIA::EventId::mouseMove, 0, 0, at, modifiers);
    }
    void release(Control::PixelPoint at) {
        mouse(UIA::EventId::mouseButton, FormBase::leftButton, FormBase::releaseAction, at);
    }
    void doubleClick(Control::PixelPoint at) {
        mouse(UIA::EventId::mouseButton, FormBase::leftButton, FormBase::doubleClickAction, at);
    }
    void rightClick(Control::PixelPoint at) {
        mouse(UIA::EventId::mouseButton, FormBase::rightButton, FormBase::pressAction, at);
    }
    Control::PixelPoint at(float x, float y) const { return control.pixelOf(x, y); }
    Control::PixelPoint leftEndAt(float y) const {
        return {control.rect.left + control.endZoneWidth / 2, control.pixelOf(0.0f, y).y};
    }
    static Control::PixelPoint offset(Control::PixelPoint p, int32_t dx, int32_t dy) {
        return {p.x + dx, p.y + dy};
    }
    // The edits made, each against the one expected: the same curve, kind, index and end, values within
    // a float's rounding of the pixel arithmetic.
    void expectEdits(const std::vector<Record>& expected) const {
        ASSERT_EQ(views.keyCurveEdits.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const Record& got = views.keyCurveEdits[i];
            const Record& want = expected[i];
            SCOPED_TRACE(text(got.key, got.edit) + " against " + text(want.key, want.edit));
            EXPECT_EQ(got.key, want.key);
            EXPECT_EQ(got.edit.kind, want.edit.kind);
            EXPECT_EQ(got.edit.index, want.edit.index);
            EXPECT_EQ(got.edit.atStart, want.edit.atStart);
            EXPECT_NEAR(got.edit.x, want.edit.x, 1e-5f);
            EXPECT_NEAR(got.edit.y, want.edit.y, 1e-5f);
        }
    }

    FixedEditorViews views;
    Control control;
    static constexpr KeyCurveKey pitch = KeyCurveKey::pitchCurve();
};

TEST_F(KeyCurveDisplay, DrawsTheViewsCopyOfTheShownCurves) {
    EXPECT_EQ(control.countA, 5);
    EXPECT_EQ(control.countB, 0);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(control.pixelsA[i].x, at(identity.points[i].x, 0.0f).x) << i;
        EXPECT_EQ(control.pixelsA[i].y, at(0.0f, identity.points[i].y).y) << i;
    }
    // The next read shows what the views give then.
    views.keyCurves[0] = curveOf({{0.0f, 0.3f}, {0.5f, 0.9f}, {1.0f, 0.1f}});
    control.updatePointPixels();
    EXPECT_EQ(control.countA, 3);
    EXPECT_EQ(control.pixelsA[1].y, at(0.5f, 0.9f).y);
    // A curve the views do not have (no engine) shows no points and takes no edit.
    views.keyCurves[0].reset();
    control.updatePointPixels();
    EXPECT_EQ(control.countA, 0);
    press(at(0.5f, 0.9f));
    moveTo(offset(at(0.5f, 0.9f), 0, -10));
    rightClick(at(0.3f, 0.3f));
    EXPECT_TRUE(views.keyCurveEdits.empty());
}

TEST_F(KeyCurveDisplay, ADragMovesThePointWithinItsNeighboursAndAnEndTiltsTheCurve) {
    // 13 pixels up is 0.1 of the plot's height; 400 pixels right would pass point 3, so x stops a key
    // step before it.
    press(at(0.5f, 0.5f));
    moveTo(offset(at(0.5f, 0.5f), 0, -13));
    moveTo(offset(at(0.5f, 0.5f), 400, -13));
    release(offset(at(0.5f, 0.5f), 400, -13));
    // The left end, 26 pixels up: 0.2.
    press(leftEndAt(0.0f));
    moveTo(offset(leftEndAt(0.0f), 0, -26));
    release(offset(leftEndAt(0.0f), 0, -26));
    // Point 0 keeps x 0 wherever it is dragged.
    press(at(0.0f, 0.0f));
    moveTo(offset(at(0.0f, 0.0f), 50, -13));
    release(offset(at(0.0f, 0.0f), 50, -13));
    expectEdits({{pitch, KeyCurveEdit::movePointOf(2, 0.5f, 0.6f)},
                 {pitch, KeyCurveEdit::movePointOf(2, 0.75f - 1.0f / 128.0f, 0.6f)},
                 {pitch, KeyCurveEdit::moveEndOf(true, 0.2f)},
                 {pitch, KeyCurveEdit::movePointOf(0, 0.0f, 0.1f)}});
}

TEST_F(KeyCurveDisplay, ShiftDragsATenthAsFastAndAltKeepsTheX) {
    const float h = float(control.plotHeight()), w = float(control.plotWidth());
    const Control::PixelPoint from = at(0.25f, 0.25f);
    press(from, UIA::Modifier::shift);
    moveTo(offset(from, 0, -20), UIA::Modifier::shift);
    // Shift let go: the drag goes on from there at full speed, without a jump.
    moveTo(offset(from, 0, -21));
    moveTo(offset(from, 10, -31));
    release(offset(from, 10, -31));
    const float fine = 0.25f + 20.0f / h * 0.1f;
    press(at(0.75f, 0.75f), UIA::Modifier::alt);
    moveTo(offset(at(0.75f, 0.75f), 30, -13), UIA::Modifier::alt);
    release(offset(at(0.75f, 0.75f), 30, -13));
    expectEdits({{pitch, KeyCurveEdit::movePointOf(1, 0.25f, fine)},
                 {pitch, KeyCurveEdit::movePointOf(1, 0.25f, fine + 0.1f / h)},
                 {pitch, KeyCurveEdit::movePointOf(1, 0.25f + 10.0f / w, fine + 0.1f / h + 10.0f / h)},
                 {pitch, KeyCurveEdit::movePointOf(3, 0.75f, 0.85f)}});
}

TEST_F(KeyCurveDisplay, DoubleAndRightClicksSendTheirEditsToTheCurveHit) {
    const KeyCurveState flat = curveOf({{0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}});
    showFilterSet(identity, flat);
    const KeyCurveKey a = KeyCurveKey::filterCurve(0), b = KeyCurveKey::filterCurve(1);
    struct Case {
        const char* name;
        bool right;
        Control::PixelPoint where;
        std::vector<Record> edits;
    };
    const Case cases[] = {
        {"double-click on an inner point: every level at its y",
         false,
         at(0.25f, 0.25f),
         {{a, KeyCurveEdit::allLevelsOf(0.25f)}}},
        {"double-click on the first curve's left end: the ramp",
         false,
         leftEndAt(0.0f),
         {{a, KeyCurveEdit::linear()}}},
        {"double-click on the second curve's point: its level",
         false,
         at(0.5f, 0.0f),
         {{b, KeyCurveEdit::allLevelsOf(0.0f)}}},
        {"right-click on point 2 of the first curve", true, at(0.5f, 0.5f), {{a, KeyCurveEdit::removeOf(2)}}},
        {"right-click on point 0 removes nothing", true, at(0.0f, 0.0f), {}},
        {"right-click in the open, nearer the first curve",
         true,
         at(0.625f, 0.5f),
         {{a, KeyCurveEdit::insertOf(0.625f, 0.5f)}}},
        {"right-click in the open, nearer the second curve",
         true,
         at(0.625f, 0.1f),
         {{b, KeyCurveEdit::insertOf(0.625f, 0.1f)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        views.keyCurveEdits.clear();
        if (c.right)
            rightClick(c.where);
        else
            doubleClick(c.where);
        // The pixel grid rounds the click: the inserted point lies within a pixel of the place meant.
        if (!c.edits.empty() && c.edits[0].edit.kind == KeyCurveEdit::Kind::insertPoint) {
            ASSERT_EQ(views.keyCurveEdits.size(), 1u);
            EXPECT_EQ(views.keyCurveEdits[0].key, c.edits[0].key);
            EXPECT_NEAR(views.keyCurveEdits[0].edit.x, c.edits[0].edit.x, 1.0f / float(control.plotWidth()));
            EXPECT_NEAR(views.keyCurveEdits[0].edit.y, c.edits[0].edit.y, 1.0f / float(control.plotHeight()));
            continue;
        }
        expectEdits(c.edits);
    }
}

TEST_F(KeyCurveDisplay, OtherDisplayModesTakeNoEdits) {
    for (int32_t mode : {Control::offPitchMode, Control::offFilterMode, Control::linearMode}) {
        control.setDisplayMode(mode);
        press(at(0.5f, 0.5f));
        moveTo(offset(at(0.5f, 0.5f), 0, -13));
        release(offset(at(0.5f, 0.5f), 0, -13));
        doubleClick(at(0.5f, 0.5f));
        rightClick(at(0.625f, 0.3f));
    }
    EXPECT_TRUE(views.keyCurveEdits.empty());
}

} // namespace
} // namespace OV::HALVION
