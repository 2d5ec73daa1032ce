// Glide: construction and reset, the held-key list, snapping, the glide curve (a straight line
// easing out quadratically), re-timing, constant time and the per-source holders gliding over held
// keys. Key-tracking curves: lookups, tilt, end values, point insertion and the hand-over.
#include "synth/modules/Glide_DSP.h"
#include "synth/modules/PiecewiseLinearCurve_DSP.h"

#include "ModulationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace OV::HALVION {
namespace {

using TEST::FakeInstrument;
using TEST::TestEngine;

class GlideRig : public ::testing::Test {
protected:
    GlideRig() {
        engine.setVoices(1);
        shared.sampleRate = 1000.0f;
        shared.blockSize = 1; // 1 ms ticks
        shared.setSampleRate();
    }

    // Ticks until the shared glide arrives (progress 0), bounded.
    int32_t ticksToArrive() {
        int32_t n = 0;
        while (shared.progress > 0.0f && n < 1000000) {
            shared.tick();
            ++n;
        }
        return n;
    }

    FakeInstrument instrument;
    TestEngine engine{&instrument};
    DummyGlide shared{&engine};
};

TEST_F(GlideRig, ConstructionResetAndRates) {
    Glide holder(&shared);
    EXPECT_EQ(holder.currentPitch, 60.0f);
    EXPECT_EQ(holder.targetPitch, 60.0f);
    holder.setPitch(5.0f);
    EXPECT_EQ(holder.currentPitch, 5.0f);
    EXPECT_EQ(holder.delta, 0.0f);
    EXPECT_EQ(shared.gains[0], 1.0f);
    DummyGlide other(&engine);
    other.sampleRate = 44100.0f;
    other.blockSize = 64;
    other.setSampleRate();
    EXPECT_FLOAT_EQ(other.tickSeconds, 64.0f / 44100.0f);
    EXPECT_NEAR(DummyGlide::glideSeconds(0.0f), 0.0001223122f, 1e-9f);
    EXPECT_NEAR(DummyGlide::glideSeconds(1.0f), 1.22f, 0.01f);
}

TEST_F(GlideRig, HeldKeysKeepTheirPressOrderAndResetEmptiesThem) {
    for (int32_t key : {60, 64, 67, 64})
        shared.holdKey(key);
    EXPECT_EQ(shared.heldCount(), 3);
    EXPECT_EQ(shared.newestHeldKey(), 67);
    shared.releaseKey(67);
    EXPECT_EQ(shared.newestHeldKey(), 64);
    shared.releaseKey(60);
    shared.releaseKey(12);
    EXPECT_EQ(shared.heldCount(), 1);
    EXPECT_EQ(shared.heldHead, shared.heldTail);
    shared.holdKey(70);
    shared.holdKey(200);
    shared.reset();
    EXPECT_EQ(shared.heldCount(), 0);
    EXPECT_EQ(shared.heldHead, nullptr);
    for (const auto& node : shared.keyNodes)
        ASSERT_EQ(node.index, -1);
    EXPECT_EQ(shared.snapFlag, 1);
    EXPECT_EQ(shared.currentPitch, 60.0f);
}

TEST_F(GlideRig, TheFirstNoteAfterAResetSnaps) {
    EXPECT_EQ(shared.startGlide(48, true, false), 48);
    EXPECT_EQ(shared.currentPitch, 48.0f);
    EXPECT_EQ(shared.progress, 0.0f);
    EXPECT_EQ(shared.snapFlag, 0);
    // A new voice whose note does not glide snaps too.
    shared.startGlide(55, false, true);
    EXPECT_EQ(shared.currentPitch, 55.0f);
}

TEST_F(GlideRig, AGlideIsALineThatEasesOutOverTwiceTheKnee) {
    shared.retime(0.6f); // G: 0.6 s per octave
    shared.startGlide(48, true, false);
    shared.startGlide(72, true, false); // two octaves: T = 1.2 s, knee 0.2 s
    EXPECT_FLOAT_EQ(shared.totalTime, 1.2f);
    EXPECT_FLOAT_EQ(shared.knee, 0.2f);
    EXPECT_FLOAT_EQ(shared.delta, -24.0f);
    std::vector<float> pitch;
    while (shared.progress > 0.0f && pitch.size() < 5000) {
        shared.tick();
        pitch.push_back(shared.currentPitch);
    }
    // Arrival after T + knee seconds.
    EXPECT_NEAR(static_cast<double>(pitch.size()) * 0.001, 1.4, 0.0015);
    EXPECT_EQ(pitch.back(), 72.0f);
    // On the line: after t seconds the pitch is 48 + 24 t / T.
    for (int32_t t : {100, 500, 900}) {
        const float expected = 72.0f - 24.0f * (1.2f - t * 0.001f) / 1.2f;
        EXPECT_NEAR(pitch[static_cast<size_t>(t - 1)], expected, 1e-3f) << t;
    }
    // In the ease-out: a parabola reaching the target with zero slope.
    for (int32_t t : {1100, 1250, 1399}) {
        const double remaining = 1.4 - t * 0.001;
        const double expected = 72.0 - 24.0 * remaining * remaining / (4.0 * 0.2 * 1.2);
        EXPECT_NEAR(pitch[static_cast<size_t>(t - 1)], expected, 1e-3) << t;
    }
    // No step where the parabola joins the line.
    for (size_t i = 1; i < pitch.size(); ++i)
        ASSERT_LT(std::fabs(pitch[i] - pitch[i - 1]), 24.0f / 1200.0f * 1.01f) << i;
}

TEST_F(GlideRig, RetimingKeepsTheProgress) {
    shared.retime(0.5f);
    shared.startGlide(60, true, false);
    shared.startGlide(84, true, false); // T = 1 s
    for (int i = 0; i < 300; ++i)
        shared.tick();
    const float progress = shared.progress;
    shared.retime(1.0f); // T = 2 s
    EXPECT_FLOAT_EQ(shared.totalTime, 2.0f);
    shared.tick();
    EXPECT_NEAR(shared.progress, progress - 0.001f / 2.0f, 1e-5f);
    // In the ease-out the remaining time follows the parabola.
    for (int i = 0; i < 1300; ++i)
        shared.tick();
    ASSERT_EQ(shared.firstPhase, 0);
    const float late = shared.progress;
    shared.retime(0.5f);
    EXPECT_NEAR(shared.progress, late, 1e-6f);
    EXPECT_NEAR(shared.remaining, std::sqrt(late * 4.0f * shared.knee * shared.totalTime), 1e-5f);
    EXPECT_GT(ticksToArrive(), 0);
    EXPECT_EQ(shared.currentPitch, 84.0f);
}

TEST_F(GlideRig, ConstantTimeAndNotesThatDoNotGlide) {
    shared.constantTime = 1;
    shared.retime(0.3f);
    shared.startGlide(40, true, false);
    shared.startGlide(41, true, false);
    EXPECT_FLOAT_EQ(shared.totalTime, 0.3f);
    ticksToArrive();
    shared.constantTime = 0;
    shared.startGlide(41, true, false); // no interval: the shortest glide
    EXPECT_FLOAT_EQ(shared.totalTime, 0.001f);
    shared.startGlide(50, false, false);
    EXPECT_EQ(shared.gliding, 0);
    EXPECT_EQ(ticksToArrive(), 2);
    EXPECT_EQ(shared.currentPitch, 50.0f);
    // Re-timing leaves a note that does not glide alone.
    shared.startGlide(60, false, false);
    shared.retime(1.0f);
    EXPECT_FLOAT_EQ(shared.totalTime, 0.001f);
}

TEST_F(GlideRig, NothingMovesWithoutVoices) {
    shared.retime(1.0f);
    shared.startGlide(48, true, false);
    shared.startGlide(60, true, false);
    engine.setVoices(0);
    shared.tick();
    EXPECT_EQ(shared.progress, 1.0f);
}

TEST_F(GlideRig, HoldersGlideOverHeldKeys) {
    // Legato playing: the held keys decide the note; every source's holder follows the shared
    // progress in its own units (octaves).
    shared.retime(0.12f);
    Glide a(&shared);
    Glide b(&shared);
    a.setPitch(5.0f);
    b.setPitch(5.0f);
    auto press = [&](int32_t key, bool legato) {
        shared.holdKey(key);
        shared.startGlide(shared.newestHeldKey(), legato, !legato);
        a.start(static_cast<float>(shared.newestHeldKey()) / 12.0f);
        b.start(static_cast<float>(shared.newestHeldKey()) / 12.0f);
    };
    auto release = [&](int32_t key) {
        shared.releaseKey(key);
        if (shared.newestHeldKey() < 0) return;
        shared.startGlide(shared.newestHeldKey(), true, false);
        a.start(static_cast<float>(shared.newestHeldKey()) / 12.0f);
    };
    auto run = [&](int32_t ticks) {
        for (int32_t i = 0; i < ticks; ++i) {
            shared.tick();
            a.tick();
            b.tick();
        }
    };
    press(60, false); // the first note snaps
    run(1);
    EXPECT_EQ(shared.currentPitch, 60.0f);
    EXPECT_FLOAT_EQ(a.currentPitch, 5.0f);
    press(72, true); // one octave: T = 0.12 s, all of it knee, so one parabola over 0.24 s
    run(60);
    const float progress = 0.18f * 0.18f / (4.0f * 0.12f * 0.12f);
    EXPECT_NEAR(shared.currentPitch, 72.0f - 12.0f * progress, 1e-3f);
    EXPECT_NEAR(a.currentPitch, 6.0f - progress, 1e-4f);
    EXPECT_FLOAT_EQ(a.currentPitch * 12.0f, shared.currentPitch);
    run(200);
    EXPECT_EQ(shared.currentPitch, 72.0f);
    EXPECT_FLOAT_EQ(b.currentPitch, 6.0f);
    release(72); // back to the key still held
    EXPECT_EQ(shared.targetPitch, 60.0f);
    run(300);
    EXPECT_EQ(shared.currentPitch, 60.0f);
    EXPECT_FLOAT_EQ(a.currentPitch, 5.0f);
    // b was not restarted: it follows the shared progress back to its own target.
    EXPECT_FLOAT_EQ(b.currentPitch, 6.0f);
}

// Curves ------------------------------------------------------------------------------------------

class Curve : public ::testing::Test {
protected:
    FakeInstrument instrument;
    TestEngine engine{&instrument};
    PiecewiseLinearCurve curve{&engine};
};

TEST_F(Curve, TheDefaultCurveReturnsTheKey) {
    EXPECT_EQ(curve.pointCount(), 5);
    for (float key : {0.0f, 1.0f, 31.5f, 64.0f, 100.0f, 127.0f})
        EXPECT_NEAR(curve.valueAtKey(key), key, 1e-4f) << key;
    EXPECT_EQ(curve.valueAtKey(-5.0f), 0.0f);
    EXPECT_EQ(curve.valueAtKey(std::nanf("")), 0.0f);
    EXPECT_EQ(curve.valueAtKey(300.0f), 128.0f);
}

TEST_F(Curve, TiltAndEndValues) {
    curve.beginEdit();
    curve.tilt(0.5f, true);
    const float expected[] = {0.5f, 0.625f, 0.75f, 0.875f, 1.0f};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_NEAR(curve.point(i).y, expected[i], 1e-6f) << i;
    EXPECT_EQ(curve.changed, 1);
    curve.tilt(0.5f, false);
    EXPECT_EQ(curve.point(4).y, 1.0f); // clamped
    EXPECT_NEAR(curve.point(2).y, 1.0f, 1e-6f);
    curve.setEndValue(0.2f, true);
    EXPECT_NEAR(curve.point(0).y, 0.2f, 1e-6f);
    curve.setEndValue(0.0f, false);
    EXPECT_EQ(curve.point(4).y, 0.0f);
    for (int32_t i = 0; i < curve.pointCount(); ++i) {
        EXPECT_GE(curve.point(i).y, 0.0f);
        EXPECT_LE(curve.point(i).y, 1.0f);
    }
    // The audio side keeps the committed curve until the edit is handed over.
    EXPECT_NEAR(curve.valueAtKey(64.0f), 64.0f, 1e-4f);
}

TEST_F(Curve, PointInsertion) {
    curve.beginEdit();
    struct Case {
        float x, y;
        bool accepted;
    } cases[] = {{0.3f, 0.4f, true},  {0.5f, 0.3f, false}, {0.254f, 0.5f, false},
                 {0.0f, 0.5f, false}, {1.0f, 0.5f, false}, {0.6f, 0.0f, false},
                 {0.6f, 1.0f, false}, {0.6f, 0.9f, true},  {std::nanf(""), 0.5f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(curve.insertPoint(c.x, c.y), c.accepted) << c.x << "," << c.y;
    EXPECT_EQ(curve.pointCount(), 7);
    EXPECT_EQ(curve.point(2), (PiecewiseLinearCurve::Point{0.3f, 0.4f}));
    for (int32_t i = 1; i < curve.pointCount(); ++i)
        EXPECT_LT(curve.point(i - 1).x, curve.point(i).x);
    // Sixteen points at most.
    for (float x = 0.02f; x < 0.24f; x += 0.02f)
        curve.insertPoint(x, 0.5f);
    EXPECT_EQ(curve.pointCount(), 16);
    EXPECT_FALSE(curve.insertPoint(0.95f, 0.5f));
}

TEST_F(Curve, EditsReachTheAudioSideWhenHandedOver) {
    curve.beginEdit();
    curve.insertPoint(0.5f + 1.0f / 64.0f, 0.9f);
    curve.setEndValue(0.0f, true);
    EXPECT_FALSE(curve.applyPending());
    ASSERT_TRUE(curve.publish());
    EXPECT_FALSE(curve.editing);
    ASSERT_TRUE(curve.applyPending());
    EXPECT_EQ(curve.points.size(), 6u);
    EXPECT_NEAR(curve.valueAtKey(0.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(curve.valueAtKey(66.0f), 128.0f * 0.9f, 1e-3f);
    // Between 0.5 and 0.515625 the new segment's slope applies.
    const float x = 0.5078125f;
    const float slope = (0.9f - curve.points[2].y) / (1.0f / 64.0f);
    EXPECT_NEAR(curve.valueAtKey(x * 128.0f), 128.0f * (curve.points[2].y + (x - 0.5f) * slope), 1e-3f);
    EXPECT_FALSE(curve.applyPending());
}

} // namespace
} // namespace OV::HALVION
