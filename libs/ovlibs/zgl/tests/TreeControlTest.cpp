// The tree view: sorted and placed insertion, expansion and collapse with their events in order, the hit
// test and node rectangles, clicks and selection, drags from rows and drops onto them with auto-scroll,
// the "+" shown without icon frames, attaching and the tree record.
#include "ControlTestSupport.h"
#include "ZglTestSupport.h"
#include "zgl/Core/src/Controls/TreeControl_ZGL.h"

#include "framework/DragDrop_UIA.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace OV::ZGL {
namespace {

using Node = TreeControl::Node;
using TESTS::Bytes;
using TESTS::OwnerForm;
using TESTS::ReadStream;
using TESTS::WriteStream;
namespace TE = TreeEvent;

// Drives a TreeControl with hand-made mouse, drag and timer events and compares its node state,
// its geometry and the events it sends with expected values. Tests that need a view host the tree
// in a TreeForm, whose listener stores what it hears as Heard pairs of event id and node name, so
// that order and repetition can be checked with one list comparison. Presses go in through
// handleEvent at points computed from row numbers, and the results come back through the listener
// and the tree's public fields. The record tests instead build byte streams by hand and read them
// into a tree.
struct Heard {
    uint32_t event;
    std::string node;
    friend bool operator==(const Heard&, const Heard&) = default;
};

// Lets googletest print the pairs when a list comparison fails, instead of their raw bytes.
std::ostream& operator<<(std::ostream& out, const Heard& h) {
    return out << "{" << h.event << ", " << h.node << "}";
}

// Stores events in arrival order. The node's name is copied, so a recording stays readable after
// the node is gone, and "-" stands for an event without a node. The return value matters for
// dragOver, where true accepts the drop; other events are answered with false.
struct TreeRecorder : ControlListener {
    bool onControlEvent(uint32_t, uint32_t eventId, ControlEventData* data) override {
        // The cast is unchecked, so this listener may only be attached to controls that send
        // TreeControl::EventData.
        const auto* note = static_cast<TreeControl::EventData*>(data);
        heard.push_back({eventId, note != nullptr && note->node != nullptr ? note->node->name : "-"});
        return eventId == TE::dragOver ? acceptDrops : false;
    }
    // Drops one event id and keeps the order of the rest. Tests use it to leave out the raw
    // mouseButton reports that accompany the changes they check.
    std::vector<Heard> without(uint32_t eventId) const {
        std::vector<Heard> out;
        for (const Heard& h : heard)
            if (h.event != eventId) out.push_back(h);
        return out;
    }
    std::vector<Heard> heard;
    bool acceptDrops = false;
};

// Lists direct children only, in their stored order, so it shows where an insertion placed a node.
std::vector<std::string> childNames(const Node& node) {
    std::vector<std::string> out;
    for (const auto& c : node.children)
        out.push_back(c->name);
    return out;
}

// A tree at (10, 10) - (210, 210) of an open form; no font, so texts measure 0 and rows are 10 + 1 pitch.
struct TreeForm : OwnerForm {
    TreeForm() : OwnerForm(300, 300) {
        tree = new TreeControl;
        tree->rect = {10, 10, 210, 210};
        // Needed by the default x of 50 in rowAt: without a font a depth 1 row is hit only from x
        // 4 to 16, so such presses would otherwise miss.
        tree->fullRowHit = true;
        form.addControl(tree);
        tree->addListener(&recorder);
    }
    // The pointer position of a shown row, at x from the content's left.
    Point rowAt(int32_t row, int32_t x = 50) const {
        // Row 0 is the first drawn row, which is the root unless showRoot is off. With the pitch
        // of 11, row 2 lies 2 * 11 + 3 = 25 below the view's top. scrollY is zero or negative
        // here, so a scroll of -15 moves that point up to 10.
        return {tree->view.left + x, tree->view.top + tree->scrollY + row * tree->rowPitch() + 3};
    }
    // Sends one mouse event straight to the tree, bypassing the form. The tests use action 1 for a
    // press, 2 for a release and 3 for a double click.
    bool mouse(uint32_t id, Point p, int32_t action = 1, uint32_t modifiers = 0) {
        UIA::MouseEventData m = TESTS::mouseAt(p.x, p.y, 1, action);
        m.modifiers = modifiers;
        return tree->handleEvent(id, &m);
    }
    bool press(Point p, uint32_t modifiers = 0) { return mouse(UIA::EventId::mouseButton, p, 1, modifiers); }
    TreeControl* tree;
    TreeRecorder recorder;
};

// Covers the two ways of placing a child: by name when the fourth argument is true, otherwise at
// the end or after the node given as fifth argument.
TEST(TreeControlTest, SortedInsertionPlacesNamesWithoutRegardToCase) {
    struct Case {
        std::vector<std::string> inserted;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"banana", "Apple", "cherry"}, {"Apple", "banana", "cherry"}},
        {{"b", "d", "c", "a"}, {"a", "b", "c", "d"}},
        // A name equal to a child's goes to the end.
        {{"a", "c", "A"}, {"a", "c", "A"}},
        {{"Zeta", "alpha", "Émile", "beta"}, {"alpha", "beta", "Zeta", "Émile"}},
    };
    for (const Case& c : cases) {
        TreeControl tree;
        // Insertion order matters. For b, d, c, a the list grows as b; b d; b c d; a b c d. An
        // accented capital is not folded to its base letter, so the last case ends with it, after
        // "Zeta".
        for (const std::string& name : c.inserted)
            tree.addNode(tree.root(), name, nullptr, true);
        EXPECT_EQ(childNames(*tree.root()), c.expected);
    }
    TreeControl tree;
    Node* a = tree.addNode(tree.root(), "a", nullptr, false);
    tree.addNode(tree.root(), "b", nullptr, false);
    tree.addNode(tree.root(), "after a", nullptr, false, a);
    // Passing the parent itself as the node to follow means the front of the list.
    tree.addNode(tree.root(), "front", nullptr, false, tree.root());
    TreeControl other;
    // The root of another tree is no child of this parent, so the position is ignored and the node
    // is appended rather than refused.
    tree.addNode(tree.root(), "not a child: end", nullptr, false, other.root());
    EXPECT_EQ(childNames(*tree.root()),
              (std::vector<std::string>{"front", "a", "after a", "b", "not a child: end"}));
    // The root has depth 0 and "a" depth 1, which makes this node 2. The integer 42 is stored in
    // the user data pointer and is compared as a number, never dereferenced.
    Node* child = tree.addNode(a, "deep", 42, false);
    EXPECT_EQ(child->depth, 2);
    EXPECT_EQ(child->parent, a);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(child->userData), 42u);
    EXPECT_TRUE(child->active);
    EXPECT_FALSE(child->expanded);
    EXPECT_EQ(child->collapsedFrame, -1);
    // The pointer in child must not be used after this call.
    tree.deleteChildren(a);
    EXPECT_TRUE(a->children.empty());
}

// Checks that only real state changes send events, and that collapsing a subtree reports the
// deepest nodes first.
TEST(TreeControlTest, ExpandAndCollapseReportEveryChangeInOrder) {
    TreeForm f;
    Node* top = f.tree->addNode(f.tree->root(), "top", nullptr, false);
    Node* child = f.tree->addNode(top, "child", nullptr, false);
    Node* grandchild = f.tree->addNode(child, "grandchild", nullptr, false);
    Node* second = f.tree->addNode(top, "second", nullptr, false);
    // Gives grandchild a child of its own, so that every node of the chain top, child, grandchild
    // has something to expand.
    f.tree->addNode(grandchild, "leaf", nullptr, false);
    // EXPECT_EQ is a macro and would split a braced list at its commas. The parentheses of this
    // call keep the list together and give it a type.
    auto expected = [](std::vector<Heard> v) { return v; };

    f.tree->expandNode(top);
    f.tree->expandNode(top);
    EXPECT_EQ(f.recorder.heard, expected({{TE::expanded, "top"}}))
        << "expanding an expanded node sends nothing";

    f.recorder.heard.clear();
    f.tree->collapseSubtree(second);
    EXPECT_TRUE(f.recorder.heard.empty()) << "nothing expanded, nothing sent";

    // Collapsed node: expand, collapse the subtree, expand again (as the sound browser opens a folder).
    f.tree->collapseSubtree(top);
    f.recorder.heard.clear();
    // Writing the flags directly sends no event. It leaves open nodes below a closed one, a state
    // in which the collapse that follows has three nodes to report.
    child->expanded = true;
    grandchild->expanded = true;
    // Cleared so that the check at the end proves that expanding and collapsing set it again.
    f.tree->dirtyFlags = 0;
    f.tree->expandNode(top);
    f.tree->collapseSubtree(top);
    f.tree->expandNode(top);
    // The collapse runs from the inside out: grandchild, child, then top. "second" and "leaf" were
    // never expanded and stay silent, and the final expansion of top does not reopen its
    // descendants.
    EXPECT_EQ(f.recorder.heard, expected({{TE::expanded, "top"},
                                          {TE::collapsed, "grandchild"},
                                          {TE::collapsed, "child"},
                                          {TE::collapsed, "top"},
                                          {TE::expanded, "top"}}));
    EXPECT_TRUE(top->expanded);
    EXPECT_FALSE(child->expanded);
    EXPECT_FALSE(grandchild->expanded);
    EXPECT_NE(f.tree->dirtyFlags, 0u);
}

// Checks the mapping in both directions, from a point to a node and from a node to its rectangle,
// with the root's row shown and hidden.
TEST(TreeControlTest, TheHitTestWalksTheShownRowsAndFindsTheIcon) {
    TreeForm f;
    f.tree->fullRowHit = false;
    Node* a = f.tree->addNode(f.tree->root(), "a", nullptr, false);
    Node* a1 = f.tree->addNode(a, "a1", nullptr, false);
    Node* b = f.tree->addNode(f.tree->root(), "b", nullptr, false);
    Node* hidden = f.tree->addNode(b, "hidden", nullptr, false);
    (void)hidden;
    a->expanded = true;
    f.tree->invalidate(0);
    // Rows: <root>, a, a1, b. Without a font the hit area is indent x depth + icon (10) + gap (3) wide.
    struct Case {
        int32_t row, x;
        Node* node;
        bool onIcon;
    };
    // With an indent of 4 the root is hit from x 0 to 12, a from 4 to 16 and a1 from 8 to 20. The
    // gap counts as icon: x 12 lies past the 10-wide icon and still reports onIcon. Row 4 lies
    // below the last shown row, because b is collapsed and its child takes no space.
    const Case cases[] = {
        {0, 0, f.tree->root(), true},
        {0, 12, f.tree->root(), true},
        {0, 13, nullptr, false},
        {1, 4, a, true},
        {1, 3, nullptr, false},
        {2, 8, a1, true},
        {3, 4, b, true},
        {4, 4, nullptr, false},
    };
    for (const Case& c : cases) {
        const TreeControl::Hit hit = f.tree->nodeAtPoint(f.rowAt(c.row, c.x));
        EXPECT_EQ(hit.node, c.node) << c.row << "," << c.x;
        EXPECT_EQ(hit.onIcon, c.onIcon) << c.row << "," << c.x;
    }
    // Inactive nodes take no row; outside the content nothing is hit.
    a->active = false;
    // The whole subtree goes with an inactive node: although a is still expanded, a1 takes no row
    // either, and b moves up from row 3 to row 1.
    EXPECT_EQ(f.tree->nodeAtPoint(f.rowAt(1, 4)).node, b);
    EXPECT_EQ(f.tree->nodeAtPoint({f.tree->view.left - 1, f.rowAt(0).y}).node, nullptr);
    a->active = true;
    // The whole row counts with full-row hits.
    f.tree->fullRowHit = true;
    EXPECT_EQ(f.tree->nodeAtPoint(f.rowAt(1, 150)).node, a);
    // Node rectangles count the root's row even when it is hidden.
    const GP::Rect shown = f.tree->getNodeRect(a1);
    // For a1, the third row, the top is 2 * 11 + 1 = 23. The left edge is 8 + 3 + 10 = 21, so the
    // rectangle begins after the icon and its gap.
    EXPECT_EQ(shown.top, 2 * f.tree->rowPitch() + f.tree->rowSpacing);
    EXPECT_EQ(shown.left, 4 * 2 + 3 + 10);
    f.tree->showRoot = false;
    EXPECT_EQ(f.tree->nodeAtPoint(f.rowAt(0)).node, a);
    EXPECT_EQ(f.tree->getNodeRect(a1), shown) << "one row pitch below the drawn row";
    TreeControl other;
    // A node of another tree gives an empty rectangle, not a stale or guessed one.
    EXPECT_TRUE(f.tree->getNodeRect(other.root()).isEmpty());
}

TEST(TreeControlTest, ClicksSelectAndReportOnlyChanges) {
    // The modifier bit that the tree treats as Shift.
    constexpr uint32_t shift = 1u << 28;
    struct Click {
        int32_t row;
        uint32_t modifiers;
    };
    struct Case {
        const char* name;
        bool multiple;
        std::vector<Click> clicks;
        std::vector<std::string> selected;
        std::vector<Heard> heard; // without 100101
    };
    // When a selection moves, the old node's deselected event comes before the new node's selected
    // event. In the Shift case a is selected, c is added, then a is removed, which leaves c.
    // Clicking the root's row deselects a and b in order and does not select anything itself.
    const Case cases[] = {
        {"a click selects", false, {{1, 0}}, {"a"}, {{TE::selected, "a"}}},
        {"another click moves the selection",
         false,
         {{1, 0}, {2, 0}},
         {"b"},
         {{TE::selected, "a"}, {TE::deselected, "a"}, {TE::selected, "b"}}},
        {"a selected node clicked again sends nothing",
         false,
         {{1, 0}, {1, 0}},
         {"a"},
         {{TE::selected, "a"}}},
        {"Shift toggles in a multiple selection",
         true,
         {{1, 0}, {3, shift}, {1, shift}},
         {"c"},
         {{TE::selected, "a"}, {TE::selected, "c"}, {TE::deselected, "a"}}},
        {"Shift in a single selection is a plain click",
         false,
         {{1, 0}, {3, shift}},
         {"c"},
         {{TE::selected, "a"}, {TE::deselected, "a"}, {TE::selected, "c"}}},
        {"the root's row clears the selection",
         true,
         {{1, 0}, {2, shift}, {0, 0}},
         {},
         {{TE::selected, "a"}, {TE::selected, "b"}, {TE::deselected, "a"}, {TE::deselected, "b"}}},
    };
    for (const Case& c : cases) {
        // A fresh form for each case, so neither the selection nor the recording carries over.
        TreeForm f;
        f.tree->multipleSelection = c.multiple;
        for (const char* name : {"a", "b", "c"})
            f.tree->addNode(f.tree->root(), name, nullptr, false);
        f.tree->invalidate(0);
        for (const Click& k : c.clicks) {
            EXPECT_TRUE(f.press(f.rowAt(k.row), k.modifiers)) << c.name;
            // The release completes the click and must change nothing more. Press and release each
            // add one mouseButton report, so two clicks account for four entries beyond the
            // expected changes.
            f.mouse(UIA::EventId::mouseButton, f.rowAt(k.row), 2);
        }
        std::vector<std::string> selected;
        for (const auto& n : f.tree->root()->children)
            if (n->selected) selected.push_back(n->name);
        EXPECT_EQ(selected, c.selected) << c.name;
        EXPECT_EQ(f.recorder.without(TE::mouseButton), c.heard) << c.name;
        // Every press and release was reported first.
        EXPECT_EQ(f.recorder.heard.size() - c.heard.size(), 2 * c.clicks.size()) << c.name;
    }
}

TEST(TreeControlTest, TheIconTogglesAndADoubleClickOnItTogglesNothingMore) {
    TreeForm f;
    Node* a = f.tree->addNode(f.tree->root(), "a", nullptr, false);
    f.tree->addNode(a, "a1", nullptr, false);
    f.tree->invalidate(0);
    // At depth 1 the icon area starts at x 4, so x 5 falls on the icon and not on the text.
    const Point icon = f.rowAt(1, 5);
    // The window's double click: press, release, press, double click, release.
    f.press(icon);
    f.mouse(UIA::EventId::mouseButton, icon, 2);
    EXPECT_TRUE(a->expanded);
    f.press(icon);
    // The toggle happens on the press, before any release arrives.
    EXPECT_FALSE(a->expanded);
    f.mouse(UIA::EventId::mouseButton, icon, 3);
    f.mouse(UIA::EventId::mouseButton, icon, 2);
    EXPECT_FALSE(a->expanded) << "the double click lies on the icon";
    EXPECT_EQ(f.recorder.without(TE::mouseButton),
              (std::vector<Heard>{{TE::expanded, "a"}, {TE::collapsed, "a"}}));
    EXPECT_FALSE(a->selected) << "the icon does not select";
    // A double click on the text toggles.
    f.recorder.heard.clear();
    // Far to the right of the icon, but still on the row because TreeForm turns full-row hits on.
    const Point text = f.rowAt(1, 60);
    f.mouse(UIA::EventId::mouseButton, text, 3);
    EXPECT_TRUE(a->expanded);
    EXPECT_EQ(f.recorder.without(TE::mouseButton), (std::vector<Heard>{{TE::expanded, "a"}}));
}

// A press on a drag source arms the drag, and a later move past the threshold starts it once.
TEST(TreeControlTest, ADragStartsPastTheThresholdOrOnTheFirstMoveWithoutOne) {
    struct Case {
        Point threshold;
        std::vector<Point> moves;
        size_t movesBeforeStart; // 0: never starts
    };
    // The distance is taken from the press point, and one axis is enough, but it must exceed the
    // threshold. With 4 by 4, the moves (3, 4) and (-4, 2) only reach the limit, and (5, 0) starts
    // the drag as the third move. A zero threshold starts on a move of one pixel.
    const Case cases[] = {
        {{0, 0}, {{1, 0}}, 1},
        {{4, 4}, {{3, 4}, {-4, 2}, {5, 0}}, 3},
        {{4, 4}, {{2, 2}}, 0},
    };
    for (const Case& c : cases) {
        TreeForm f;
        f.tree->dragSource = true;
        f.tree->dragThreshold = c.threshold;
        f.tree->addNode(f.tree->root(), "a", nullptr, false);
        f.tree->invalidate(0);
        const Point at = f.rowAt(1);
        f.press(at);
        EXPECT_TRUE(f.tree->dragArmed);
        size_t started = 0;
        for (size_t i = 0; i < c.moves.size(); ++i) {
            EXPECT_TRUE(f.mouse(UIA::EventId::mouseMove, {at.x + c.moves[i].x, at.y + c.moves[i].y}));
            // Records the one-based number of the move that started the drag, which leaves 0 free
            // to mean that none did. The check for an empty list comes first because back() needs
            // an element.
            if (started == 0 && !f.recorder.without(TE::mouseButton).empty() &&
                f.recorder.heard.back().event == TE::dragStarts)
                started = i + 1;
        }
        EXPECT_EQ(started, c.movesBeforeStart);
        // Only one start per press.
        size_t starts = 0;
        for (const Heard& h : f.recorder.heard)
            if (h.event == TE::dragStarts) ++starts;
        EXPECT_EQ(starts, c.movesBeforeStart == 0 ? 0u : 1u);
    }
    // Without being a drag source, a press arms nothing.
    TreeForm f;
    f.tree->addNode(f.tree->root(), "a", nullptr, false);
    f.press(f.rowAt(1));
    EXPECT_FALSE(f.tree->dragArmed);
}

// Follows a drag over the tree: listener consent, the drop target, scrolling by timer near the
// edges, the drop itself and leaving.
TEST(TreeControlTest, DropsReachAcceptedNodesAndScrollNearTheEdges) {
    TreeForm f;
    f.tree->acceptsDrops = true;
    // With the root this makes 41 rows of 11, about 451 high against a control of 200, so there is
    // room to scroll.
    for (int i = 0; i < 40; ++i)
        f.tree->addNode(f.tree->root(), "n" + std::to_string(i), nullptr, false);
    f.tree->invalidate(0);
    // Returns the effect the tree chose. The event must count as handled even when the drop is
    // refused. Both copy and move are offered, and an accepted drag settles on copy.
    auto over = [&](Point p) {
        UIA::DragOverEventData drag;
        drag.x = p.x;
        drag.y = p.y;
        drag.allowedEffects = UIA::DropEffect::copy | UIA::DropEffect::move;
        EXPECT_TRUE(f.tree->handleEvent(UIA::EventId::dragOver, &drag));
        return drag.effect;
    };
    EXPECT_EQ(over(f.rowAt(3)), 0u) << "no listener accepted";
    EXPECT_EQ(f.tree->dropTarget, nullptr);
    f.recorder.acceptDrops = true;
    EXPECT_EQ(over(f.rowAt(3)), UIA::DropEffect::copy);
    ASSERT_NE(f.tree->dropTarget, nullptr);
    // Row 0 is the root and row 1 is n0, so row 3 is n2.
    EXPECT_EQ(f.tree->dropTarget->name, "n2");
    EXPECT_EQ(f.tree->autoScrollStep, 0);
    // Near the bottom the content scrolls up by 20 minus the distance per tick, until it can go no further.
    over({f.rowAt(0).x, f.tree->view.bottom - 5});
    // Five pixels from the bottom edge gives 20 - 5 = 15, negative because scrollY falls as the
    // content moves up. Two pixels below the top edge later gives 20 - 2 = +18.
    EXPECT_EQ(f.tree->autoScrollStep, -15);
    UIA::EventData tick;
    f.tree->handleEvent(UIA::EventId::timer, &tick);
    EXPECT_EQ(f.tree->scrollY, -15);
    // The tick limit keeps the test from hanging if the step never returns to zero. One hundred
    // ticks of 15 pixels are more than the content needs.
    for (int i = 0; i < 100 && f.tree->autoScrollStep != 0; ++i)
        f.tree->handleEvent(UIA::EventId::timer, &tick);
    int32_t cw = 0, ch = 0;
    f.tree->getContentSize(cw, ch);
    // The lowest scroll position puts the content's end at the view's bottom. A view 200 high with
    // content 451 high would stop at -251.
    EXPECT_EQ(f.tree->scrollY, (f.tree->view.bottom - f.tree->view.top) - ch);
    EXPECT_EQ(f.tree->autoScrollStep, 0) << "stops at the end";
    over({f.rowAt(0).x, f.tree->view.top + 2});
    EXPECT_EQ(f.tree->autoScrollStep, 18);
    // The drop names the target; leaving clears it.
    f.recorder.heard.clear();
    // Picks the fifth row after the one at the view's top. For a scroll of -250 this is 22 + 5 =
    // 27, and rowAt puts the pointer 50 below the top. That is clear of the 20-pixel scroll zone
    // whatever the remainder.
    const int32_t visible = -f.tree->scrollY / f.tree->rowPitch() + 5;
    over(f.rowAt(visible));
    // Kept in a local so that the check after the drop does not depend on what the drop does to
    // dropTarget.
    Node* target = f.tree->dropTarget;
    ASSERT_NE(target, nullptr);
    UIA::DragEventData drop;
    EXPECT_TRUE(f.tree->handleEvent(UIA::EventId::drop, &drop));
    EXPECT_EQ(f.recorder.heard.back(), (Heard{TE::drop, target->name}));
    // Hovers again so that there is a target for dragLeave to clear.
    over(f.rowAt(visible));
    UIA::DragEventData leave;
    EXPECT_TRUE(f.tree->handleEvent(UIA::EventId::dragLeave, &leave));
    EXPECT_EQ(f.tree->dropTarget, nullptr);
    // A tree that takes no drops answers drags without asking anybody.
    f.tree->acceptsDrops = false;
    // The recorder would still accept, so an empty recording shows that the tree did not ask its
    // listeners at all.
    f.recorder.heard.clear();
    over(f.rowAt(3));
    EXPECT_TRUE(f.recorder.heard.empty());
}

// Draws two rows into a picture and inspects pixels where their icons belong.
TEST(TreeControlTest, RowsShowAPlusWithoutIconFramesAndTheStripFrameWithThem) {
    TreeForm f;
    const uint32_t fontId = TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 12));
    ASSERT_TRUE(f.tree->setFontId(f.tree->rowItem.font, static_cast<int32_t>(fontId)));
    f.tree->showRoot = false;
    f.tree->rowHeight = 16;
    Node* plain = f.tree->addNode(f.tree->root(), "plain", nullptr, false);
    Node* framed = f.tree->addNode(f.tree->root(), "framed", nullptr, false);
    // The other node keeps the default of -1, meaning no frame, and so falls back to the plus sign
    // although a strip is present.
    framed->collapsedFrame = 1;
    (void)plain;
    const uint32_t strip = TESTS::addStrip(f.pictures(), 12, 12, 3);
    f.tree->iconPictureId = strip;
    // The tree was attached before the strip id was set. Attaching it again makes it fetch the
    // picture, as the next check confirms.
    f.form.removeControl(f.tree->id);
    f.form.addControl(f.tree);
    ASSERT_NE(f.tree->iconPicture, nullptr);
    UIA::Picture picture;
    ASSERT_TRUE(picture.resize(300, 300, false));
    // The ink count looks for dark pixels, so it needs an opaque white ground.
    picture.fill(0xFFFFFFFF);
    picture.setOpaque(true);
    f.tree->draw(picture);
    const char* tmp = std::getenv("OV_TEST_TMP");
    // The saved image is for looking at; no check reads it.
    TESTS::savePng(picture, std::filesystem::path(tmp ? tmp : "/tmp") / "zgl-tree-rows.png");
    const GP::Rect& v = f.tree->view;
    // Row 0: dark ink of "+" where the icon goes; row 1: frame 1 of the strip there.
    int32_t ink = 0;
    for (int32_t y = v.top; y < v.top + 16; ++y)
        for (int32_t x = v.left; x < v.left + 12; ++x)
            if ((TESTS::pixel(picture, x, y) & 0xFF) < 0x80) ++ink;
    EXPECT_GT(ink, 3) << "a plus sign";
    const int32_t rowTop = v.top + f.tree->rowPitch();
    // The frame starts at indent 4 x depth 1 and is 12 wide, so it covers x 4 to 15 and the sample
    // at 13 falls inside it. frameOf turns the colour found there back into a frame number.
    EXPECT_EQ(TESTS::frameOf(TESTS::pixel(picture, v.left + 8 + 5, rowTop + 5) & 0xFFFFFF), 1)
        << "the collapsed frame at indent x depth";
    f.tree->clearOwner();
}

// Builds the part that precedes the tree's own fields in a record. The returned Bytes can be
// extended by chained calls.
Bytes baseRecord() {
    GenericControl control;
    control.rect = {1, 2, 101, 102};
    WriteStream out;
    // The qualified call bypasses virtual dispatch, so only the base class part is written and
    // nothing specific to GenericControl.
    EXPECT_TRUE(control.Control::writeToResource(out));
    return Bytes{}.raw(out.bytes());
}

// Lets the item write itself, so the hand-built records follow the item's own format.
template <typename Item> std::string itemRecord(Item& item) {
    WriteStream out;
    EXPECT_TRUE(item.writeToResource(out));
    return out.bytes();
}

// A stored row height of 0 means automatic: the height comes from the icon strip, or is 10 without
// one.
TEST(TreeControlTest, RecordsSetTheRowHeightFromTheIconStripWhenAutomatic) {
    struct Case {
        const char* name;
        bool strip;
        uint32_t rowHeight;
        int32_t expected;
    };
    const Case cases[] = {
        {"automatic with a 16-pixel strip", true, 0, 16},
        {"automatic without a strip", false, 0, 10},
        {"stored height kept", true, 12, 12},
    };
    for (const Case& c : cases) {
        OwnerForm f;
        const uint32_t strip = c.strip ? TESTS::addStrip(f.pictures(), 16, 16, 2) : 0;
        DETAIL::SelectableTextPanelItem row;
        DETAIL::PanelItem background;
        // The field order is version, multiple selection, row spacing, icon gap, indent, strip id,
        // row height, row item and background item. The distinct values 2, 5 and 7 would expose
        // swapped fields.
        ReadStream in(baseRecord()
                          .u32(5)
                          .u8(1)
                          .i32(2)
                          .i32(5)
                          .i32(7)
                          .u32(strip)
                          .u32(c.rowHeight)
                          .raw(itemRecord(row))
                          .raw(itemRecord(background))
                          .data);
        auto* tree = new TreeControl;
        ASSERT_TRUE(tree->readFromResource(in)) << c.name;
        EXPECT_TRUE(tree->multipleSelection);
        EXPECT_EQ(tree->rowSpacing, 2);
        EXPECT_EQ(tree->iconGap, 5);
        EXPECT_EQ(tree->indent, 7);
        // The height is checked only after attaching, since the strip belongs to the form's
        // pictures. A stored 12 stays 12 although the strip is 16 high.
        f.form.addControl(tree);
        EXPECT_EQ(tree->rowHeight, c.expected) << c.name;
    }
}

TEST(TreeControlTest, OlderRecordsColourTheItemsAndVersionSixRoundTrips) {
    TreeControl older;
    // Version 4 holds plain colours where version 5 has whole items, and no row height. The reader
    // carries the colours and the trailing font id 77 over into the items.
    ReadStream in(baseRecord()
                      .u32(4)
                      .u8(0)
                      .i32(1)
                      .i32(3)
                      .i32(4)
                      .u32(0)
                      .u32(0xFF102030)
                      .u32(0xFF405060)
                      .u32(0x80FFFFFF)
                      .u32(9)
                      .u8(1)
                      .u32(1)
                      .u32(77)
                      .data);
    ASSERT_TRUE(older.readFromResource(in));
    EXPECT_EQ(older.backgroundItem.kind, DETAIL::PanelItem::SolidPanel) << "a colour above 0x00FFFFFF";
    EXPECT_EQ(older.backgroundItem.colour, 0xFF102030u);
    EXPECT_EQ(older.rowItem.colour, 0xFF405060u);
    EXPECT_EQ(older.rowItem.font.id, 77u);
    EXPECT_EQ(older.rowHeight, 0) << "automatic";
    // Sizes from the record are bounded: no row arithmetic can overflow.
    TreeControl extreme;
    // Negative sizes become 0 and excessive ones maxRecordSize, while the record itself is still
    // accepted.
    ReadStream huge(baseRecord()
                        .u32(2)
                        .u8(0)
                        .i32(INT32_MIN)
                        .i32(INT32_MAX)
                        .i32(INT32_MIN)
                        .u32(0)
                        .u32(0)
                        .u32(0)
                        .u32(0)
                        .u32(0)
                        .data);
    ASSERT_TRUE(extreme.readFromResource(huge));
    EXPECT_EQ(extreme.rowSpacing, 0);
    EXPECT_EQ(extreme.iconGap, TreeControl::maxRecordSize);
    EXPECT_EQ(extreme.indent, 0);
    // The background value 0x00FFFFFF means no panel, in contrast to 0xFF102030 above, which gives
    // a solid one.
    ReadStream clear(
        baseRecord().u32(2).u8(0).i32(1).i32(3).i32(4).u32(0).u32(0x00FFFFFF).u32(0).u32(0).u32(0).data);
    TreeControl transparentBackground;
    ASSERT_TRUE(transparentBackground.readFromResource(clear));
    EXPECT_EQ(transparentBackground.backgroundItem.kind, DETAIL::PanelItem::NoPanel);

    TreeControl written;
    written.rect = {1, 2, 101, 102};
    written.multipleSelection = true;
    written.rowSpacing = 4;
    written.indent = 9;
    written.iconPictureId = 1234;
    written.rowHeight = 18;
    written.rowItem.selectionColour = 0xFF00FF00;
    written.backgroundItem.setKind(DETAIL::PanelItem::SolidPanel);
    WriteStream out;
    ASSERT_TRUE(written.writeToResource(out));
    TreeControl read;
    ReadStream back(out.bytes());
    ASSERT_TRUE(read.readFromResource(back));
    WriteStream again;
    ASSERT_TRUE(read.writeToResource(again));
    // Comparing a second writing with the first covers the stored fields at once. It cannot notice
    // a field that is never written, so two values are also checked directly.
    EXPECT_EQ(again.bytes(), out.bytes());
    EXPECT_EQ(read.rowHeight, 18);
    EXPECT_EQ(read.rowItem.selectionColour, 0xFF00FF00u);
    // Cut anywhere, the record is refused.
    const std::string bytes = out.bytes();
    // Tries the loss of the last byte and of the second half. A cut is used only if the base part
    // and the four version bytes survive, so the refusal comes from the tree's own fields.
    for (size_t cut : {bytes.size() - 1, bytes.size() / 2})
        if (cut > baseRecord().data.size() + 4) {
            TreeControl cutRead;
            ReadStream part(bytes.substr(0, cut));
            EXPECT_FALSE(cutRead.readFromResource(part)) << cut;
        }
}

// Unlike a cut record, which makes the read return false, an unsupported version exits with code 1
// and a message. EXPECT_EXIT runs the block in a child process, so the test run itself survives.
TEST(TreeControlDeathTest, AVersionSevenRecordEndsTheProcess) {
    EXPECT_EXIT(
        {
            TreeControl tree;
            ReadStream in(baseRecord().u32(7).data);
            tree.readFromResource(in);
        },
        ::testing::ExitedWithCode(1), "Invalid Tree control resource version!");
}

} // namespace
} // namespace OV::ZGL
