/*
 * Checks how a 512-point shape is resampled to a requested number of values, and the points and
 * names of the standard shapes. Resampling runs on a ramp whose values equal their indices, with
 * one output vector reused from call to call.
 */
#include "synth/modules/MotionShape_DSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace OV::HALVION;

MotionShape ramp() {
    MotionShape shape;
    for (int i = 0; i < MotionShape::pointCount; ++i)
        shape.points[i] = static_cast<float>(i);
    return shape;
}

TEST(MotionShape, ResampleBinsTakeTheMiddleOfTheirRange) {
    const MotionShape shape = ramp();
    // Two stale values, so the call has to grow the vector and also overwrite what it held.
    std::vector<float> out{7.0f, 7.0f};
    shape.resampleTo(out, 512);
    ASSERT_EQ(out.size(), 512u);
    for (int i = 0; i < 512; ++i)
        EXPECT_EQ(out[static_cast<size_t>(i)], static_cast<float>(i));

    // The single bin spans points 0 to 511, whose middle is (0 + 511) / 2 = 255.5.
    shape.resampleTo(out, 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], 255.5f);

    // Four bins of 128 points: [0,128), [128,256), ...
    shape.resampleTo(out, 4);
    EXPECT_EQ(out, (std::vector<float>{63.5f, 191.5f, 319.5f, 447.5f}));

    // More values than points: bins of half a point, each holding the point it starts in.
    shape.resampleTo(out, 1024);
    ASSERT_EQ(out.size(), 1024u);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 1.0f);
    // Value 1023 starts at 1023 / 2 = 511.5, still inside the last point.
    EXPECT_EQ(out[1023], 511.0f);

    shape.resampleTo(out, 0);
    EXPECT_TRUE(out.empty());
}

TEST(MotionShape, StandardShapes) {
    const auto sine = makeStandardSineShape();
    EXPECT_EQ(sine->name, "Standard Sine");
    EXPECT_EQ(sine->points[0], 0.0f);
    EXPECT_NEAR(sine->points[511], 0.0f, 1e-6f);
    // The phase step is 2 pi / 511 = 0.012295861657885687.
    EXPECT_FLOAT_EQ(sine->points[1], static_cast<float>(std::sin(0.012295861657885687)));
    EXPECT_FLOAT_EQ(sine->points[128], static_cast<float>(std::sin(128 * 0.012295861657885687)));
    // A quarter of the 511 steps is 127.75, so the maximum is expected at point 128.
    const auto peak = std::max_element(sine->points, sine->points + 512) - sine->points;
    EXPECT_NEAR(static_cast<double>(peak), 128.0, 1.0);

    const auto decline = makeStandardDeclineShape();
    EXPECT_EQ(decline->name, "Standard Decline");
    EXPECT_EQ(decline->points[0], 1.0f);
    EXPECT_EQ(decline->points[511], -1.0f);
    EXPECT_NEAR(decline->points[0] - decline->points[1], 0.0039138943f, 1e-7f);
    EXPECT_NEAR(decline->points[255], 1.0f - 255 * 0.0039138943f, 1e-6f);

    const auto square = makeStandardSquareShape();
    EXPECT_EQ(square->name, "Standard Decline");
    EXPECT_EQ(square->points[255], 1.0f);
    EXPECT_EQ(square->points[256], -1.0f);

    const auto triangle = makeStandardTriangleShape();
    EXPECT_EQ(triangle->name, "Standard Decline");
    EXPECT_EQ(triangle->points[0], -1.0f);
    // Both sides move by 4 / 511 per point. The rise ends at -1 + 255 * 4 / 511 = 0.996 and the
    // fall starts at 3 - 256 * 4 / 511 = 0.996, so two equal points form the top and 1 is not
    // reached.
    EXPECT_NEAR(triangle->points[255], 0.996f, 1e-3f);
    EXPECT_NEAR(triangle->points[1] - triangle->points[0], 0.007827789f, 1e-7f);
    EXPECT_NEAR(triangle->points[256], 3.0f - 256 * 0.007827789f, 1e-6f);
    EXPECT_NEAR(triangle->points[511], -1.0f, 1e-6f);
}

} // namespace
