// Frame by frame resampling of picture strips: the sizes of each view size, frames that keep to
// themselves in both orientations, and the pictures that cannot be scaled. Pictures with larger pixels:
// drawing lands on them at the percent, copies take a source's larger pixels frame by frame.
#include "framework/PictureCombiner_UIA.h"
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

// The 100 % pixel whose block at the percent holds the larger pixel (x, y) of a one-frame picture.
int32_t blockOf(int32_t v, int32_t percent) {
    int32_t k = 0;
    while (scaledSide(k + 1, percent) <= v)
        ++k;
    return k;
}

// Every primitive draws the picture as before and its larger pixels at the percent: each larger pixel is
// the 100 % pixel of its block, under an origin and a clip too.
TEST(PictureScaled, EveryPrimitiveLandsOnTheLargerPixelsAtThePercent) {
    for (const int32_t percent : {150, 200}) {
        SCOPED_TRACE(percent);
        Picture plain, target;
        for (Picture* p : {&plain, &target}) {
            ASSERT_TRUE(p->resize(23, 17, true));
            p->setOpaque(true);
        }
        ASSERT_TRUE(target.setScaled(percent));
        ASSERT_EQ(target.scaled->width, scaledSide(23, percent));
        ASSERT_EQ(target.scaled->height, scaledSide(17, percent));
        for (Picture* p : {&plain, &target}) {
            p->fill(0xFF101010);
            p->fillRect(2, 1, 9, 5, 0xFF2060A0);
            p->fillRect(4, 3, 12, 9, 0x80F0C000);
            p->drawHorizontalLine(0, 13, 20, 0xFFFFFFFF);
            p->drawVerticalLine(21, 0, 17, 0xC000FF00);
            p->drawLine(1, 16, 18, 8, 0xFFFF0000);
            p->invertRect(10, 10, 5, 4);
            p->setOrigin({3, 2});
            p->setClipRect({0, 0, 8, 6});
            p->drawRect(-2, -1, 7, 9, 0xFF00FFFF);
            p->blendPixel(6, 4, 0x80FFFFFF);
            p->resetClip();
            p->setOrigin({0, 0});
        }
        int64_t changed = 0, wrong = 0;
        for (int32_t y = 0; y < 17; ++y)
            for (int32_t x = 0; x < 23; ++x)
                if (*plain.pixelAt(x, y) != *target.pixelAt(x, y)) ++changed;
        EXPECT_EQ(changed, 0) << "the 100 % pixels are drawn as without larger ones";
        for (int32_t y = 0; y < target.scaled->height; ++y)
            for (int32_t x = 0; x < target.scaled->width; ++x)
                if (*target.scaled->pixelAt(x, y) !=
                    *target.pixelAt(blockOf(x, percent), blockOf(y, percent)))
                    ++wrong;
        EXPECT_EQ(wrong, 0);
        // A pixel written directly reaches its block once refreshed.
        *target.pixelAt(5, 5) = 0xFF123456;
        target.refreshScaled(5, 5);
        EXPECT_EQ(*target.scaled->pixelAt(scaledSide(5, percent), scaledSide(5, percent)), 0xFF123456u);
    }
}

// A frame copied from a source with larger pixels of the target's percent takes those, one to one, from
// its own frame only; a source without them has its pixels repeated over their blocks.
TEST(PictureScaled, CopiesTakeTheSourcesLargerPixelsFrameByFrame) {
    const std::vector<uint32_t> small{0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    const std::vector<uint32_t> large{0xFF800000, 0xFF008000, 0xFF000080};
    for (const int32_t percent : {150, 200})
        for (const bool stacked : {true, false}) {
            SCOPED_TRACE((stacked ? "stacked at " : "side by side at ") + std::to_string(percent));
            Picture source;
            makeStrip(source, 5, 3, small, stacked);
            source.setFrameCount(3);
            source.setOrientationIndex(stacked ? 1 : 2);
            auto drawn = std::make_unique<Picture>();
            makeStrip(*drawn, scaledSide(5, percent), scaledSide(3, percent), large, stacked);
            source.scaled = std::move(drawn);
            source.scaledPercent = percent;
            Picture plainSource;
            makeStrip(plainSource, 5, 3, small, stacked);
            plainSource.setFrameCount(3);
            plainSource.setOrientationIndex(stacked ? 1 : 2);
            for (const Picture* from : {&source, &plainSource}) {
                Picture target;
                ASSERT_TRUE(target.resize(20, 12, true));
                target.setOpaque(true);
                ASSERT_TRUE(target.setScaled(percent));
                target.fill(0xFF000000);
                drawFrame(target, 7, 5, *from, 1);
                const uint32_t expected = from == &source ? large[1] : small[1];
                int64_t wrong = 0, inside = 0;
                for (int32_t y = 0; y < target.scaled->height; ++y)
                    for (int32_t x = 0; x < target.scaled->width; ++x) {
                        const bool in = x >= target.scaledX(7) && x < target.scaledX(12) &&
                                        y >= target.scaledY(5) && y < target.scaledY(8);
                        inside += in;
                        if (*target.scaled->pixelAt(x, y) != (in ? expected : 0xFF000000u)) ++wrong;
                    }
                EXPECT_GT(inside, 15);
                EXPECT_EQ(wrong, 0) << (from == &source ? "drawn source" : "source without larger pixels");
                EXPECT_EQ(*target.pixelAt(7, 5), small[1]);
            }
        }
}

} // namespace
