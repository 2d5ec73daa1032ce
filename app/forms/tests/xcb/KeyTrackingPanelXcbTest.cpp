// The key-tracking page over the product's instrument, driven as a user drives it: the rows pick off,
// the linear mapping or the user curve (in the filter view the two sets) and the display shows what
// they picked; the mouse drags, tilts, flattens, resets, inserts and removes the curves' points with
// the read-outs and handles following; the engine takes each edit at its next block, so a curve made
// flat plays two keys at one pitch; and the page and its rows look as their records say.
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "testing/editor/PanelAloneFixture.h"

#include "synth/engine/KeyTracker_HALVION.h"
#include "synth/modules/PiecewiseLinearCurve_DSP.h"
#include "synth/panels/CurveDrawing_HALVION.h"
#include "synth/panels/KTRSubform_HALVION.h"
#include "synth/panels/PiecewiseLinearCurveControl_HALVION.h"
#include "testing/GuiFormWindow.h"
#include "testing/GuiTestHarness.h"
#include "testing/SoundMeasure.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <QWindow>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

using Curve = PiecewiseLinearCurveControl;
using Point = PiecewiseLinearCurve::Point;

// Control ids inside a row form, as findControl takes them. The pitch view labels the first two
// Linear and User, the filter view Set 1 and Set 2.
constexpr int32_t setOne = 125, setTwo = 126, off = 127;

// The helpers work on two sides: mouse and keys go in through the window at screen positions,
// while the curves and modes are read from, or preset in, the instrument's engine. A preset made
// straight in the engine's curve needs refreshShown() before pixels or handles are compared, and
// an edit or a switch needs a rendered block before the playing side is compared.
class KeyTrackingPanelXcb : public PanelAloneFixture<KTRSubform> {
protected:
    void SetUp() override {
        PanelAloneFixture<KTRSubform>::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it is
        // checked here before page and shown are used.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NE(page->curve, nullptr) << "the curve display is registered and found";
        for (KTRSourceSubform* row : page->rows)
            ASSERT_NE(row, nullptr) << "the rows are registered and found";
        page->setMode(KTRSubform::pitchView);
        refreshShown();
    }
    // Refreshes the page first and ticks its window second. The default flag takes in changed
    // settings; the play line test passes 0 and the look test passes refreshEverything.
    void refreshShown(uint32_t flags = refreshSettings) {
        page->refresh(flags);
        shown->tick();
    }
    Curve& display() const { return *page->curve; }
    // The cast is unchecked and rests on the second argument: true asks for the pitch tracker,
    // which has the single curve, and false for the filter tracker, which has an array of them.
    PiecewiseLinearCurve& userCurve() const {
        return *static_cast<PitchKeyTracker*>(
                    HalvionInstrumentTestProbe::engine(*instrument).keyTracker(0, true))
                    ->curve;
    }
    // k counts through both sets: Set 2 shows curves 2 and 3 as its first and second curve.
    PiecewiseLinearCurve& filterCurve(int32_t k) const {
        return *static_cast<FilterKeyTracker*>(
                    HalvionInstrumentTestProbe::engine(*instrument).keyTracker(0, false))
                    ->curves[k];
    }
    // The user curve of the pitch view, shown and at its five-point identity.
    void showUserCurve() {
        // The reset comes before the click and the refresh, so the display and the handles are
        // laid out from the identity points and pointOnScreen() hits them.
        userCurve().resetToIdentity();
        chooseSource(0, setTwo);
        refreshShown();
        ASSERT_EQ(display().displayMode, Curve::curvesMode);
    }
    using PanelAloneFixture<KTRSubform>::onScreen;
    // The using line above is needed because declaring this overload would otherwise hide the
    // base's overload by x and y, which this one calls.
    QPoint onScreen(Curve::PixelPoint p) const { return onScreen(p.x, p.y); }
    // x and y are in curve units, 0 to 1, with y growing upwards; the result is a screen position
    // for the mouse helpers.
    QPoint pointOnScreen(float x, float y) const { return onScreen(display().pixelOf(x, y)); }
    // Clicks the middle of a row's switch as a user would. It ticks the window but does not
    // refresh the page, so callers refresh before they look at the display.
    void chooseSource(int32_t row, int32_t switchId) {
        const ZGL::Control* frame = page->findControl(KTRSubform::rowIds[row]);
        const ZGL::Control* s = page->rows[row]->findControl(switchId);
        ASSERT_TRUE(frame != nullptr && s != nullptr);
        // The switch's rectangle is relative to its row form, so the place of the row's frame on
        // the page is added to its centre.
        click(onScreen(frame->rect.left + (s->rect.left + s->rect.right) / 2,
                       frame->rect.top + (s->rect.top + s->rect.bottom) / 2));
        shown->tick();
    }
    // The key stays down until a second call with false. The sync and the settling let the key
    // change arrive before the next mouse event, which is what a modifier test depends on.
    void withKey(unsigned long keysym, bool down) {
        input.key(input.keycodeOf(keysym), down);
        input.sync();
        settle(60);
    }
    // Hides the base helper of the same name to add a tick, so the window has caught up before a
    // test reads the curve.
    void doubleClick(QPoint at) {
        EditorFixture::doubleClick(at);
        shown->tick();
    }
    // Copies the points through point(), the side that holds an edit at once, so the result stays
    // as it was when later edits change the curve.
    std::vector<Point> points(const PiecewiseLinearCurve& c) const {
        std::vector<Point> out;
        for (int32_t i = 0; i < c.pointCount(); ++i)
            out.push_back(c.point(i));
        return out;
    }
    // c is 0 for the handles of the first shown curve and 1 for those of the second.
    int32_t visibleHandles(int32_t c) const {
        int32_t n = 0;
        for (const ZGL::SwitchControl* h : page->pointHandles[c])
            n += h->visible ? 1 : 0;
        return n;
    }
    // The grab starts at the window's origin and has the page's size, so page coordinates such as
    // plotLeft() or a marker's position index the image directly.
    QImage grabPage() {
        shown->tick();
        return TESTING::settledGrab(shown->windowId(), QRect(0, 0, page->size.width, page->size.height));
    }
    // The brightest pixel of a column between two rows: the curve's line at that column.
    static int brightestRow(const QImage& image, int x, int top, int bottom) {
        // Starting below any grey value makes the first row count, and the strict comparison keeps
        // the topmost of equally bright rows. The bottom row is excluded, and an empty range gives
        // back top.
        int best = top, level = -1;
        for (int y = top; y < bottom; ++y) {
            const int v = qGray(image.pixel(x, y));
            if (v > level) level = v, best = y;
        }
        return best;
    }
};

TEST_F(KeyTrackingPanelXcb, PitchViewShowsTheDiagonalTheUserCurveWithHandlesOrTheOffLine) {
    struct Case {
        const char* name;
        int32_t switchId;
        int32_t displayMode;
        int32_t handles;
        int32_t trackerMode;
    };
    // Five handles are the five points of the identity curve; the diagonal and the off line have
    // no points to drag, so they show none.
    const Case cases[] = {{"Linear", setOne, Curve::linearMode, 0, KeyTracker::modeFollow},
                          {"User", setTwo, Curve::curvesMode, 5, KeyTracker::modeCurve},
                          {"Off", off, Curve::offPitchMode, 0, KeyTracker::modeFixed}};
    userCurve().resetToIdentity();
    // A bend in the user curve tells it from the diagonal.
    userCurve().setPoint(2, 0.5f, 0.8f);
    EXPECT_EQ(page->setSwitches[1]->text(), "Linear");
    EXPECT_EQ(page->setSwitches[2]->text(), "User");
    EXPECT_EQ(page->rowNames[3]->item.text, "M OSC");
    const Curve& c = display();
    const int x0 = c.plotLeft(), y0 = c.plotTop(), w = c.plotWidth(), h = c.plotHeight();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        chooseSource(0, k.switchId);
        refreshShown();
        EXPECT_EQ(c.displayMode, k.displayMode);
        EXPECT_EQ(visibleHandles(0), k.handles);
        EXPECT_EQ(visibleHandles(1), 0);
        // The end handles come and go with the point handles, since they too edit the user curve.
        for (const ZGL::SwitchControl* e : page->endHandles[0])
            EXPECT_EQ(e->visible, k.handles > 0);
        for (int32_t s = 0; s < 3; ++s)
            EXPECT_EQ(page->setSwitches[s]->value, KTRSourceSubform::switchIds[s] == k.switchId ? 1u : 0u);
        // The tracker's live mode is compared after a block has run, because the engine takes the
        // choice over there and not at the click.
        render(1);
        EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).keyTracker(0, true)->liveMode.load(),
                  k.trackerMode)
            << "at the next block";

        const QImage image = grabPage();
        TESTING::keep(image, std::string("key-tracking/pitch-") + k.name);
        // Where the line runs at three columns: the diagonal, the user curve (between its points, whose
        // handles cover the line) or the flat line.
        for (float x : {0.25f, 0.5f, 0.75f}) {
            float expected = c.offLevel;
            if (k.displayMode == Curve::linearMode) expected = x;
            if (k.displayMode == Curve::curvesMode) {
                // A step of 0.0625 is a quarter of the way to the next point. At 0.3125 the bent
                // curve gives 0.25 + 0.55 / 4 = 0.3875 where the diagonal gives 0.3125, so the
                // wrong line would be about 10 pixels off in a 130-pixel plot.
                x += 0.0625f;
                expected = userCurve().evaluateEdited(x);
            }
            // Rows count downwards and curve values upwards, hence 1 - expected. The off line, for
            // instance, lies 0.53125 * 130, about 69 rows, below the top of the plot.
            const int row = brightestRow(image, x0 + int(float(w) * x), y0, y0 + h);
            EXPECT_NEAR(row, y0 + (1.0f - expected) * float(h), 2.0) << x;
        }
    }
    // The flat line of tracking that is off lies at 0.46875 of the height.
    EXPECT_FLOAT_EQ(c.offLevel, 0.46875f);
}

TEST_F(KeyTrackingPanelXcb, HandlesSitOnThePointsAndFollowADrag) {
    showUserCurve();
    const Curve& c = display();
    for (int32_t i = 0; i < 5; ++i) {
        const Curve::PixelPoint p = c.pixelsA[i];
        const GP::Rect r = page->pointHandles[0][i]->rect;
        // A handle is centred on its point, so its left and top edges lie half a handle's width
        // before the point's pixel.
        EXPECT_EQ(r.left + page->handleHalfWidth, p.x) << i;
        EXPECT_EQ(r.top + page->handleHalfWidth, p.y) << i;
    }
    const QPoint from = pointOnScreen(0.5f, 0.5f);
    press(from);
    // The button stays down here, so the lit handle can be read in the middle of a drag. 13 pixels
    // up in a 130-pixel plot are 0.1, from 0.5 to 0.6.
    moveTo(from - QPoint(0, 13));
    shown->tick();
    EXPECT_EQ(page->pointHandles[0][2]->value, 1u) << "the dragged point's handle is lit";
    EXPECT_EQ(page->pointHandles[0][2]->rect.top + page->handleHalfWidth, c.pixelOf(0.5f, 0.6f).y);
    release(from - QPoint(0, 13));
    shown->tick();
    EXPECT_EQ(page->pointHandles[0][2]->value, 0u);
    // -1 stands for no point being dragged.
    EXPECT_EQ(page->draggedPoint, -1);
}

TEST_F(KeyTrackingPanelXcb, ShiftDragsATenthAsFastAndLettingGoOfShiftDoesNotJump) {
    showUserCurve();
    const float h = float(display().plotHeight());
    const QPoint from = pointOnScreen(0.5f, 0.5f);
    moveTo(from);
    // Shift goes down before the press, so the whole first part of the drag runs at the fine rate.
    withKey(XK_Shift_L, true);
    press(from);
    for (int i = 1; i <= 20; ++i)
        moveTo(from - QPoint(0, i));
    const float fine = userCurve().point(2).y;
    // 20 pixels at a tenth: 20 / 130 * 0.1 is about 0.0154, so the point stands near 0.5154.
    EXPECT_NEAR(fine, 0.5f + 20.0f / h * 0.1f, 1e-4f);
    // Shift is let go with the mouse button still held. Measuring the whole way from the press at
    // full speed would now throw the point to 0.5 + 21 / 130, about 0.66.
    withKey(XK_Shift_L, false);
    moveTo(from - QPoint(0, 21));
    // The first move after Shift is up still counts a tenth, less than 0.001; it is from the move
    // after it that the pointer's full distance counts.
    EXPECT_NEAR(userCurve().point(2).y, fine + 1.0f / h * 0.1f, 1e-4f) << "no jump where Shift was let go";
    for (int i = 22; i <= 31; ++i)
        moveTo(from - QPoint(0, i));
    release(from - QPoint(0, 31));
    // The last ten pixels add 10 / 130, about 0.077, on top of the fine part, which ends the drag
    // near 0.593.
    EXPECT_NEAR(userCurve().point(2).y, fine + 1.0f / h * 0.1f + 10.0f / h, 1e-4f)
        << "full speed from there on";
    EXPECT_NEAR(userCurve().point(2).x, 0.5f, 1e-6f);
}

TEST_F(KeyTrackingPanelXcb, AltKeepsTheDraggedPointsX) {
    showUserCurve();
    const QPoint from = pointOnScreen(0.25f, 0.25f);
    moveTo(from);
    withKey(XK_Alt_L, true);
    // The drag goes sideways as well as up, so an x that stays at 0.25 shows Alt at work; the 26
    // pixels up still raise the point by 0.2 to 0.45.
    drag(from, from + QPoint(30, -26), 10);
    withKey(XK_Alt_L, false);
    EXPECT_FLOAT_EQ(userCurve().point(1).x, 0.25f);
    EXPECT_NEAR(userCurve().point(1).y, 0.25f + 26.0f / float(display().plotHeight()), 1e-4f);
    // Without Alt the same drag moves it sideways too, within its neighbours.
    drag(pointOnScreen(0.25f, userCurve().point(1).y),
         pointOnScreen(0.25f, userCurve().point(1).y) + QPoint(30, 0));
    // This drag starts from the point's height after the first one, because the press has to land
    // on the point where it now lies.
    EXPECT_NEAR(userCurve().point(1).x, 0.25f + 30.0f / float(display().plotWidth()), 1e-4f);
}

TEST_F(KeyTrackingPanelXcb, TheLeftEndUpTiltsTheCurveAndItsDoubleClickRestoresTheRamp) {
    showUserCurve();
    const Curve& c = display();
    // The end is taken hold of in the zone along the display's left edge, halfway across it and at
    // the height of the curve's left end.
    const QPoint end = onScreen(c.rect.left + c.endZoneWidth / 2, c.pixelOf(0.0f, 0.0f).y);
    // 26 pixels of a 130-pixel plot: 0.2.
    ASSERT_EQ(c.plotHeight(), 130);
    drag(end, end - QPoint(0, 26), 13);
    const std::vector<Point> p = points(userCurve());
    ASSERT_EQ(p.size(), 5u);
    EXPECT_NEAR(p[0].y, 0.2f, 1e-5f);
    // The lift fades linearly towards the right end, which stays at 1. With 0.2 at the left the
    // inner points go from 0.25, 0.5 and 0.75 to 0.4, 0.6 and 0.8.
    for (size_t i = 1; i + 1 < p.size(); ++i)
        EXPECT_NEAR(p[i].y, p[i].x + 0.2f * (1.0f - p[i].x), 1e-5f) << i;
    EXPECT_FLOAT_EQ(p[4].y, 1.0f);
    refreshShown();
    EXPECT_EQ(page->endHandles[0][0]->rect.top + page->endHandleHalfHeight, c.pixelOf(0.0f, 0.2f).y)
        << "the end handle follows the end";

    // The end has moved, so the double-click aims at its new height of 0.2. It brings back the
    // ramp through 0, 0.25, 0.5, 0.75 and 1, not just the end's own level.
    doubleClick(onScreen(c.rect.left + c.endZoneWidth / 2, c.pixelOf(0.0f, 0.2f).y));
    const std::vector<Point> ramp = points(userCurve());
    ASSERT_EQ(ramp.size(), 5u);
    for (size_t i = 0; i < ramp.size(); ++i) {
        EXPECT_FLOAT_EQ(ramp[i].x, float(i) / 4.0f) << i;
        EXPECT_FLOAT_EQ(ramp[i].y, float(i) / 4.0f) << i;
    }
}

TEST_F(KeyTrackingPanelXcb, RightClicksInsertInTheOpenAndNothingBetweenPointsAKeyStepApart) {
    showUserCurve();
    const Curve& c = display();
    // Points 2 and 3 a key step apart.
    userCurve().setPoint(3, 0.5f + 1.0f / 128.0f, 0.6f);
    refreshShown();
    struct Case {
        const char* name;
        QPoint at;
        int32_t count;
    };
    // The middle column between the two close points. The click's height of 0.3 is far below their
    // 0.5 and 0.6, so it hits neither handle and is refused for want of room between them.
    const int32_t betweenX = (c.pixelOf(0.5f, 0).x + c.pixelOf(0.5f + 1.0f / 128.0f, 0).x) / 2;
    // The cases share one curve and run in this order: the last one removes the point that the one
    // before it inserted, which takes the count from 6 back to 5. Point 0 and the left end leave
    // the count alone.
    const Case cases[] = {
        {"between the close points, clear of their handles", onScreen(betweenX, c.pixelOf(0, 0.3f).y), 5},
        {"on point 0", pointOnScreen(0.0f, 0.0f), 5},
        {"on the left end", onScreen(c.rect.left + 4, c.pixelOf(0, 0).y), 5},
        {"in the open", pointOnScreen(0.125f, 0.5f), 6},
        {"on the point just inserted", pointOnScreen(0.125f, 0.5f), 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Button 3 is the right mouse button in X11.
        click(k.at, 3);
        shown->tick();
        EXPECT_EQ(userCurve().pointCount(), k.count);
        EXPECT_EQ(visibleHandles(0), k.count);
    }
}

TEST_F(KeyTrackingPanelXcb, ReadOutsAndMarkersShowTheDraggedPoint) {
    showUserCurve();
    userCurve().setPoint(2, 0.5f, 0.25f);
    refreshShown();
    const Curve& c = display();
    const QPoint at = pointOnScreen(0.5f, 0.25f);
    // A press without a move is enough to show the read-outs and markers, and it leaves the point
    // where it was preset.
    press(at);
    shown->tick();
    // The read-outs show curve units times 128: 0.5 reads 64 and 0.25 reads 32.
    EXPECT_EQ(page->readoutX->item.text, "64");
    EXPECT_EQ(page->readoutY->item.text, "32");
    EXPECT_EQ(page->verticalMarker, c.pixelOf(0.5f, 0.25f).x);
    EXPECT_EQ(page->horizontalMarker, c.pixelOf(0.5f, 0.25f).y);
    const QImage image = grabPage();
    TESTING::keep(image, "key-tracking/markers");
    const QRgb marker = 0xFFE9FFFF;
    // Each marker is sampled inside its own strip, a few pixels in from the edge, and compared
    // exactly, alpha included.
    EXPECT_EQ(image.pixel(page->verticalMarker, page->verticalStrip->rect.top + 3), marker);
    EXPECT_EQ(image.pixel(page->horizontalStrip->rect.left + 5, page->horizontalMarker), marker);
    release(at);
    shown->tick();
    EXPECT_EQ(page->readoutX->item.text, "");
    EXPECT_EQ(page->readoutY->item.text, "");
    // -1 means that no marker is drawn, so the release has to clear both positions along with the
    // texts.
    EXPECT_EQ(page->verticalMarker, -1);
    EXPECT_EQ(page->horizontalMarker, -1);
}

TEST_F(KeyTrackingPanelXcb, SetTwoInFilterOneShowsBothCurvesAndPlaysTheEditAtTheNextBlock) {
    page->setMode(KTRSubform::filterView);
    refreshShown();
    EXPECT_EQ(page->rowNames[0]->item.text, "Flt 1");
    EXPECT_EQ(page->rowNames[1]->item.text, "Flt 2");
    EXPECT_EQ(page->setSwitches[1]->text(), "Set 1");
    EXPECT_EQ(page->setSwitches[2]->text(), "Set 2");
    // The filter view uses the first two rows; the others must be disabled as well as hidden.
    for (int32_t i = 2; i < KTRSubform::rowCount; ++i) {
        EXPECT_FALSE(page->rowControls[i]->visible) << i;
        EXPECT_FALSE(page->rowControls[i]->enabled) << i;
        EXPECT_FALSE(page->rowNames[i]->visible) << i;
    }
    // The two curves of Set 2 are given shapes that cannot be mistaken for each other: the
    // diagonal, and a flat line at the bottom.
    filterCurve(2).resetToIdentity();
    filterCurve(3).setFlat(0.0f);
    chooseSource(0, setTwo);
    refreshShown();
    // mode() has the choice before any block is rendered; the live mode is compared further down,
    // after one.
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).keyTracker(0, false)->mode(), 2);
    EXPECT_EQ(page->shownSet, 2);
    EXPECT_EQ(page->setSwitches[2]->value, 1u);
    const Curve& c = display();
    EXPECT_EQ(c.displayMode, Curve::curvesMode);
    EXPECT_EQ(c.curveA, KeyCurveKey::filterCurve(2));
    EXPECT_EQ(c.curveB, KeyCurveKey::filterCurve(3));
    EXPECT_EQ(visibleHandles(0), 5);
    EXPECT_EQ(visibleHandles(1), 5);
    const QImage image = grabPage();
    TESTING::keep(image, "key-tracking/filter-set-2");
    // The first curve's line up the diagonal, the second's flat along the bottom in its own grey.
    const int column = c.pixelOf(0.375f, 0).x;
    // The search ends four rows above the bottom of the plot, so the flat second curve cannot be
    // taken for the first. The column at 0.375 lies midway between two points, clear of their
    // handles.
    EXPECT_NEAR(brightestRow(image, column, c.plotTop(), c.plotTop() + c.plotHeight() - 4),
                c.pixelOf(0, 0.375f).y, 2.0);
    bool secondLine = false;
    // Five rows around the plot's bottom edge are searched for a middle grey, its red between 0x50
    // and 0x90, which leaves out both a dark background and a bright line.
    for (int y = c.plotTop() + c.plotHeight() - 3; y <= c.plotTop() + c.plotHeight() + 1; ++y)
        secondLine |= qRed(image.pixel(column, y)) > 0x50 && qRed(image.pixel(column, y)) < 0x90;
    EXPECT_TRUE(secondLine) << "the second curve's line along the bottom";

    render(1);
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).keyTracker(0, false)->liveMode.load(), 2);
    // A drag of the first curve's middle point: the engine has it after one block.
    const QPoint from = pointOnScreen(0.5f, 0.5f);
    drag(from, from - QPoint(0, 26), 6);
    const float edited = filterCurve(2).point(2).y;
    // 26 pixels of 130 are 0.2, so the middle point goes from 0.5 to 0.7.
    EXPECT_NEAR(edited, 0.7f, 1e-4f);
    render(1);
    ASSERT_EQ(filterCurve(2).points.size(), 5u);
    // points is the list the engine plays from, while point() above read the edited side; the two
    // agree once a block has run.
    EXPECT_FLOAT_EQ(filterCurve(2).points[2].y, edited);
    // Key 64 is 64 / 128 = 0.5, exactly the x of the dragged point, so the curve gives its level
    // there: 128 * 0.7 = 89.6.
    EXPECT_NEAR(filterCurve(2).valueAtKey(64.0f), 128.0f * edited, 1e-3f);

    // A right-click near the flat second curve inserts into it.
    click(pointOnScreen(0.625f, 0.05f), 3);
    // At x 0.625 the click at 0.05 is far from the first curve's diagonal and close to the
    // second's zero line, so the new point goes to the second curve alone.
    EXPECT_EQ(filterCurve(3).pointCount(), 6);
    EXPECT_EQ(filterCurve(2).pointCount(), 5);
}

TEST_F(KeyTrackingPanelXcb, TheDraggedPointStaysBetweenNeighboursCloserThanTwoKeySteps) {
    showUserCurve();
    // Point 2 between neighbours 1.5 key steps apart.
    userCurve().setPoint(1, 0.5f - 0.75f / 128.0f, 0.3f);
    // The neighbours end up at about 0.4941 and 0.5059. A margin of a full key step on both sides
    // would not fit between them, so the limits must still leave the point strictly inside.
    userCurve().setPoint(3, 0.5f + 0.75f / 128.0f, 0.7f);
    refreshShown();
    const QPoint from = pointOnScreen(0.5f, 0.5f);
    drag(from, from + QPoint(40, -10), 8);
    EXPECT_GT(userCurve().point(2).x, userCurve().point(1).x);
    EXPECT_LT(userCurve().point(2).x, userCurve().point(3).x);
    // The way back starts at x 0.5 again: the point can have moved by less than 0.75 / 128, so the
    // press still finds it.
    drag(pointOnScreen(0.5f, userCurve().point(2).y),
         pointOnScreen(0.5f, userCurve().point(2).y) - QPoint(40, 0));
    EXPECT_GT(userCurve().point(2).x, userCurve().point(1).x);
    EXPECT_LT(userCurve().point(2).x, userCurve().point(3).x);
}

TEST_F(KeyTrackingPanelXcb, TheCurveMadeFlatPlaysTwoKeysAnOctaveApartAtOnePitch) {
    // The pitch is measured on the whole output, so these four rows are put on the user curve
    // together; a sounding part left on another source could keep tracking the keys.
    for (int32_t row = 0; row < 4; ++row)
        chooseSource(row, setTwo);
    userCurve().resetToIdentity();
    refreshShown();
    // Plays one key and measures its strongest frequency. The first 30 blocks pass the note's
    // start by, the next 40 are measured, and the 200 after the release let it die away so it does
    // not leak into the next measurement.
    const auto pitchOf = [this](int key) {
        noteOn(key);
        render(30);
        const double f = TESTING::peakFrequency(render(40), sampleRate, 40, 1200);
        noteOff(key);
        render(200);
        return f;
    };
    const double low = pitchOf(48), high = pitchOf(60);
    // Guards the division: without a peak the ratio below would mean nothing.
    ASSERT_GT(low, 0.0);
    EXPECT_NEAR(high / low, 2.0, 0.02) << "the identity curve tracks the keys";

    // A double-click on the middle point makes the curve flat at its level.
    doubleClick(pointOnScreen(0.5f, 0.5f));
    for (const Point& p : points(userCurve()))
        EXPECT_FLOAT_EQ(p.y, 0.5f);
    // The engine has the edit after its next block.
    render(1);
    const double flatLow = pitchOf(48), flatHigh = pitchOf(60);
    ASSERT_GT(flatLow, 0.0);
    // Both keys now read the level 0.5 from the curve, so the ratio falls from 2 to 1.
    EXPECT_NEAR(flatHigh / flatLow, 1.0, 0.005) << flatLow << " Hz and " << flatHigh << " Hz";
}

TEST_F(KeyTrackingPanelXcb, ThePlayLineFollowsTheLastKey) {
    showUserCurve();
    noteOn(64);
    // The engine has to run before the refresh, since the line follows the key it has taken in,
    // not the call to noteOn().
    render(2);
    refreshShown(0);
    const Curve& c = display();
    // The keys 0 to 127 are spread over the plot's full width, hence 127 here and not the 128 of
    // the read-outs. The cast cuts the fraction off, and the test must round the same way to hit
    // the one-pixel column.
    const int expected = c.plotLeft() + int(float(c.plotWidth()) * (64.0f / 127.0f));
    EXPECT_EQ(c.keyPixel, expected);
    const QImage image = grabPage();
    EXPECT_EQ(image.pixel(expected, c.rect.top + 2), 0xFFE9FFFFu);

    // A new key repaints the old column and the new one, nothing else.
    page->clearDirty();
    // Key 64 is still held, so this also shows that the newest key wins.
    noteOn(76);
    render(1);
    // The page is refreshed without a window tick, so the region read next is just what this
    // refresh marked.
    page->refresh(0);
    GP::Region dirty;
    ASSERT_TRUE(page->getDirtyRegion(dirty));
    const int moved = c.plotLeft() + int(float(c.plotWidth()) * (76.0f / 127.0f));
    int32_t columns = 0;
    // Each dirty rectangle must be one pixel wide, span the display's full height and lie at the
    // old or the new column; the count then rules out extra ones.
    ZGL::forEachRect(dirty, [&](const GP::Rect& r) {
        EXPECT_EQ(r.right - r.left, 1);
        EXPECT_TRUE(r.left == expected || r.left == moved) << r.left;
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.bottom, c.rect.bottom);
        ++columns;
    });
    EXPECT_EQ(columns, 2);
    // The same key again changes nothing.
    page->clearDirty();
    page->refresh(0);
    GP::Region none;
    // Passes either when no region is reported or when the reported one is empty.
    EXPECT_FALSE(page->getDirtyRegion(none) && !none.getBounds().isEmpty());
    noteOff(64);
    noteOff(76);
}

TEST_F(KeyTrackingPanelXcb, TheFormsLookAsTheirRecordsSay) {
    struct Case {
        const char* name;
        int32_t view;
        int32_t source;
    };
    const Case cases[] = {{"pitch", KTRSubform::pitchView, setTwo},
                          {"filter", KTRSubform::filterView, setTwo}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The view is set before the source is clicked, and everything is refreshed afterwards, so
        // the grab shows the new view with its own texts and curves.
        page->setMode(k.view);
        chooseSource(0, k.source);
        refreshShown(refreshEverything);
        const QImage image = grabPage();
        TESTING::keep(image, std::string("key-tracking/") + k.name + "-100");
        TESTING::keep(TESTING::doubled(image), std::string("key-tracking/") + k.name + "-200");
        // Each fault becomes a failure of its own, so one run lists them together and still goes
        // on to the next view.
        for (const std::string& fault : lookFaults(image, *page))
            ADD_FAILURE() << fault;
    }
    // A row alone, after the page has closed while its window was still there.
    shown->forms.clear();
    // The window's list of forms was emptied first, so the window no longer refers to the page
    // when it is closed and destroyed. The form window goes last, and shown is then cleared so it
    // does not dangle.
    page->close();
    page.reset();
    closeFormWindow();
    shown = nullptr;
    KTRSourceSubform row;
    // The resource manager has to be set before the load, which takes the form's record from it.
    row.setResourceManager(&resources);
    ASSERT_TRUE(row.loadFromResource(KTRSourceSubform::formId));
    row.open();
    row.showSource(1);
    TESTING::FormWindow* alone = showForm(row);
    ASSERT_NE(alone, nullptr);
    alone->tick();
    const QImage image =
        TESTING::settledGrab(alone->windowId(), QRect(0, 0, row.size.width, row.size.height));
    TESTING::keep(image, "key-tracking/row-100");
    TESTING::keep(TESTING::doubled(image), "key-tracking/row-200");
    for (const std::string& fault : lookFaults(image, row))
        ADD_FAILURE() << fault;
    // The row is a local object, so it is taken off the window's list before it closes and goes
    // out of scope.
    alone->forms.clear();
    row.close();
    closeFormWindow();
}

} // namespace
} // namespace OV::HALVION::TESTS
