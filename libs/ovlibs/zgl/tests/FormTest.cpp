// Forms: walks whose handlers change the control list, hover and capture, lookups, relayout, opacity,
// painting in the three opaque modes and dirty areas against a pixel model.
#include "FormTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace OV::ZGL {
namespace {

using TESTS::mouseAt;
using TESTS::TestControl;
using TESTS::TestHost;

// Three controls over one another: bottom (id 1), middle (id 2), top (id 3).
struct Stack {
    // The struct has no destructor of its own: the three controls are handed to the form by
    // pointer, and tests remove them through form.deleteControl.
    Form form;
    TestControl* bottom = new TestControl(1, {0, 0, 50, 50});
    TestControl* middle = new TestControl(2, {0, 0, 50, 50});
    TestControl* top = new TestControl(3, {0, 0, 50, 50});
    // Adding in this order puts bottom at the back and top at the front, since all three share the
    // default layer 3 and the same rectangle. Any point from 0 to 49 on both axes therefore hits
    // all of them.
    Stack() {
        form.addControl(bottom);
        form.addControl(middle);
        form.addControl(top);
        form.open();
    }
};

// The control that is being called disappears in the middle of the walk. The walk must still go on
// to middle and then bottom, each getting the event once, which shows it neither stops nor starts
// over.
TEST(FormTest, MouseWalkResumesBelowAControlThatDeletesItself) {
    Stack s;
    Form& form = s.form;
    TestControl* top = s.top;
    // Returning false leaves the event unhandled, so the walk goes on past this control. After the
    // event top points to a deleted control, so the checks below go through the form and the two
    // remaining controls.
    top->hook = [&form](uint32_t id, UIA::EventData*) {
        if (id == UIA::EventId::mouseButton) form.deleteControl(3);
        return false;
    };
    UIA::MouseEventData m = mouseAt(10, 10);
    EXPECT_FALSE(form.onEvent(UIA::EventId::mouseButton, &m));
    EXPECT_EQ(s.middle->count(UIA::EventId::mouseButton), 1u);
    EXPECT_EQ(s.bottom->count(UIA::EventId::mouseButton), 1u);
    EXPECT_EQ(form.controls.size(), 2u);
    EXPECT_EQ(form.hoverControl, s.middle) << "the top-most enabled control left under the pointer";
    // Records of running walks must be gone once onEvent returns, also when a control was deleted
    // on the way.
    EXPECT_TRUE(form.walkRecords.empty());
}

// Here the called control survives and the next one in line is deleted. In contrast to a control
// that deletes itself, this ends the walk: bottom is not reached although it is still in the form.
TEST(FormTest, DeletingTheControlBelowEndsBroadcastsAndMouseWalks) {
    // Both kinds of walk are tried: mouseButton goes by the pointer position, while 5000 is an id
    // that the form passes on as a broadcast. A new Stack is built for each, as the hook uses up
    // control 2.
    for (const uint32_t id : {UIA::EventId::mouseButton, 5000u}) {
        Stack s;
        Form& form = s.form;
        // The comparison with id keeps other events, such as those caused by hover changes, from
        // triggering the deletion.
        s.top->hook = [&form, id](uint32_t got, UIA::EventData*) {
            if (got == id) form.deleteControl(2);
            return false;
        };
        UIA::MouseEventData m = mouseAt(10, 10);
        form.onEvent(id, &m);
        EXPECT_EQ(s.top->count(id), 1u) << id;
        EXPECT_EQ(s.bottom->count(id), 0u) << id << ": the walk ended with its next control gone";
        EXPECT_EQ(form.controls.size(), 2u);
    }
}

// A hint query reacts to a deletion in a third way: it starts again from the top. The order is
// top, middle (which deletes itself), top again, bottom, hence the counts of 2 for top and 1 for
// bottom.
TEST(FormTest, PointWalkThatLosesItsControlRestartsFromTheTop) {
    Stack s;
    Form& form = s.form;
    s.middle->hook = [&form](uint32_t id, UIA::EventData*) {
        if (id == ControlEvent::hintQuery) form.deleteControl(2);
        return false;
    };
    HintQueryEventData query;
    query.x = 5;
    query.y = 5;
    // The name is what the form falls back on when no control gives a hint. With an empty name the
    // query would end unanswered and the checks below could not tell a finished walk from a broken
    // one.
    form.name = "Oscillator";
    EXPECT_TRUE(form.onEvent(ControlEvent::hintQuery, &query));
    EXPECT_EQ(s.top->count(ControlEvent::hintQuery), 2u);
    EXPECT_EQ(s.bottom->count(ControlEvent::hintQuery), 1u);
    EXPECT_TRUE(query.answered);
    EXPECT_EQ(query.text, "Oscillator") << "nobody answered: the form's name";
}

TEST(FormTest, HintQueryAnswersWithAControlsHintOrTheFormsName) {
    Form form;
    auto* c = new TestControl(1, {0, 0, 10, 10});
    c->hintText = "Cutoff";
    form.addControl(c);
    c->setEnabled(false); // hint queries reach disabled controls too
    struct Case {
        int32_t x;
        const char* name;
        bool result;
        const char* text;
    };
    // The control covers x from 0 to 9. At x = 5 its hint wins even with no form name; at x = 50
    // no control is hit, so the name answers, and an empty name leaves the query unanswered with
    // the result false.
    for (const Case& k :
         {Case{5, "", true, "Cutoff"}, Case{50, "Filter", true, "Filter"}, Case{50, "", false, ""}}) {
        form.name = k.name;
        HintQueryEventData query;
        query.x = k.x;
        query.y = 5;
        EXPECT_EQ(form.onEvent(ControlEvent::hintQuery, &query), k.result) << k.x << k.name;
        EXPECT_EQ(query.text, k.text);
        EXPECT_EQ(query.answered, k.result);
    }
}

// One form with two controls side by side is taken through a chain of states: hover, capture,
// release, hiding a control, hiding the form. Each step starts from the state the previous one
// left, so the counts add up and the order of the blocks matters.
TEST(FormTest, CaptureFreezesHoverAndHidingDropsPointerState) {
    TestHost host;
    Form form;
    host.addForm(&form, {0, 0, 300, 200}, true);
    auto* a = new TestControl(1, {0, 0, 50, 50});
    auto* b = new TestControl(2, {50, 0, 100, 50});
    form.addControl(a);
    form.addControl(b);
    form.open();
    UIA::MouseEventData m = mouseAt(10, 10);
    form.onEvent(UIA::EventId::mouseMove, &m);
    EXPECT_EQ(form.hoverControl, a);
    EXPECT_EQ(a->count(UIA::EventId::mouseEnter), 1u);

    a->captureMouse();
    EXPECT_EQ(host.captureForm, &form);
    // The point (70, 10) lies in b, which starts at x = 50. While a holds the capture, b must get
    // neither the move nor an enter event, and a stays the hover control.
    m = mouseAt(70, 10);
    form.onEvent(UIA::EventId::mouseMove, &m);
    EXPECT_EQ(a->count(UIA::EventId::mouseMove), 2u) << "the capturing control alone takes moves";
    EXPECT_EQ(b->count(UIA::EventId::mouseMove), 0u);
    EXPECT_EQ(b->count(UIA::EventId::mouseEnter), 0u);
    EXPECT_EQ(form.hoverControl, a);

    a->releaseMouse();
    EXPECT_EQ(host.captureForm, nullptr);
    // The same position is sent once more. Releasing the capture alone is not expected to correct
    // the hover; the next move is what makes a leave and b enter.
    form.onEvent(UIA::EventId::mouseMove, &m);
    EXPECT_EQ(a->count(UIA::EventId::mouseLeave), 1u);
    EXPECT_EQ(b->count(UIA::EventId::mouseEnter), 1u);
    EXPECT_EQ(form.hoverControl, b);

    // Hidden but enabled: still under the pointer for mouse events; hiding dropped what it held.
    b->captureMouse();
    // The cursor is set so that hiding b has three things to drop: capture, hover and cursor, the
    // first and last of them in the host as well as in the form.
    form.setCursor(b, 3);
    b->setVisible(false);
    EXPECT_EQ(form.captureControl, nullptr);
    EXPECT_EQ(host.captureForm, nullptr);
    EXPECT_EQ(form.hoverControl, nullptr);
    EXPECT_EQ(form.cursorControl, nullptr);
    EXPECT_EQ(host.cursorForm, nullptr);
    form.onEvent(UIA::EventId::mouseMove, &m);
    // The two moves are the one after the release and this one, sent while b is hidden.
    EXPECT_EQ(b->count(UIA::EventId::mouseMove), 2u);
    EXPECT_EQ(form.hoverControl, b);

    // Hiding the form lets go of everything and tells the hover control it was left.
    b->captureMouse();
    // The number is taken just before the form is hidden, because b has already been through one
    // hiding. The check then counts only the leave event that hiding the form sends.
    const size_t leaves = b->count(UIA::EventId::mouseLeave);
    host.setFormShown(&form, false);
    EXPECT_EQ(b->count(UIA::EventId::mouseLeave), leaves + 1);
    EXPECT_EQ(form.hoverControl, nullptr);
    EXPECT_EQ(form.captureControl, nullptr);
    EXPECT_EQ(host.captureForm, nullptr);
    // The form is declared after the host and so is destroyed first. Removing it here means the
    // host holds no form that is already gone.
    host.removeForm(&form);
}

TEST(FormTest, FindControlTakesTheTopMostAndDeleteControlTheFirst) {
    Form form;
    auto* first = new TestControl(7, {0, 0, 10, 10});
    auto* second = new TestControl(7, {0, 0, 10, 10});
    // This one is added last but has layer 1 against the default 3, so it must be sorted to the
    // front of the list, which is the bottom of the stack.
    auto* low = new TestControl(7, {0, 0, 10, 10}, 1);
    form.addControl(first);
    form.addControl(second);
    form.addControl(low);
    ASSERT_EQ(form.controls.front(), low) << "ordered by layer";
    // The two lookups run in opposite directions. findControl searches from the top and gives the
    // last one added to layer 3, whereas deleteControl takes the first match in list order, which
    // is low.
    EXPECT_EQ(form.findControl(7), second);
    form.deleteControl(7);
    EXPECT_EQ(form.controls.size(), 2u);
    EXPECT_EQ(form.controls.front(), first);
    EXPECT_EQ(form.findControl(7), second);

    TestControl* found = nullptr;
    EXPECT_TRUE(form.findControlOfType(found, 7));
    EXPECT_EQ(found, second);
    // The qualified name is needed: TestControl has a static function typeName that hides the
    // string member of Control.
    second->Control::typeName = "Switch";
    // The control first still has id 7 and the type TestControl, yet the lookup fails. Only the
    // top-most control with the id is tested for its type, and on failure the pointer is set to
    // null, not left as it was.
    EXPECT_FALSE(form.findControlOfType(found, 7));
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(form.findControlOfType(found, 99));
}

// In these cases 1, 2 and 3 stretch, move and centre a control horizontally, and 16, 32 and 48 do
// the same vertically. Stretching from 100 to 130 moves only the right edge, 20 to 50; moving
// shifts both edges by 30.
TEST(FormTest, RelayoutMovesControlsByTheirSizingRules) {
    struct Case {
        uint32_t flags;
        GP::Rect before;
        Size from, to;
        GP::Rect after;
    };
    // Centring halves the two sizes before subtracting. From 101 to 200 that gives 100 − 50 = 50,
    // so left goes from 10 to 60, whereas half of the difference 99 would give 49. The height case
    // is the same: 50 − 25 = 25, and top goes from 10 to 35.
    const Case cases[] = {
        {3, {10, 0, 20, 5}, {101, 50}, {200, 50}, {60, 0, 70, 5}},  // 100 − 50: halves taken apart
        {1, {10, 0, 20, 5}, {100, 50}, {130, 50}, {10, 0, 50, 5}},  // stretch
        {2, {10, 0, 20, 5}, {100, 50}, {130, 50}, {40, 0, 50, 5}},  // move
        {16, {0, 10, 5, 20}, {100, 50}, {100, 80}, {0, 10, 5, 50}}, // vertical stretch
        {32 | 2, {10, 10, 20, 20}, {100, 50}, {90, 40}, {0, 0, 10, 10}},
        {48, {0, 10, 5, 20}, {100, 51}, {100, 100}, {0, 35, 5, 45}},    // 50 − 25
        {4, {10, 0, 20, 5}, {100, 50}, {130, 50}, {10, 0, 20, 5}},      // no rule
        {64 | 1, {10, 0, 20, 5}, {100, 50}, {130, 90}, {10, 0, 50, 5}}, // 64 and up: no vertical rule
    };
    for (const Case& c : cases) {
        Form form;
        // The form must be resizable before the second setSize, or its controls would stay where
        // they are. The minimum of 1 by 1 keeps the sizes of the cases from being raised.
        form.setResizable(true, {1, 1});
        form.setSize(c.from.width, c.from.height);
        auto* control = new TestControl(1, c.before);
        control->sizingFlags = c.flags;
        // The control is added after the first setSize, so that only the change from one size to
        // the other moves it.
        form.addControl(control);
        form.setSize(c.to.width, c.to.height);
        EXPECT_EQ(control->rect, c.after) << "flags " << c.flags;
    }
    // A form is not resizable unless told so; this one shows that the sizing rule 2 is then
    // ignored.
    Form fixed;
    auto* control = new TestControl(1, {10, 0, 20, 5});
    control->sizingFlags = 2;
    fixed.addControl(control);
    fixed.setSize(500, 500);
    EXPECT_EQ(control->rect, (GP::Rect{10, 0, 20, 5})) << "a fixed form does not move its controls";
    Form small;
    small.setResizable(true, {80, 60});
    // A size below the minimum is raised to it on both axes, not refused.
    small.setSize(10, 10);
    EXPECT_EQ(small.getSize(), (Size{80, 60}));
}

TEST(FormTest, SolidBackgroundIsOpaqueOnlyWithFullAlpha) {
    struct Case {
        uint32_t kind, colour;
        bool transparent;
    };
    // An alpha of 0xFE is enough to make a solid background transparent. Kind 0 is transparent
    // even with a colour of full alpha, and kind 2 is opaque with such a colour.
    for (const Case& c : {Case{1, 0xFF102030, false}, Case{1, 0xFE102030, true}, Case{0, 0xFF102030, true},
                          Case{2, 0xFF102030, false}}) {
        Form form;
        form.setBackgroundKind(c.kind);
        form.setBackgroundColour(c.colour);
        form.open();
        EXPECT_EQ(form.isTransparent(), c.transparent) << std::hex << c.colour << " kind " << c.kind;
        GP::Region opaque;
        // The answer tells whether there is an opaque region, so it must be the opposite of
        // isTransparent.
        EXPECT_EQ(form.getOpaqueRegion(opaque), !c.transparent || false);
    }
}

TEST(FormTest, TimerTicksReachSubscribersEveryPeriodPlusOneTicks) {
    Form form;
    auto* slow = new TestControl(1, {0, 0, 5, 5});
    auto* gone = new TestControl(2, {0, 0, 5, 5});
    form.addControl(slow);
    form.addControl(gone);
    form.open();
    // The second argument is the period. With 2 the control is called on every third tick, so 9
    // ticks give 3 calls; with 0 it is called on each tick.
    slow->subscribeTimer(1, 2);
    gone->subscribeTimer(1, 0);
    // The deletion happens on the first tick, while the form is handing out that same tick, so the
    // list of subscriptions changes during its own walk.
    gone->hook = [&form](uint32_t id, UIA::EventData*) {
        if (id == UIA::EventId::timer) form.deleteControl(2);
        return false;
    };
    for (int tick = 0; tick < 9; ++tick)
        EXPECT_TRUE(form.onEvent(UIA::EventId::timer, nullptr));
    EXPECT_EQ(slow->count(UIA::EventId::timer), 3u);
    EXPECT_EQ(form.timerSubscriptions.size(), 1u) << "a deleted control's subscription goes with it";
}

// The disabled top is passed over, middle takes the key by answering true, and that keeps the key
// from bottom.
TEST(FormTest, KeysGoToVisibleEnabledControlsUntilOneTakesThem) {
    Stack s;
    s.middle->answer = true;
    s.top->setEnabled(false);
    EXPECT_TRUE(s.form.onEvent(UIA::EventId::keyDown, nullptr));
    EXPECT_EQ(s.top->count(UIA::EventId::keyDown), 0u);
    EXPECT_EQ(s.middle->count(UIA::EventId::keyDown), 1u);
    EXPECT_EQ(s.bottom->count(UIA::EventId::keyDown), 0u);
    // Other events go to every visible control, enabled or not.
    EXPECT_TRUE(s.form.onEvent(5000, nullptr));
    EXPECT_EQ(s.top->count(5000), 1u);
    // Middle answers true to this event as well, but bottom still gets it: an answer does not end
    // a broadcast as it ends a key event.
    EXPECT_EQ(s.bottom->count(5000), 1u);
}

// Random controls of every layer, opaque and translucent, some hidden, on a translucent form.
void randomLayout(Form& form, std::mt19937& rng) {
    // The positions are chosen for the 120 by 90 form of the caller. Starting at −10 and with
    // sides up to 40, controls also hang over the edges and are cut off there.
    std::uniform_int_distribution<int32_t> x(-10, 110), y(-10, 80), side(1, 40), layer(0, 7), pick(0, 9);
    for (int32_t i = 0; i < 40; ++i) {
        const int32_t l = x(rng), t = y(rng);
        auto* c =
            new TestControl(i + 1, {l, t, l + side(rng), t + side(rng)}, static_cast<uint32_t>(layer(rng)));
        c->transparent = pick(rng) < 4;
        // The alpha has to agree with the transparent flag: an opaque control gets 0xFF, a
        // transparent one 0x80. A control that claims to be opaque but is not would make the modes
        // differ for a reason that is no matter of painting.
        c->colour = c->transparent ? 0x80000000u | (rng() & 0xFFFFFF) : 0xFF000000u | (rng() & 0xFFFFFF);
        form.addControl(c);
        // About one control in ten is hidden, and only after it was added, so that it is in the
        // list but must not be painted or hide what is below it.
        if (pick(rng) == 0) c->setVisible(false);
    }
}

TEST(FormTest, OpaqueModesPaintTheSamePicture) {
    std::mt19937 rng(2112);
    for (int layout = 0; layout < 12; ++layout) {
        // Each layout draws one seed, and each mode starts a generator of its own from it. That
        // gives the three modes the same controls and, as the generator goes on after
        // randomLayout, the same repaint rectangles too.
        const uint32_t seed = rng();
        std::vector<uint32_t> reference;
        for (int32_t mode : {0, 1, 2}) {
            std::mt19937 same(seed);
            Form form;
            form.setSize(120, 90);
            form.setBackgroundColour(0xC0405060);
            randomLayout(form, same);
            form.setOpaqueMode(mode);
            form.open();
            ASSERT_TRUE(form.isTransparent());
            UIA::Picture picture;
            TESTS::makePicture(picture, 120, 90, 0xFF808080, true);
            // A whole repaint, then a repaint of a few scattered rectangles over it.
            GP::Region region;
            setRegionToRect(region, form.formRect());
            form.paint(picture, region);
            GP::Region parts;
            for (int i = 0; i < 5; ++i) {
                // The rectangles are 1 to 30 pixels wide and high. With left up to 109 the right
                // edge can reach 139, beyond the form's width of 120, and the rectangles may
                // overlap one another.
                const int32_t l = static_cast<int32_t>(same() % 110), t = static_cast<int32_t>(same() % 80);
                parts.addRect({l, t, l + 1 + static_cast<int32_t>(same() % 30),
                               t + 1 + static_cast<int32_t>(same() % 30)});
            }
            form.paint(picture, parts);
            const auto pixels = TESTS::pixels(picture, 0, 0, 120, 90);
            // Mode 0 comes first in the list and provides the pixels that modes 1 and 2 have to
            // reproduce exactly.
            if (mode == 0)
                reference = pixels;
            else
                EXPECT_EQ(pixels, reference) << "layout " << layout << " mode " << mode;
        }
    }
}

// Random changes are made to a form and, side by side, to a mask with one flag per pixel. Whenever
// the dirty region is collected, both must cover the same pixels, so a region that is too large
// fails as well as one that is too small.
TEST(FormTest, DirtyRegionsMatchAPixelModel) {
    constexpr int32_t W = 64, H = 48;
    std::mt19937 rng(71);
    for (int run = 0; run < 30; ++run) {
        Form form;
        form.setSize(W, H);
        std::vector<TestControl*> controls;
        for (int32_t i = 0; i < 6; ++i) {
            const int32_t l = static_cast<int32_t>(rng() % 50), t = static_cast<int32_t>(rng() % 40);
            controls.push_back(new TestControl(i + 1, {l, t, l + 8, t + 6}));
            form.addControl(controls.back());
        }
        form.open();
        GP::Region out;
        // Collecting also empties what was gathered. That is why the model below can start with no
        // pixel set.
        ASSERT_TRUE(form.getDirtyRegion(out));
        EXPECT_EQ(TESTS::rasterize(out, W, H), std::vector<bool>(W * H, true)) << "a new form is all dirty";

        // The model holds pixels that are dirty at once. The pending flags hold controls whose
        // area is only known at collection: they count with the rectangle they have then, not the
        // one they had when they were invalidated.
        std::vector<bool> model(W * H, false), pending(controls.size(), false);
        auto mark = [&](const GP::Rect& r) {
            for (int32_t y = std::max(0, r.top); y < std::min(H, r.bottom); ++y)
                for (int32_t x = std::max(0, r.left); x < std::min(W, r.right); ++x)
                    model[static_cast<size_t>(y) * W + x] = true;
        };
        for (int step = 0; step < 40; ++step) {
            const size_t k = rng() % controls.size();
            TestControl* c = controls[k];
            switch (rng() % 5) {
            case 0: {
                const int32_t l = static_cast<int32_t>(rng() % 70) - 5,
                              t = static_cast<int32_t>(rng() % 50) - 5;
                // The sides are 0 to 11 and the corner may lie outside the form, so empty
                // rectangles and ones that fall partly or wholly outside are tried too.
                const GP::Rect r{l, t, l + static_cast<int32_t>(rng() % 12),
                                 t + static_cast<int32_t>(rng() % 12)};
                form.invalidateRect(r);
                mark(r);
                break;
            }
            // A hidden control may be invalidated as well. It stays pending and adds nothing until
            // a collection finds it visible.
            case 1:
                c->invalidate(0);
                pending[k] = true;
                break;
            case 2: {
                // The old rectangle is copied before the move, since c->rect holds the new one
                // afterwards. Only the strip that the control uncovers is dirty at once; its new
                // place is left to the pending flag.
                const GP::Rect old = c->rect;
                const int32_t dx = static_cast<int32_t>(rng() % 9) - 4,
                              dy = static_cast<int32_t>(rng() % 9) - 4;
                c->setRect({old.left + dx, old.top + dy, old.right + dx, old.bottom + dy});
                if (c->visible) {
                    // What the old rectangle covered and the new one does not.
                    for (int32_t y = std::max(0, old.top); y < std::min(H, old.bottom); ++y)
                        for (int32_t x = std::max(0, old.left); x < std::min(W, old.right); ++x)
                            if (!Form::isPointInControl(*c, {x, y}))
                                model[static_cast<size_t>(y) * W + x] = true;
                }
                pending[k] = true;
                break;
            }
            // Hiding dirties the rectangle immediately, because at collection the hidden control
            // no longer counts. Showing needs only the pending flag.
            case 3:
                if (c->visible) {
                    c->setVisible(false);
                    mark(c->rect);
                } else {
                    c->setVisible(true);
                    pending[k] = true;
                }
                break;
            default: {
                // Pending flags of hidden controls are kept, not cleared, so an invalidation made
                // while a control is hidden takes effect after it is shown again.
                for (size_t i = 0; i < controls.size(); ++i)
                    if (pending[i] && controls[i]->visible) {
                        mark(controls[i]->rect);
                        pending[i] = false;
                    }
                const bool any = form.getDirtyRegion(out);
                const auto got = TESTS::rasterize(out, W, H);
                EXPECT_EQ(got, model) << "run " << run << " step " << step;
                // In this loop the answer agrees with whether the region has any area.
                EXPECT_EQ(any, !out.isEmpty());
                model.assign(W * H, false);
                break;
            }
            }
        }
    }
    // A form without area is the exception: after invalidateAll the answer is true although the
    // region is empty.
    Form empty;
    empty.setSize(0, 0);
    empty.invalidateAll();
    GP::Region out;
    EXPECT_TRUE(empty.getDirtyRegion(out));
    EXPECT_TRUE(out.isEmpty());
}

} // namespace
} // namespace OV::ZGL

namespace OV::ZGL {
namespace {

// A form for a person to look at ($OV_TEST_TMP/zgl-proof/form.png): a panel of controls on three layers,
// a translucent strip over them and a popup on layer 7, painted whole, then a control moved and only the
// collected dirty area repainted in the cached opaque mode. The result must equal a whole repaint.
TEST(FormProof, PanelRepaintedFromItsDirtyArea) {
    auto build = [](Form& form) {
        form.setSize(240, 160);
        form.setBackgroundColour(0xFF23303C);
        for (int32_t i = 0; i < 12; ++i) {
            // The controls stand in four columns 56 pixels apart and three rows 44 apart. Control
            // 6 has i = 5, so it is in column 1, row 1, and its rectangle starts at (68, 58).
            const int32_t x = 12 + (i % 4) * 56, y = 14 + (i / 4) * 44;
            auto* c = new TestControl(i + 1, {x, y, x + 44, y + 32}, 3);
            c->transparent = false;
            // The steps never carry from one colour channel into the next: for i = 11 the channels
            // are 179, 172 and 171, so the alpha stays 0xFF as an opaque control needs.
            c->colour = 0xFF000000u | (0x3A5F8Au + 0x0B0703u * static_cast<uint32_t>(i));
            form.addControl(c);
        }
        auto* strip = new TestControl(50, {0, 60, 240, 76}, 5);
        strip->colour = 0x60FFD040;
        form.addControl(strip);
        auto* popup = new TestControl(60, {150, 90, 230, 150}, 7);
        popup->transparent = false;
        popup->colour = 0xFFE8E8E8;
        form.addControl(popup);
        form.open();
    };
    Form form, reference;
    build(form);
    build(reference);
    UIA::Picture picture, whole;
    TESTS::makePicture(picture, 240, 160, 0xFF000000, true);
    TESTS::makePicture(whole, 240, 160, 0xFF000000, true);
    GP::Region out;
    ASSERT_TRUE(form.getDirtyRegion(out));
    form.paint(picture, out);
    // Both forms get the same change. Control 6 goes from x = 68–112 to 88–132 and now overlaps
    // control 7, which starts at 124, so bringing it to the front changes pixels in the overlap.
    for (Form* f : {&form, &reference}) {
        Control* moved = f->findControl(6);
        moved->setRect(
            {moved->rect.left + 20, moved->rect.top + 10, moved->rect.right + 20, moved->rect.bottom + 10});
        moved->bringToFront();
    }
    ASSERT_TRUE(form.getDirtyRegion(out));
    // This paints over the first picture. A pixel that the dirty region left out would keep its
    // old content and differ from the reference, which is painted whole and for the first time
    // after the move.
    form.paint(picture, out);
    GP::Region all;
    setRegionToRect(all, reference.formRect());
    reference.paint(whole, all);
    EXPECT_EQ(TESTS::pixels(picture, 0, 0, 240, 160), TESTS::pixels(whole, 0, 0, 240, 160));

    const char* base = std::getenv("OV_TEST_TMP");
    // An unset variable and an empty one are treated alike: the system's temporary folder is used.
    const std::filesystem::path folder =
        std::filesystem::path(base != nullptr && *base != '\0' ? base
                                                               : std::filesystem::temp_directory_path()) /
        "zgl-proof";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(TESTS::savePng(picture, folder / "form.png"));
}

} // namespace
} // namespace OV::ZGL
