// Selectors on a real window: XTEST drags (with Shift held for the fine factor), wheel notches whose
// gesture ends on the stepped ticks, keys after a click gave the focus, the double-click reset, presses
// around a circular knob, and the frame or handle shown read back from the server's pixels.
#include "ControlWindow.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <X11/keysym.h>

#include <bit>
#include <vector>

namespace OV::ZGL {
namespace {

using TESTS::frameOf;

// Real input drives selector controls here, and the tests check three things against each other:
// the control's position, the events its listener heard and the picture on the screen. A gesture
// is heard as began, then changed events, then ended, and editDepth returns to 0 when it closes.
// The selector counts arriving input so that a test can wait for it, while the listener keeps the
// whole sequence with codes and values. Wheel gestures end by ticks that the test steps itself.
constexpr uint32_t changed = ControlEvent::changed, began = ControlEvent::focusMoved,
                   ended = ControlEvent::editEnded;

// Counts the input events that reach it, so that a test knows when its input has arrived.
class CountingSelector : public SelectorControl {
public:
    bool handleEvent(uint32_t eventId, UIA::EventData* data) override {
        // The index is the kind that until() takes: 0 button, 1 move, 2 wheel, 3 key down, 4
        // anything else.
        ++arrived[eventId == UIA::EventId::mouseButton  ? 0
                  : eventId == UIA::EventId::mouseMove  ? 1
                  : eventId == UIA::EventId::mouseWheel ? 2
                  : eventId == UIA::EventId::keyDown    ? 3
                                                        : 4];
        return SelectorControl::handleEvent(eventId, data);
    }
    int arrived[5] = {};
};

// One event as the listener received it; value is meaningful for changed and 0 for other events.
struct Heard {
    uint32_t event;
    int32_t code;
    float value;
};

struct Listener : ControlListener {
    bool onControlEvent(uint32_t, uint32_t eventId, ControlEventData* data) override {
        // The focus a left press gives is not part of the value's gestures.
        if (eventId == ControlEvent::focus) return false;
        // A changed event carries its float value as raw bits in the column field, so it is
        // bit-cast and not converted.
        heard.push_back(
            {eventId, data->code, eventId == changed ? std::bit_cast<float>(data->column) : 0.0f});
        return false;
    }
    // The event ids from the given index on; an index at or past the end gives an empty list.
    std::vector<uint32_t> events(size_t from = 0) const {
        std::vector<uint32_t> out;
        for (size_t i = from; i < heard.size(); ++i)
            out.push_back(heard[i].event);
        return out;
    }
    std::vector<Heard> heard;
};

class SelectorWindowXcb : public TESTS::ControlWindow {
protected:
    // A knob strip of 11 frames, 31 x 101, at (20, 20): frame = position x 10, rounded.
    CountingSelector* addKnob() {
        auto* knob = new CountingSelector;
        // The one-pixel size is a placeholder: the control takes the size of the strip's frame, as
        // the first test asserts.
        knob->rect = {20, 20, 21, 21};
        knob->stripKnob = true;
        knob->steps = 1000;
        knob->knobPicture.id = TESTS::addStrip(pictures(), 31, 101, 11);
        knob->addListener(&listener);
        form.addControl(knob);
        return knob;
    }
    // The count is the total since the control was created, not the number of events after this
    // call.
    bool until(CountingSelector* s, int kind, int count) {
        return TESTS::processUntil([&] { return s->arrived[kind] >= count; });
    }
    // Pointer drag from one form point to another in a few moves, the left button held.
    void drag(CountingSelector* s, int32_t x, int32_t y0, int32_t y1) {
        moveTo(x, y0);
        // Counts releases too, so the press is awaited as presses + 1 and the release as presses +
        // 2.
        const int presses = s->arrived[0];
        button(1, true);
        ASSERT_TRUE(until(s, 0, presses + 1));
        // Multiplying before dividing keeps the integer steps even: from 100 to 50 the pointer
        // stops at 90, 80, 70, 60 and 50.
        for (int i = 1; i <= 5; ++i)
            moveTo(x, y0 + (y1 - y0) * i / 5);
        // The moves are not awaited by count, so they get time to arrive before the button is
        // released.
        TESTS::processFor(50);
        button(1, false);
        ASSERT_TRUE(until(s, 0, presses + 2));
    }
    // Sends the key without waiting; the caller waits on the key counter.
    void tapKey(unsigned long keysym) {
        const unsigned code = input.keycodeOf(keysym);
        ASSERT_NE(code, 0u);
        input.key(code, true);
        input.key(code, false);
        input.sync();
    }
    Listener listener;
};

TEST_F(SelectorWindowXcb, DragsWithAndWithoutShiftShowTheirFrame) {
    CountingSelector* knob = addKnob();
    ASSERT_EQ(knob->rect, (GP::Rect{20, 20, 51, 121})) << "sized to the strip's frame";
    knob->setValue(0.25f);
    // 0.25 x 10 is 2.5, which rounds up to frame 3.
    EXPECT_EQ(frameOf(rgb(shot("selector-025"), 35, 70)), 3);

    drag(knob, 35, 100, 50);
    // The tolerance fixes the travel at 100, one less than the height: 0.25 + 50 / 100 = 0.75,
    // whereas 50 / 101 would give 0.745.
    EXPECT_NEAR(knob->position, 0.75f, 1e-3) << "50 pixels up a 101-pixel knob";
    ASSERT_GE(listener.heard.size(), 4u);
    // The listener was attached before setValue(0.25), so a first event of began also shows that
    // setValue reported no change.
    EXPECT_EQ(listener.heard.front().event, began);
    EXPECT_EQ(listener.heard.back().event, ended);
    EXPECT_EQ(listener.heard.back().code, 1000);
    EXPECT_EQ(listener.heard[listener.heard.size() - 3].code, 1002) << "the drag's steps";
    EXPECT_EQ(frameOf(rgb(shot("selector-075"), 35, 70)), 8);

    const unsigned shift = input.keycodeOf(XK_Shift_L);
    input.key(shift, true);
    input.sync();
    // The pointer goes back to y 100 first, yet the value continues from 0.75: a drag counts from
    // where it was pressed. With the fine factor it adds 0.5 x 0.2 = 0.1.
    drag(knob, 35, 100, 50);
    input.key(shift, false);
    input.sync();
    EXPECT_NEAR(knob->position, 0.85f, 1e-3) << "with Shift and fine factor 0.2";
    EXPECT_EQ(knob->editDepth, 0);
    EXPECT_EQ(form.captureControl, nullptr);
    EXPECT_EQ(frameOf(rgb(shot("selector-085"), 35, 70)), 9);
}

TEST_F(SelectorWindowXcb, AWheelGestureEndsFiftyTicksAfterItsLastNotch) {
    CountingSelector* knob = addKnob();
    moveTo(35, 70);
    // X reports wheel notches as clicks of button 4 for up and button 5 for down.
    input.click(4);
    input.sync();
    ASSERT_TRUE(until(knob, 2, 1));
    EXPECT_NEAR(knob->position, 0.1f, 1e-4);
    const unsigned shift = input.keycodeOf(XK_Shift_L);
    input.key(shift, true);
    input.click(5);
    input.key(shift, false);
    input.sync();
    ASSERT_TRUE(until(knob, 2, 2));
    EXPECT_FLOAT_EQ(knob->position, 0.0f) << "a notch with Shift moves a whole range, clamped";
    input.click(4);
    input.sync();
    ASSERT_TRUE(until(knob, 2, 3));
    EXPECT_NEAR(knob->position, 0.1f, 1e-4);
    // Three notches share a single began, because the gesture stays open between them.
    EXPECT_EQ(listener.events(), (std::vector<uint32_t>{began, changed, changed, changed}));
    EXPECT_EQ(listener.heard[0].code, 1003);
    // The tick count restarts at the last notch, so 49 ticks leave the gesture open and the next
    // one closes it.
    for (int i = 0; i < 49; ++i)
        window->tick();
    EXPECT_EQ(knob->editDepth, 1) << "49 ticks after the last notch";
    window->tick();
    EXPECT_EQ(knob->editDepth, 0);
    ASSERT_EQ(listener.heard.size(), 5u);
    EXPECT_EQ(listener.heard.back().event, ended);
    EXPECT_EQ(listener.heard.back().code, 2);
    EXPECT_EQ(frameOf(rgb(shot("selector-wheel"), 35, 70)), 1);
}

TEST_F(SelectorWindowXcb, KeysStepTheFocusedKnob) {
    CountingSelector* knob = addKnob();
    knob->keyboardEnabled = true;
    knob->minimum = 0.0f;
    knob->maximum = 100.0f;
    knob->steps = 100;
    // Set after the range, so that 50 is taken on the 0 to 100 scale.
    knob->setValue(50.0f);
    // A click without movement gives the focus and leaves the value.
    moveTo(35, 70);
    input.click(1);
    input.sync();
    ASSERT_TRUE(until(knob, 0, 2));
    ASSERT_TRUE(knob->hasFocus);
    EXPECT_FLOAT_EQ(knob->value(), 50.0f);
    struct Case {
        unsigned long keysym;
        float value;
    };
    // The cases run in this order because each starts from the value the one before left: 50, 51,
    // 61, 60, 50, 100, 0. A step is 1 and a page is 10; Home goes to the maximum and End to the
    // minimum.
    const Case cases[] = {{XK_Up, 51.0f},        {XK_Page_Up, 61.0f}, {XK_Down, 60.0f},
                          {XK_Page_Down, 50.0f}, {XK_Home, 100.0f},   {XK_End, 0.0f}};
    int keys = knob->arrived[3];
    for (const Case& c : cases) {
        const size_t before = listener.heard.size();
        tapKey(c.keysym);
        ASSERT_TRUE(until(knob, 3, ++keys)) << c.keysym;
        EXPECT_FLOAT_EQ(knob->value(), c.value) << c.keysym;
        // A single key press is a complete gesture of its own.
        EXPECT_EQ(listener.events(before), (std::vector<uint32_t>{began, changed, ended})) << c.keysym;
        EXPECT_EQ(listener.heard.back().code, 1100);
    }
    EXPECT_EQ(frameOf(rgb(shot("selector-keys"), 35, 70)), 0);
}

TEST_F(SelectorWindowXcb, ADoubleClickResetsARangeAcrossZero) {
    struct Case {
        const char* name;
        float minimum;
        float value;
        // The last four events expected after the double click.
        std::vector<uint32_t> tail;
    };
    const Case cases[] = {
        {"0..1 ignores it", 0.0f, 0.7f, {began, changed, changed, ended}},
        {"-1..1 sets 0", -1.0f, 0.0f, {ended, began, changed, ended}},
    };
    // Longer than the double-click interval, so the next case's first click is not paired with
    // this one's last.
    const int settle = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100;
    for (const Case& c : cases) {
        CountingSelector* knob = addKnob();
        knob->minimum = c.minimum;
        knob->setValue(0.7f);
        // The listener is shared by the knobs of both cases, so the earlier events are dropped.
        listener.heard.clear();
        moveTo(35, 70);
        input.click(1);
        input.click(1);
        input.sync();
        // Press, release, press, double click, release.
        ASSERT_TRUE(until(knob, 0, 5)) << c.name;
        TESTS::processFor(50);
        EXPECT_NEAR(knob->value(), c.value, 1e-3) << c.name;
        // Also keeps the subtraction of 4 below from wrapping round.
        ASSERT_GE(listener.heard.size(), 4u) << c.name;
        EXPECT_EQ(listener.events(listener.heard.size() - 4), c.tail) << c.name;
        if (c.minimum < 0.0f) {
            EXPECT_EQ(listener.heard[listener.heard.size() - 2].code, 1000);
            EXPECT_EQ(listener.heard[listener.heard.size() - 2].value, 0.0f);
        }
        EXPECT_EQ(knob->editDepth, 0) << c.name;
        EXPECT_EQ(form.captureControl, nullptr) << c.name;
        // The knob pointer is dead after this; the next case adds a new knob whose counters start
        // at 0.
        form.deleteAllControls();
        TESTS::processFor(settle);
    }
}

TEST_F(SelectorWindowXcb, PressesAroundACircularKnobAndATrackSlider) {
    auto* knob = new CountingSelector;
    knob->rect = {100, 50, 132, 82};
    knob->dragMode = SelectorControl::CircularDrag;
    knob->steps = 1000;
    knob->position = 0.5f;
    knob->addListener(&listener);
    form.addControl(knob);
    // Positions run clockwise from the bottom, a quarter turn being 0.25. The last case depends on
    // the one before it: its angle alone would give about 0.016, but coming from 0.75 the knob
    // must stay there.
    struct Case {
        const char* where;
        int32_t x, y;
        float position;
    };
    // The centre is at (114, 64).
    const Case cases[] = {{"left", 104, 64, 0.25f},
                          {"top", 114, 54, 0.5f},
                          {"right", 124, 64, 0.75f},
                          {"just left of the bottom: no jump over the seam", 113, 74, 0.75f}};
    const int settle = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100;
    int presses = 0;
    for (const Case& c : cases) {
        moveTo(c.x, c.y);
        button(1, true);
        ASSERT_TRUE(until(knob, 0, ++presses)) << c.where;
        EXPECT_NEAR(knob->position, c.position, 2e-3) << c.where;
        button(1, false);
        ASSERT_TRUE(until(knob, 0, ++presses)) << c.where;
        // Without this pause the next press could count as a double click.
        TESTS::processFor(settle);
    }

    // A fader on a 117-pixel track with margins of 8: the press puts the handle under the pointer.
    auto* fader = new CountingSelector;
    // The width grows to the handle's 20 pixels, while the height stays the track's 117.
    fader->rect = {200, 20, 201, 137};
    fader->dragMode = SelectorControl::TrackDrag;
    fader->steps = 100;
    fader->knobPicture.id = TESTS::addStrip(pictures(), 20, 11, 2);
    form.addControl(fader);
    ASSERT_EQ(fader->rect, (GP::Rect{200, 20, 220, 137}));
    moveTo(210, 53); // 25 pixels below the top of the travel: position 0.75
    input.click(1);
    input.sync();
    ASSERT_TRUE(until(fader, 0, 2));
    // The press is 33 pixels below the top, 25 after the margin. The travel is 117 - 16 - 1 = 100,
    // so the position is 1 - 25 / 100.
    EXPECT_NEAR(fader->position, 0.75f, 1e-4);
    const QImage image = shot("selector-fader");
    // c = 117 - 11 = 106; y = 20 + 106 - trunc(105 x 0.75) = 48.
    EXPECT_EQ(frameOf(rgb(image, 210, 48)), 0);
    // The handle is 11 pixels tall and covers rows 48 to 58, with the pressed row 53 in its
    // middle.
    EXPECT_EQ(frameOf(rgb(image, 210, 58)), 0);
    EXPECT_EQ(frameOf(rgb(image, 210, 47)), -1) << "above the handle";
    EXPECT_EQ(frameOf(rgb(image, 210, 59)), -1) << "below the handle";
}

} // namespace
} // namespace OV::ZGL
