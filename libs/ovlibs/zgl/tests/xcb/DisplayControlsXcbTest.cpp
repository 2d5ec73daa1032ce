// Labels, shade areas, level monitors and scopes on a real window: what each shows, read from the
// server's pixels.
#include "ControlWindow.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/LevelMonitorControl_ZGL.h"
#include "zgl/Core/src/Controls/ScopeControl_ZGL.h"
#include "zgl/Core/src/Controls/ShadeAreaControl_ZGL.h"

#include <vector>

namespace OV::ZGL {
namespace {

using TESTS::frameOf;

using DisplayControlsXcb = TESTS::ControlWindow;

// One strip of 45 frames feeds four labels, and a half-transparent and a solid shade area stand
// below them. A single grab of the window then serves the checks on size, frame and colour.
TEST_F(DisplayControlsXcb, LabelsShowTheirFrameAndShadeAreasTheirColour) {
    const uint32_t strip = TESTS::addStrip(pictures(), 30, 20, 45);
    std::vector<LabelControl*> labels;
    // Frame 44 is the strip's last; 45 is the first past the end and 1000 is far past it, and both
    // must show 44 rather than nothing or a wrapped frame.
    for (uint32_t frame : {3u, 44u, 45u, 1000u}) {
        auto* label = new LabelControl;
        const int32_t x = 10 + static_cast<int32_t>(labels.size()) * 40;
        // The rectangle starts one pixel wide, so the width of 30 checked below can only come from
        // the label taking its picture's size.
        label->rect = {x, 10, x + 1, 11};
        label->item.kind = DETAIL::PanelItem::PicturePanel;
        label->item.picture.id = strip;
        form.addControl(label);
        label->setFrame(frame);
        labels.push_back(label);
    }
    auto* translucent = new ShadeAreaControl;
    translucent->rect = {10, 60, 60, 90};
    translucent->colour = 0x80FF0000;
    form.addControl(translucent);
    auto* opaque = new ShadeAreaControl;
    opaque->rect = {70, 60, 120, 90};
    opaque->colour = 0xFFFF0000;
    form.addControl(opaque);
    const QImage image = shot("labels-shades");
    const int32_t expected[] = {3, 44, 44, 44};
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i]->rect.right - labels[i]->rect.left, 30) << i;
        // The probe is the middle of a 30 x 20 label that starts at y 10.
        EXPECT_EQ(frameOf(rgb(image, labels[i]->rect.left + 15, 20)), expected[i])
            << "frame " << labels[i]->frame;
    }
    EXPECT_TRUE(translucent->isTransparent());
    EXPECT_FALSE(opaque->isTransparent());
    EXPECT_EQ(rgb(image, 90, 75), 0xFF0000u);
    const uint32_t blended = rgb(image, 30, 75);
    EXPECT_NE(blended, 0xFF0000u);
    EXPECT_NE(blended, backgroundRgb);
    // Alpha 0x80 is about half, so the red channel is the mean of 0xFF and the background's 0x20:
    // (255 + 32) / 2 = 143. The tolerance of 2 allows for rounding in the blend.
    EXPECT_NEAR(static_cast<int>(blended >> 16), (0xFF + 0x20) / 2, 2) << std::hex << blended;
    EXPECT_NEAR(static_cast<int>(blended & 0xFF), 0x40 / 2, 2) << std::hex << blended;
}

// 45 level frames of solid colour, then peak frames that are clear but for their top 4 rows.
std::unique_ptr<UIA::Picture> meterStrip() {
    auto strip = TESTS::colourStrip(10, 60, 76);
    // Frames lie one below the other, 60 rows each: frame 45 starts at row 2700 and is cleared
    // from 2704 to 2759, so a level frame drawn under it stays visible there.
    for (uint32_t f = 45; f < 76; ++f)
        for (int32_t y = 4; y < 60; ++y)
            for (int32_t x = 0; x < 10; ++x)
                *strip->pixelAt(x, static_cast<int32_t>(f) * 60 + y) = 0;
    return strip;
}

TEST_F(DisplayControlsXcb, LevelMonitorsShowLevelAndPeakFrames) {
    struct Case {
        const char* name;
        uint32_t peakFrames, level, peak;
        int32_t levelShown, peakShown; // -1: the background
    };
    // With 31 peak frames, the 76 frames split into levels 0 to 44 and peaks 45 to 75, so level
    // 128 lands on 22. With no peak frames, levels use all 76 and the same level lands on 38,
    // while the peak of 255 has no effect.
    const Case cases[] = {
        {"level 255", 31, 255, 0, 44, 45},
        {"level 128", 31, 128, 0, 22, 45},
        {"peak 255 over level 0", 31, 0, 255, 0, 75},
        {"more peak frames than the strip: peaks only", 100, 255, 255, -1, 75},
        {"no peak frames", 0, 128, 255, 38, 38},
    };
    std::vector<LevelMonitorControl*> meters;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto* meter = new LevelMonitorControl;
        meter->picture.id = TESTS::addPicture(pictures(), meterStrip(), true);
        meter->peakFrames = c.peakFrames;
        const int32_t x = 10 + static_cast<int32_t>(i) * 30;
        meter->rect = {x, 10, x + 1, 11};
        form.addControl(meter);
        meter->setLevel(c.level);
        meter->setPeak(c.peak);
        meters.push_back(meter);
    }
    EXPECT_EQ(meters[0]->levelFrames, 45u);
    // A request for 100 peak frames is cut to the 76 the strip has, which leaves none for levels.
    EXPECT_EQ(meters[3]->peakFrames, 76u);
    EXPECT_EQ(meters[3]->levelFrames, 0u);
    const QImage image = shot("level-monitors");
    for (size_t i = 0; i < meters.size(); ++i) {
        const GP::Rect& r = meters[i]->rect;
        // The probes below assume the meter has grown from one pixel to the frame's full height,
        // so a wrong height ends the test here.
        ASSERT_EQ(r.bottom - r.top, 60) << cases[i].name;
        // Row 30 lies in the clear part of a peak frame and shows the level; row 1 lies in its
        // four coloured rows and shows the peak.
        const uint32_t body = rgb(image, r.left + 5, r.top + 30), top = rgb(image, r.left + 5, r.top + 1);
        if (cases[i].levelShown < 0)
            EXPECT_EQ(body, backgroundRgb) << cases[i].name;
        else
            EXPECT_EQ(frameOf(body), cases[i].levelShown) << cases[i].name;
        EXPECT_EQ(frameOf(top), cases[i].peakShown) << cases[i].name;
    }
}

// The white pixels a scope drew, as (x, y) pairs relative to its rectangle.
std::vector<std::pair<int32_t, int32_t>> whitePixels(const QImage& image, const GP::Rect& r) {
    std::vector<std::pair<int32_t, int32_t>> found;
    // The scan goes two pixels beyond each side, so drawing outside the scope is found too, as
    // negative or too large coordinates. The rectangle must therefore lie at least two pixels
    // inside the image.
    for (int32_t y = r.top - 2; y < r.bottom + 2; ++y)
        for (int32_t x = r.left - 2; x < r.right + 2; ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu) found.emplace_back(x - r.left, y - r.top);
    return found;
}

TEST_F(DisplayControlsXcb, ScopesDrawTheirSamples) {
    auto* fresh = new ScopeControl;
    fresh->rect = {10, 10, 110, 60};
    form.addControl(fresh);
    auto* bars = new ScopeControl;
    bars->rect = {130, 10, 230, 60};
    bars->mode = ScopeControl::BarsMode;
    form.addControl(bars);
    for (int32_t& s : bars->samples())
        s = 0;
    // 60 is more than the scope's height of 50, so the bar must stop at the top edge; the zero
    // samples around it draw nothing.
    bars->samples()[10] = 60;
    auto* narrow = new ScopeControl;
    narrow->rect = {250, 10, 253, 60};
    form.addControl(narrow);
    ASSERT_EQ(narrow->samples().size(), 3u);
    narrow->samples()[0] = 10;
    // A negative sample draws nothing. Column 2 stays empty as well, since the line leaves out the
    // last column, so only column 0 remains, at row 49 - 10 = 39.
    narrow->samples()[1] = -1;
    narrow->samples()[2] = 10;
    const QImage image = shot("scopes");

    const auto line = whitePixels(image, fresh->rect);
    ASSERT_EQ(line.size(), 99u) << "every column but the last";
    // Pixels are collected row by row, so a flat line comes out in column order and index i is
    // also its x.
    for (size_t i = 0; i < line.size(); ++i)
        EXPECT_EQ(line[i], (std::pair<int32_t, int32_t>{static_cast<int32_t>(i), 24})) << "at half height";
    const auto bar = whitePixels(image, bars->rect);
    ASSERT_EQ(bar.size(), 50u) << "a full-height bar";
    for (const auto& [x, y] : bar)
        EXPECT_EQ(x, 10);
    EXPECT_EQ(whitePixels(image, narrow->rect), (std::vector<std::pair<int32_t, int32_t>>{{0, 39}}));

    // Centre bars: above the middle row up to just above it, below it from the middle row down; then
    // the line in the second colour over them.
    fresh->mode = ScopeControl::CentreBarsAndLineMode;
    // Red sets the line apart from the white bars where both cover a column.
    fresh->secondColour = 0xFFFF0000;
    for (int32_t& s : fresh->samples())
        s = 25;
    fresh->samples()[20] = 40;
    fresh->samples()[60] = 10;
    fresh->invalidate(0);
    const QImage centre = shot("scope-centre");
    // The rows of a column that are drawn, and whether the line crossed it.
    auto drawnRows = [&](int32_t column) {
        std::vector<int32_t> rows;
        for (int32_t y = fresh->rect.top; y < fresh->rect.bottom; ++y)
            if (rgb(centre, fresh->rect.left + column, y) != backgroundRgb)
                rows.push_back(y - fresh->rect.top);
        return rows;
    };
    auto span = [](int32_t from, int32_t to) {
        std::vector<int32_t> rows;
        for (int32_t y = from; y <= to; ++y)
            rows.push_back(y);
        return rows;
    };
    auto red = [&](int32_t column, int32_t row) {
        return rgb(centre, fresh->rect.left + column, fresh->rect.top + row) == 0xFF0000u;
    };
    // Sample 40 of height 50: the bar from row 9 to just above the middle row 25; the line climbs to it
    // and back down inside the bar. Sample 10: from the middle row down to row 39.
    EXPECT_EQ(drawnRows(20), span(9, 24));
    EXPECT_TRUE(red(20, 9) && rgb(centre, fresh->rect.left + 20, fresh->rect.top + 24) == 0xFFFFFFu);
    EXPECT_EQ(drawnRows(60), span(25, 39));
    EXPECT_TRUE(red(60, 39) && rgb(centre, fresh->rect.left + 60, fresh->rect.top + 25) == 0xFFFFFFu);
    EXPECT_EQ(drawnRows(40), std::vector<int32_t>{24})
        << "a sample of half the height: no bar, only the line";
    EXPECT_TRUE(red(40, 24));

    // Widened, the row has a sample for every new column, and every one of them is drawn.
    narrow->setRect({250, 70, 310, 120});
    // The samples are fetched again after the resize, because their number follows the width.
    const std::span<int32_t> row = narrow->samples();
    ASSERT_EQ(row.size(), 60u);
    // Values run from 0 to 49 and start again, so the last column, 59, holds 9 and has a bar to
    // find.
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = static_cast<int32_t>(i % 50);
    narrow->mode = ScopeControl::BarsMode;
    const auto widened = whitePixels(shot("scope-widened"), narrow->rect);
    // Stays -1 if nothing white was drawn, so an empty scope fails the check.
    int32_t last = -1;
    for (const auto& [x, y] : widened)
        last = std::max(last, x);
    EXPECT_EQ(last, 59);
}

} // namespace
} // namespace OV::ZGL
