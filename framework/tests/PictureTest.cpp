// Pictures: the stored description, allocation, clipping, the pixel rules and the primitives.
#include "framework/PictureProperties_UIA.h"
#include "framework/Picture_UIA.h"
#include "framework/PixelSpan_UIA.h"
#include "gp/MemoryStream_GP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace OV::UIA;
using OV::GP::Rect;

// The arguments are neither masked nor range-checked: each must lie in 0 to 255, or its high bits
// land in the neighbouring channel.
uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}
uint32_t channel(uint32_t p, int shift) {
    return (p >> shift) & 0xff;
}

// ASSERT_TRUE returns from this helper alone, so after a failed resize the calling test still runs
// on.
void prepare(Picture& p, int w, int h, uint32_t colour) {
    ASSERT_TRUE(p.resize(w, h, false));
    p.fill(colour);
}

// Overrides the change hook, so a test can count how often the setters or read() notify.
class CountingProperties : public PictureProperties {
public:
    void propertiesChanged() override { ++changes; }
    int changes = 0;
};

TEST(PictureProperties, SettersStoreAndNotify) {
    CountingProperties p;
    p.setHasAlpha(true);
    p.setOrientation(true);
    EXPECT_EQ(p.orientation, 2u);
    p.setOrientation(false);
    EXPECT_EQ(p.orientation, 1u);
    p.setOrientationIndex(7);
    EXPECT_EQ(p.orientation, 7u);
    p.setFrameCount(4);
    p.setStretchHorizontal(true);
    p.setStretchVertical(true);
    // Horizontal is bit 2 and vertical bit 1, so both give 3, and clearing horizontal leaves 1.
    EXPECT_EQ(p.stretchFlags, 3u);
    p.setStretchHorizontal(false);
    EXPECT_EQ(p.stretchFlags, 1u);
    p.setInsetTop(1);
    p.setInsetBottom(2);
    p.setInsetLeft(3);
    p.setInsetRight(4);
    // One notification for each setter call above: one for alpha, three for orientation, one for
    // the frame count, three for the stretch flags and four for the insets. Clearing a flag counts
    // like setting it.
    EXPECT_EQ(p.changes, 12);
    EXPECT_TRUE(p.hasAlpha);
    EXPECT_EQ(p.frameCount, 4u);
    // Each inset has its own decimal place, so swapped fields would show: 1 + 20 + 300 + 4000 =
    // 4321.
    EXPECT_EQ(p.insetTop + p.insetBottom * 10 + p.insetLeft * 100 + p.insetRight * 1000, 4321);
}

TEST(PictureProperties, RecordLayoutAndReadingAnyVersion) {
    PictureProperties p;
    p.setHasAlpha(true);
    p.setOrientation(true);
    p.setFrameCount(3);
    p.setStretchHorizontal(true);
    p.setInsetTop(-2);
    p.setInsetRight(9);
    OV::GP::MemoryStream out;
    ASSERT_TRUE(out.memoryStorage.open(2, 64, 64));
    EXPECT_TRUE(p.write(out));
    ASSERT_EQ(out.memoryStorage.getPosition(), PictureProperties::recordSize);
    std::vector<uint8_t> bytes(out.memoryStorage.data(), out.memoryStorage.data() + 33);
    // Little-endian without padding: a 4-byte version, one byte for alpha, then orientation, frame
    // count and stretch flags of 4 bytes each and four signed 4-byte insets, 4 + 1 + 12 + 16 = 33.
    // The top inset comes first, -2 stored as fe ff ff ff, and the right one last.
    const std::vector<uint8_t> expected{1,    0,    0,    0,    1, 2, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0,
                                        0xfe, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0};
    EXPECT_EQ(bytes, expected);

    bytes[0] = 5; // a newer version keeps the layout
    OV::GP::MemoryStream in;
    ASSERT_TRUE(in.memoryStorage.openBuffer(1, bytes.data(), bytes.size()));
    CountingProperties q;
    EXPECT_TRUE(q.read(in));
    // read() notifies once for the whole record, not once for each field.
    EXPECT_EQ(q.changes, 1);
    EXPECT_TRUE(q.hasAlpha);
    EXPECT_EQ(q.orientation, 2u);
    EXPECT_EQ(q.frameCount, 3u);
    EXPECT_EQ(q.stretchFlags, 2u);
    EXPECT_EQ(q.insetTop, -2);
    EXPECT_EQ(q.insetRight, 9);
    EXPECT_NE(in.getState(), 3); // all 33 bytes were there
}

TEST(PictureAllocation, SizesHeaderAndRefusals) {
    Picture p;
    EXPECT_EQ(p.buffer, nullptr);
    ASSERT_TRUE(p.resize(10, 4, false));
    // A 40-byte header precedes the pixels in the same allocation, and 10 * 4 pixels of 4 bytes
    // take 160.
    EXPECT_EQ(p.capacity, 40u + 160u);
    EXPECT_EQ(p.pixels, p.buffer.get() + 40);
    EXPECT_FALSE(p.clipEnabled);
    EXPECT_EQ(p.clip, (Rect{0, 0, 10, 4}));
    const uint8_t* before = p.buffer.get();
    ASSERT_TRUE(p.resize(2, 2, false)); // keeps the larger buffer
    EXPECT_EQ(p.buffer.get(), before);
    EXPECT_EQ(p.capacity, 200u);
    // With true the buffer is fitted to the size even if it already suffices: 40 + 2 * 2 * 4 = 56
    // bytes.
    ASSERT_TRUE(p.resize(2, 2, true));
    EXPECT_EQ(p.capacity, 56u);

    // Sizes whose 32-bit product wraps, sizes over the cap and negative sizes are refused.
    for (auto [w, h] : std::vector<std::pair<int, int>>{
             {65536, 16384}, {1 << 30, 4}, {8193, 8192}, {-1, 5}, {5, -1}, {INT32_MAX, INT32_MAX}}) {
        // Each picture starts with a valid 4 by 4 buffer, so the checks show that a refused resize
        // also drops the old buffer and resets the size. 65536 * 16384 pixels of 4 bytes are 2^32
        // bytes, which wrap to 0 in 32 bits; 2^30 * 4 already wraps as a pixel count.
        Picture q;
        ASSERT_TRUE(q.resize(4, 4, false));
        EXPECT_FALSE(q.resize(w, h, false)) << w << "x" << h;
        EXPECT_EQ(q.buffer, nullptr);
        EXPECT_EQ(q.pixels, nullptr);
        EXPECT_EQ(q.capacity, 0u);
        EXPECT_EQ(q.width, 0);
        q.fill(0xffffffff); // no buffer: nothing happens
        q.fillRect(0, 0, 4, 4, 0xffffffff);
    }
    Picture big;
    // 8192 * 8191 pixels take 268,402,688 bytes and pass; 8193 * 8192 above take 268,468,224 and
    // are refused, so the cap lies between the two.
    EXPECT_TRUE(big.resize(8192, 8191, false)); // just under the cap
}

TEST(PictureFrames, Geometry) {
    Picture one;
    ASSERT_TRUE(one.resize(1, 1, false));
    EXPECT_EQ(one.frameWidth(), 1);
    EXPECT_EQ(one.frameHeight(), 1);

    Picture strip;
    ASSERT_TRUE(strip.resize(8, 30, false));
    strip.setFrameCount(3);
    EXPECT_EQ(strip.frameHeight(), 10);
    EXPECT_EQ(strip.frameOffset(0).y, 0);
    EXPECT_EQ(strip.frameOffset(1).y, 10);
    EXPECT_EQ(strip.frameOffset(2).y, 20);
    // An index past the end gives the last frame: 7 acts as 2, at row 20.
    EXPECT_EQ(strip.frameOffset(7).y, 20);
    strip.setOrientation(true);
    // Side by side the width is divided instead, rounding down: 8 / 3 = 2, so frame 2 starts at
    // column 4 and the last two columns belong to no frame.
    EXPECT_EQ(strip.frameWidth(), 2);
    EXPECT_EQ(strip.frameHeight(), 30);
    EXPECT_EQ(strip.frameOffset(2).x, 4);
}

TEST(PictureClip, RectangleOriginAndRestore) {
    Picture p;
    ASSERT_TRUE(p.resize(100, 50, false));
    p.setOrigin({10, 5});
    // Clip rectangles are relative to the origin. With the origin at (10, 5), 100 - 10 = 90
    // columns and 50 - 5 = 45 rows remain, and the request is cut to them; left and top stop at 0,
    // not at -10 and -5.
    p.setClipRect({-20, -20, 200, 200});
    EXPECT_TRUE(p.clipEnabled);
    EXPECT_EQ(p.clip, (Rect{0, 0, 90, 45}));
    p.setClipRect({200, 200, 300, 300});
    EXPECT_EQ(p.clip, (Rect{}));
    p.setClipRect({5, 5, 5, 20}); // empty
    EXPECT_EQ(p.clip, (Rect{}));

    // Moving the origin keeps the clip on the same pixels.
    p.setClipRect({10, 10, 20, 20});
    // The origin moves by -10 and -5, so the stored clip shifts the other way: {10, 10, 20, 20}
    // becomes {20, 15, 30, 25}.
    p.setOrigin({0, 0});
    EXPECT_EQ(p.clip, (Rect{20, 15, 30, 25}));
    p.resetClip();
    EXPECT_FALSE(p.clipEnabled);
    EXPECT_EQ(p.clip, (Rect{0, 0, 100, 50}));
}

TEST(PicturePixels, BlendExamples) {
    // Copy of a source with alpha onto an opaque picture.
    Picture dst, src;
    prepare(dst, 1, 1, argb(255, 0, 0, 255));
    dst.setOpaque(true);
    prepare(src, 1, 1, argb(128, 255, 0, 0));
    src.setHasAlpha(true);
    // Copying gives blue 126 where the fill below, with the same two colours, gives 127: the two
    // paths round differently, so one must not be replaced by the other. The alpha byte also
    // differs, 128 here and 0 after the fill.
    dst.copyRect(0, 0, 1, 1, src, 0, 0);
    const uint32_t c = *dst.pixelAt(0, 0);
    EXPECT_EQ(channel(c, 16), 127u);
    EXPECT_EQ(channel(c, 0), 126u);
    EXPECT_EQ(channel(c, 24), 128u);

    // Fill with alpha 128 onto an opaque picture leaves 0 in the alpha byte.
    dst.fill(argb(255, 0, 0, 255));
    dst.fillRect(0, 0, 1, 1, argb(128, 255, 0, 0));
    EXPECT_EQ(*dst.pixelAt(0, 0), argb(0, 127, 0, 127));

    // blendPixel with alpha 0 on a non-opaque picture.
    Picture q;
    prepare(q, 2, 1, argb(77, 10, 20, 30));
    *q.pixelAt(1, 0) = argb(0, 200, 100, 50);
    // A source with alpha 0 adds nothing, so the visible pixel keeps all four channels. The second
    // pixel has alpha 0 too; the composed alpha is then 0 and its leftover colour 200, 100, 50 is
    // cleared.
    q.blendPixel(0, 0, argb(0, 255, 255, 255));
    q.blendPixel(1, 0, argb(0, 255, 255, 255));
    EXPECT_EQ(*q.pixelAt(0, 0), argb(77, 10, 20, 30));
    EXPECT_EQ(*q.pixelAt(1, 0), 0u);
}

// Straight-alpha source over destination in double precision.
uint32_t composeModel(uint32_t s, uint32_t d) {
    const double a = channel(s, 24), da = channel(d, 24);
    // A is the composed alpha on the 0 to 255 scale. Source alpha 128 over 90 gives 128 + 127 * 90
    // / 255 = 172.8, stored as 173.
    const double A = a + (255 - a) * da / 255;
    // A is 0 only when both alphas are 0, and the channels below are divided by A.
    if (A == 0) return 0;
    uint32_t out = uint32_t(std::lround(A)) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        // Each channel is weighted by its alpha and then divided by the unrounded A to return to
        // straight alpha. Red 10 at alpha 128 over 40 at 90: (1280 + 1793) / 172.8 = 17.8, stored
        // as 18.
        const double c = (channel(s, shift) * a + channel(d, shift) * da * (255 - a) / 255) / A;
        out |= uint32_t(std::lround(std::min(c, 255.0))) << shift;
    }
    return out;
}

// The tolerance is for the colours only; alpha may differ by 1 whatever the caller passes. s and d
// serve just the failure message.
void expectNear(uint32_t got, uint32_t want, const char* what, uint32_t s, uint32_t d, int tolerance = 1) {
    for (int shift = 0; shift < 32; shift += 8)
        ASSERT_LE(std::abs(int(channel(got, shift)) - int(channel(want, shift))), shift == 24 ? 1 : tolerance)
            << what << std::hex << " s=" << s << " d=" << d << " got=" << got << " want=" << want;
}

TEST(PicturePixels, ComposeAgreesWithDoubleModel) {
    std::mt19937 rng(43);
    std::uniform_int_distribution<uint32_t> any;
    const int n = 4099; // spans of 4 and the tail
    Picture dst, src;
    ASSERT_TRUE(dst.resize(n, 1, false));
    ASSERT_TRUE(src.resize(n, 1, false));
    src.setHasAlpha(true);
    // copyRect overwrites the destination, so the model needs this copy of what was there before.
    std::vector<uint32_t> d0(n);
    for (int i = 0; i < n; ++i) {
        uint32_t s = any(rng), d = any(rng);
        // The periods overlap, so the cases also meet: at i = 77 both alphas are 0. The opaque
        // masks come after the transparent ones and win where both apply, as at i = 91.
        if (i % 7 == 0) s &= 0x00ffffff;  // alpha 0
        if (i % 11 == 0) d &= 0x00ffffff; // transparent destination
        if (i % 13 == 0) s |= 0xff000000; // opaque source
        if (i % 17 == 0) d |= 0xff000000; // opaque destination pixel
        *src.pixelAt(i, 0) = s;
        *dst.pixelAt(i, 0) = d0[i] = d;
    }
    dst.copyRect(0, 0, n, 1, src, 0, 0);
    for (int i = 0; i < n; ++i) {
        const uint32_t s = *src.pixelAt(i, 0);
        expectNear(*dst.pixelAt(i, 0), composeModel(s, d0[i]), "span", s, d0[i]);
    }
    // blendPixel and lines use the integer form, which divides by the rounded alpha: its error grows
    // as the composed alpha A falls (half a step of A over A).
    Picture one;
    ASSERT_TRUE(one.resize(1, 1, false));
    for (int i = 0; i < 20000; ++i) {
        const uint32_t s = any(rng), d = any(rng);
        *one.pixelAt(0, 0) = d;
        one.blendPixel(0, 0, s);
        const uint32_t want = channel(s, 24) == 0 && channel(d, 24) != 0 ? d : composeModel(s, d);
        const int A = int(channel(want, 24));
        // Rounds 128 / A up and adds 1: A = 255 allows 2, A = 64 allows 3 and A = 1 allows 129.
        // With A = 0 the colours must match exactly.
        expectNear(*one.pixelAt(0, 0), want, "pixel", s, d, A == 0 ? 0 : 1 + (128 + A - 1) / A);
    }
    // Fills of a non-opaque picture compose the colour.
    for (uint32_t colour : {argb(1, 255, 0, 0), argb(128, 10, 200, 30), argb(254, 0, 0, 255)}) {
        Picture f;
        prepare(f, 37, 3, argb(90, 40, 50, 60));
        f.fillRect(0, 0, 37, 3, colour);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 37; ++x)
                expectNear(*f.pixelAt(x, y), composeModel(colour, argb(90, 40, 50, 60)), "fill", colour, 0);
    }
}

// The match is exact here, without the tolerance used against the double model: a span must give
// the same bits as the single-pixel function, or a pixel's value would depend on where in the span
// it falls.
TEST(PicturePixels, VectorSpansMatchThePixelRules) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<uint32_t> any;
    const size_t n = 1027;
    std::vector<uint32_t> s(n), d(n), a, b;
    for (size_t i = 0; i < n; ++i) {
        s[i] = any(rng);
        d[i] = any(rng);
        if (i % 5 == 0) s[i] |= 0xff000000;
        if (i % 9 == 0) s[i] &= 0x00ffffff;
    }
    a = d;
    DETAIL::copyBlendSpan(a.data(), s.data(), n);
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(a[i], DETAIL::copyBlendPixel(s[i], d[i])) << i;
    for (uint32_t colour : {argb(1, 1, 2, 3), argb(128, 255, 0, 0), argb(254, 255, 255, 255)}) {
        b = d;
        DETAIL::fillBlendSpan(b.data(), n, colour);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(b[i], DETAIL::fillBlendPixel(colour, d[i])) << i;
    }
}

TEST(PictureCopy, PlainCopiesAndStore) {
    Picture dst, src;
    prepare(dst, 6, 4, argb(255, 1, 1, 1));
    prepare(src, 3, 3, argb(10, 9, 9, 9)); // no alpha flag: stored as it is
    // Columns 2 to 4 and rows 1 to 2 are written, from source rows 1 and 2. The checks take two
    // opposite corners of that area, then pixels just outside it to the left, right and below.
    dst.copyRect(2, 1, 3, 2, src, 0, 1);
    EXPECT_EQ(*dst.pixelAt(2, 1), argb(10, 9, 9, 9));
    EXPECT_EQ(*dst.pixelAt(4, 2), argb(10, 9, 9, 9));
    EXPECT_EQ(*dst.pixelAt(1, 1), argb(255, 1, 1, 1));
    EXPECT_EQ(*dst.pixelAt(5, 1), argb(255, 1, 1, 1));
    EXPECT_EQ(*dst.pixelAt(2, 3), argb(255, 1, 1, 1));

    // Overlapping copy inside one picture moves the rows intact.
    Picture p;
    ASSERT_TRUE(p.resize(4, 6, false));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            *p.pixelAt(x, y) = uint32_t(y * 10 + x);
    p.copyRect(0, 0, 4, 5, p, 0, 1);
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(*p.pixelAt(3, y), uint32_t((y + 1) * 10 + 3));
    // Downwards, a plain top-down copy would spread row 0, which now starts with 10, over all the
    // rows below it.
    p.copyRect(0, 1, 4, 5, p, 0, 0);
    for (int y = 1; y < 6; ++y)
        EXPECT_EQ(*p.pixelAt(0, y), uint32_t(y * 10));
}

TEST(PicturePrimitives, LinesAndSpans) {
    Picture p;
    const uint32_t red = argb(255, 255, 0, 0);
    // Scans row by row, so the expected lists are sorted by y and then x, not in drawing order. It
    // needs a background of 0.
    auto lit = [&p] {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (*p.pixelAt(x, y) != 0) out.emplace_back(x, y);
        return out;
    };
    prepare(p, 16, 8, 0);
    p.drawLine(0, 0, 3, 0, red);
    EXPECT_EQ(lit(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));
    p.fill(0);
    p.drawLine(4, 4, 4, 4, red);
    EXPECT_TRUE(lit().empty());
    // A negative length runs back from the start and leaves the start itself out: 10 with -3
    // covers 7 to 9.
    p.drawHorizontalLine(10, 0, -3, red);
    EXPECT_EQ(lit(), (std::vector<std::pair<int, int>>{{7, 0}, {8, 0}, {9, 0}}));
    p.fill(0);
    p.drawVerticalLine(2, 5, -2, red);
    EXPECT_EQ(lit(), (std::vector<std::pair<int, int>>{{2, 3}, {2, 4}}));
    p.fill(0);
    // At x = 1 the exact y is 0.5 and at x = 3 it is 1.5; both ties step on, to 1 and 2. The end
    // (4, 2) stays unlit.
    p.drawLine(0, 0, 4, 2, red); // shallow: x steps, y steps on the error
    EXPECT_EQ(lit(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 1}, {3, 2}}));
    p.fill(0);
    p.drawLine(3, 3, 1, 7, red); // steep and leftwards
    EXPECT_EQ(lit(), (std::vector<std::pair<int, int>>{{3, 3}, {2, 4}, {2, 5}, {1, 6}}));
}

TEST(PicturePrimitives, ClippedDrawingNeverLeavesTheClip) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> coord(-40, 80), op(0, 5);
    const uint32_t outside = argb(255, 1, 2, 3);
    for (int round = 0; round < 400; ++round) {
        Picture p;
        prepare(p, 40, 30, outside);
        p.setOrigin({coord(rng) / 4, coord(rng) / 4});
        // The corners are independent draws, so right may be smaller than left; such inverted
        // clips are tested along with the rest.
        const Rect clip{coord(rng) / 2, coord(rng) / 2, coord(rng), coord(rng)};
        const bool clipped = round % 3 != 0;
        if (clipped) p.setClipRect(clip);
        // Read after setClipRect, so the trimmed clip counts. Every third round sets none, and the
        // picture's own bounds are the limit.
        const Rect limit = clipped ? p.clip : p.localBounds();
        const int x = coord(rng), y = coord(rng), w = coord(rng) - 20, h = coord(rng) - 20;
        const uint32_t colour = round % 2 ? argb(255, 200, 0, 0) : argb(100, 200, 0, 0);
        switch (op(rng)) {
        case 0:
            p.drawLine(x, y, w, h, colour);
            break;
        case 1:
            p.fillRect(x, y, w, h, colour);
            break;
        case 2:
            p.drawRect(x, y, w, h, colour);
            break;
        case 3:
            p.invertRect(x, y, w, h);
            break;
        case 4:
            p.drawHorizontalLine(x, y, w, colour);
            break;
        default:
            p.drawVerticalLine(x, y, h, colour);
            break;
        }
        for (int py = 0; py < 30; ++py)
            for (int px = 0; px < 40; ++px) {
                // pixelAt takes coordinates relative to the origin, so the raw column and row are
                // converted before the lookup.
                const int lx = px - p.origin.x, ly = py - p.origin.y;
                const bool in = lx >= limit.left && lx < limit.right && ly >= limit.top && ly < limit.bottom;
                if (!in) {
                    ASSERT_EQ(p.pixelAt(lx, ly)[0], outside) << "round " << round;
                }
            }
    }
}

TEST(PicturePrimitives, RectOutlineUnderAClip) {
    const uint32_t c = argb(255, 0, 255, 0);
    Picture p;
    prepare(p, 10, 10, 0);
    p.drawRect(1, 1, 5, 4, c);
    int count = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            count += *p.pixelAt(x, y) == c;
    EXPECT_EQ(count, 14); // 5 + 5 + 2 + 2, no pixel twice
    // The clip cuts the right edge away: top, bottom and left stay.
    p.fill(0);
    // The outline covers columns 1 to 5 and rows 1 to 4, so x < 4 removes the right edge. No new
    // edge may appear along the clip: (3, 2) is interior and stays 0.
    p.setClipRect({0, 0, 4, 10});
    p.drawRect(1, 1, 5, 4, c);
    EXPECT_EQ(*p.pixelAt(1, 2), c);
    EXPECT_EQ(*p.pixelAt(3, 1), c);
    EXPECT_EQ(*p.pixelAt(3, 4), c);
    EXPECT_EQ(*p.pixelAt(3, 2), 0u);
    // A half-transparent outline blends its corners once.
    Picture q;
    prepare(q, 6, 6, argb(255, 0, 0, 0));
    q.setOpaque(true);
    q.setClipRect({0, 2, 6, 6}); // top cut away
    // Rows 2 and 3 remain. Blended once, red 255 at alpha 128 over black gives 127; a corner drawn
    // by both the left and the bottom edge would come out near 190.
    q.drawRect(0, 0, 4, 4, argb(128, 255, 0, 0));
    EXPECT_EQ(*q.pixelAt(0, 3), argb(0, 127, 0, 0));
    EXPECT_EQ(*q.pixelAt(0, 2), argb(0, 127, 0, 0));
    EXPECT_EQ(*q.pixelAt(1, 2), argb(255, 0, 0, 0));
}

TEST(PicturePrimitives, InvertAndFlip) {
    Picture p;
    ASSERT_TRUE(p.resize(2, 3, false));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            *p.pixelAt(x, y) = argb(40, y, x, 7);
    // Red holds the row and green the column, so a moved pixel tells where it came from. With
    // three rows, the middle one stays in place.
    p.flipVertical();
    EXPECT_EQ(*p.pixelAt(1, 0), argb(40, 2, 1, 7));
    EXPECT_EQ(*p.pixelAt(0, 1), argb(40, 1, 0, 7));
    EXPECT_EQ(*p.pixelAt(0, 2), argb(40, 0, 0, 7));
    // Inverts colour only: 2, 0, 7 become 253, 255, 248 while alpha stays 40.
    p.invertRect(0, 0, 1, 1);
    EXPECT_EQ(*p.pixelAt(0, 0), argb(40, 253, 255, 248));
    EXPECT_EQ(*p.pixelAt(1, 0), argb(40, 2, 1, 7));
}

} // namespace
