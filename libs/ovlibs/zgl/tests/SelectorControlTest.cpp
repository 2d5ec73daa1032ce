// Selectors without a window: the quantised value, the drag geometries, wheel gestures and their timer, keys,
// reset gestures (with the event order Qt delivers a double click in), the slider's redraw rectangle, the
// frames drawn, and the record in every layout. (Real pointer drags, wheel and keys are in the xcb tests.)
#include "ControlTestSupport.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Init_ZGL.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <ostream>

namespace OV::ZGL {
namespace {

using TESTS::Bytes;
using TESTS::mouseAt;
using TESTS::OwnerForm;
using TESTS::ReadStream;
using TESTS::WriteStream;

constexpr uint32_t changed = ControlEvent::changed, began = ControlEvent::focusMoved,
                   ended = ControlEvent::editEnded;
constexpr uint32_t shift = UIA::Modifier::shift, ctrl = UIA::Modifier::ctrl;

// What a selector told: the event, the code and, for 100001, the step index and the value.
struct Told {
    uint32_t event;
    int32_t code;
    int32_t step = -1;
    float value = 0.0f;
    friend bool operator==(const Told& a, const Told& b) {
        return a.event == b.event && a.code == b.code && a.step == b.step &&
               std::fabs(a.value - b.value) < 1e-5f;
    }
};

std::ostream& operator<<(std::ostream& out, const Told& t) {
    out << "{" << t.event << ", " << t.code;
    if (t.event == changed) out << ", step " << t.step << ", " << t.value;
    return out << "}";
}

struct Listener : ControlListener {
    bool onControlEvent(uint32_t, uint32_t eventId, ControlEventData* data) override {
        Told t{eventId, data != nullptr ? data->code : 0};
        if (eventId == changed && data != nullptr) {
            t.step = data->row;
            t.value = std::bit_cast<float>(data->column);
        }
        told.push_back(t);
        return false;
    }
    std::vector<uint32_t> events() const {
        std::vector<uint32_t> out;
        for (const Told& t : told)
            out.push_back(t.event);
        return out;
    }
    std::vector<Told> told;
};

std::string baseRecord(GP::Rect r = {10, 20, 42, 52}) {
    Control base;
    base.rect = r;
    WriteStream out;
    EXPECT_TRUE(base.writeToResource(out));
    return out.bytes();
}

std::string written(SelectorControl& control) {
    WriteStream out;
    EXPECT_TRUE(control.writeToResource(out));
    return out.bytes();
}

// A selector on an open form, listened to.
struct OnForm {
    explicit OnForm(GP::Rect r = {10, 10, 41, 111}) {
        selector = new SelectorControl;
        selector->rect = r;
        selector->addListener(&listener);
        owner.form.addControl(selector);
    }
    bool send(uint32_t id, UIA::MouseEventData m) { return selector->handleEvent(id, &m); }
    bool button(int32_t x, int32_t y, int32_t b, int32_t action, uint32_t modifiers = 0) {
        auto m = mouseAt(x, y, b, action);
        m.modifiers = modifiers;
        return send(UIA::EventId::mouseButton, m);
    }
    bool move(int32_t x, int32_t y, uint32_t modifiers = 0) {
        auto m = mouseAt(x, y, 0, 0);
        m.modifiers = modifiers;
        return send(UIA::EventId::mouseMove, m);
    }
    bool wheel(int32_t delta, uint32_t modifiers = 0) {
        auto m = mouseAt(20, 20, delta, 1);
        m.modifiers = modifiers;
        return send(UIA::EventId::mouseWheel, m);
    }
    bool key(uint32_t code) {
        UIA::KeyEventData k;
        k.keyCode = code;
        return selector->handleEvent(UIA::EventId::keyDown, &k);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            owner.form.onEvent(UIA::EventId::timer, nullptr);
    }
    bool capturing() const { return owner.form.captureControl == selector; }
    OwnerForm owner{300, 200};
    Listener listener;
    SelectorControl* selector = nullptr;
};

TEST(SelectorControlTest, ThePositionIsQuantisedToItsSteps) {
    struct Case {
        uint32_t steps;
        float minimum, maximum, position;
        uint32_t index;
        float value;
    };
    const Case cases[] = {
        {1024, -1.0f, 1.0f, 0.5f, 512, 0.0f}, {5, 0.0f, 4.0f, 0.31f, 2, 1.6f},
        {5, 0.0f, 4.0f, 1.0f, 5, 4.0f},       {100, 0.0f, 100.0f, 0.004f, 0, 0.0f},
        {100, 0.0f, 100.0f, 0.006f, 1, 1.0f}, {1, -0.5f, 0.5f, 0.49f, 0, -0.5f},
        {0, 0.0f, 10.0f, 0.6f, 1, 10.0f}, // no steps counts as one
        {64, 2.0f, 2.0f, 0.7f, 45, 2.0f}, // an empty range has one value
    };
    for (const Case& c : cases) {
        SelectorControl s;
        s.steps = c.steps;
        s.minimum = c.minimum;
        s.maximum = c.maximum;
        s.position = c.position;
        EXPECT_EQ(s.stepIndex(), c.index) << c.steps << " steps at " << c.position;
        EXPECT_NEAR(s.value(), c.value, 1e-6) << c.steps << " steps at " << c.position;
        EXPECT_FALSE(std::isnan(s.value()));
    }

    // Program settings move the position without telling anyone; an empty range keeps position 0.
    OnForm f;
    SelectorControl& s = *f.selector;
    s.minimum = 0.0f;
    s.maximum = 4.0f;
    s.steps = 5;
    s.setValue(1.0f);
    EXPECT_FLOAT_EQ(s.position, 0.25f);
    s.setStepIndex(4);
    EXPECT_FLOAT_EQ(s.position, 0.8f);
    s.setStepIndex(9);
    EXPECT_FLOAT_EQ(s.position, 1.0f) << "clamped";
    s.setValue(1.00002f * 4.0f);
    EXPECT_FLOAT_EQ(s.position, 1.0f) << "within a rounding error: not moved";
    s.maximum = 0.0f;
    s.setValue(3.0f);
    EXPECT_EQ(s.position, 0.0f);
    EXPECT_TRUE(f.listener.told.empty());

    // A new range keeps the position (the value follows) and pulls the default value in.
    SelectorControl r;
    r.setDefaultValue(0.8f);
    r.position = 0.5f;
    r.setMaximum(0.4f);
    EXPECT_FLOAT_EQ(r.defaultValue(), 0.4f);
    r.setMinimum(0.6f);
    EXPECT_FLOAT_EQ(r.defaultValue(), 0.6f);
    EXPECT_FLOAT_EQ(r.position, 0.5f);
    r.setMinimum(-1.0f);
    r.setMaximum(1.0f);
    r.setDefaultValue(7.0f);
    EXPECT_FLOAT_EQ(r.defaultValue(), 1.0f);
}

TEST(SelectorControlTest, ChangeValueIsOneCompleteGesture) {
    OnForm f;
    f.selector->minimum = -1.0f;
    f.selector->steps = 1024;
    f.selector->changeValue(0.5f, 77, nullptr);
    EXPECT_EQ(f.listener.told, (std::vector<Told>{{began, 77}, {changed, 77, 768, 0.5f}, {ended, 77}}));
    EXPECT_EQ(f.selector->editDepth, 0);
}

TEST(SelectorControlTest, RelativeDragsFollowThePointerAndHoldAtTheEnds) {
    OnForm f; // 101 pixels high
    SelectorControl& s = *f.selector;
    s.steps = 1000;
    s.position = 0.2f;
    ASSERT_TRUE(f.button(20, 80, 1, 1));
    EXPECT_TRUE(f.capturing());
    EXPECT_EQ(f.listener.told, (std::vector<Told>{{began, 1000}, {changed, 1000, 200, 0.2f}}));
    EXPECT_TRUE(f.move(20, 30));
    EXPECT_NEAR(s.position, 0.7f, 1e-6) << "50 pixels up a 101-pixel control";
    EXPECT_EQ(f.listener.told.back(), (Told{changed, 1002, 700, 0.7f}));
    EXPECT_TRUE(f.move(20, 80, shift));
    EXPECT_NEAR(s.position, 0.6f, 1e-6) << "with Shift a fifth of that";
    // Beyond the top the drag holds 1; back down it reacts at once, from the last point inside.
    f.move(20, -200);
    EXPECT_FLOAT_EQ(s.position, 1.0f);
    f.move(20, -190);
    EXPECT_FLOAT_EQ(s.position, 1.0f);
    const size_t notes = f.listener.told.size();
    f.move(20, -200);
    EXPECT_EQ(f.listener.told.size(), notes) << "an unchanged position tells nothing";
    f.move(20, 81);
    EXPECT_NEAR(s.position, 0.59f, 1e-5) << "measured from the last point inside (80)";
    // The release snaps to the step and ends the gesture.
    ASSERT_TRUE(f.button(20, 81, 1, 2));
    EXPECT_FALSE(f.capturing());
    EXPECT_EQ(f.listener.told.back(), (Told{ended, 1000}));
    EXPECT_EQ(s.editDepth, 0);

    // Horizontal: to the right raises, with the sensitivity.
    OnForm h({10, 10, 211, 30});
    h.selector->vertical = false;
    h.selector->sensitivity = 0.5f;
    h.selector->steps = 1000;
    h.button(50, 20, 1, 1);
    h.move(150, 20);
    EXPECT_NEAR(h.selector->position, 0.25f, 1e-6);
    // Moves without the capture do nothing.
    h.button(150, 20, 1, 2);
    EXPECT_FALSE(h.move(200, 20));
    EXPECT_NEAR(h.selector->position, 0.25f, 1e-6);
}

TEST(SelectorControlTest, ReleasingSnapsThePositionToItsStep) {
    OnForm f;
    SelectorControl& s = *f.selector;
    s.maximum = 4.0f;
    s.steps = 5;
    s.dragMode = SelectorControl::TrackDrag;
    s.endMargin = 0;
    // Track of 101 pixels, divisor 100: y = 10 + 69 is position 0.31.
    f.button(20, 79, 1, 1);
    EXPECT_NEAR(s.position, 0.31f, 1e-6);
    EXPECT_EQ(f.listener.told.back(), (Told{changed, 1000, 2, 1.6f}));
    f.button(20, 79, 1, 2);
    EXPECT_NEAR(s.position, 0.4f, 1e-6);
    EXPECT_EQ(f.listener.told,
              (std::vector<Told>{
                  {began, 1000}, {changed, 1000, 2, 1.6f}, {changed, 1000, 2, 1.6f}, {ended, 1000}}));
}

TEST(SelectorControlTest, TrackDragsExcludeTheEndMargins) {
    struct Case {
        bool vertical;
        int32_t x, y;
        float position;
    };
    // 117 pixels long with margins of 8: 100 pixels of travel.
    const Case cases[] = {
        {true, 5, 18, 1.0f},  {true, 5, 118, 0.0f}, {true, 5, 68, 0.5f},   {true, 5, 0, 1.0f},
        {true, 5, 200, 0.0f}, {false, 18, 5, 0.0f}, {false, 93, 5, 0.75f}, {false, 300, 5, 1.0f},
    };
    for (const Case& c : cases) {
        SelectorControl s;
        s.vertical = c.vertical;
        s.rect = c.vertical ? GP::Rect{0, 10, 20, 127} : GP::Rect{10, 0, 127, 20};
        EXPECT_NEAR(s.positionFromTrack(c.x, c.y, true), c.position, 1e-6) << c.x << ", " << c.y;
    }
}

TEST(SelectorControlTest, RecordValuesAtTheirLimitsGiveAPositionInRange) {
    // Margins and centre offsets come from records: the geometry must neither overflow nor leave 0..1.
    for (uint32_t margin : {0xFFFFFFFFu, 0x80000000u, 58u, 59u})
        for (int32_t offset : {INT32_MIN, INT32_MAX}) {
            SelectorControl s;
            s.rect = {-20, 10, 100, 127};
            s.endMargin = margin;
            s.centreOffsetX = s.centreOffsetY = offset;
            for (int32_t at : {-30000, 0, 60, 30000}) {
                const float track = s.positionFromTrack(at, at, true);
                const float angle = s.positionFromAngle(at, at);
                EXPECT_TRUE(track >= 0.0f && track <= 1.0f) << margin << " " << offset << " " << at;
                EXPECT_TRUE(angle >= 0.0f && angle <= 1.0f) << margin << " " << offset << " " << at;
            }
        }
    SelectorControl many;
    many.steps = 0xFFFFFFFFu;
    many.position = 1.0f;
    EXPECT_EQ(many.stepIndex(), 0xFFFFFFFFu);
}

TEST(SelectorControlTest, CircularDragsGoClockwiseFromTheBottom) {
    struct Case {
        const char* where;
        int32_t dx, dy; // from the control's top-left; the centre is at (14, 14)
        float from;
        bool wrap;
        float position;
    };
    const Case cases[] = {
        {"left", 4, 14, 0.5f, false, 0.25f},
        {"top", 14, 4, 0.0f, false, 0.5f},
        {"right", 24, 14, 0.5f, false, 0.75f},
        {"bottom right of 0.1 stays", 15, 24, 0.1f, false, 0.1f},
        {"just left of the bottom from 0.9 stays", 13, 24, 0.9f, false, 0.9f},
        {"just left of the bottom from 0.9 wraps", 13, 24, 0.9f, true, 0.0159f},
        {"the centre", 14, 14, 0.3f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SelectorControl s;
        s.rect = {100, 50, 132, 82};
        s.position = c.from;
        s.wrapAround = c.wrap;
        EXPECT_NEAR(s.positionFromAngle(100 + c.dx, 50 + c.dy), c.position, 2e-3) << c.where;
    }
}

TEST(SelectorControlTest, AWheelGestureEndsTwentyFiveTimerEventsAfterItsLastNotch) {
    OnForm f;
    SelectorControl& s = *f.selector;
    s.steps = 100;
    ASSERT_TRUE(f.wheel(120));
    EXPECT_NEAR(s.position, 0.1f, 1e-6);
    EXPECT_EQ(f.listener.told, (std::vector<Told>{{began, 1003}, {changed, 1003, 10, 0.1f}}));
    f.wheel(120, shift);
    EXPECT_FLOAT_EQ(s.position, 1.0f) << "with Shift a whole range, clamped";
    f.wheel(120);
    EXPECT_EQ(f.listener.told.back(), (Told{changed, 1003, 100, 1.0f})) << "told also without a change";
    f.wheel(-240);
    EXPECT_NEAR(s.position, 0.8f, 1e-6);
    EXPECT_EQ(f.listener.events(), (std::vector<uint32_t>{began, changed, changed, changed, changed}));
    // The timer entry gives an event every second tick: 50 ticks after the last notch.
    f.ticks(49);
    EXPECT_EQ(f.listener.told.back().event, changed);
    EXPECT_EQ(s.editDepth, 1);
    f.ticks(1);
    EXPECT_EQ(f.listener.told.back(), (Told{ended, 2}));
    EXPECT_EQ(s.editDepth, 0);
    f.ticks(100);
    EXPECT_EQ(f.listener.told.size(), 6u);
    // A new gesture begins again, on the same single timer entry.
    f.wheel(-120);
    EXPECT_EQ(f.listener.told[6], (Told{began, 1003}));
    EXPECT_EQ(f.owner.form.timerSubscriptions.size(), 1u);
    s.sensitivity = 0.5f;
    f.wheel(120);
    EXPECT_NEAR(s.position, 0.75f, 1e-6);
    // Detaching removes the entry.
    f.selector->clearOwner();
    EXPECT_TRUE(f.owner.form.timerSubscriptions.empty());
    EXPECT_FALSE(s.wheelTimerOn);
    f.selector->setOwner(&f.owner.form);
}

TEST(SelectorControlTest, KeysStepWithTheFocusAndKeyboardEnabled) {
    OnForm f;
    SelectorControl& s = *f.selector;
    s.steps = 100;
    s.minimum = -50.0f;
    s.maximum = 50.0f;
    s.position = 0.5f;
    EXPECT_FALSE(f.key(10)) << "keyboard not enabled";
    s.keyboardEnabled = true;
    EXPECT_FALSE(f.key(10)) << "no focus";
    s.hasFocus = true;
    struct Case {
        uint32_t key;
        float value;
        bool taken;
    };
    const Case cases[] = {
        {13, -10.0f, true}, // Page Down: a tenth of the range
        {15, -11.0f, true}, // Down
        {14, -10.0f, true}, // Up
        {12, 0.0f, true},   // Page Up
        {10, 50.0f, true},  // Home: the maximum
        {14, 50.0f, false}, // Up at the maximum changes nothing
        {11, -50.0f, true}, // End: the minimum
        {15 | shift, -50.0f, false},
        {17, -50.0f, false}, // Right is no step key
    };
    for (const Case& c : cases) {
        f.listener.told.clear();
        EXPECT_EQ(f.key(c.key), c.taken) << c.key;
        EXPECT_NEAR(s.value(), c.value, 1e-4) << c.key;
        if (c.taken)
            EXPECT_EQ(f.listener.told,
                      (std::vector<Told>{{began, 1100},
                                         {changed, 1100, static_cast<int32_t>(s.stepIndex()), c.value},
                                         {ended, 1100}}))
                << c.key;
        else
            EXPECT_TRUE(f.listener.told.empty()) << c.key;
    }
}

// Input of a reset case, as the platform delivers it.
enum class In { LeftPress, LeftRelease, LeftDouble, RightPress, RightRelease, RightDouble, CtrlRightPress };

TEST(SelectorControlTest, ResetGesturesSetTheirValueOnce) {
    struct Case {
        const char* name;
        uint32_t gesture;
        float minimum;
        std::vector<In> input;
        float value;
        std::vector<uint32_t> events;
    };
    using I = In;
    // Qt's double click: press, release, press, double click, release.
    const std::vector<In> leftDouble = {I::LeftPress, I::LeftRelease, I::LeftPress, I::LeftDouble,
                                        I::LeftRelease};
    const std::vector<uint32_t> click = {began, changed, changed, ended};
    auto plus = [](std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<uint32_t> reset = {began, changed, ended};
    const std::vector<Case> cases = {
        {"0 on 0..1 ignores the double click", 0, 0.0f, leftDouble, 0.25f, plus(click, click)},
        {"0 on -1..1 sets 0; the second press's drag ends before it", 0, -1.0f, leftDouble, 0.0f,
         plus(plus(click, {began, changed, ended}), reset)},
        {"1: no reset", 1, -1.0f, leftDouble, 0.25f, plus(click, click)},
        {"2 sets the default", 2, -1.0f, leftDouble, 0.5f, plus(plus(click, {began, changed, ended}), reset)},
        {"3: a press with Ctrl", 3, -1.0f, {I::CtrlRightPress, I::RightRelease}, 0.5f, reset},
        {"3: not without Ctrl", 3, -1.0f, {I::RightPress, I::RightRelease}, 0.25f, {}},
        {"4: the right press", 4, -1.0f, {I::RightPress, I::RightRelease}, 0.5f, reset},
        {"4: a right double click resets twice, as two clicks",
         4,
         -1.0f,
         {I::RightPress, I::RightRelease, I::RightPress, I::RightDouble, I::RightRelease},
         0.5f,
         plus(reset, reset)},
    };
    for (const Case& c : cases) {
        OnForm f;
        SelectorControl& s = *f.selector;
        s.minimum = c.minimum;
        s.steps = 1000;
        s.resetGesture = c.gesture;
        s.setDefaultValue(0.5f);
        s.setValue(0.25f);
        for (In in : c.input) {
            switch (in) {
            case I::LeftPress:
                f.button(20, 60, 1, 1);
                break;
            case I::LeftRelease:
                f.button(20, 60, 1, 2);
                break;
            case I::LeftDouble:
                f.button(20, 60, 1, 3);
                break;
            case I::RightPress:
                f.button(20, 60, 2, 1);
                break;
            case I::RightRelease:
                f.button(20, 60, 2, 2);
                break;
            case I::RightDouble:
                f.button(20, 60, 2, 3);
                break;
            case I::CtrlRightPress:
                f.button(20, 60, 2, 1, ctrl);
                break;
            }
        }
        EXPECT_NEAR(s.value(), c.value, 1e-3) << c.name;
        EXPECT_EQ(f.listener.events(), c.events) << c.name;
        EXPECT_EQ(s.editDepth, 0) << c.name;
        EXPECT_FALSE(f.capturing()) << c.name;
    }
}

TEST(SelectorControlTest, LosingTheCaptureEndsTheDrag) {
    OnForm f;
    f.button(20, 60, 1, 1);
    ASSERT_TRUE(f.capturing());
    f.owner.form.onEvent(ControlEvent::changed, nullptr);
    EXPECT_FALSE(f.capturing());
    EXPECT_EQ(f.selector->editDepth, 0);
    EXPECT_EQ(f.listener.told.back(), (Told{ended, static_cast<int32_t>(changed)}));
}

TEST(SelectorControlTest, DisabledOrHiddenWhileDraggingEndsTheDrag) {
    for (bool hide : {false, true}) {
        OnForm f;
        f.button(20, 60, 1, 1);
        ASSERT_TRUE(f.capturing());
        if (hide)
            f.selector->setVisible(false);
        else
            f.selector->setEnabled(false);
        EXPECT_FALSE(f.capturing()) << hide;
        EXPECT_EQ(f.selector->editDepth, 0) << hide;
        EXPECT_EQ(f.listener.told.back(), (Told{ended, static_cast<int32_t>(changed)})) << hide;
        // The next gesture begins again with 100004.
        f.selector->setVisible(true);
        f.selector->setEnabled(true);
        f.listener.told.clear();
        f.button(20, 60, 1, 1);
        EXPECT_EQ(f.listener.told.front(), (Told{began, 1000})) << hide;
        f.button(20, 60, 1, 2);
        EXPECT_EQ(f.listener.told.back(), (Told{ended, 1000})) << hide;
    }
}

TEST(SelectorControlTest, ASliderRedrawsOnlyThePathOfItsHandle) {
    OnForm f({20, 30, 21, 131}); // 101 high
    const uint32_t handle = TESTS::addStrip(f.owner.pictures(), 16, 11, 2);
    SelectorControl& s = *f.selector;
    s.setPictureId(handle);
    EXPECT_EQ(s.rect, (GP::Rect{20, 30, 36, 131})) << "as wide as the handle";
    UIA::Picture target;
    TESTS::makePicture(target, 300, 200, 0xFF000000, true);
    s.draw(target);
    EXPECT_EQ(s.lastHandleY, 120) << "flush with the bottom at 0";
    f.owner.form.clearDirty();
    s.clearDirty();
    // Track c = 90: position 0 puts the handle flush with the bottom (y 120), 1 one pixel below the top.
    s.setValue(1.0f);
    EXPECT_EQ(s.lastHandleY, 31);
    EXPECT_EQ(s.handleDirtyRect, (GP::Rect{20, 31, 36, 131}));
    EXPECT_EQ(s.dirtyFlags, 0u) << "the control itself is not redrawn";
    GP::Region dirty;
    ASSERT_TRUE(f.owner.form.getDirtyRegion(dirty));
    EXPECT_EQ(dirty.getBounds(), (GP::Rect{20, 31, 36, 131}));
    s.setValue(0.5f);
    EXPECT_EQ(s.handleDirtyRect, (GP::Rect{20, 31, 36, 87})) << "from 31 to 76 + 11";

    // Drawn at its place: frame 0, frame 1 disabled with a disabled frame.
    TESTS::makePicture(target, 300, 200, 0xFF000000, true);
    s.draw(target);
    EXPECT_EQ(TESTS::frameOf(TESTS::pixel(target, 28, 80) & 0xFFFFFF), 0);
    EXPECT_EQ(TESTS::pixel(target, 28, 75) & 0xFFFFFF, 0u) << "above the handle";
    s.setDisabledFrame(true);
    s.setEnabled(false);
    s.draw(target);
    EXPECT_EQ(TESTS::frameOf(TESTS::pixel(target, 28, 80) & 0xFFFFFF), 1);
    GP::Region opaque;
    ASSERT_TRUE(s.getOpaqueRegion(opaque));
    EXPECT_EQ(opaque.getBounds(), (GP::Rect{20, 76, 36, 87}));
    EXPECT_TRUE(s.isTransparent());

    // Horizontal: the handle's height across the track.
    OnForm h({10, 10, 111, 12});
    h.selector->vertical = false;
    h.selector->setPictureId(TESTS::addStrip(h.owner.pictures(), 9, 14, 1));
    EXPECT_EQ(h.selector->rect, (GP::Rect{10, 10, 111, 24}));
    h.selector->setValue(1.0f);
    EXPECT_EQ(h.selector->lastHandleX, 10 + 91);
}

TEST(SelectorControlTest, AStripKnobShowsTheFrameOfItsPosition) {
    struct Case {
        uint32_t frames;
        bool disabledFrame, enabled;
        float position;
        int32_t frame;
    };
    const Case cases[] = {
        {31, false, true, 0.0f, 0}, {31, false, true, 1.0f, 30}, {31, false, true, 0.5f, 15},
        {31, true, true, 1.0f, 29}, {31, true, false, 0.2f, 30}, {31, false, false, 0.2f, 6},
        {1, true, true, 1.0f, 0},
    };
    for (const Case& c : cases) {
        OnForm f({40, 40, 41, 41});
        SelectorControl& s = *f.selector;
        s.setStripKnob(true);
        s.setPictureId(TESTS::addStrip(f.owner.pictures(), 32, 32, c.frames));
        EXPECT_EQ(s.rect, (GP::Rect{40, 40, 72, 72}));
        s.disabledFrame = c.disabledFrame;
        s.setEnabled(c.enabled);
        s.position = c.position;
        UIA::Picture target;
        TESTS::makePicture(target, 300, 200, 0xFF000000, true);
        s.draw(target);
        EXPECT_EQ(TESTS::frameOf(TESTS::pixel(target, 56, 56) & 0xFFFFFF), c.frame)
            << c.frames << " frames at " << c.position;
        EXPECT_FALSE(s.isTransparent());
    }
    // Without a picture only the background, opaque when its colour is.
    SelectorControl bare;
    EXPECT_TRUE(bare.isTransparent());
    GP::Region none;
    EXPECT_FALSE(bare.getOpaqueRegion(none));
    bare.background.kind = DETAIL::PanelItem::SolidPanel;
    bare.rect = {0, 0, 10, 10};
    EXPECT_FALSE(bare.isTransparent());
    UIA::Picture target;
    TESTS::makePicture(target, 20, 20, 0xFF000000, true);
    bare.draw(target);
    EXPECT_EQ(TESTS::pixel(target, 5, 5), 0xFFB0B0B0u);
}

TEST(SelectorControlTest, TheNewestRecordRoundTripsByteForByte) {
    SelectorControl source;
    source.rect = {10, 20, 42, 52};
    source.knobPicture.id = 4711;
    source.background.kind = DETAIL::PanelItem::SolidPanel;
    source.background.colour = 0x80112233;
    source.minimum = -1.0f;
    source.maximum = 1.0f;
    source.steps = 1024;
    source.stripKnob = true;
    source.vertical = false;
    source.keyboardEnabled = true;
    source.disabledFrame = true;
    source.dragMode = 2;
    source.sensitivity = 0.25f;
    source.endMargin = 3;
    source.centreOffsetX = -4;
    source.centreOffsetY = 5;
    source.wrapAround = true;
    source.fineFactor = 0.15f;
    source.defaultValue_ = 0.5f;
    source.resetGesture = 2;
    const std::string bytes = written(source);
    const std::string expected = Bytes{}
                                     .raw(baseRecord())
                                     .u32(12)
                                     .ref(4711)
                                     .u32(1)
                                     .u32(1)
                                     .u32(0x80112233)
                                     .ref(0)
                                     .f32(-1.0f)
                                     .f32(1.0f)
                                     .u32(1024)
                                     .u8(1)
                                     .u8(0)
                                     .u8(1)
                                     .u8(1)
                                     .u32(2)
                                     .f32(0.25f)
                                     .u32(3)
                                     .i32(-4)
                                     .i32(5)
                                     .u8(1)
                                     .f32(0.15f)
                                     .f32(0.5f)
                                     .u32(2)
                                     .data;
    EXPECT_EQ(bytes, expected);
    SelectorControl read;
    ReadStream in(bytes);
    ASSERT_TRUE(read.readFromResource(in));
    EXPECT_EQ(written(read), bytes);

    // Version 11 lacks the last three fields, 10 also the background; both keep their defaults.
    for (uint32_t version : {11u, 10u}) {
        Bytes b;
        b.raw(baseRecord()).u32(version).ref(4711);
        if (version == 11) b.u32(1).u32(1).u32(0xFF445566).ref(0);
        b.f32(0.0f).f32(16.0f).u32(0).u8(0).u8(1).u8(0).u8(0).u32(1).f32(0.05f).u32(8).i32(2).i32(2).u8(0);
        SelectorControl s;
        s.resetGesture = 4;
        ReadStream older(b.data);
        ASSERT_TRUE(s.readFromResource(older)) << version;
        EXPECT_EQ(s.knobPicture.id, 4711u);
        EXPECT_EQ(s.knobPicture.get(), nullptr) << "acquired when attached";
        EXPECT_FLOAT_EQ(s.maximum, 16.0f);
        EXPECT_EQ(s.steps, 1u) << "0 steps count as 1";
        EXPECT_EQ(s.dragMode, 1u);
        EXPECT_FLOAT_EQ(s.sensitivity, 0.05f);
        EXPECT_EQ(s.resetGesture, 0u) << "set before reading";
        EXPECT_FLOAT_EQ(s.fineFactor, 0.2f);
        EXPECT_EQ(s.background.colour, version == 11 ? 0xFF445566u : 0xFFB0B0B0u);
    }
}

TEST(SelectorControlTest, AStoredDefaultOutsideTheRangeIsClampedBeforeAResetAndADrag) {
    const struct {
        const char* what;
        float stored;
        float expected;
    } cases[] = {
        {"far above", 1e30f, 1.0f},   {"far below", -1e30f, -1.0f}, {"infinite", INFINITY, 1.0f},
        {"not a number", NAN, -1.0f}, {"inside", 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string record = Bytes{}
                                       .raw(baseRecord())
                                       .u32(12)
                                       .ref(0)
                                       .u32(0)
                                       .u32(0)
                                       .u32(0)
                                       .ref(0)
                                       .f32(-1.0f)
                                       .f32(1.0f)
                                       .u32(64)
                                       .u8(0)
                                       .u8(1)
                                       .u8(0)
                                       .u8(0)
                                       .u32(SelectorControl::RelativeDrag)
                                       .f32(1.0f)
                                       .u32(0)
                                       .i32(0)
                                       .i32(0)
                                       .u8(0)
                                       .f32(0.2f)
                                       .f32(c.stored)
                                       .u32(SelectorControl::RightButtonToDefault)
                                       .data;
        OnForm f;
        ReadStream in(record);
        ASSERT_TRUE(f.selector->readFromResource(in));
        f.selector->rect = {10, 10, 41, 111};
        EXPECT_FLOAT_EQ(f.selector->defaultValue(), c.expected);
        // The right press resets to the default; the left press and move that follow drag from there.
        f.button(20, 50, 2, 1);
        EXPECT_GE(f.selector->position, 0.0f);
        EXPECT_LE(f.selector->position, 1.0f);
        f.button(20, 50, 2, 2);
        f.button(20, 50, 1, 1);
        f.move(20, 40);
        f.button(20, 40, 1, 2);
        EXPECT_GE(f.selector->position, 0.0f);
        EXPECT_LE(f.selector->position, 1.0f);
        EXPECT_NEAR(f.selector->position, std::min(1.0f, (c.expected + 1.0f) / 2.0f + 0.1f), 0.5f / 64.0f)
            << "ten of the track's hundred pixels up, to the nearest of the 64 steps";
    }
}

// Version 9 with a style; the picture is set (not held without an owner).
std::string version9(uint32_t style, bool vertical) {
    return Bytes{}
        .raw(baseRecord())
        .u32(9)
        .f32(-0.5f)
        .f32(0.5f)
        .u32(64)
        .u32(812)
        .u8(0)
        .u32(9)
        .i32(3)
        .i32(1)
        .u32(style)
        .u8(1)
        .u8(vertical ? 1 : 0)
        .u8(1)
        .u32(9)
        .u32(6)
        .f32(0.25f)
        .data;
}

TEST(SelectorControlTest, OlderLayoutsAreConverted) {
    struct Case {
        uint32_t style;
        uint32_t dragMode;
        bool vertical;
    };
    const Case cases[] = {{0, 1, true}, {1, 1, false}, {2, 0, true}, {3, 0, false}, {4, 2, false}};
    for (const Case& c : cases) {
        SelectorControl s;
        ReadStream in(version9(c.style, false));
        ASSERT_TRUE(s.readFromResource(in)) << c.style;
        EXPECT_EQ(s.dragMode, c.dragMode) << c.style;
        EXPECT_EQ(s.vertical, c.vertical) << c.style << " (style 4 keeps what was read)";
        EXPECT_EQ(s.knobPicture.id, 812u);
        EXPECT_FLOAT_EQ(s.minimum, -0.5f);
        EXPECT_EQ(s.steps, 64u);
        EXPECT_EQ(s.centreOffsetX, 3);
        EXPECT_TRUE(s.wrapAround && s.disabledFrame);
        EXPECT_EQ(s.endMargin, 6u);
        EXPECT_FLOAT_EQ(s.sensitivity, 0.25f);
    }
    SelectorControl bad;
    ReadStream styleFive(version9(5, true));
    EXPECT_FALSE(bad.readFromResource(styleFive));

    // Version 8: a rotary strip knob drags around, vertical; an absolute slider keeps its direction.
    struct Eight {
        bool strip, rotary, vertical, relative;
        uint32_t dragMode;
        bool readVertical;
    };
    const Eight eights[] = {{true, true, false, false, 2, true},
                            {true, false, false, false, 0, true},
                            {false, true, false, false, 1, false},
                            {false, false, true, true, 0, true}};
    for (const Eight& e : eights) {
        Bytes b;
        b.raw(baseRecord()).u32(8).f32(0.0f).f32(4.0f).u32(5).u32(900).u8(e.strip).u32(9).i32(2).i32(2);
        b.u8(e.rotary).u8(0).u8(e.vertical).u8(0).u32(9).u32(8).u8(e.relative);
        SelectorControl s;
        ReadStream in(b.data);
        ASSERT_TRUE(s.readFromResource(in));
        EXPECT_EQ(s.dragMode, e.dragMode) << e.strip << e.rotary << e.relative;
        EXPECT_EQ(s.vertical, e.readVertical) << e.strip << e.rotary << e.relative;
        EXPECT_EQ(s.knobPicture.id, 900u);
        EXPECT_FLOAT_EQ(s.maximum, 4.0f);
    }

    // Version 7: every field 32 bits; a strip knob takes the first picture and steps, a slider the second.
    for (bool strip : {true, false}) {
        Bytes b;
        b.raw(baseRecord()).u32(7).u32(strip).u32(9).u32(701).u32(9).u32(31).u32(9).u32(9).u32(9);
        b.i32(-1).i32(-2).u32(9).u32(9).u32(9).i32(9).i32(9);
        b.u32(1).u32(1).u32(702).u32(9).u32(0).u32(1).u32(101).u32(4).u32(9).u32(0);
        SelectorControl s;
        s.minimum = -3.0f;
        ReadStream in(b.data);
        ASSERT_TRUE(s.readFromResource(in)) << strip;
        EXPECT_EQ(s.stripKnob, strip);
        EXPECT_EQ(s.knobPicture.id, strip ? 701u : 702u);
        EXPECT_EQ(s.steps, strip ? 31u : 101u);
        EXPECT_EQ(s.dragMode, strip ? 2u : 1u);
        EXPECT_EQ(s.vertical, strip) << "the strip knob is vertical; the slider keeps 0";
        EXPECT_EQ(s.centreOffsetY, -2);
        EXPECT_TRUE(s.wrapAround && s.disabledFrame);
        EXPECT_EQ(s.endMargin, 4u);
        EXPECT_FLOAT_EQ(s.minimum, -3.0f) << "the range stays";
    }
}

TEST(SelectorControlTest, RecordsThatAreNoLongerReadOrCutShortFail) {
    for (uint32_t version : {0u, 3u, 6u}) {
        SelectorControl s;
        ReadStream in(Bytes{}.raw(baseRecord()).u32(version).u32(0).u32(0).data);
        EXPECT_FALSE(s.readFromResource(in)) << version;
    }
    SelectorControl full;
    const std::string bytes = written(full);
    for (size_t cut : {bytes.size() - 1, bytes.size() - 13, baseRecord().size() + 2}) {
        SelectorControl s;
        ReadStream in(bytes.substr(0, cut));
        EXPECT_FALSE(s.readFromResource(in)) << cut;
    }
}

TEST(SelectorControlTest, AttachingAcquiresAndFitsTheKnob) {
    OwnerForm owner;
    const uint32_t strip = TESTS::addStrip(owner.pictures(), 24, 20, 8);
    auto* s = new SelectorControl;
    s->rect = {5, 5, 6, 6};
    s->stripKnob = true;
    s->knobPicture.id = strip;
    EXPECT_EQ(SelectorControl::typeName(), std::string("Selector"));
    EXPECT_TRUE(s->acceptsFocus);
    owner.form.addControl(s);
    ASSERT_NE(s->knobPicture.get(), nullptr);
    EXPECT_EQ(s->rect, (GP::Rect{5, 5, 29, 25}));
    s->clearOwner();
    EXPECT_EQ(s->knobPicture.get(), nullptr);
    s->setOwner(&owner.form);
}

TEST(SelectorControlDeathTest, ANewerRecordEndsTheProcess) {
    EXPECT_EXIT(
        {
            SelectorControl s;
            ReadStream in(Bytes{}.raw(baseRecord()).u32(13).data);
            s.readFromResource(in);
        },
        ::testing::ExitedWithCode(1), "Invalid Selector control resource version!");
}

} // namespace
} // namespace OV::ZGL
