// Combining pictures: clipped copies, tiles, frames of strips and the nine-part layout.
#include "framework/PictureCombiner_UIA.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

namespace {

using namespace OV::UIA;
using OV::GP::Rect;

using Combiner = PictureCombiner<PictureCombinerFunctors::CopySource>;

// A source whose every pixel names its own position: 0xFF, x, y, 0x55.
void numbered(Picture& p, int w, int h) {
    // A failed assertion in this helper returns from the helper alone, and the calling test goes
    // on. The alpha byte is 0xFF in every pixel, so a 0 in a destination filled with 0 means that
    // nothing was drawn there.
    ASSERT_TRUE(p.resize(w, h, false));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *p.pixelAt(x, y) = 0xff000055u | uint32_t(x) << 16 | uint32_t(y) << 8;
}
// The position has one byte for each axis, so it is exact for pictures of up to 256 pixels a side.
int srcX(uint32_t p) {
    return int((p >> 16) & 0xff);
}
int srcY(uint32_t p) {
    return int((p >> 8) & 0xff);
}

TEST(PictureCombiner, CombineCutsToClipAndMovesTheSource) {
    Picture src, dst;
    numbered(src, 20, 20);
    ASSERT_TRUE(dst.resize(10, 10, false));
    dst.fill(0);
    dst.setClipRect({3, 2, 8, 9});
    // Cutting the destination moves the source start by the same amount: column 3 reads 5 + 3 = 8
    // and row 2 reads 6 + 2 = 8. The clip's right and bottom edges are exclusive, so (7, 8) is the
    // last pixel drawn and (8, 8) stays 0.
    Combiner(dst).combine(0, 0, 10, 10, src, 5, 6);
    EXPECT_EQ(*dst.pixelAt(2, 2), 0u);
    EXPECT_EQ(srcX(*dst.pixelAt(3, 2)), 8);
    EXPECT_EQ(srcY(*dst.pixelAt(3, 2)), 8);
    EXPECT_EQ(srcX(*dst.pixelAt(7, 8)), 12);
    EXPECT_EQ(*dst.pixelAt(8, 8), 0u);
    EXPECT_EQ(*dst.pixelAt(7, 9), 0u);
    Combiner(dst).combine(9, 9, -5, -5, src, 0, 0); // negative size: nothing
    // Still the pixel of the first call: column 5 + 5 = 10, row 6 + 5 = 11.
    EXPECT_EQ(*dst.pixelAt(5, 5), 0xff000055u | 10u << 16 | 11u << 8);
    // Sources read past their own edge are cut, not read.
    dst.fill(0);
    dst.resetClip();
    // Source columns 15 to 19 exist, so only destination columns 0 to 4 are drawn. Source row 0
    // lands on destination row 3, and the rows above it stay untouched.
    Combiner(dst).combine(0, 0, 10, 10, src, 15, -3);
    EXPECT_EQ(*dst.pixelAt(0, 2), 0u);
    EXPECT_EQ(srcX(*dst.pixelAt(4, 3)), 19);
    EXPECT_EQ(srcY(*dst.pixelAt(4, 3)), 0);
    EXPECT_EQ(*dst.pixelAt(5, 3), 0u);
}

TEST(PictureCombiner, TileKeepsItsAnchorUnderAClip) {
    Picture src, dst;
    numbered(src, 10, 10);
    ASSERT_TRUE(dst.resize(40, 10, false));
    dst.fill(0);
    dst.setClipRect({7, 0, 40, 10});
    // The pattern is counted from the destination's left edge and not from the clip. Column 7 is 7
    // % 5 = 2 within its tile and reads source column 2 + 2 = 4; counted from the clip it would
    // read column 2.
    Combiner(dst).tile(0, 0, 40, 10, src, 2, 3, 5, 4);
    EXPECT_EQ(*dst.pixelAt(6, 0), 0u);
    EXPECT_EQ(srcX(*dst.pixelAt(7, 0)) - 2, 2); // tile column 2
    for (int y = 0; y < 10; ++y)
        for (int x = 7; x < 40; ++x) {
            ASSERT_EQ(srcX(*dst.pixelAt(x, y)), 2 + x % 5);
            ASSERT_EQ(srcY(*dst.pixelAt(x, y)), 3 + y % 4);
        }
    // A tile that hangs over the source's edge draws only the source's pixels.
    dst.fill(0);
    dst.resetClip();
    // The tile is 4 wide from source column 8, but the source ends after column 9. Each tile
    // therefore draws two columns and leaves a gap of two, and the next one still starts at column
    // 4.
    Combiner(dst).tile(0, 0, 40, 10, src, 8, 0, 4, 10);
    EXPECT_EQ(srcX(*dst.pixelAt(1, 0)), 9);
    EXPECT_EQ(*dst.pixelAt(2, 0), 0u);
    EXPECT_EQ(*dst.pixelAt(3, 0), 0u);
    EXPECT_EQ(srcX(*dst.pixelAt(4, 0)), 8);
    // Tile sizes of 0 or less draw nothing.
    dst.fill(0);
    Combiner(dst).tile(0, 0, 40, 10, src, 0, 0, 0, 4);
    Combiner(dst).tile(0, 0, 40, 10, src, 0, 0, 5, -1);
    EXPECT_EQ(*dst.pixelAt(10, 5), 0u);
}

TEST(PictureCombiner, FramesOfAStrip) {
    Picture strip, dst;
    numbered(strip, 6, 30);
    // 30 rows in three frames make each frame 10 high, so frame 2 holds rows 20 to 29.
    strip.setFrameCount(3);
    ASSERT_TRUE(dst.resize(10, 20, false));
    dst.fill(0);
    drawFrame(dst, 1, 1, strip, 7); // clamped to frame 2
    EXPECT_EQ(srcY(*dst.pixelAt(1, 1)), 20);
    EXPECT_EQ(srcY(*dst.pixelAt(1, 10)), 29);
    EXPECT_EQ(*dst.pixelAt(1, 11), 0u); // only one frame high
    dst.fill(0);
    // The part rectangle is relative to the frame: frame 1 starts at row 10, so its row 3 is
    // source row 13. The part is 2 wide, which leaves column 2 empty.
    drawFrame(dst, 0, 0, strip, 1, Rect{2, 3, 4, 5});
    EXPECT_EQ(srcX(*dst.pixelAt(0, 0)), 2);
    EXPECT_EQ(srcY(*dst.pixelAt(0, 0)), 13);
    EXPECT_EQ(*dst.pixelAt(2, 0), 0u);
    dst.fill(0);
    drawFrame(dst, 0, 0, strip, 0, Rect{0, 40, 4, 45}); // starts past the picture
    EXPECT_EQ(*dst.pixelAt(0, 0), 0u);

    // More frames than rows: every frame is empty and nothing is drawn, whatever the index.
    dst.fill(0);
    // 30 rows divided by 1000 frames give a frame height of 0.
    strip.setFrameCount(1000);
    drawFrame(dst, 0, 0, strip, 999);
    drawFrame(dst, 0, 0, strip, UINT32_MAX);
    // A stretch flag sends drawFrameInRect down the nine-part path, which has to cope with the
    // empty frame as well.
    strip.setStretchHorizontal(true);
    drawFrameInRect(dst, {0, 0, 10, 20}, strip, 5);
    strip.setStretchHorizontal(false);
    EXPECT_EQ(*dst.pixelAt(0, 0), 0u);
    strip.setFrameCount(3);

    // Without stretch flags drawFrameInRect draws the natural size at the top-left, clipped.
    dst.fill(0);
    // The clip passed in takes the place of the rectangle as the limit: rows are drawn down to 11
    // although the rectangle ends at 5, while column 4 is cut by the clip.
    drawFrameInRect(dst, {2, 2, 5, 5}, strip, 1, Rect{0, 0, 4, 20});
    EXPECT_EQ(srcY(*dst.pixelAt(2, 2)), 10);
    EXPECT_EQ(srcY(*dst.pixelAt(3, 11)), 19);
    EXPECT_EQ(*dst.pixelAt(4, 2), 0u);
    EXPECT_FALSE(dst.clipEnabled); // the scoped clip was undone
}

TEST(ScopedPictureClip, NestsAndRestores) {
    Picture p;
    ASSERT_TRUE(p.resize(50, 50, false));
    p.setClipRect({10, 10, 40, 40});
    {
        ScopedPictureClip outer(p, {0, 0, 20, 20});
        EXPECT_EQ(p.clip, (Rect{10, 10, 20, 20}));
        // The new clip is cut with the one found at construction, 10 to 40, and not with the 10 to
        // 20 in force, which would leave nothing here.
        outer.setClipRect({30, 30, 45, 45});
        EXPECT_EQ(p.clip, (Rect{30, 30, 40, 40}));
        outer.setClipRect({0, 0, 5, 5}); // no overlap with the remembered clip
        EXPECT_EQ(p.clip, (Rect{}));
        // Changed behind the guard's back, to show that the origin is put back along with the
        // clip.
        p.setOrigin({3, 3});
    }
    EXPECT_EQ(p.origin, (PicturePoint{0, 0}));
    EXPECT_TRUE(p.clipEnabled);
    EXPECT_EQ(p.clip, (Rect{10, 10, 40, 40}));
    // With clipping off beforehand, the guard must switch it off again and not just restore a
    // rectangle.
    p.resetClip();
    { ScopedPictureClip c(p, {1, 2, 3, 4}); }
    EXPECT_FALSE(p.clipEnabled);
}

// Pixel-by-pixel model of the nine-part layout: each region paints its destination rectangle with the
// repeated source part, inside the clip, in region order.
void nineModel(std::vector<uint32_t>& out, int dw, int dh, const Rect& rect, const Picture& src,
               uint32_t index, const Rect& clip) {
    const PicturePoint f = src.frameOffset(index);
    const int FW = src.frameWidth(), FH = src.frameHeight();
    // Bit 0 allows vertical stretching and bit 1 horizontal. Without its flag a direction's insets
    // count as 0, so the frame is one single part along that axis.
    const bool v = src.stretchFlags & 1, h = src.stretchFlags & 2;
    const int T = v ? src.insetTop : 0, B = v ? src.insetBottom : 0, L = h ? src.insetLeft : 0,
              R = h ? src.insetRight : 0;
    const int MW = FW - L - R, MH = FH - T - B;
    // Insets that use up the whole frame leave no middle to repeat, and then nothing is drawn,
    // corners included.
    if (MW <= 0 || MH <= 0) return;
    const uint32_t mask = src.partMask(std::min(index, src.frames() - 1));
    // In a rectangle narrower than both side insets x1 lies beyond x2. The middle then has a
    // negative width and its loop does not run, while the two side parts overlap.
    const int x0 = rect.left, x1 = x0 + L, x2 = rect.right - R, y0 = rect.top, y1 = y0 + T,
              y2 = rect.bottom - B;
    struct Region {
        int dx, dy, dw, dh, sx, sy, tw, th;
        bool present;
    };
    // The parts run row by row from the top left, 0, over the centre, 4, to the bottom right, 8.
    // These indices are also the bit numbers in the mask, so the order must not change.
    const Region regions[9] = {
        {x0, y0, L, T, f.x, f.y, L, T, T > 0 && L > 0},
        {x1, y0, x2 - x1, T, f.x + L, f.y, MW, T, T > 0},
        {x2, y0, R, T, f.x + FW - R, f.y, R, T, T > 0 && R > 0},
        {x0, y1, L, y2 - y1, f.x, f.y + T, L, MH, L > 0},
        {x1, y1, x2 - x1, y2 - y1, f.x + L, f.y + T, MW, MH, true},
        {x2, y1, R, y2 - y1, f.x + FW - R, f.y + T, R, MH, R > 0},
        {x0, y2, L, B, f.x, f.y + T + MH, L, B, B > 0 && L > 0},
        {x1, y2, x2 - x1, B, f.x + L, f.y + T + MH, MW, B, B > 0},
        {x2, y2, R, B, f.x + FW - R, f.y + T + MH, R, B, B > 0 && R > 0},
    };
    for (int k = 0; k < 9; ++k) {
        const Region& g = regions[k];
        // A set bit leaves its part out. Parts with an inset of 0 are skipped here too, before
        // their tile size of 0 could reach the remainder below.
        if (!g.present || (mask >> k & 1)) continue;
        for (int y = g.dy; y < g.dy + g.dh; ++y)
            for (int x = g.dx; x < g.dx + g.dw; ++x) {
                if (x < 0 || y < 0 || x >= dw || y >= dh) continue;
                if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) continue;
                // Repeats the part from its region's own corner. x and y never lie before that
                // corner, so the remainder cannot be negative.
                out[size_t(y) * dw + x] = *src.pixelAt(g.sx + (x - g.dx) % g.tw, g.sy + (y - g.dy) % g.th);
            }
    }
}

TEST(PictureCombiner, NinePartFramesAgreeWithAModel) {
    // The fixed seed repeats the same cases from run to run, so a round number in a failure can be
    // looked at again.
    std::mt19937 rng(4343);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int dw = 48, dh = 40;
    int roundsThatDrew = 0;
    for (int round = 0; round < 3000; ++round) {
        Picture src, dst;
        numbered(src, pick(1, 30), pick(1, 30));
        src.setFrameCount(uint32_t(pick(0, 3)));
        src.setOrientation(pick(0, 1) == 1);
        src.setStretchVertical(pick(0, 3) != 0);
        src.setStretchHorizontal(pick(0, 3) != 0);
        // With no flag at all the frame would be drawn in its natural size, which the model does
        // not describe.
        if (src.stretchFlags == 0) src.setStretchHorizontal(true);
        src.setInsetTop(pick(0, 6));
        src.setInsetBottom(pick(0, 6));
        src.setInsetLeft(pick(0, 6));
        src.setInsetRight(pick(0, 6));
        // Masks up to 511 use all nine bits, one for each part. The list may be empty or shorter
        // than the number of frames.
        for (int i = 0; i < pick(0, 3); ++i)
            src.partMasks.push_back(uint32_t(pick(0, 511)));
        const uint32_t index = uint32_t(pick(0, 4));
        const int rl = pick(-8, 30), rt = pick(-8, 30);
        // Widths and heights start at -2, so empty and inverted rectangles are among the cases;
        // the clip below is made in the same way.
        const Rect rect{rl, rt, rl + pick(-2, 40), rt + pick(-2, 36)};
        const bool withClip = pick(0, 1) == 1;
        const int cl = pick(-5, 30), ct = pick(-5, 30);
        const Rect clip{cl, ct, cl + pick(-2, 40), ct + pick(-2, 36)};
        ASSERT_TRUE(dst.resize(dw, dh, false));
        dst.fill(0);
        drawFrameInRect(dst, rect, src, index, withClip ? std::optional<Rect>(clip) : std::nullopt);
        EXPECT_FALSE(dst.clipEnabled);

        std::vector<uint32_t> model(size_t(dw) * dh, 0);
        // As in drawFrameInRect, a given clip replaces the rectangle as the limit. Without one,
        // the rectangle cuts off corners that are larger than itself.
        const Rect limit = withClip ? clip : rect;
        if (!limit.isEmpty()) nineModel(model, dw, dh, rect, src, index, limit);
        roundsThatDrew += std::any_of(model.begin(), model.end(), [](uint32_t p) { return p != 0; });
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x)
                ASSERT_EQ(*dst.pixelAt(x, y), model[size_t(y) * dw + x])
                    << "round " << round << " at " << x << "," << y;
    }
    EXPECT_GT(roundsThatDrew, 600); // the random cases are not all empty
}

TEST(PictureCombiner, NinePartRefusesImpossibleInsets) {
    Picture src, dst;
    numbered(src, 10, 10);
    src.setStretchHorizontal(true);
    src.setStretchVertical(true);
    ASSERT_TRUE(dst.resize(30, 30, false));
    // Top, bottom, left and right insets. 5 + 5 and 6 + 4 use up all 10 pixels, and negative
    // insets are refused. The last case guards against overflow: two INT32_MAX wrapped to -2 would
    // seem to leave a middle of 12 pixels.
    for (auto [t, b, l, r] : std::vector<std::array<int, 4>>{
             {5, 5, 1, 1}, {1, 1, 6, 4}, {-3, 1, 1, 1}, {1, 1, INT32_MIN, 1}, {INT32_MAX, INT32_MAX, 0, 0}}) {
        // Written straight to the fields, so the drawing code meets the values exactly as listed.
        src.insetTop = t;
        src.insetBottom = b;
        src.insetLeft = l;
        src.insetRight = r;
        dst.fill(0);
        drawFrameInRect(dst, {0, 0, 30, 30}, src, 0);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(*dst.pixelAt(x, y), 0u);
    }
    // A rectangle narrower than the two side insets still draws its corners inside it.
    src.insetTop = src.insetBottom = 2;
    src.insetLeft = src.insetRight = 3;
    dst.fill(0);
    drawFrameInRect(dst, {0, 0, 4, 10}, src, 0);
    EXPECT_EQ(srcX(*dst.pixelAt(0, 0)), 0);
    EXPECT_EQ(srcX(*dst.pixelAt(1, 0)),
              7); // the right corner (source column 10 - 3), drawn after the left, starts at x2 = 1
    EXPECT_EQ(*dst.pixelAt(4, 0), 0u);
}

} // namespace
