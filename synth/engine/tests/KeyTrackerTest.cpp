// Key trackers and tracking curves: evaluation by mode, the editor's curve operations, the
// hand-over to the audio side (newest wins, older blocks recycled and freed by the timer) and the
// stored records, including the refusal of bad point counts.
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/tests/HalvionAudioTestProbe.h"

#include "gp/MemoryStream_GP.h"
#include "synth/modules/tests/FakeInstrument.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace OV::HALVION {
namespace {

using TEST::FakeInstrument;
using TEST::ManualTimerService;

// ASSERT_TRUE needs a void function, so this helper returns nothing. A failed open is recorded as
// fatal but leaves only the helper, not the test that called it.
void openStream(OV::GP::MemoryStream& stream) {
    ASSERT_TRUE(stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 256));
}

// Writing and reading share one stream position. A record just written has to be rewound before
// readState, or the read would start behind its last byte.
void rewind(OV::GP::MemoryStream& stream) {
    stream.memoryStorage.seek64(0, OV::GP::IStorage::FromStart);
}

TEST(KeyTracker, PitchTrackerByMode) {
    PiecewiseLinearCurve curve(nullptr);
    PitchKeyTracker tracker;
    // The tracker keeps a plain pointer to the curve. The curve is declared first, so it is
    // destroyed after the tracker that points to it.
    tracker.curve = &curve;
    EXPECT_EQ(tracker.liveMode.load(), KeyTracker::modeFollow);
    EXPECT_FLOAT_EQ(tracker.value(60.0f), 60.0f);
    EXPECT_FLOAT_EQ(tracker.value(17.0f), 17.0f);

    // The test writes liveMode itself and so skips the edit and applyPending path. No fixed value
    // was set, so the 60 expected for each note is the tracker's initial one.
    tracker.liveMode.store(KeyTracker::modeFixed);
    for (float note : {0.0f, 60.0f, 127.0f})
        EXPECT_FLOAT_EQ(tracker.value(note), 60.0f) << note;

    tracker.liveMode.store(KeyTracker::modeCurve);
    struct Case {
        float note, expected;
    };
    // An untouched curve is the identity, so the note comes back. The tolerance allows for
    // rounding on the way through the unit square: 32 becomes 32 / 128 = 0.25, and 0.25 * 128 is
    // 32 again.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{64.0f, 64.0f}, Case{127.0f, 127.0f}, Case{32.0f, 32.0f}})
        EXPECT_NEAR(tracker.value(c.note), c.expected, 1e-4f) << c.note;

    // setFlat changes only the edited points. Without applyPending the tracker would go on reading
    // the identity.
    curve.setFlat(0.0f);
    curve.applyPending();
    for (float note : {0.0f, 50.0f, 127.0f})
        EXPECT_FLOAT_EQ(tracker.value(note), 0.0f) << note;

    // 5 is none of the tracker's modes. The expected answer is 0, neither the note nor the fixed
    // value.
    tracker.liveMode.store(5);
    EXPECT_FLOAT_EQ(tracker.value(64.0f), 0.0f);
}

TEST(KeyTracker, FilterTrackerUsesItsCurvePair) {
    PiecewiseLinearCurve curves[4] = {PiecewiseLinearCurve(nullptr), PiecewiseLinearCurve(nullptr),
                                      PiecewiseLinearCurve(nullptr), PiecewiseLinearCurve(nullptr)};
    // Curve 0 stays the identity and the other three are flat at different heights, so the results
    // show which curve was read. A flat curve gives its height times 128: 0.25 gives 32, 0.5 gives
    // 64 and 0.75 gives 96.
    curves[1].setFlat(0.25f);
    curves[2].setFlat(0.5f);
    curves[3].setFlat(0.75f);
    for (auto& c : curves)
        c.applyPending();
    FilterKeyTracker tracker;
    for (int k = 0; k < 4; ++k)
        tracker.curves[k] = &curves[k];

    // Mode 1 reads curves 0 and 1: the identity returns note 64, and the flat 0.25 returns 32.
    tracker.liveMode.store(1);
    EXPECT_NEAR(tracker.value(64.0f), 64.0f, 1e-4f);
    EXPECT_FLOAT_EQ(tracker.secondValue(64.0f), 32.0f);
    // Mode 2 reads curves 2 and 3. The second value is 0.75 * 128 = 96 even for note 10, because
    // that curve is flat.
    tracker.liveMode.store(2);
    EXPECT_FLOAT_EQ(tracker.value(64.0f), 64.0f);
    EXPECT_FLOAT_EQ(tracker.secondValue(10.0f), 96.0f);
    // Mode 0 reads no curve. The first value is the initial fixed 60 and the second is
    // liveSecondValue, which is set directly here because no record is loaded.
    tracker.liveMode.store(0);
    tracker.liveSecondValue = 7.0f;
    EXPECT_FLOAT_EQ(tracker.value(10.0f), 60.0f);
    EXPECT_FLOAT_EQ(tracker.secondValue(10.0f), 7.0f);
}

TEST(PiecewiseLinearCurve, EvaluationClampsAndInterpolates) {
    PiecewiseLinearCurve curve(nullptr);
    // Point 2 stays at (0.5, 0.5), so the stretch from x 0.25 to 0.5 becomes level. Key 48 is x
    // 0.375 on that stretch and gives 0.5 * 128 = 64. Keys outside the range take the end values,
    // which makes 200 give 128, not 127.
    curve.setPoint(1, 0.25f, 0.5f);
    curve.applyPending();
    struct Case {
        float note, expected;
    };
    // Identity with point 1 moved to (0.25, 0.5): 0..32 rises to 64, then back onto the diagonal.
    for (const Case& c : {Case{-5.0f, 0.0f}, Case{16.0f, 32.0f}, Case{32.0f, 64.0f}, Case{48.0f, 64.0f},
                          Case{64.0f, 64.0f}, Case{200.0f, 128.0f}})
        EXPECT_NEAR(curve.valueAtKey(c.note), c.expected, 1e-3f) << c.note;
    // evaluateEdited works in the unit square and on the edited points. x 0.125 is key 16, and
    // 0.25 is the 32 expected for that key above, without the scaling.
    EXPECT_NEAR(curve.evaluateEdited(0.125f), 0.25f, 1e-6f);
}

TEST(PiecewiseLinearCurve, EditsWaitForTheAudioSide) {
    PiecewiseLinearCurve curve(nullptr);
    // The edit is only marked as pending. valueAtKey belongs to the audio side and keeps giving
    // the identity until applyPending takes the new points over.
    curve.setFlat(0.5f);
    EXPECT_TRUE(curve.isPending());
    EXPECT_NEAR(curve.valueAtKey(127.0f), 127.0f, 1e-3f);
    curve.applyPending();
    EXPECT_FALSE(curve.isPending());
    EXPECT_FLOAT_EQ(curve.valueAtKey(127.0f), 64.0f);
}

TEST(PiecewiseLinearCurve, EditorOperations) {
    // The sixteen points, the most a record may hold, come from a hand-written record. Version 2
    // is the version, the input and output scales, a one-byte count, the first y, an x and y for
    // each inner point, and the last y. The outer x values are not stored, as they are fixed at 0
    // and 1.
    PiecewiseLinearCurve curve(nullptr);
    OV::GP::MemoryStream stream;
    openStream(stream);
    stream.writeUInt32(2);
    stream.writeUInt32(128);
    stream.writeUInt32(128);
    stream.writeUInt8(16);
    stream.writeFloat(0.0f);
    for (int i = 1; i < 15; ++i) {
        stream.writeFloat(i / 15.0f);
        stream.writeFloat(0.1f);
    }
    stream.writeFloat(1.0f);
    rewind(stream);
    ASSERT_TRUE(curve.readState(stream, 2));
    ASSERT_EQ(static_cast<int>(curve.editedPoints.size()), 16);

    // The two end points hold the curve's edges at x 0 and 1, so removing either must do nothing.
    // Index 14 is the last inner point. Once it is gone the end point moves down to that index and
    // still has x 1.
    curve.removePoint(0);
    curve.removePoint(15);
    EXPECT_EQ(static_cast<int>(curve.editedPoints.size()), 16);
    curve.removePoint(14);
    EXPECT_EQ(static_cast<int>(curve.editedPoints.size()), 15);
    EXPECT_FLOAT_EQ(curve.editedPoints[14].x, 1.0f);

    curve.spreadEvenly();
    // This is a reference to the live points, not a copy, so it has to be read before
    // resetToIdentity replaces them.
    const auto& spread = curve.editedPoints;
    ASSERT_EQ(spread.size(), 15u);
    // With 15 points the step is 1 / 14, so point 7 lands on (0.5, 0.5). The y values are spread
    // too, which removes the level 0.1 that was loaded.
    for (int i = 0; i < 15; ++i) {
        EXPECT_NEAR(spread[i].x, i / 14.0f, 1e-6f);
        EXPECT_NEAR(spread[i].y, i / 14.0f, 1e-6f);
    }
    curve.resetToIdentity();
    EXPECT_EQ(static_cast<int>(curve.editedPoints.size()), 5);
    // The valid indices are 0 to 4. An index one past the end must be ignored and must not add a
    // point.
    curve.setPoint(5, 0.5f, 0.5f);
    EXPECT_EQ(static_cast<int>(curve.editedPoints.size()), 5);
}

TEST(PiecewiseLinearCurve, RecordRoundTripAndOldVersion) {
    PiecewiseLinearCurve source(nullptr);
    // No applyPending follows. The record has to carry this point all the same, because writeState
    // saves the edited points and not the audio side's.
    source.setPoint(2, 0.4f, 0.9f);
    OV::GP::MemoryStream stream;
    openStream(stream);
    ASSERT_TRUE(source.writeState(stream));
    // version, two scales, count, y0, three inner pairs, y4.
    EXPECT_EQ(stream.memoryStorage.getPosition(), 12u + 1u + 4u * 8u);
    rewind(stream);
    PiecewiseLinearCurve copy(nullptr);
    ASSERT_TRUE(copy.readState(stream, 2));
    // Read with 2 as its second argument, the state is in force at once and nothing waits for
    // applyPending. The moved point then answers at key 51.2 with 115.2.
    EXPECT_FALSE(copy.isPending());
    EXPECT_NEAR(copy.valueAtKey(0.4f * 128.0f), 0.9f * 128.0f, 1e-3f);

    OV::GP::MemoryStream old;
    openStream(old);
    // A version 1 record has no count byte and always holds five points. These lie on y = 1 - x,
    // so a reader that took a count here would shift the values that follow and miss the expected
    // 128 at key 0.
    old.writeUInt32(1);
    old.writeUInt32(128);
    old.writeUInt32(128);
    old.writeFloat(1.0f);
    for (float x : {0.25f, 0.5f, 0.75f}) {
        old.writeFloat(x);
        old.writeFloat(1.0f - x);
    }
    old.writeFloat(0.0f);
    rewind(old);
    PiecewiseLinearCurve inverted(nullptr);
    ASSERT_TRUE(inverted.readState(old, 2));
    EXPECT_NEAR(inverted.valueAtKey(0.0f), 128.0f, 1e-3f);
    EXPECT_NEAR(inverted.valueAtKey(64.0f), 64.0f, 1e-3f);
}

TEST(PiecewiseLinearCurve, BadRecordsAreRefused) {
    struct Case {
        uint32_t inputScale;
        uint8_t count;
    };
    // Counts 0 and 1 are too few for two end points and 17 is one above the limit of 16. The last
    // case has a good count, so only its input scale of 0 can cause the refusal.
    for (const Case& c : {Case{128, 1}, Case{128, 17}, Case{128, 0}, Case{0, 5}}) {
        OV::GP::MemoryStream stream;
        openStream(stream);
        stream.writeUInt32(2);
        stream.writeUInt32(c.inputScale);
        stream.writeUInt32(128);
        stream.writeUInt8(c.count);
        // Seventeen points would need 1 + 15 * 2 + 1 = 32 floats. Forty are written, so no case is
        // refused merely because the data runs out.
        for (int i = 0; i < 40; ++i)
            stream.writeFloat(0.5f);
        rewind(stream);
        PiecewiseLinearCurve curve(nullptr);
        EXPECT_FALSE(curve.readState(stream, 2)) << int(c.count);
        // A refused record must leave the curve as it was, here the five-point identity.
        EXPECT_EQ(curve.pointCount(), 5);
        EXPECT_NEAR(curve.valueAtKey(64.0f), 64.0f, 1e-3f);
    }
    OV::GP::MemoryStream shortStream;
    openStream(shortStream);
    shortStream.writeUInt32(2);
    shortStream.writeUInt32(128);
    shortStream.writeUInt32(128);
    shortStream.writeUInt8(5);
    shortStream.writeFloat(0.0f);
    // The 17 bytes written are copied into a buffer of exactly that length. The count promises
    // five points, that is eight floats, but the stream ends after the first.
    const std::vector<uint8_t> bytes(shortStream.memoryStorage.data(),
                                     shortStream.memoryStorage.data() +
                                         shortStream.memoryStorage.getPosition());
    OV::GP::MemoryStream exact;
    ASSERT_TRUE(exact.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size()));
    PiecewiseLinearCurve curve(nullptr);
    EXPECT_FALSE(curve.readState(exact, 1));
    // A record that breaks off halfway must not leave a partly read block waiting for the audio
    // side.
    EXPECT_FALSE(curve.isPending());
}

TEST(PiecewiseLinearCurve, RecordsWithPointsOutsideTheUnitSquareAreRefused) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float y0, x1, y1, x2, y2, y3;
    };
    // Each row breaks one rule and is otherwise a good four-point record. The range checks have to
    // catch not-a-number as well. It compares false with every bound, so a test that only asks
    // whether a value is below 0 or above 1 lets it through.
    const Case cases[] = {
        {"first y above 1", 2.0f, 0.3f, 0.3f, 0.6f, 0.6f, 1.0f},
        {"last y below 0", 0.0f, 0.3f, 0.3f, 0.6f, 0.6f, -0.5f},
        {"inner y huge", 0.0f, 0.3f, 3.0e38f, 0.6f, 0.6f, 1.0f},
        {"inner y infinite", 0.0f, 0.3f, -inf, 0.6f, 0.6f, 1.0f},
        {"inner x not a number", 0.0f, nan, 0.3f, 0.6f, 0.6f, 1.0f},
        {"inner y not a number", 0.0f, 0.3f, 0.3f, 0.6f, nan, 1.0f},
        {"inner x beyond 1", 0.0f, 0.3f, 0.3f, 1.5f, 0.6f, 1.0f},
        {"inner x below 0", 0.0f, -0.2f, 0.3f, 0.6f, 0.6f, 1.0f},
        {"inner x descending", 0.0f, 0.6f, 0.3f, 0.3f, 0.6f, 1.0f},
    };
    for (const Case& c : cases) {
        OV::GP::MemoryStream stream;
        openStream(stream);
        stream.writeUInt32(2);
        stream.writeUInt32(128);
        stream.writeUInt32(128);
        stream.writeUInt8(4);
        for (float v : {c.y0, c.x1, c.y1, c.x2, c.y2, c.y3})
            stream.writeFloat(v);
        rewind(stream);
        // Both ways of reading must refuse the record. They share one stream, so it is rewound for
        // each, and a new curve makes sure no state carries over.
        for (int32_t origin : {1, 2}) {
            PiecewiseLinearCurve curve(nullptr);
            rewind(stream);
            EXPECT_FALSE(curve.readState(stream, origin)) << c.what;
            EXPECT_FALSE(curve.isPending()) << c.what;
            EXPECT_EQ(curve.pointCount(), 5) << c.what;
            EXPECT_NEAR(curve.valueAtKey(64.0f), 64.0f, 1e-3f) << c.what;
        }
    }
    // The edges of the square and two points at one x are a curve the editor can make.
    OV::GP::MemoryStream edge;
    openStream(edge);
    edge.writeUInt32(2);
    edge.writeUInt32(128);
    edge.writeUInt32(128);
    edge.writeUInt8(4);
    // The curve falls from 1 to 0 at x 0.5, jumps back to 1 there and falls to 0 again. The order
    // rule therefore refuses only an x that goes down, not one that repeats.
    for (float v : {1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.0f})
        edge.writeFloat(v);
    rewind(edge);
    PiecewiseLinearCurve curve(nullptr);
    EXPECT_TRUE(curve.readState(edge, 2));
    EXPECT_EQ(curve.pointCount(), 4);
}

TEST(KeyTracker, FilterTrackerModesFromARecordOutsideTheKnownOnesGiveZero) {
    // A stored mode at the ends of int32 made the next note's curve choice overflow.
    PiecewiseLinearCurve curves[4] = {PiecewiseLinearCurve(nullptr), PiecewiseLinearCurve(nullptr),
                                      PiecewiseLinearCurve(nullptr), PiecewiseLinearCurve(nullptr)};
    FilterKeyTracker tracker;
    for (int k = 0; k < 4; ++k)
        tracker.curves[k] = &curves[k];
    // 3 and -1 lie just outside the known modes 0 to 2. The two extremes show that the mode is
    // checked before any arithmetic, since doubling the largest int32 is already undefined.
    for (int32_t mode : {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), 3, -1}) {
        tracker.liveMode.store(mode);
        for (float note : {0.0f, 64.0f, 127.0f}) {
            EXPECT_EQ(tracker.value(note), 0.0f) << mode << " at " << note;
            EXPECT_EQ(tracker.secondValue(note), 0.0f) << mode << " at " << note;
        }
    }
}

TEST(KeyTracker, TwoLoadsBeforeASlowTickTheNewerWins) {
    // The timer service is declared before the tracker, so it still exists when the tracker is
    // destroyed.
    ManualTimerService timers;
    PitchKeyTracker tracker;
    // The two records are mode 0 with value 40 and mode 2 with value 70. Each is read and handed
    // over with no applyPending between them, so the second has to replace a block that the audio
    // side never took.
    for (int32_t mode : {0, 2}) {
        OV::GP::MemoryStream stream;
        openStream(stream);
        stream.writeInt32(mode);
        stream.writeUInt32(mode == 0 ? 40u : 70u);
        rewind(stream);
        ASSERT_TRUE(tracker.readState(stream, 0));
        tracker.completeRead(0);
    }
    EXPECT_TRUE(tracker.isPending());
    // mode() already gives the newest loaded mode, while the live side still has the one it
    // started with.
    EXPECT_EQ(tracker.mode(), 2);
    EXPECT_EQ(tracker.liveMode.load(), KeyTracker::modeFollow);
    // A single call must be enough. It takes the block with 70, and the 40 never becomes audible.
    tracker.applyPending();
    EXPECT_FALSE(tracker.isPending());
    EXPECT_EQ(tracker.liveMode.load(), 2);
    EXPECT_FLOAT_EQ(tracker.liveValue, 70.0f);
    // The older block and the applied one wait on the garbage list for the timer.
    EXPECT_GE(timers.tick(), 1);

    OV::GP::MemoryStream out;
    openStream(out);
    ASSERT_TRUE(tracker.writeState(out));
    rewind(out);
    EXPECT_EQ(out.readInt32(), 2);
    EXPECT_EQ(out.readUInt32(), 70u);
}

// A filter tracker's record has one word more than a pitch tracker's, the second value. Mode 0
// returns the two stored numbers whatever the note is.
TEST(KeyTracker, DirectReadAndEditedMode) {
    FilterKeyTracker tracker;
    OV::GP::MemoryStream stream;
    openStream(stream);
    stream.writeInt32(0);
    stream.writeUInt32(30);
    stream.writeUInt32(12);
    rewind(stream);
    ASSERT_TRUE(tracker.readState(stream, 2));
    tracker.completeRead(2);
    EXPECT_FALSE(tracker.isPending());
    EXPECT_FLOAT_EQ(tracker.value(99.0f), 30.0f);
    EXPECT_FLOAT_EQ(tracker.secondValue(99.0f), 12.0f);
    EXPECT_EQ(tracker.editedValue.load(), 30u);
    EXPECT_FLOAT_EQ(tracker.editedSecondValue.load(), 12.0f);

    // The edit hands over a whole new block and not just the mode, so the loaded value of 30 has
    // to survive the change.
    tracker.setEditedMode(1);
    EXPECT_EQ(tracker.mode(), 1);
    EXPECT_EQ(tracker.liveMode.load(), 0);
    tracker.applyPending();
    EXPECT_EQ(tracker.liveMode.load(), 1);
    EXPECT_FLOAT_EQ(tracker.liveValue, 30.0f);
}

TEST(KeyTracker, EngineAppliesTrackerAndCurveChangesAtTheSlowTick) {
    FakeInstrument instrument;
    HalvionAudio engine(&instrument);
    engine.sampleRate = 44100.0f;
    engine.blockSize = 16;
    ASSERT_TRUE(engine.init());
    ASSERT_NE(HalvionAudioTestProbe::pitchKeyCurve(engine), nullptr);
    // Trackers hold plain pointers into the engine's curves. The pitch trackers looked at here
    // share one curve, so an edit to it reaches each tracker that is in curve mode.
    EXPECT_EQ(HalvionAudioTestProbe::pitchKeyTrackers(engine)[3].curve,
              HalvionAudioTestProbe::pitchKeyCurve(engine).get());
    EXPECT_EQ(HalvionAudioTestProbe::filterKeyTrackers(engine)[1].curves[2],
              HalvionAudioTestProbe::filterKeyCurves(engine)[2].get());

    // Flat at 0 from the start: the second curve of each filter pair.
    EXPECT_FLOAT_EQ(HalvionAudioTestProbe::filterKeyCurves(engine)[1]->valueAtKey(100.0f), 0.0f);
    EXPECT_NEAR(HalvionAudioTestProbe::filterKeyCurves(engine)[2]->valueAtKey(100.0f), 100.0f, 1e-3f);
    HalvionAudioTestProbe::pitchKeyCurve(engine)->setFlat(0.0f);
    HalvionAudioTestProbe::pitchKeyTrackers(engine)[2].setEditedMode(KeyTracker::modeCurve);
    // The word holds one bit per tracker: number 2 sets 1 << 2 = 4. Until slowUpdate runs, the
    // tracker still follows the key and returns 100.
    engine.markKeyTrackerChanged(2, true);
    EXPECT_EQ(engine.pendingChanges(HalvionAudio::ChangedWord::keyTrackers), 4u);
    EXPECT_FLOAT_EQ(HalvionAudioTestProbe::pitchKeyTrackers(engine)[2].value(100.0f), 100.0f);
    engine.slowUpdate();
    EXPECT_EQ(engine.pendingChanges(HalvionAudio::ChangedWord::curves), 0u);
    EXPECT_FLOAT_EQ(HalvionAudioTestProbe::pitchKeyTrackers(engine)[2].value(100.0f), 0.0f);

    engine.exit();
    EXPECT_EQ(HalvionAudioTestProbe::pitchKeyCurve(engine), nullptr);
    // The trackers outlive the curves that exit frees, so their pointers have to be cleared with
    // them.
    EXPECT_EQ(HalvionAudioTestProbe::pitchKeyTrackers(engine)[2].curve, nullptr);
}

} // namespace
} // namespace OV::HALVION
