// The form manager over a recording frame: layout and frame size, the size queries, overlay, popup and
// keyboard focus, tooltips, window-event translation, coordinates, and dirty collection and painting.
#include "FormTestSupport.h"
#include "framework/EventTimerManager_UIA.h"
#include "framework/Init_UIA.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OV::ZGL {
namespace {

using TESTS::mouseAt;
using TESTS::TestControl;
using TESTS::TestFrame;

// Records the sizes its container asks of it.
class RecordingForm : public Form {
public:
    // Logs the size before passing it on, so a test sees the raw request even where the form
    // settles on something else, as when 1 x 1 ends up as 60 x 40.
    void requestSize(int32_t width, int32_t height) override {
        requested.push_back({width, height});
        Form::requestSize(width, height);
    }
    std::vector<Size> requested;
};

// Hands back the caller's own form, ready sized and opened, so the call can sit inside
// addFormBelow(&sized(...)). The address stays good for as long as that form lives.
Form& sized(Form& form, int32_t w, int32_t h, uint32_t colour = 0xFF202020) {
    form.setSize(w, h);
    form.setBackgroundColour(colour);
    form.open();
    return form;
}

// The same default-filled data serves for sizeState, focusLost and captureLost, so a test steers
// by the event id and by the state it set up beforehand. A new frame size goes into the frame's
// client first and is not carried in the event.
bool sendWindowEvent(FormManager& m, uint32_t id) {
    UIA::SizeStateEventData data;
    return m.handleEvent(id, &data);
}

// With several forms the forms lead and the frame follows: a takes y 0 to 50 and b 50 to 80, so
// the extent is the wider width, 100, by the summed heights, 80.
TEST(FormManagerTest, TwoShownFormsKeepTheirSizeAndTheFrameGoesBackToTheirExtent) {
    FormManager m;
    TestFrame f(&m);
    f.surface = true;
    Form a, b;
    m.addFormBelow(&sized(a, 100, 50), true);
    m.addFormBelow(&sized(b, 80, 30), true);
    EXPECT_EQ(m.entries[1].rect, (GP::Rect{0, 50, 80, 80})) << "stacked in entry order";
    EXPECT_EQ(f.client, (Size{100, 80})) << "the frame follows the forms";

    // Writing client directly plays a resize from outside, past the manager, which hears of it
    // through the event on the next line.
    f.client = {300, 200};
    EXPECT_FALSE(sendWindowEvent(m, UIA::EventId::sizeState));
    EXPECT_EQ(a.getSize(), (Size{100, 50}));
    EXPECT_EQ(b.getSize(), (Size{80, 30}));
    EXPECT_EQ(f.client, (Size{300, 200})) << "a frame resize changes nothing by itself";

    // b grows from 30 to 40 high, so the extent becomes 50 + 40 = 90. The width stays 100 because
    // a is still the wider form.
    m.resizeForm(&b, 80, 40);
    EXPECT_EQ(f.client, (Size{100, 90})) << "back to the forms' extent when a form changes";
    // Hiding the first form moves the second to the top.
    m.setFormShown(&a, false);
    // A hidden form takes up no room: b's top goes from 50 to 0, and with a out of the count the
    // frame narrows from 100 to b's 80.
    EXPECT_EQ(m.entries[1].rect, (GP::Rect{0, 0, 80, 40}));
    EXPECT_EQ(f.client, (Size{80, 40}));
}

// One shown resizable form turns the direction round: the frame's size is handed to the form, and
// the form's minimum has the last word over its own size.
TEST(FormManagerTest, ASingleResizableFormFollowsTheFrameDownToItsMinimum) {
    FormManager m;
    TestFrame f(&m);
    f.surface = true;
    RecordingForm r;
    sized(r, 100, 50);
    r.setResizable(true, {60, 40});
    m.addFormBelow(&r, true);
    ASSERT_EQ(f.client, (Size{100, 50}));
    // Read after the form is added, because adding it already sized the frame to 100 x 50. A later
    // entry would mean that the manager pushed the frame back.
    const size_t sizesBefore = f.sizesSet.size();

    f.client = {200, 120};
    sendWindowEvent(m, UIA::EventId::sizeState);
    EXPECT_EQ(r.getSize(), (Size{200, 120}));
    EXPECT_EQ(m.entries[0].rect, (GP::Rect{0, 0, 200, 120}));

    const int32_t invalidationsBefore = f.invalidations;
    f.client = {0, 0};
    sendWindowEvent(m, UIA::EventId::sizeState);
    // Guards the back() on the next line, which is undefined on an empty vector.
    ASSERT_FALSE(r.requested.empty());
    EXPECT_EQ(r.requested.back(), (Size{1, 1})) << "0 x 0 asks for 1 x 1";
    EXPECT_EQ(r.getSize(), (Size{60, 40})) << "which the form raises to its minimum";
    EXPECT_EQ(m.entries[0].rect, (GP::Rect{0, 0, 60, 40}));
    EXPECT_EQ(f.sizesSet.size(), sizesBefore) << "the frame is not resized back while it leads";
    EXPECT_GT(f.invalidations, invalidationsBefore) << "only repainted";
}

// While the forms lead, or when none is shown, the manager has no single form whose limits could
// stand for the window, so it leaves both queries unanswered and returns false.
TEST(FormManagerTest, SizeQueriesAreAnsweredOnlyForASingleResizableForm) {
    struct Case {
        const char* what;
        int shownForms;
        bool resizable;
        bool answered;
    };
    const Case cases[] = {
        {"one resizable form", 1, true, true},
        {"one fixed form", 1, false, false},
        {"two resizable forms", 2, true, false},
        {"no form", 0, true, false},
    };
    // Manager, frame and forms are built anew for each row, so no entry or size carries over from
    // the row before.
    for (const Case& c : cases) {
        FormManager m;
        TestFrame f(&m);
        Form forms[2];
        for (int i = 0; i < c.shownForms; ++i) {
            // Current size 120 x 80, minimum 64 x 48 and default 150 x 90 are all different, so an
            // answer taken from the wrong one of the three shows up.
            sized(forms[i], 120, 80);
            forms[i].setResizable(c.resizable, {64, 48});
            forms[i].setDefaultSize(150, 90);
            m.addFormBelow(&forms[i], true);
        }
        UIA::SizeLimitsEventData limits;
        UIA::SizeEventData preferred;
        EXPECT_EQ(m.handleEvent(UIA::EventId::sizeLimits, &limits), c.answered) << c.what;
        EXPECT_EQ(m.handleEvent(UIA::EventId::preferredSize, &preferred), c.answered) << c.what;
        // An unanswered query leaves nothing in the event data worth comparing.
        if (!c.answered) continue;
        // Masked, so the test still holds when other flags are set beside the minimum.
        EXPECT_EQ(limits.flags & UIA::SizeLimitsEventData::hasMinimum, UIA::SizeLimitsEventData::hasMinimum);
        EXPECT_EQ(limits.minWidth, 64) << c.what;
        EXPECT_EQ(limits.minHeight, 48) << c.what;
        EXPECT_EQ(preferred.width, 150) << c.what;
        EXPECT_EQ(preferred.height, 90) << c.what;
    }
}

// Logs when it joins and leaves a form.
class OrderControl : public TestControl {
public:
    OrderControl(int32_t controlId, GP::Rect r, std::vector<std::string>& log)
        : TestControl(controlId, r), log_(log) {}
    // Logs before handing on, so the entries stand in the order in which the overlay makes its
    // calls. clearOwner does the same for leaving.
    void setOwner(Form* form) override {
        log_.push_back("add " + std::to_string(id));
        TestControl::setOwner(form);
    }
    void clearOwner() override {
        log_.push_back("remove " + std::to_string(id));
        TestControl::clearOwner();
    }

private:
    // A reference, so the log has to be declared before the controls and outlive them.
    std::vector<std::string>& log_;
};

TEST(FormManagerTest, TheOverlayShowsOneControlAtThePlaceTheFrameGivesIt) {
    std::vector<std::string> log;
    // Both live on the stack and are declared before the manager. That works because the overlay
    // lets go of a control without deleting it.
    OrderControl first(1, {0, 0, 20, 20}, log), second(2, {10, 10, 40, 40}, log);
    FormManager m;
    TestFrame f(&m);
    // The overlay shift and the screen offset differ on both axes, so swapped axes or a forgotten
    // offset give wrong numbers further down.
    f.overlayShift = {5, 7};
    f.screenOffset = {100, 200};
    Form form;
    m.addFormBelow(&sized(form, 200, 100), true);

    ASSERT_TRUE(m.showOverlayControl(&first));
    EXPECT_TRUE(m.overlay.shown);
    EXPECT_EQ(first.owner, &m.overlay);
    EXPECT_EQ(m.overlayOrigin, (Point{5, 7}));
    EXPECT_EQ(m.overlay.getSize(), (Size{200, 100})) << "the shown extent";

    // Drops the "add 1" of the first show, which leaves just the swap in the log.
    log.clear();
    ASSERT_TRUE(m.showOverlayControl(&second));
    EXPECT_EQ(log, (std::vector<std::string>{"remove 1", "add 2"}))
        << "the first goes before the second comes";
    EXPECT_EQ(first.owner, nullptr) << "removed, not deleted";
    ASSERT_EQ(m.overlay.controls.size(), 1u);
    EXPECT_EQ(m.overlay.controls[0], &second);
    EXPECT_EQ(m.overlayControlId, 2);
    // Each of the two shows placed the overlay once, and the swap removed it once in between.
    EXPECT_EQ(f.overlaysPlaced, 2);
    EXPECT_EQ(f.overlaysRemoved, 1);

    // Mouse input reaches the overlay first, in its own coordinates.
    second.answer = true;
    std::vector<Point> presses;
    // Notes the point as it arrives and takes the press. Other events go to Control's version by a
    // qualified call, which does not dispatch back to an override that would run this hook again.
    second.hook = [&](uint32_t id, UIA::EventData* data) {
        if (id == UIA::EventId::mouseButton) {
            const auto* mouse = static_cast<UIA::MouseEventData*>(data);
            presses.push_back({mouse->x, mouse->y});
            return true;
        }
        return second.Control::handleEvent(id, data);
    };
    // Less the overlay origin (5, 7), the point (20, 22) becomes (15, 15), which lies within
    // second's rectangle of 10 to 40. The control gets overlay coordinates, not ones relative to
    // its own corner, which would be (5, 5).
    UIA::MouseEventData press = mouseAt(20, 22);
    EXPECT_TRUE(m.handleEvent(UIA::EventId::mouseButton, &press));
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0], (Point{15, 15}));
    EXPECT_EQ(press.x, 20) << "the point is given back";

    // Overlay to screen adds both shifts: 1 + 5 + 100 = 106 and 1 + 7 + 200 = 208.
    Point p{1, 1};
    m.pointToScreen(&m.overlay, p);
    EXPECT_EQ(p, (Point{106, 208}));
    // The form sits at 0, 0, so going to the overlay just takes off its origin: 50 - 5 = 45 and 50
    // - 7 = 43.
    p = {50, 50};
    m.pointToOverlay(&form, p);
    EXPECT_EQ(p, (Point{45, 43}));

    m.hideOverlayControl();
    EXPECT_FALSE(m.overlay.shown);
    EXPECT_EQ(second.owner, nullptr);
    EXPECT_EQ(f.overlaysRemoved, 2);
    // Hiding twice is harmless: the second call still answers true, and the frame is not asked to
    // remove anything, so its count stays at 2.
    EXPECT_TRUE(m.hideOverlayControl()) << "nothing to hide";
    EXPECT_EQ(f.overlaysRemoved, 2);
}

// One 100 x 100 form with handler at the top left and other at the lower right, which leaves bare
// panel at places such as (95, 5). The popup control belongs to neither the form nor its list.
struct PopupFixture : testing::Test {
    void SetUp() override {
        // The captured flag is reached through free functions and not through a manager, so it
        // outlasts each test. It is cleared before and after, or one test's popup would colour the
        // next.
        UIA::setKeyboardCaptured(false);
        sized(form, 100, 100);
        handler = new TestControl(1, {0, 0, 50, 50});
        // Makes handler take the events it is given, which is what lets a press at (10, 10) count
        // as handled.
        handler->answer = true;
        other = new TestControl(2, {60, 60, 90, 90});
        form.addControl(handler);
        form.addControl(other);
        m.addForm(&form, {0, 0, 100, 100}, true);
    }
    void TearDown() override { UIA::setKeyboardCaptured(false); }

    // Stands before the frame, whose constructor takes its address and links itself to it.
    // Destruction runs the other way round, so the frame unlinks while the manager still exists.
    FormManager m;
    TestFrame f{&m};
    Form form;
    TestControl* handler = nullptr;
    TestControl* other = nullptr;
    // Popups float outside the forms' key routing (menus sit in the overlay).
    TestControl popup{5, {0, 0, 10, 10}};
    TestControl* popupControl = &popup;
};

TEST_F(PopupFixture, KeysReachThePopupControlFirst) {
    // Gathers who saw the key and in what order: 1 is written by handler in the form, 2 by the
    // popup.
    std::vector<int32_t> order;
    handler->hook = [&](uint32_t id, UIA::EventData*) {
        if (id == UIA::EventId::keyDown) order.push_back(1);
        return id == UIA::EventId::keyDown;
    };
    // Captured by reference, so flipping it later changes the popup's answer without a new hook.
    bool popupTakes = false;
    popupControl->hook = [&](uint32_t id, UIA::EventData*) {
        if (id == UIA::EventId::keyDown) order.push_back(2);
        return popupTakes && id == UIA::EventId::keyDown;
    };
    // Setting the popup also claims the keyboard: the captured flag goes up and the frame takes
    // the focus once.
    form.setPopupControl(popupControl, true);
    EXPECT_EQ(m.popupControl(), popupControl);
    EXPECT_TRUE(UIA::isKeyboardCaptured());
    EXPECT_EQ(f.focusTaken, 1);

    UIA::KeyEventData key;
    EXPECT_TRUE(m.handleEvent(UIA::EventId::keyDown, &key));
    EXPECT_EQ(order, (std::vector<int32_t>{2, 1})) << "a key the popup leaves goes on to the forms";
    order.clear();
    popupTakes = true;
    EXPECT_TRUE(m.handleEvent(UIA::EventId::keyDown, &key));
    EXPECT_EQ(order, (std::vector<int32_t>{2}));
}

// What counts is whether a form handled the press. Press and double click on bare panel close the
// popup, while a release there, or a press that handler takes, leaves it open.
TEST_F(PopupFixture, APressNoFormHandlesClosesThePopupAndAReleaseDoesNot) {
    struct Case {
        const char* what;
        Point at;
        int32_t action;
        bool closes;
    };
    // (95, 5) misses both controls, since handler ends at x = 50 and other begins at y = 60. (10,
    // 10) is inside handler.
    const Case cases[] = {
        {"release on the empty panel", {95, 5}, 2, false},
        {"press a control handles", {10, 10}, 1, false},
        {"press on the empty panel", {95, 5}, 1, true},
        {"double click on the empty panel", {95, 5}, 3, true},
    };
    for (const Case& c : cases) {
        // Set again for each row, because a row that closes the popup leaves none for the next.
        form.setPopupControl(popupControl, true);
        // The control's record grows over all rows, so the focus events are counted as a
        // difference from here.
        const size_t closes = popupControl->count(ControlEvent::focus);
        UIA::MouseEventData m1 = mouseAt(c.at.x, c.at.y, 1, c.action);
        m.handleEvent(UIA::EventId::mouseButton, &m1);
        EXPECT_EQ(m.popupControl() == nullptr, c.closes) << c.what;
        EXPECT_EQ(popupControl->count(ControlEvent::focus) - closes, c.closes ? 1u : 0u) << c.what;
        EXPECT_EQ(UIA::isKeyboardCaptured(), !c.closes)
            << c.what << ": the keyboard goes back with the popup";
        // Clears the popup that the rows without closing leave open. After the last row this also
        // makes sure the keyboard is released before the check below.
        form.setPopupControl(nullptr, false);
    }
    EXPECT_FALSE(UIA::isKeyboardCaptured());
    EXPECT_GT(f.focusGivenBack, 0);
}

// Both losses come from the window system, not from a form, and the manager has to drop its own
// state for them: the popup in the first case, the capturing form and that form's capturing
// control in the second.
TEST_F(PopupFixture, LosingTheWindowFocusClosesThePopupAndLosingTheCaptureEndsIt) {
    form.setPopupControl(popupControl, true);
    EXPECT_TRUE(sendWindowEvent(m, UIA::EventId::focusLost));
    EXPECT_EQ(m.popupControl(), nullptr);
    EXPECT_EQ(popupControl->count(ControlEvent::focus), 1u);

    // The control asks its form, which passes the request up, so the capture is recorded twice:
    // the form keeps the control and the manager keeps the form.
    handler->captureMouse();
    ASSERT_EQ(m.captureForm, &form);
    EXPECT_TRUE(sendWindowEvent(m, UIA::EventId::captureLost));
    EXPECT_EQ(m.captureForm, nullptr);
    EXPECT_EQ(form.captureControl, nullptr);
    EXPECT_GE(handler->count(ControlEvent::changed), 1u) << "the forms hear the capture is gone";
}

TEST_F(PopupFixture, KeyboardFocusMovesBetweenControlsAndLeavesHiddenOnesAndGoneForms) {
    handler->answer = false;
    handler->acceptsFocus = true;
    other->acceptsFocus = true;
    // Focus is held in several places that must agree: the manager's control and form, and the
    // control's own hasFocus. The checks cover each of them.
    form.setControlFocus(handler, true);
    EXPECT_EQ(m.focusControl, handler);
    EXPECT_EQ(m.focusForm, &form);
    EXPECT_TRUE(handler->hasFocus);
    EXPECT_EQ(f.focusTaken, 1) << "the frame takes the keyboard";
    form.setControlFocus(other, true);
    EXPECT_FALSE(handler->hasFocus) << "100004 reached every control";
    EXPECT_TRUE(other->hasFocus);
    // The focus is dropped, not passed on: handler is still visible and accepts focus, yet the
    // manager ends up with no focus control.
    other->setVisible(false);
    EXPECT_EQ(m.focusControl, nullptr) << "a hidden focus control loses the focus";

    // A form that has left the manager asks for nothing any more.
    Form gone;
    sized(gone, 50, 50);
    auto* inside = new TestControl(7, {0, 0, 10, 10});
    inside->acceptsFocus = true;
    gone.addControl(inside);
    // Added and removed again, so the form did once have a link to the manager, and the requests
    // below show that removal cut it.
    m.addFormBelow(&gone, true);
    m.removeForm(&gone);
    // The frame took the keyboard earlier in this test, so the count is compared with its present
    // value and not with zero.
    const int32_t focusBefore = f.focusTaken;
    gone.setControlFocus(inside, true);
    EXPECT_EQ(m.focusControl, nullptr);
    EXPECT_EQ(f.focusTaken, focusBefore);
    // Capture and cursor follow the same rule as focus. Were either recorded now, the manager
    // would keep a pointer to a form that it no longer lists and that may be destroyed first.
    inside->captureMouse();
    EXPECT_EQ(m.captureForm, nullptr);
    gone.setCursor(inside, UIA::CursorIndex::iBeam);
    EXPECT_EQ(m.cursorForm, nullptr);
}

// Shows and hides tooltips into a log; hint keys are translated in brackets.
class TooltipManager : public FormManager {
public:
    // The defaulted comparison goes member by member, so a whole list of tooltips can be checked
    // against the expected one at once.
    struct Shown {
        Point at;
        std::string text;
        bool first;
        // The test's own tick count at the time of the call. It comes from the manager's member
        // below, not from the event.
        int tick;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    void showTooltip(Point at, const std::string& text, bool first) override {
        shown.push_back({at, text, first, tick});
    }
    void hideTooltip() override { ++hides; }
    std::string hintText(const std::string& text) override { return "[" + text + "]"; }

    std::vector<Shown> shown;
    int hides = 0;
    int tick = 0;
};

// The move asks for the hint at tick 0 but shows nothing. At tick 12 the hint is asked again and
// shown with first set, and from then on each further twelve ticks ask and show again with first
// cleared.
TEST(FormManagerTest, TooltipsShowTwelveTicksAfterTheMoveAndAreAskedAgainEveryTwelve) {
    TooltipManager m;
    TestFrame f(&m);
    Form form;
    m.addForm(&sized(form, 100, 100), {0, 0, 100, 100}, true);
    auto* c = new TestControl(1, {20, 10, 60, 40});
    c->hintText = "Cutoff";
    std::vector<int> queries;
    // Logs the tick of each query, then lets Control answer, since it is the base class that has
    // to supply the hint text.
    c->hook = [&](uint32_t id, UIA::EventData* data) {
        if (id == ControlEvent::hintQuery) queries.push_back(m.tick);
        return c->Control::handleEvent(id, data);
    };
    form.addControl(c);
    m.setTooltipsEnabled(true);

    UIA::MouseEventData move = mouseAt(30, 20, 0, 0);
    m.handleEvent(UIA::EventId::mouseMove, &move);
    EXPECT_EQ(queries, (std::vector<int>{0})) << "the move asks at once";
    UIA::TimerEventData tick;
    // The loop counts in the manager's own member, so the hook and showTooltip log the right tick.
    // It stops short of 48, where the next asking falls due.
    for (m.tick = 1; m.tick <= 40; ++m.tick)
        m.handleEvent(UIA::EventId::timer, &tick);
    const std::vector<TooltipManager::Shown> expected{{{40, 10}, "[Cutoff]", true, 12},
                                                      {{40, 10}, "[Cutoff]", false, 24},
                                                      {{40, 10}, "[Cutoff]", false, 36}};
    EXPECT_EQ(m.shown, expected);
    EXPECT_EQ(queries, (std::vector<int>{0, 12, 24, 36}));

    // A hint that went away hides the tooltip at the next asking, and the countdowns stop.
    c->hintText.clear();
    // Goes on from 41, so the asking at 48 finds the empty text.
    for (; m.tick <= 60; ++m.tick)
        m.handleEvent(UIA::EventId::timer, &tick);
    EXPECT_EQ(m.shown.size(), 3u);
    EXPECT_EQ(m.hides, 1);
    // -1 marks a countdown that is not running.
    EXPECT_EQ(m.tooltipShowCountdown, -1);
    EXPECT_EQ(m.tooltipRefreshCountdown, -1);

    // Leaving the frame hides it as well; with tooltips off nothing is asked.
    c->hintText = "Resonance";
    // Starts the cycle afresh. No timer event follows before the pointer leaves, so no new tooltip
    // is up, and still the hide count goes to 2.
    m.handleEvent(UIA::EventId::mouseMove, &move);
    UIA::MouseEventData leave;
    m.handleEvent(UIA::EventId::mouseLeave, &leave);
    EXPECT_EQ(m.hides, 2);
    EXPECT_EQ(m.tooltipShowCountdown, -1);
    m.setTooltipsEnabled(false);
    // Counted after the switch, so a query made by the following move would show.
    const size_t asked = queries.size();
    m.handleEvent(UIA::EventId::mouseMove, &move);
    EXPECT_EQ(queries.size(), asked);
}

// A form's name is a resource name: over controls without a hint no tooltip comes, however long the
// pointer rests, and a control's hint beside them still shows.
TEST(FormManagerTest, AFormsNameIsNeverShownAsATooltip) {
    TooltipManager m;
    TestFrame f(&m);
    Form form;
    form.name = "IDF_SATURN_SUB";
    m.addForm(&sized(form, 100, 100), {0, 0, 100, 100}, true);
    form.addControl(new TestControl(1, {0, 0, 50, 50}));
    auto* hinted = new TestControl(2, {50, 50, 100, 100});
    hinted->hintText = "Cutoff";
    form.addControl(hinted);
    m.setTooltipsEnabled(true);
    UIA::TimerEventData tick;
    // Two places without a hint: (10, 10) is over control 1, whose hint is empty, and (70, 10) is
    // bare panel, as control 2 begins at y = 50. In neither case may the form's name step in.
    for (const Point at : {Point{10, 10}, Point{70, 10}}) {
        UIA::MouseEventData move = mouseAt(at.x, at.y, 0, 0);
        m.handleEvent(UIA::EventId::mouseMove, &move);
        // The countdown is not even started, so the thirty ticks that follow, well past the twelve
        // a tooltip needs, have nothing to run down.
        EXPECT_EQ(m.tooltipShowCountdown, -1) << at.x;
        for (int i = 0; i < 30; ++i)
            m.handleEvent(UIA::EventId::timer, &tick);
        EXPECT_TRUE(m.shown.empty()) << at.x << ": " << (m.shown.empty() ? "" : m.shown[0].text);
    }
    UIA::MouseEventData move = mouseAt(70, 70, 0, 0);
    m.handleEvent(UIA::EventId::mouseMove, &move);
    // Twelve ticks are just enough for the first showing and too few for a refresh, hence the
    // single entry.
    for (int i = 0; i < 12; ++i)
        m.handleEvent(UIA::EventId::timer, &tick);
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].text, "[Cutoff]");
}

// b stands below a, so its place in the frame is (0, 50). Point (5, 6) becomes (5, 56) there, and
// the frame then adds its own offset: (1000, 2000) for the screen, (3, 4) for the window.
TEST(FormManagerTest, ConversionsGoThroughTheFrameFromTheFormsPlace) {
    FormManager m;
    TestFrame f(&m);
    f.windowOffset = {3, 4};
    f.screenOffset = {1000, 2000};
    Form a, b;
    m.addFormBelow(&sized(a, 100, 50), true);
    m.addFormBelow(&sized(b, 100, 50), true);
    Point p{5, 6};
    m.pointToScreen(&b, p);
    EXPECT_EQ(p, (Point{1005, 2056}));
    p = {5, 6};
    m.pointToWindow(&b, p);
    EXPECT_EQ(p, (Point{8, 60}));
    p = {5, 6};
    EXPECT_TRUE(m.pointToFrame(&b, p));
    EXPECT_EQ(p, (Point{5, 56}));
    // Both corners move by the same (1000, 2050), so the rectangle keeps its size.
    GP::Rect r{1, 2, 3, 4};
    m.rectToScreen(&b, r);
    EXPECT_EQ(r, (GP::Rect{1001, 2052, 1003, 2054}));
    // A frame-less manager stops at its own coordinates.
    FormManager alone;
    Form c;
    alone.addFormBelow(&sized(c, 10, 10), true);
    alone.addFormBelow(&sized(a, 10, 10), false);
    // c sits at 0, 0 and there is no frame to add an offset, so the point comes back as it was.
    p = {1, 1};
    alone.pointToScreen(&c, p);
    EXPECT_EQ(p, (Point{1, 1}));
}

// The pixel at (x, y) without alpha.
uint32_t rgb(const UIA::Picture& picture, int32_t x, int32_t y) {
    // Reads through the pointer unchecked, so (x, y) must lie within the picture. Masking the top
    // byte is why a form coloured 0xFFC00000 is compared with 0xC00000.
    return *picture.pixelAt(x, y) & 0xFFFFFFu;
}

// The manager has no frame here. The forms stack into 100 x 100, a in the upper half and b in the
// lower, so inB at 10 to 20 in its form lies at y 60 to 70 in frame coordinates.
TEST(FormManagerTest, DirtyAreasAreCollectedInFrameCoordinatesAndPaintedByFlag) {
    FormManager m;
    Form a, b;
    sized(a, 100, 50, 0xFFC00000);
    sized(b, 100, 50, 0xFF0000C0);
    auto* inB = new TestControl(1, {10, 10, 20, 20});
    inB->colour = 0xFF00C000;
    b.addControl(inB);
    // Reaches past its form: its dirty area is clipped to the entry.
    auto* pastA = new TestControl(2, {90, 40, 120, 60});
    a.addControl(pastA);
    m.addFormBelow(&a, true);
    m.addFormBelow(&b, true);
    // Kept out of both forms and shown in the overlay near the end, so the test has to delete it
    // itself.
    auto* overlayControl = new TestControl(3, {0, 0, 5, 5});
    overlayControl->colour = 0xFFFFFFFF;

    GP::Region dirty;
    m.collectDirtyRegion(dirty);
    EXPECT_EQ(dirty.getBounds(), (GP::Rect{0, 0, 100, 100})) << "the first collection is everything";
    UIA::Picture picture;
    picture.resize(100, 100, false);
    // Starts from zero, so isOpaque below can hold only if painting reached the whole picture.
    picture.fill(0);
    m.paint(picture, dirty, FormManager::paintForms | FormManager::paintOverlay);
    EXPECT_EQ(rgb(picture, 5, 5), 0xC00000u);
    EXPECT_EQ(rgb(picture, 5, 55), 0x0000C0u);
    EXPECT_EQ(rgb(picture, 15, 65), 0x00C000u);
    EXPECT_TRUE(picture.isOpaque());
    // The region still held the full area from the first round. Finding it empty shows that a
    // collection replaces the contents and does not add to them.
    m.collectDirtyRegion(dirty);
    EXPECT_TRUE(dirty.isEmpty()) << "nothing changed since";

    inB->colour = 0xFFE0E000;
    inB->invalidate(0);
    m.collectDirtyRegion(dirty);
    EXPECT_EQ(dirty.getBounds(), (GP::Rect{10, 60, 20, 70}));
    // Painting leaves the region as it is, so the same area can be painted first for one flag and
    // then for the other.
    m.paint(picture, dirty, FormManager::paintOverlay);
    EXPECT_EQ(rgb(picture, 15, 65), 0x00C000u) << "the overlay flag alone paints no form";
    m.paint(picture, dirty, FormManager::paintForms);
    EXPECT_EQ(rgb(picture, 15, 65), 0xE0E000u);
    // One pixel to the left of the region, which begins at x = 10.
    EXPECT_EQ(rgb(picture, 9, 65), 0x0000C0u) << "nothing outside the region";

    pastA->invalidate(0);
    m.collectDirtyRegion(dirty);
    // pastA asks for 90 to 120 by 40 to 60. Cut to its form's 100 x 50 this is 90 to 100 by 40 to
    // 50, otherwise the area would reach into b.
    EXPECT_EQ(dirty.getBounds(), (GP::Rect{90, 40, 100, 50}));

    // While a layout runs nothing is collected; what was dirty waits for the next collection.
    inB->invalidate(0);
    // Raised by hand to stand for a running layout. It is a counter, so it has to be lowered again
    // by the same amount before anything is collected.
    ++m.layoutDepth;
    m.collectDirtyRegion(dirty);
    EXPECT_TRUE(dirty.isEmpty());
    --m.layoutDepth;
    m.collectDirtyRegion(dirty);
    EXPECT_EQ(dirty.getBounds(), (GP::Rect{10, 60, 20, 70}));

    // The overlay paints over the forms at its origin.
    m.showOverlayControl(overlayControl);
    m.collectDirtyRegion(dirty);
    m.paint(picture, dirty, FormManager::paintForms | FormManager::paintOverlay);
    EXPECT_EQ(rgb(picture, 2, 2), 0xFFFFFFu);
    m.hideOverlayControl();
    m.collectDirtyRegion(dirty);
    // Hiding marks the overlay's old place as dirty. Without that, the white square would stay in
    // the picture, as the forms under it did not change.
    EXPECT_TRUE(dirty.getBounds().left <= 0 && dirty.getBounds().right >= 5) << "its place is repainted";
    m.paint(picture, dirty, FormManager::paintForms | FormManager::paintOverlay);
    EXPECT_EQ(rgb(picture, 2, 2), 0xC00000u);
    // Possible now that the overlay has let go of it. Before the hide, the overlay would have been
    // left with a pointer to a deleted control.
    delete overlayControl;

    // A picture without pixels is left alone.
    UIA::Picture empty;
    // The region is still filled from the last collection, so the missing pixels are what stops
    // the painting, not an empty area.
    m.paint(empty, dirty, FormManager::paintForms | FormManager::paintOverlay);
    EXPECT_EQ(empty.pixels, nullptr);
}

TEST(FormManagerTest, ClearingEmptiesTheOverlayAndForgetsFocusAndPopup) {
    // On the stack and declared before the manager, so it outlives it. It can be inspected after
    // clear() because clearing just detaches it.
    TestControl shown(9, {0, 0, 10, 10});
    FormManager m;
    TestFrame f(&m);
    Form form;
    sized(form, 50, 50);
    auto* c = new TestControl(1, {0, 0, 10, 10});
    c->acceptsFocus = true;
    form.addControl(c);
    m.addFormBelow(&form, true);
    form.setControlFocus(c, true);
    m.showOverlayControl(&shown);
    m.clear();
    EXPECT_EQ(m.count, 0u);
    EXPECT_FALSE(m.overlay.shown);
    EXPECT_TRUE(m.overlay.controls.empty());
    EXPECT_EQ(shown.owner, nullptr) << "the overlay's control is not deleted";
    EXPECT_EQ(m.focusControl, nullptr);
    EXPECT_EQ(m.focusForm, nullptr);
}

// The link runs both ways: a container knows its manager and the manager its frame. With a manager
// given, the frame enters itself there and takes itself out when destroyed, as the inner scope
// shows.
TEST(FormManagerTest, ManagerContainersCreateAManagerOnlyWhenAskedAndFramesBecomeItsFrame) {
    {
        TestFrame made;
        EXPECT_EQ(made.formManager, nullptr);
    }
    TestFrame creating(nullptr, true);
    ASSERT_NE(creating.formManager, nullptr);
    EXPECT_TRUE(creating.ownsManager);
    EXPECT_EQ(creating.formManager->frame, &creating);
    FormManager given;
    {
        TestFrame over(&given);
        EXPECT_EQ(given.frame, &over);
        EXPECT_EQ(given.getFrame(), &over);
    }
    EXPECT_EQ(given.frame, nullptr) << "a frame that goes leaves no dangling frame behind";
}

} // namespace
} // namespace OV::ZGL
