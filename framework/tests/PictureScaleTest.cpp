// Frame by frame resampling of picture strips: the sizes of each view size, frames that keep to
// themselves in both orientations, and the pictures that cannot be scaled. Pictures with larger pixels:
// drawing lands on them at the percent, lines and the anti-aliased pen are drawn at that size, copies take
// a source's larger pixels frame by frame and keep both of their edges where the sides round apart.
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

// Every fill and frame primitive draws the picture as before and its larger pixels at the percent: each
// larger pixel is the 100 % pixel of its block, under an origin and a clip too.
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

// Blocks of k x k larger pixels at (x, y) steps of k that hold more than one colour, and those that hold
// any pixel other than the ground.
struct BlockCount {
    int64_t mixed = 0;
    int64_t drawn = 0;
};
BlockCount countBlocks(const Picture& large, int32_t k, uint32_t ground) {
    BlockCount n;
    for (int32_t y = 0; y + k <= large.height; y += k)
        for (int32_t x = 0; x + k <= large.width; x += k) {
            bool differs = false, any = false;
            for (int32_t j = 0; j < k; ++j)
                for (int32_t i = 0; i < k; ++i) {
                    differs |= *large.pixelAt(x + i, y + j) != *large.pixelAt(x, y);
                    any |= *large.pixelAt(x + i, y + j) != ground;
                }
            n.mixed += differs;
            n.drawn += any;
        }
    return n;
}

// Lines drawn point by point and the anti-aliased pen leave the 100 % pixels as they were and are drawn at
// the larger size: a slanted line steps by one larger pixel (its blocks hold two colours), each of its
// larger columns is one block thick, it stays beside its own blocks, and the clip holds there too. Lines
// along an axis still fill their blocks exactly.
TEST(PictureScaled, LinesAreDrawnAtTheLargerSize) {
    constexpr uint32_t ground = 0xFF101010, ink = 0xFFFFFFFF;
    struct Line {
        int32_t x0, y0, x1, y1;
    } const lines[] = {{1, 16, 18, 8}, {20, 1, 14, 15}, {2, 3, 2, 12}, {3, 2, 19, 2}, {21, 16, 4, 4}};
    for (const int32_t percent : {150, 200})
        for (const Line& l : lines) {
            SCOPED_TRACE(std::to_string(percent) + " % from (" + std::to_string(l.x0) + ", " +
                         std::to_string(l.y0) + ")");
            Picture plain, target;
            for (Picture* p : {&plain, &target}) {
                ASSERT_TRUE(p->resize(23, 17, true));
                p->setOpaque(true);
            }
            ASSERT_TRUE(target.setScaled(percent));
            for (Picture* p : {&plain, &target}) {
                p->fill(ground);
                p->drawLine(l.x0, l.y0, l.x1, l.y1, ink);
            }
            for (int32_t y = 0; y < 17; ++y)
                for (int32_t x = 0; x < 23; ++x)
                    ASSERT_EQ(*plain.pixelAt(x, y), *target.pixelAt(x, y)) << x << ", " << y;
            const Picture& large = *target.scaled;
            const bool alongX = std::abs(l.y1 - l.y0) < std::abs(l.x1 - l.x0);
            int64_t far = 0, thick = 0, lines0 = 0;
            for (int32_t u = 0; u < (alongX ? large.width : large.height); ++u) {
                int32_t count = 0;
                for (int32_t v = 0; v < (alongX ? large.height : large.width); ++v) {
                    const int32_t x = alongX ? u : v, y = alongX ? v : u;
                    if (*large.pixelAt(x, y) != ink) continue;
                    ++count;
                    // Some 100 % line pixel within one pixel of this larger pixel's block.
                    const int32_t bx = blockOf(x, percent), by = blockOf(y, percent);
                    bool near = false;
                    for (int32_t j = -1; j <= 1; ++j)
                        for (int32_t i = -1; i <= 1; ++i)
                            near |= bx + i >= 0 && bx + i < 23 && by + j >= 0 && by + j < 17 &&
                                    *plain.pixelAt(bx + i, by + j) == ink;
                    far += !near;
                }
                if (count == 0) continue;
                ++lines0;
                const int32_t block = percent == 200 ? 2 : 0;
                if (block != 0 && count != block) ++thick;
                if (block == 0 && (count < 1 || count > 2)) ++thick;
            }
            EXPECT_EQ(far, 0);
            EXPECT_EQ(thick, 0) << "larger columns of the wrong thickness";
            EXPECT_GT(lines0, 0);
            const bool slanted = l.x0 != l.x1 && l.y0 != l.y1;
            if (percent == 200) {
                const BlockCount n = countBlocks(large, 2, ground);
                if (slanted)
                    EXPECT_GT(n.mixed * 4, n.drawn) << n.mixed << " of " << n.drawn << " blocks hold detail";
                else
                    EXPECT_EQ(n.mixed, 0) << "a line along an axis fills its blocks";
            }
        }
    // Under an origin and a clip the larger pixels outside the clip's blocks stay as they were.
    Picture target;
    ASSERT_TRUE(target.resize(23, 17, true));
    target.setOpaque(true);
    ASSERT_TRUE(target.setScaled(200));
    target.fill(ground);
    target.setOrigin({3, 2});
    target.setClipRect({0, 0, 8, 6});
    target.drawLine(-3, -2, 19, 14, ink);
    target.blendSquare(4.5f, 3.0f, {-3, -2, 20, 15}, ink);
    target.blendSquare(12.0f, 9.0f, {-3, -2, 20, 15}, ink);
    const OV::GP::Rect inside = target.scaledRect({0, 0, 8, 6});
    EXPECT_EQ(inside, (OV::GP::Rect{6, 4, 22, 16}));
    int64_t outside = 0, drawn = 0;
    for (int32_t y = 0; y < target.scaled->height; ++y)
        for (int32_t x = 0; x < target.scaled->width; ++x) {
            const bool in = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
            const bool changed = *target.scaled->pixelAt(x, y) != ground;
            outside += changed && !in;
            drawn += changed && in;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(drawn, 10);
}

// The anti-aliased pen: the 100 % pixels as without larger ones, the larger ones covered about the same
// point at that size (the ink the pen lays is the percent squared times as many larger pixels' worth) and
// not a repeat of the 100 % blocks.
TEST(PictureScaled, TheAntialiasedPenIsDrawnAtTheLargerSize) {
    constexpr uint32_t ground = 0xFF000000;
    for (const int32_t percent : {150, 200}) {
        SCOPED_TRACE(percent);
        Picture plain, target;
        for (Picture* p : {&plain, &target}) {
            ASSERT_TRUE(p->resize(30, 20, true));
            p->setOpaque(true);
            p->fill(ground);
        }
        ASSERT_TRUE(target.setScaled(percent));
        target.scaled->fill(ground);
        const OV::GP::Rect all{0, 0, 30, 20};
        // A pen stroke as the curves draw one: a step of one pixel along a slope.
        for (float t = 2.0f; t < 26.0f; t += 1.0f)
            for (Picture* p : {&plain, &target})
                p->blendSquare(t, 4.3f + 0.37f * (t - 2.0f), all, 0xFFFFFFFF);
        int64_t small = 0, large = 0;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 30; ++x) {
                ASSERT_EQ(*plain.pixelAt(x, y), *target.pixelAt(x, y));
                small += *plain.pixelAt(x, y) & 0xFF;
            }
        for (int32_t y = 0; y < target.scaled->height; ++y)
            for (int32_t x = 0; x < target.scaled->width; ++x)
                large += *target.scaled->pixelAt(x, y) & 0xFF;
        const double ratio = double(large) / double(small) / (percent * percent / 10000.0);
        EXPECT_GT(ratio, 0.85);
        EXPECT_LT(ratio, 1.15);
        if (percent == 200) {
            const BlockCount n = countBlocks(*target.scaled, 2, ground);
            EXPECT_GT(n.mixed * 2, n.drawn) << n.mixed << " of " << n.drawn;
        }
    }
}

// Where a copy's destination and source round to different sides at the percent, its first and last
// larger columns and rows are the source's own first and last, each once; a column in the middle is
// taken twice or left out.
TEST(PictureScaled, CopiesWhoseSidesRoundApartKeepBothEdges) {
    struct Case {
        int32_t x, y, sx, sy; // 3 x 3 pixels from (sx, sy) of the source to (x, y)
    } const cases[] = {{2, 2, 1, 1}, {1, 1, 0, 0}, {2, 1, 0, 2}, {4, 4, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + " from " + std::to_string(c.sx) +
                     ", " + std::to_string(c.sy));
        Picture source;
        ASSERT_TRUE(source.resize(8, 8, true));
        source.fill(0xFF000000);
        ASSERT_TRUE(source.setScaled(150));
        // Each larger pixel names its own column and row.
        for (int32_t y = 0; y < source.scaled->height; ++y)
            for (int32_t x = 0; x < source.scaled->width; ++x)
                *source.scaled->pixelAt(x, y) = 0xFF000000u | uint32_t(x << 8) | uint32_t(y);
        Picture target;
        ASSERT_TRUE(target.resize(10, 10, true));
        target.setOpaque(true);
        ASSERT_TRUE(target.setScaled(150));
        target.fill(0xFFFFFFFF);
        target.copyRect(c.x, c.y, 3, 3, source, c.sx, c.sy);
        const int32_t dx0 = target.scaledX(c.x), dx1 = target.scaledX(c.x + 3);
        const int32_t dy0 = target.scaledY(c.y), dy1 = target.scaledY(c.y + 3);
        const int32_t sx0 = source.scaledX(c.sx), sx1 = source.scaledX(c.sx + 3);
        const int32_t sy0 = source.scaledY(c.sy), sy1 = source.scaledY(c.sy + 3);
        const auto column = [&](int32_t x) { return int32_t((*target.scaled->pixelAt(x, dy0) >> 8) & 0xFF); };
        const auto row = [&](int32_t y) { return int32_t(*target.scaled->pixelAt(dx0, y) & 0xFF); };
        EXPECT_EQ(column(dx0), sx0);
        EXPECT_EQ(column(dx1 - 1), sx1 - 1);
        EXPECT_NE(column(dx1 - 2), sx1 - 1) << "the last column is not repeated";
        EXPECT_EQ(row(dy0), sy0);
        EXPECT_EQ(row(dy1 - 1), sy1 - 1);
        EXPECT_NE(row(dy1 - 2), sy1 - 1) << "the last row is not repeated";
        for (int32_t x = dx0 + 1; x < dx1; ++x)
            EXPECT_GE(column(x), column(x - 1)) << "columns in order";
        EXPECT_EQ(*target.scaled->pixelAt(dx1, dy0), 0xFFFFFFFFu);
        EXPECT_EQ(*target.scaled->pixelAt(dx0, dy1), 0xFFFFFFFFu);
    }
}

} // namespace
