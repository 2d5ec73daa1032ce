/*
 * Tests regions of pixels that are stored either as a bare bounding rectangle or as a linked list
 * of rectangles in bands. Fixed cases pin down the exact node lists, and a long random run
 * compares the operations with plain sets of pixels. Helpers flatten a region into a vector or a
 * pixel set, and another one checks the list structure. Nodes come from a shared pool, which the
 * fixture acquires before a test and checks for leaks after it, so the regions have to be gone by
 * the end of the test body.
 */
#include "gp/Region_GP.h"
#include "gp/RegularAllocator_GP.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

using OV::GP::Rect;
using OV::GP::Region;

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Right and bottom are exclusive, so {0, 0, 0, 5} adds nothing. Pixels already in the set are not
// added twice, which makes repeated calls a union.
void addPixels(Pixels& p, const Rect& r) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            p.insert({x, y});
}

// Gives an empty vector for a region without nodes, even when its bounds cover pixels; pixelsOf
// handles that case separately.
std::vector<Rect> rectsOf(const Region& region) {
    std::vector<Rect> out;
    for (const Region::Node* n = region.getHead(); n; n = n->next)
        out.push_back(n->rect);
    return out;
}

Pixels pixelsOf(const Region& region) {
    Pixels p;
    // Without nodes the bounds are the whole content. An empty region has zero bounds and so adds
    // no pixels.
    if (!region.getHead()) addPixels(p, region.getBounds());
    for (const Rect& r : rectsOf(region))
        addPixels(p, r);
    return p;
}

// Checks the list links and the banded form: sorted bands that share their bottom, rectangles of a band
// apart from each other, bands apart vertically, bounds the smallest rectangle holding the nodes.
::testing::AssertionResult wellFormed(const Region& region) {
    std::size_t n = 0;
    const Region::Node* previous = nullptr;
    for (const Region::Node* node = region.getHead(); node; node = node->next, ++n) {
        // Since previous starts as null, this also requires the head to have no predecessor.
        if (node->prev != previous) return ::testing::AssertionFailure() << "broken prev link at node " << n;
        if (node->rect.isEmpty()) return ::testing::AssertionFailure() << "empty rectangle at node " << n;
        if (previous) {
            const Rect& a = previous->rect;
            const Rect& b = node->rect;
            if (a.top == b.top) {
                if (a.bottom != b.bottom)
                    return ::testing::AssertionFailure() << "band with two bottoms at node " << n;
                // Equality is refused too: 0..10 followed by 10..20 in one band should have been
                // merged into 0..20.
                if (a.right >= b.left)
                    return ::testing::AssertionFailure() << "rectangles of a band overlap or touch at " << n;
            } else if (b.top < a.bottom) {
                // Bands may touch, so b.top == a.bottom passes. A top above the previous band's
                // top also ends up here, because that band is not empty and its bottom lies lower
                // still.
                return ::testing::AssertionFailure() << "bands out of order or overlapping at node " << n;
            }
        }
        previous = node;
    }
    // For a region without nodes previous is still null, so the tail must be null and the count
    // below must be 0.
    if (previous != region.getTail()) return ::testing::AssertionFailure() << "tail is not the last node";
    if (n != region.getCount())
        return ::testing::AssertionFailure() << "count " << region.getCount() << " but " << n << " nodes";
    // A region without nodes has nothing to compare with, as its bounds are the content itself.
    if (region.getHead()) {
        Rect box = region.getHead()->rect;
        for (const Rect& r : rectsOf(region)) {
            box.left = std::min(box.left, r.left);
            box.top = std::min(box.top, r.top);
            box.right = std::max(box.right, r.right);
            box.bottom = std::max(box.bottom, r.bottom);
        }
        if (!(box == region.getBounds()))
            return ::testing::AssertionFailure() << "bounds are not the nodes' bounding box";
    }
    return ::testing::AssertionSuccess();
}

// Adds to whatever the region already holds; it is not cleared first.
Region* fill(Region& region, std::initializer_list<Rect> rects) {
    for (const Rect& r : rects)
        region.addRect(r);
    return &region;
}

// Brackets each test with the node pool. Regions are locals of the test bodies, so their
// destructors run before TearDown, and a block still in use there is a node that a region failed
// to give back.
class RegionTest : public ::testing::Test {
protected:
    void SetUp() override { OV::GP::DA::RegularAllocator::regionNodePool().acquirePool(); }
    void TearDown() override {
        // Every node taken by a region went back to the pool.
        EXPECT_EQ(OV::GP::DA::RegularAllocator::regionNodePool().getBlocksInUse(), 0u);
        OV::GP::DA::RegularAllocator::regionNodePool().releasePool();
    }
};

TEST_F(RegionTest, AddingRectanglesToSimpleRegions) {
    Region r;
    r.addRect({0, 0, 10, 10});
    EXPECT_TRUE(r.isSimple());
    EXPECT_EQ(r.getCount(), 0u);
    EXPECT_EQ(r.getBounds(), (Rect{0, 0, 10, 10}));

    // A rectangle inside the bounds changes nothing, one that encloses them replaces them, and one
    // with left equal to right is empty and ignored. None of the three needs nodes.
    r.addRect({0, 0, 5, 5});
    EXPECT_EQ(r.getCount(), 0u);
    EXPECT_EQ(r.getBounds(), (Rect{0, 0, 10, 10}));

    r.addRect({0, 0, 20, 20});
    EXPECT_EQ(r.getCount(), 0u);
    EXPECT_EQ(r.getBounds(), (Rect{0, 0, 20, 20}));

    r.addRect({3, 3, 3, 9});
    EXPECT_EQ(r.getBounds(), (Rect{0, 0, 20, 20}));
}

TEST_F(RegionTest, AddedRectanglesMergeOrFormBands) {
    struct Case {
        Rect start;
        Rect added;
        std::vector<Rect> nodes;
    };
    // In the last case the overlap splits the rows into three bands: 0 to 5 holds only the first
    // rectangle, 5 to 10 both of them merged into 0..15, and 10 to 15 only the second.
    const Case cases[] = {
        // Touching intervals merge into one rectangle.
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {{0, 0, 20, 10}}},
        // A part below the last band is not merged into it.
        {{0, 0, 10, 10}, {0, 10, 10, 20}, {{0, 0, 10, 10}, {0, 10, 10, 20}}},
        // The part above a band grows that band upward.
        {{0, 10, 10, 20}, {0, 0, 10, 10}, {{0, 0, 10, 20}}},
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
    };
    for (const Case& c : cases) {
        Region r;
        r.addRect(c.start);
        r.addRect(c.added);
        EXPECT_TRUE(wellFormed(r));
        // The second and third cases cover the same pixels but give two nodes and one node,
        // depending on the order of adding. Equal node lists are therefore no test for equal
        // regions in general.
        EXPECT_EQ(rectsOf(r), c.nodes) << "adding to " << c.start.left << "," << c.start.top;
    }
}

TEST_F(RegionTest, UniteAndIntersectTwoBands) {
    Region a, b, both, window, cut;
    a.addRect({0, 0, 10, 10});
    b.addRect({20, 0, 30, 10});
    both.unite(a, b);
    // The gap between 10 and 20 keeps two rectangles in one band, while the bounds span it.
    EXPECT_EQ(rectsOf(both), (std::vector<Rect>{{0, 0, 10, 10}, {20, 0, 30, 10}}));
    EXPECT_EQ(both.getBounds(), (Rect{0, 0, 30, 10}));

    window.addRect({5, 0, 25, 10});
    // The window from 5 to 25 trims the outer side of both rectangles, and the bounds shrink to
    // match.
    cut.intersect(both, window);
    EXPECT_EQ(rectsOf(cut), (std::vector<Rect>{{5, 0, 10, 10}, {20, 0, 25, 10}}));
    EXPECT_EQ(cut.getBounds(), (Rect{5, 0, 25, 10}));
}

TEST_F(RegionTest, SubtractingMakesARingThatClassifiesRectangles) {
    Region outer, hole, ring;
    outer.addRect({0, 0, 10, 10});
    hole.addRect({2, 2, 8, 8});
    ring.subtract(outer, hole);
    // Rows 2 to 8 lose columns 2 to 8 and keep a rectangle on either side; the rows above and
    // below stay whole. That makes three bands with four nodes, and the bounds are those of the
    // outer square.
    EXPECT_EQ(rectsOf(ring), (std::vector<Rect>{{0, 0, 10, 2}, {0, 2, 2, 8}, {8, 2, 10, 8}, {0, 8, 10, 10}}));
    EXPECT_EQ(ring.getBounds(), (Rect{0, 0, 10, 10}));

    struct Case {
        Rect rect;
        std::int32_t expected;
    };
    // {2, 2, 4, 4} lies within the bounds but in the hole, so looking at the bounds alone is not
    // enough. {1, 1, 3, 3} has four pixels, of which (2, 2) is in the hole, hence partly inside.
    // An empty rectangle counts as outside.
    const Case cases[] = {
        {{2, 2, 4, 4}, Region::rectOutside},       {{0, 0, 1, 1}, Region::rectInside},
        {{1, 1, 3, 3}, Region::rectPartlyInside},  {{0, 0, 10, 2}, Region::rectInside},
        {{0, 0, 10, 3}, Region::rectPartlyInside}, {{20, 20, 30, 30}, Region::rectOutside},
        {{0, 0, 0, 5}, Region::rectOutside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ring.classifyRect(c.rect), c.expected)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
}

TEST_F(RegionTest, EmptyResultsHaveZeroBounds) {
    Region a, b, r;
    a.addRect({0, 0, 10, 10});
    b.addRect({20, 20, 30, 30});
    // The result starts with content, so this also shows that an empty intersection discards what
    // was there.
    r.addRect({1, 1, 2, 2});
    r.intersect(a, b);
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(r.getBounds(), Rect{});

    Region same;
    same.addRect({0, 0, 5, 5});
    same.addRect({6, 0, 9, 5});
    // Both operands and the result are the same object here, so the operands must not be lost
    // before they have been read.
    same.subtract(same, same);
    EXPECT_TRUE(same.isEmpty());
    EXPECT_EQ(same.getBounds(), Rect{});
    EXPECT_EQ(same.getCount(), 0u);

    Region empty;
    // Shifting an empty region must leave its bounds at zero rather than turn them into {5, 7, 5,
    // 7}.
    empty.translate(5, 7);
    EXPECT_EQ(empty.getBounds(), Rect{});
}

TEST_F(RegionTest, CopyMoveTranslateAndSetToRect) {
    Region source, copy, moved;
    fill(source, {{0, 0, 4, 4}, {6, 0, 8, 4}, {0, 6, 8, 8}});
    // The destination starts with five nodes against three in the source, so the copy has to drop
    // the surplus. The comparison of counts below confirms that premise.
    fill(copy, {{100, 100, 101, 101},
                {103, 100, 104, 101},
                {100, 103, 101, 104},
                {103, 103, 104, 104},
                {100, 106, 101, 107}});
    const std::size_t before = copy.getCount();
    source.copyTo(copy);
    EXPECT_GT(before, source.getCount());
    EXPECT_EQ(rectsOf(copy), rectsOf(source));
    EXPECT_EQ(copy.getBounds(), source.getBounds());

    moved.moveFrom(copy);
    EXPECT_EQ(rectsOf(moved), rectsOf(source));
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(copy.getBounds(), Rect{});

    moved.translate(-3, 5);
    // The bounds move along with the nodes: {0, 0, 8, 8} shifted by (-3, 5) is {-3, 5, 5, 13}.
    EXPECT_EQ(moved.getBounds(), (Rect{-3, 5, 5, 13}));
    EXPECT_EQ(rectsOf(moved), (std::vector<Rect>{{-3, 5, 1, 9}, {3, 5, 5, 9}, {-3, 11, 5, 13}}));

    OV::ZGL::setRegionToRect(moved, {1, 2, 3, 4});
    EXPECT_EQ(moved.getCount(), 0u);
    EXPECT_EQ(moved.getBounds(), (Rect{1, 2, 3, 4}));
    // Left 5 lies beyond right 1, so the rectangle is empty and the region ends up with zero
    // bounds.
    OV::ZGL::setRegionToRect(moved, {5, 5, 1, 9});
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_EQ(moved.getBounds(), Rect{});

    // A simple source leaves the destination without nodes.
    Region simple;
    simple.addRect({0, 0, 3, 3});
    simple.copyTo(source);
    EXPECT_EQ(source.getCount(), 0u);
    EXPECT_EQ(source.getBounds(), (Rect{0, 0, 3, 3}));
}

// Random regions against a pixel set: every operation, with the result region also one of the operands.
TEST_F(RegionTest, OperationsMatchAPixelModel) {
    // The fixed seed repeats the same sequence on each run with the same standard library, so the
    // step number in a failure message is enough to find it again.
    std::mt19937 random(20240607);
    auto coordinate = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto randomRect = [&] {
        const int l = coordinate(0, 19), t = coordinate(0, 19);
        // Now and then an empty rectangle.
        return Rect{l, t, l + coordinate(0, 8), t + coordinate(0, 8)};
    };

    constexpr int regionCount = 4;
    Region regions[regionCount];
    Pixels models[regionCount];

    for (int step = 0; step < 4000; ++step) {
        // The three indices are drawn independently from four regions, so the result often
        // coincides with an operand, and both operands can be the same region.
        const int d = coordinate(0, regionCount - 1);
        const int a = coordinate(0, regionCount - 1);
        const int b = coordinate(0, regionCount - 1);
        // Built aside because d may equal a or b: writing into models[d] directly would destroy an
        // operand that is still being read.
        Pixels expected;
        // Nine values are drawn, and two of them add a rectangle, which makes adding twice as
        // likely as any other operation.
        switch (coordinate(0, 8)) {
        case 0:
        case 1: {
            const Rect r = randomRect();
            regions[d].addRect(r);
            expected = models[d];
            addPixels(expected, r);
            break;
        }
        case 2:
            regions[d].unite(regions[a], regions[b]);
            expected = models[a];
            expected.insert(models[b].begin(), models[b].end());
            break;
        case 3:
            regions[d].intersect(regions[a], regions[b]);
            for (const auto& p : models[a])
                if (models[b].count(p)) expected.insert(p);
            break;
        case 4:
            regions[d].subtract(regions[a], regions[b]);
            for (const auto& p : models[a])
                if (!models[b].count(p)) expected.insert(p);
            break;
        case 5:
            regions[a].copyTo(regions[d]);
            expected = models[a];
            break;
        case 6: {
            // Keep coordinates near the window so unions stay interesting.
            const int dx = coordinate(-2, 2), dy = coordinate(-2, 2);
            regions[d].translate(dx, dy);
            for (const auto& [x, y] : models[d])
                expected.insert({x + dx, y + dy});
            break;
        }
        case 7:
            // A region is not moved onto itself; such a step leaves region and model as they are
            // and only repeats the checks.
            if (a != d) {
                regions[d].moveFrom(regions[a]);
                expected = models[a];
                models[a].clear();
                EXPECT_TRUE(regions[a].isEmpty());
            } else {
                expected = models[d];
            }
            break;
        case 8: {
            const Rect r = randomRect();
            regions[d].intersectRect(r);
            Pixels inside;
            addPixels(inside, r);
            for (const auto& p : models[d])
                if (inside.count(p)) expected.insert(p);
            break;
        }
        }
        models[d] = expected;

        ASSERT_TRUE(wellFormed(regions[d])) << "step " << step;
        ASSERT_EQ(pixelsOf(regions[d]), models[d]) << "step " << step;
        // The pixel comparison cannot replace this check, since a region without nodes whose
        // bounds are degenerate would yield no pixels either.
        if (models[d].empty()) {
            ASSERT_TRUE(regions[d].isEmpty()) << "step " << step;
        }

        // Node rectangles never overlap: their areas add up to the pixel count.
        std::size_t area = 0;
        for (const Rect& r : rectsOf(regions[d]))
            area += static_cast<std::size_t>(r.right - r.left) * static_cast<std::size_t>(r.bottom - r.top);
        // A region without nodes contributes no area in the loop above, so the sum is compared
        // only when there are nodes.
        if (regions[d].getHead()) {
            ASSERT_EQ(area, models[d].size()) << "step " << step;
        }

        const Rect probe = randomRect();
        std::size_t inside = 0;
        for (int y = probe.top; y < probe.bottom; ++y)
            for (int x = probe.left; x < probe.right; ++x)
                inside += models[d].count({x, y});
        const std::size_t probeArea =
            probe.isEmpty()
                ? 0
                : static_cast<std::size_t>((probe.right - probe.left) * (probe.bottom - probe.top));
        // The test for 0 has to come first: for an empty probe both inside and probeArea are 0,
        // and the region reports such a rectangle as outside.
        const std::int32_t expectedClass = inside == 0           ? Region::rectOutside
                                           : inside == probeArea ? Region::rectInside
                                                                 : Region::rectPartlyInside;
        ASSERT_EQ(regions[d].classifyRect(probe), expectedClass) << "step " << step;

        // Regions drift with translation; bring one back now and then.
        if (step % 97 == 0) {
            // An empty rectangle empties the region, and its model is cleared with it so that the
            // two still agree.
            OV::ZGL::setRegionToRect(regions[d], {});
            models[d].clear();
        }
    }
}

} // namespace
