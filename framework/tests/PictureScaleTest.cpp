// Frame by frame resampling of picture strips: the sizes of each view size, frames that keep to
// themselves in both orientations, and the pictures that cannot be scaled.
#include "framework/PictureScale_UIA.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace OV::UIA;

// Frames of frameW x frameH, frame k filled with colours[k], stacked or side by side.
void makeStrip(Picture& p, int32_t frameW, int32_t frameH, const std::vector<uint32_t>& colours,
               bool stacked) {
    const int32_t n = int32_t(colours.size());
    ASSERT_TRUE(p.resize(stacked ? frameW : frameW * n, stacked ? frameH * n : frameH, true));
    for (int32_t k = 0; k < n; ++k)
        for (int32_t y = 0; y < frameH; ++y)
            for (int32_t x = 0; x < frameW; ++x)
                *p.pixelAt(stacked ? x : k * frameW + x, stacked ? k * frameH + y : y) = colours[k];
}

TEST(PictureScale, SidesRoundToTheNearestPixelHalvesUp) {
    struct Case {
        int32_t side, percent, scaled;
    } cases[] = {{48, 150, 72}, {9, 150, 14}, {9, 200, 18}, {3, 75, 2},
                 {1, 125, 1},   {1, 150, 2},  {0, 200, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(scaledSide(c.side, c.percent), c.scaled) << c.side << " at " << c.percent;
}

TEST(PictureScale, EveryFrameIsResampledOnItsOwnInBothOrientations) {
    const std::vector<uint32_t> colours{0xFFFF0000, 0xFF00FF00, 0x400000FF};
    for (const bool stacked : {true, false})
        for (const int32_t percent : {150, 200, 75}) {
            SCOPED_TRACE((stacked ? "stacked at " : "side by side at ") + std::to_string(percent));
            Picture source, out;
            makeStrip(source, 5, 3, colours, stacked);
            ASSERT_TRUE(scalePictureFrames(source, 3, stacked ? 1 : 2, percent, out));
            const int32_t w = scaledSide(5, percent), h = scaledSide(3, percent);
            ASSERT_EQ(out.width, stacked ? w : 3 * w);
            ASSERT_EQ(out.height, stacked ? 3 * h : h);
            int32_t wrong = 0;
            for (int32_t y = 0; y < out.height; ++y)
                for (int32_t x = 0; x < out.width; ++x)
                    if (*out.pixelAt(x, y) != colours[size_t(stacked ? y / h : x / w)]) ++wrong;
            EXPECT_EQ(wrong, 0) << "a frame took colour from its neighbour, or lost its straight alpha";
        }
}

TEST(PictureScale, PicturesThatCannotBeScaledLeaveNothing) {
    Picture one, empty, out;
    makeStrip(one, 1, 1, {0xFF102030}, true);
    struct Case {
        const char* what;
        const Picture& source;
        uint32_t frames;
        int32_t percent;
    } cases[] = {
        {"no pixels", empty, 1, 200},           {"percent 0", one, 1, 0},
        {"percent above 1000", one, 1, 1001},   {"a frame shrinks to nothing", one, 1, 25},
        {"more frames than rows", one, 4, 200},
    };
    for (const Case& c : cases) {
        makeStrip(out, 2, 2, {0xFFFFFFFF}, true);
        EXPECT_FALSE(scalePictureFrames(c.source, c.frames, 1, c.percent, out)) << c.what;
        EXPECT_EQ(out.pixels, nullptr) << c.what;
        EXPECT_EQ(out.width, 0) << c.what;
    }
}

} // namespace
