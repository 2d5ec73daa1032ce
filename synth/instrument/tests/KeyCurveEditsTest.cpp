// The editor views' key-curve reads and edits on the product's instrument: an edit the curve takes shows
// in the views' copy and, once the audio side takes it, in the points the key trackers play; an edit
// out of range or against the curve's rules changes neither; and whatever the edits, the points the
// audio side plays stay a curve it can read (2-16 points, x ascending from 0 to 1, y within 0-1).
#include "InstrumentFixture.h"

#include "synth/engine/KeyTracker_HALVION.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "synth/modules/PiecewiseLinearCurve_DSP.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

using Point = KeyCurveState::Point;

// shown() and played() read the same curve from its two sides, the instrument's view copy and the
// curve object the key tracker holds. Both return a KeyCurveState, so a test can compare them
// directly.
class KeyCurveEdits : public HalvionInstrumentFixture {
protected:
    // The cast is unchecked, so the flag given to keyTracker() must match the tracker type: true
    // for pitch, false for filter. key.index is not checked either. Out-of-range keys may go to
    // editKeyCurve() and keyCurve(), never here.
    PiecewiseLinearCurve& curveOf(const KeyCurveKey& key) const {
        if (key.pitch)
            return *static_cast<PitchKeyTracker*>(
                        HalvionInstrumentTestProbe::engine(*instrument).keyTracker(0, true))
                        ->curve;
        return *static_cast<FilterKeyTracker*>(
                    HalvionInstrumentTestProbe::engine(*instrument).keyTracker(0, false))
                    ->curves[key.index];
    }
    // What the audio side plays after it took the newest edit, as the views' copy would show it.
    KeyCurveState played(const KeyCurveKey& key) const {
        // The test itself plays the audio side by calling applyPending(), so reading has an
        // effect: after this call the edit is no longer pending. The copy loop checks no bound and
        // relies on the curve holding no more points than KeyCurveState has room for.
        PiecewiseLinearCurve& curve = curveOf(key);
        curve.applyPending();
        KeyCurveState s;
        for (const PiecewiseLinearCurve::Point& p : curve.points)
            s.points[s.pointCount++] = {p.x, p.y};
        return s;
    }
    KeyCurveState shown(const KeyCurveKey& key) const {
        const std::optional<KeyCurveState> s = instrument->keyCurve(key);
        // A missing curve fails the test but still yields an empty state, so the caller goes on
        // without reading an empty optional.
        EXPECT_TRUE(s.has_value());
        return s.value_or(KeyCurveState{});
    }
    // Copies the used points alone, so whatever is left in the array beyond pointCount takes no
    // part in a comparison.
    static std::vector<Point> pointsOf(const KeyCurveState& s) {
        return std::vector<Point>(s.points, s.points + s.pointCount);
    }
};

constexpr KeyCurveKey pitchKey = KeyCurveKey::pitchCurve();

TEST_F(KeyCurveEdits, AnEditTheCurveTakesShowsInTheViewsAndPlaysAfterTheNextTake) {
    struct Case {
        const char* name;
        KeyCurveEdit edit;
        std::vector<Point> after; // from the five-point identity
    };
    // The tilt adds the end's change scaled by the distance from the other end. With the left end
    // going from 0 to 0.2, the point at 0.25 gains 0.2 * 0.75 = 0.15 and becomes 0.4, the point at
    // 0.5 gains 0.1, the point at 0.75 gains 0.05, and the right end stays at 1.
    const Case cases[] = {
        {"move point 2",
         KeyCurveEdit::movePointOf(2, 0.4f, 0.9f),
         {{0, 0}, {0.25f, 0.25f}, {0.4f, 0.9f}, {0.75f, 0.75f}, {1, 1}}},
        {"move point 0 up",
         KeyCurveEdit::movePointOf(0, 0.0f, 0.5f),
         {{0, 0.5f}, {0.25f, 0.25f}, {0.5f, 0.5f}, {0.75f, 0.75f}, {1, 1}}},
        {"tilt from the left end",
         KeyCurveEdit::moveEndOf(true, 0.2f),
         {{0, 0.2f}, {0.25f, 0.25f + 0.2f * 0.75f}, {0.5f, 0.6f}, {0.75f, 0.75f + 0.2f * 0.25f}, {1, 1}}},
        {"every level",
         KeyCurveEdit::allLevelsOf(0.3f),
         {{0, 0.3f}, {0.25f, 0.3f}, {0.5f, 0.3f}, {0.75f, 0.3f}, {1, 0.3f}}},
        {"insert",
         KeyCurveEdit::insertOf(0.6f, 0.1f),
         {{0, 0}, {0.25f, 0.25f}, {0.5f, 0.5f}, {0.6f, 0.1f}, {0.75f, 0.75f}, {1, 1}}},
        {"remove point 3", KeyCurveEdit::removeOf(3), {{0, 0}, {0.25f, 0.25f}, {0.5f, 0.5f}, {1, 1}}},
    };
    for (const KeyCurveKey key : {pitchKey, KeyCurveKey::filterCurve(3)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (key.pitch ? " (pitch)" : " (filter 3)"));
            // The expected points assume the identity, so the curve is reset before each case;
            // otherwise the edits would build up.
            curveOf(key).resetToIdentity();
            ASSERT_TRUE(instrument->editKeyCurve(key, c.edit));
            // Read before played() takes the edit. In the other order, a view copy that changed
            // only after the take would pass unnoticed.
            const std::vector<Point> s = pointsOf(shown(key));
            ASSERT_EQ(s.size(), c.after.size());
            for (size_t i = 0; i < s.size(); ++i) {
                EXPECT_FLOAT_EQ(s[i].x, c.after[i].x) << i;
                EXPECT_FLOAT_EQ(s[i].y, c.after[i].y) << i;
            }
            // Compared exactly, unlike the expected values above, because both sides should hold
            // the same floats and not merely close ones.
            EXPECT_EQ(pointsOf(played(key)), s) << "the audio side plays what the views show";
        }
    }
    // The ramp keeps the number of points.
    curveOf(pitchKey).resetToIdentity();
    // The extra point lies off the diagonal and makes the spacing uneven, so linear() has to move
    // x as well as y. Point 1 goes from (0.1, 0.9) to (0.2, 0.2).
    ASSERT_TRUE(instrument->editKeyCurve(pitchKey, KeyCurveEdit::insertOf(0.1f, 0.9f)));
    ASSERT_TRUE(instrument->editKeyCurve(pitchKey, KeyCurveEdit::linear()));
    const KeyCurveState ramp = shown(pitchKey);
    ASSERT_EQ(ramp.pointCount, 6);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(ramp.points[i], (Point{float(i) / 5.0f, float(i) / 5.0f})) << i;
}

TEST_F(KeyCurveEdits, EditsOutOfRangeOrAgainstTheCurvesRulesChangeNothing) {
    // Comparisons with NaN are false, so a range check written as "below 0 or above 1" would let
    // it through. It is therefore tried for x, y, ends, levels and inserts.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        KeyCurveKey key;
        KeyCurveEdit edit;
    };
    // The point cases assume the five-point identity, with indices 0-4 and x in steps of 0.25. The
    // insert close to a point lands at 0.5 + 0.5 / 128 = 0.50390625, half of 1/128 to the right of
    // point 2. An insert at y 0 is refused although the identity's own point 0 lies there.
    const Case cases[] = {
        {"a second pitch curve", KeyCurveKey{true, 1}, KeyCurveEdit::allLevelsOf(0.5f)},
        {"filter curve -1", KeyCurveKey::filterCurve(-1), KeyCurveEdit::allLevelsOf(0.5f)},
        {"filter curve 4", KeyCurveKey::filterCurve(4), KeyCurveEdit::allLevelsOf(0.5f)},
        {"point 5 of five", pitchKey, KeyCurveEdit::movePointOf(5, 0.9f, 0.5f)},
        {"point -1", pitchKey, KeyCurveEdit::movePointOf(-1, 0.0f, 0.5f)},
        {"point 2 past point 3", pitchKey, KeyCurveEdit::movePointOf(2, 0.8f, 0.5f)},
        {"point 2 before point 1", pitchKey, KeyCurveEdit::movePointOf(2, 0.2f, 0.5f)},
        {"point 0 off x 0", pitchKey, KeyCurveEdit::movePointOf(0, 0.1f, 0.5f)},
        {"point 4 off x 1", pitchKey, KeyCurveEdit::movePointOf(4, 0.9f, 0.5f)},
        {"a point above 1", pitchKey, KeyCurveEdit::movePointOf(2, 0.5f, 1.5f)},
        {"a point below 0", pitchKey, KeyCurveEdit::movePointOf(2, 0.5f, -0.1f)},
        {"a point at NaN", pitchKey, KeyCurveEdit::movePointOf(2, nan, 0.5f)},
        {"a point's y NaN", pitchKey, KeyCurveEdit::movePointOf(2, 0.5f, nan)},
        {"an end above 1", pitchKey, KeyCurveEdit::moveEndOf(true, 1.25f)},
        {"an end at NaN", pitchKey, KeyCurveEdit::moveEndOf(false, nan)},
        {"levels below 0", pitchKey, KeyCurveEdit::allLevelsOf(-0.5f)},
        {"levels at NaN", pitchKey, KeyCurveEdit::allLevelsOf(nan)},
        {"insert at x 0", pitchKey, KeyCurveEdit::insertOf(0.0f, 0.5f)},
        {"insert at x 1", pitchKey, KeyCurveEdit::insertOf(1.0f, 0.5f)},
        {"insert at y 0", pitchKey, KeyCurveEdit::insertOf(0.3f, 0.0f)},
        {"insert less than a key step from a point", pitchKey,
         KeyCurveEdit::insertOf(0.5f + 0.5f / 128.0f, 0.5f)},
        {"insert at NaN", pitchKey, KeyCurveEdit::insertOf(nan, 0.5f)},
        {"remove point 0", pitchKey, KeyCurveEdit::removeOf(0)},
        {"remove the last point", pitchKey, KeyCurveEdit::removeOf(4)},
        {"remove point 7 of five", pitchKey, KeyCurveEdit::removeOf(7)},
    };
    curveOf(pitchKey).resetToIdentity();
    const KeyCurveState before = shown(pitchKey);
    // Takes whatever is still pending, so that a later difference can come only from one of the
    // cases.
    const KeyCurveState playedBefore = played(pitchKey);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(instrument->editKeyCurve(c.key, c.edit));
        // The pitch curve is compared for the bad keys too, which shows that such a key does not
        // fall back to it. There is no reset between cases, because none of them may leave a
        // trace.
        EXPECT_EQ(shown(pitchKey), before);
        EXPECT_EQ(played(pitchKey), playedBefore);
    }
    EXPECT_FALSE(instrument->keyCurve(KeyCurveKey{true, 1}).has_value());
    EXPECT_FALSE(instrument->keyCurve(KeyCurveKey::filterCurve(4)).has_value());

    // A curve of 16 points takes no 17th.
    for (int32_t i = 1; i <= 11; ++i)
        ASSERT_TRUE(
            instrument->editKeyCurve(pitchKey, KeyCurveEdit::insertOf(float(i) / 12.0f + 0.01f, 0.5f)))
            << i;
    // Five points and eleven inserts make 16. The shift of 0.01 keeps inserts 3, 6 and 9 off the
    // points at 0.25, 0.5 and 0.75: 3 / 12 + 0.01 = 0.26 is 0.01 away, more than 1/128 (about
    // 0.0078).
    ASSERT_EQ(shown(pitchKey).pointCount, 16);
    // 0.97 is well clear of its neighbours at about 0.927 and 1, so the number of points is the
    // one reason left to refuse it.
    EXPECT_FALSE(instrument->editKeyCurve(pitchKey, KeyCurveEdit::insertOf(0.97f, 0.5f)));
    EXPECT_EQ(shown(pitchKey).pointCount, 16);
}

// Random edits, most of them out of range, with the audio side taking them at random moments: what it
// plays is always a curve it can read.
TEST_F(KeyCurveEdits, WhateverTheEditsTheAudioSidePlaysAReadableCurve) {
    // The fixed seed makes a failing round repeatable. The curves are not reset between rounds, so
    // the edits pile up on them.
    std::mt19937 random(144);
    std::uniform_real_distribution<float> value(-0.25f, 1.25f);
    // The kind is cast straight to KeyCurveEdit::Kind, so its range has to follow the enumerators.
    // The indices run past both ends of the 0-15 a full curve can have.
    std::uniform_int_distribution<int32_t> index(-2, 17), kind(0, 5);
    const KeyCurveKey keys[] = {pitchKey, KeyCurveKey::filterCurve(0), KeyCurveKey::filterCurve(3)};
    int32_t taken = 0;
    for (int32_t round = 0; round < 4000; ++round) {
        const KeyCurveKey key = keys[round % 3];
        KeyCurveEdit edit;
        edit.kind = static_cast<KeyCurveEdit::Kind>(kind(random));
        edit.index = index(random);
        edit.x = value(random);
        edit.y = value(random);
        edit.atStart = (round & 4) != 0;
        // Ends moved along their own x, so that moves of points 0 and n - 1 land too.
        if (edit.kind == KeyCurveEdit::Kind::movePoint && (round & 8) != 0)
            edit.x = edit.index <= 0 ? 0.0f : 1.0f;
        taken += instrument->editKeyCurve(key, edit) ? 1 : 0;
        // About two rounds in three skip the take, so several edits can gather on one curve before
        // the audio side gets them.
        if (random() % 3 != 0) continue;
        SCOPED_TRACE(round);
        const KeyCurveState p = played(key);
        // Both bounds are asserted first because the checks below index the points up to
        // pointCount - 1.
        ASSERT_GE(p.pointCount, 2);
        ASSERT_LE(p.pointCount, KeyCurveState::maxPoints);
        EXPECT_EQ(p.points[0].x, 0.0f);
        EXPECT_EQ(p.points[p.pointCount - 1].x, 1.0f);
        for (int32_t i = 0; i < p.pointCount; ++i) {
            // Written as what must hold, so that a NaN fails it too.
            ASSERT_TRUE(p.points[i].y >= 0.0f && p.points[i].y <= 1.0f) << i << ": " << p.points[i].y;
            if (i > 0) {
                ASSERT_LE(p.points[i - 1].x, p.points[i].x) << i;
            }
        }
        // The edits gathered since the last take must have arrived together, leaving the views
        // nothing that is not played.
        EXPECT_EQ(pointsOf(p), pointsOf(shown(key)));
    }
    // Refused edits leave the curve as it was, so the run proves little unless at least a tenth of
    // the 4000 are taken.
    EXPECT_GT(taken, 400) << "enough of the edits landed to mean something";
}

} // namespace
} // namespace OV::HALVION::TESTS
