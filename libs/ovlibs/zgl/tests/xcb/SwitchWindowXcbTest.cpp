// Switches on a real window: the frame each state shows read from the server's pixels, clicks through
// XTEST in every mode with the notifications they send, and links handed to the desktop's URL handler.
#include "ControlWindow.h"
#include "gp/MessageBox_GP.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QStyleHints>
#include <QUrl>

#include <string>
#include <vector>

namespace OV::ZGL::TESTS {

// Receives the URLs that the desktop services hand to a test handler.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    // The desktop services call this slot by its name, "open", so renaming it means changing the
    // registrations in the link test too.
    void open(const QUrl& url) { urls.push_back(url); }
};

} // namespace OV::ZGL::TESTS

namespace OV::ZGL {
namespace {

using TESTS::frameOf;
using TESTS::Note;
using TESTS::RecordingListener;
using TESTS::UrlCatcher;

// Short names for the expected note lists. A gesture's start is reported as focusMoved and its end
// as editEnded.
constexpr uint32_t changed = ControlEvent::changed, began = ControlEvent::focusMoved,
                   ended = ControlEvent::editEnded;

// Counts the mouse button events that reach it, so that a test knows when its input has arrived.
class CountingSwitch : public SwitchControl {
public:
    // Counts before the base class sees the event, so a button that the switch ignores, such as
    // the right one in a left-only mode, still tells the test that its input has arrived.
    bool handleEvent(uint32_t eventId, UIA::EventData* data) override {
        if (eventId == UIA::EventId::mouseButton) ++buttonEvents;
        return SwitchControl::handleEvent(eventId, data);
    }
    int buttonEvents = 0;
};

using SwitchWindowXcb = TESTS::ControlWindow;

TEST_F(SwitchWindowXcb, EachStateShowsItsFrame) {
    struct Case {
        const char* name;
        uint32_t frames;
        bool push, hover, disabled;
        uint32_t value;
        bool pressed, enabled;
        int32_t frame;
    };
    // With push frames and a disabled frame, 7 frames are two sets of 3 plus one: value 1 shows
    // frame 1, pressed it shows 1 + 3 = 4, and disabled it shows the last, 6, even though it was
    // pressed before. Without push frames a press leaves the frame alone, so value 2 of 4 stays at
    // frame 2.
    const Case cases[] = {
        {"7 frames, value 1", 7, true, false, true, 1, false, true, 1},
        {"7 frames, pressed", 7, true, false, true, 1, true, true, 4},
        {"7 frames, disabled", 7, true, false, true, 1, true, false, 6},
        {"1 frame", 1, true, false, true, 3, true, true, 0},
        {"value 5 on 2 states", 2, false, false, false, 5, false, true, 1},
        {"pressed without push frames", 4, false, false, false, 2, true, true, 2},
    };
    std::vector<SwitchControl*> switches;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto* control = new SwitchControl;
        control->pushFrames = c.push;
        control->hoverFrames = c.hover;
        control->disabledFrame = c.disabled;
        control->item.kind = DETAIL::PanelItem::PicturePanel;
        control->item.picture.id = TESTS::addStrip(pictures(), 40, 24, c.frames);
        const int32_t x = 10 + static_cast<int32_t>(i % 6) * 50, y = 10;
        // The rectangle starts as a single pixel, so the width of 40 checked below can only come
        // from the strip.
        control->rect = {x, y, x + 1, y + 1};
        form.addControl(control);
        control->setValue(c.value);
        if (c.pressed) control->setPressed(true);
        if (!c.enabled) control->setEnabled(false);
        switches.push_back(control);
    }
    const QImage image = shot("switch-frames");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const GP::Rect& r = switches[i]->rect;
        EXPECT_EQ(r.right - r.left, 40) << cases[i].name << ": sized to its strip";
        // Samples the middle of the 40 by 24 frame, whose colour tells which frame it is.
        EXPECT_EQ(frameOf(rgb(image, r.left + 20, r.top + 12)), cases[i].frame) << cases[i].name;
    }
    EXPECT_EQ(switches[4]->value, 5u) << "the value itself is kept";

    // The pointer over a switch with hover frames shows them; leaving takes them away.
    auto* hovered = new SwitchControl;
    // Push and hover frames split the 9 frames into three sets of 3: normal 0 to 2, pressed 3 to 5
    // and hover 6 to 8.
    hovered->pushFrames = hovered->hoverFrames = true;
    hovered->item.kind = DETAIL::PanelItem::PicturePanel;
    hovered->item.picture.id = TESTS::addStrip(pictures(), 40, 24, 9);
    hovered->rect = {10, 100, 11, 101};
    form.addControl(hovered);
    hovered->setValue(1);
    // The middle of the switch, which is also the point sampled in the shots that follow.
    moveTo(30, 112);
    ASSERT_TRUE(TESTS::processUntil([&] { return hovered->hoverCount == 1; }));
    EXPECT_EQ(frameOf(rgb(shot("switch-hover"), 30, 112)), 7) << "value 1 + two sets of 3";
    moveTo(200, 180);
    ASSERT_TRUE(TESTS::processUntil([&] { return hovered->hoverCount == 0; }));
    EXPECT_EQ(frameOf(rgb(shot("switch-left"), 30, 112)), 1);
}

TEST_F(SwitchWindowXcb, ThePressedTextMovesByItsOffsets) {
    const uint32_t fontId =
        TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 14, 0xFFE8EAEE));
    auto* control = new SwitchControl;
    control->rect = {20, 20, 120, 50};
    // The same colour that inkCorner takes for background, so whatever differs from it counts as
    // ink.
    control->item.colour = 0xFF2B2F36;
    control->pressedTextOffsetX = 3;
    control->pressedTextOffsetY = 2;
    form.addControl(control);
    control->setFontId(fontId);
    ASSERT_NE(control->textFont(), nullptr);
    control->setText("Play");
    EXPECT_FALSE(control->isTransparent()) << "an opaque colour";
    // The ink's top-left corner inside the switch.
    auto inkCorner = [&](const QImage& image) {
        // Left and top are lowered independently, so the corner need not be an inked pixel itself.
        // With no ink both stay at 1000, which the check against 120 catches.
        int32_t left = 1000, top = 1000;
        for (int32_t y = 20; y < 50; ++y)
            for (int32_t x = 20; x < 120; ++x)
                if (rgb(image, x, y) != 0x2B2F36u) left = std::min(left, x), top = std::min(top, y);
        return std::pair<int32_t, int32_t>{left, top};
    };
    const auto normal = inkCorner(shot("switch-text"));
    ASSERT_LT(normal.first, 120) << "text was drawn";
    control->setPressed(true);
    const auto pressed = inkCorner(shot("switch-text-pressed"));
    EXPECT_EQ(pressed, (std::pair<int32_t, int32_t>{normal.first + 3, normal.second + 2}));
    control->setPressed(false);
    // One release more than there were presses, to show that the count stops at 0 and the text
    // returns to its normal place.
    control->setPressed(false);
    EXPECT_EQ(control->pressedCount, 0) << "never below 0";
    EXPECT_EQ(inkCorner(shot("switch-text-released")), normal);
    EXPECT_EQ(control->leftTextMargin(), 1);
    EXPECT_EQ(control->text(), "Play");
}

// Input steps of a click script; ticks and disabling are program steps between them.
enum class Step {
    PressLeft,
    ReleaseLeft,
    PressRight,
    ReleaseRight,
    DoubleLeft,
    DoubleRight,
    MoveOut,
    Tick,
    Disable,
    Hide
};

// Each case builds a new switch, plays its steps as real pointer input mixed with direct calls,
// and then compares the notes, the value and what is left of the gesture.
TEST_F(SwitchWindowXcb, ClicksInEveryModeSendTheirNotifications) {
    struct Case {
        const char* name;
        uint32_t mode;
        bool push, silent, leftOnly;
        std::vector<Step> steps;
        // The exact notes in order. Notify-only expects seven equal ones: one for the right press,
        // one for its release and five for the events of a double click.
        std::vector<Note> notes;
        // The value after the last step. A momentary switch that is disabled or hidden while
        // pressed keeps 1, because the release that would have turned it off no longer counts.
        uint32_t value;
    };
    using S = Step;
    // A normal gesture's notes carry 1000, and -1 where there is no value to report. Repeats carry
    // 2 in place of 1000, and a gesture cut short by disabling or hiding ends with the changed
    // event's number there.
    const Note pressBegan{began, 1000, -1}, releaseEnded{ended, 1000, -1};
    // clang-format off
    const std::vector<Case> cases = {
        {"latch: each click toggles once",
         0, false, false, true,
         {S::PressLeft, S::ReleaseLeft, S::PressLeft, S::ReleaseLeft, S::PressLeft, S::ReleaseLeft},
         {pressBegan, {changed, 1000, 1}, releaseEnded, pressBegan, {changed, 1000, 0}, releaseEnded, pressBegan,
          {changed, 1000, 1}, releaseEnded},
         1},
        {"momentary: on at the press, off at the release",
         1, true, false, true,
         {S::PressLeft, S::ReleaseLeft},
         {pressBegan, {changed, 1000, 1}, {changed, 1000, 0}, releaseEnded},
         0},
        {"auto-repeat: the press, then every tick after the first",
         2, false, false, true,
         {S::PressLeft, S::Tick, S::Tick, S::Tick, S::ReleaseLeft, S::Tick},
         {pressBegan, {changed, 1000, 1}, {changed, 2, 1}, {changed, 2, 1}, releaseEnded},
         1},
        {"notify only: press, release and double click of any button",
         3, false, false, false,
         {S::PressRight, S::ReleaseRight, S::DoubleLeft},
         {{changed, 1000, 0}, {changed, 1000, 0}, {changed, 1000, 0}, {changed, 1000, 0}, {changed, 1000, 0},
          {changed, 1000, 0}, {changed, 1000, 0}},
         0},
        {"click on release, released outside: no click",
         4, true, false, true,
         {S::PressLeft, S::MoveOut, S::ReleaseLeft},
         {pressBegan, releaseEnded},
         0},
        {"click on release, released inside",
         4, true, false, true,
         {S::PressLeft, S::ReleaseLeft},
         {pressBegan, {changed, 1000, 1}, releaseEnded},
         1},
        {"latch: a double click toggles twice",
         0, false, false, true,
         {S::DoubleLeft},
         {pressBegan, {changed, 1000, 1}, releaseEnded, pressBegan, {changed, 1000, 0}, releaseEnded},
         0},
        {"momentary: a double click is two clicks and ends off",
         1, true, false, true,
         {S::DoubleLeft},
         {pressBegan, {changed, 1000, 1}, {changed, 1000, 0}, releaseEnded, pressBegan, {changed, 1000, 1},
          {changed, 1000, 0}, releaseEnded},
         0},
        {"left only: the right button does nothing",
         0, false, false, true,
         {S::PressRight, S::ReleaseRight},
         {},
         0},
        {"silent: only the gesture",
         1, true, true, true,
         {S::PressLeft, S::ReleaseLeft},
         {pressBegan, releaseEnded},
         0},
        {"auto-repeat disabled while pressed: the repeats stop with the gesture",
         2, false, false, true,
         {S::PressLeft, S::Tick, S::Tick, S::Disable, S::Tick, S::Tick, S::ReleaseLeft},
         {pressBegan, {changed, 1000, 1}, {changed, 2, 1}, {ended, static_cast<int32_t>(changed), -1}},
         1},
        {"hidden while pressed: the gesture ends there",
         1, true, false, true,
         {S::PressLeft, S::Hide, S::ReleaseLeft},
         {pressBegan, {changed, 1000, 1}, {ended, static_cast<int32_t>(changed), -1}},
         1},
        {"disabled while pressed: the release changes nothing",
         1, true, false, true,
         {S::PressLeft, S::Disable, S::ReleaseLeft},
         {pressBegan, {changed, 1000, 1}, {ended, static_cast<int32_t>(changed), -1}},
         1},
    };
    // clang-format on
    const int settle = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100;
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        auto* control = new CountingSwitch;
        // Both click places, x 120 and x 170 at y 80, lie inside this rectangle, while the MoveOut
        // point (250, 150) lies outside it.
        control->rect = {100, 60, 200, 110};
        control->setMode(c.mode);
        control->setPushFrames(c.push);
        control->silent = c.silent;
        control->leftButtonOnly = c.leftOnly;
        // With a delay of 1 and a period of 0, the first tick after the press sends nothing and
        // each later one sends a repeat, so three ticks while held give two repeat notes.
        control->repeatDelay = 1;
        control->repeatPeriod = 0;
        RecordingListener listener;
        control->addListener(&listener);
        form.addControl(control);
        // Clicks alternate between two places further apart than a double click may be.
        int32_t x = 120;
        moveTo(x, 80);
        for (const Step step : c.steps) {
            // Taken anew for each step, so a wait only counts the events that this step caused.
            const int before = control->buttonEvents;
            auto arrived = [&](int events) {
                return TESTS::processUntil([&] { return control->buttonEvents >= before + events; });
            };
            switch (step) {
            case S::PressLeft:
            case S::PressRight:
                // X numbers the left button 1 and the right button 3.
                button(step == S::PressLeft ? 1 : 3, true);
                EXPECT_TRUE(arrived(1)) << c.name;
                break;
            case S::ReleaseLeft:
            case S::ReleaseRight:
                button(step == S::ReleaseLeft ? 1 : 3, false);
                // A disabled or hidden switch need not receive the release, so waiting for it
                // could only time out. The fixed wait below covers that case.
                if (control->enabled && control->visible) {
                    EXPECT_TRUE(arrived(1)) << c.name;
                }
                TESTS::processFor(50);
                // The pointer moves only after the release, so the change of place is never part
                // of a gesture. Three clicks land at 120, 170 and 120.
                x = x == 120 ? 170 : 120;
                moveTo(x, 80);
                break;
            case S::DoubleLeft:
            case S::DoubleRight: {
                const unsigned b = step == S::DoubleLeft ? 1 : 3;
                // Both clicks are sent with no event handling between them, which keeps them close
                // enough in time and place to make a double click.
                input.click(b);
                input.click(b);
                input.sync();
                // The platform delivers press, release, press, double click, release.
                EXPECT_TRUE(arrived(5)) << c.name;
                break;
            }
            case S::MoveOut:
                // Pointer moves are not counted by the switch, so there is nothing to wait for but
                // time.
                moveTo(250, 150);
                TESTS::processFor(50);
                break;
            case S::Tick:
                window->tick();
                break;
            case S::Disable:
                control->setEnabled(false);
                break;
            case S::Hide:
                control->setVisible(false);
                break;
            }
        }
        // Lets late events arrive, so that an unexpected extra note is seen before the comparison.
        TESTS::processFor(50);
        EXPECT_EQ(listener.notes, c.notes) << c.name;
        EXPECT_EQ(control->value, c.value) << c.name;
        // However the gesture ended, by a release inside or outside, by disabling or by hiding, no
        // pressed state, open edit or mouse capture may remain.
        EXPECT_FALSE(control->mousePressed) << c.name;
        EXPECT_EQ(control->editDepth, 0) << c.name;
        EXPECT_EQ(control->pressedCount, 0) << c.name;
        EXPECT_EQ(form.captureControl, nullptr) << c.name;
        // The switch goes before the loop body ends, because it was given the address of the
        // listener, which is a local of that body.
        form.deleteAllControls();
        // Waits longer than the double-click interval, so that the next case's first press is not
        // joined to this case's last click.
        TESTS::processFor(settle);
    }
}

// The message box hook's record of what it was asked to show.
std::vector<std::string>& boxTexts() {
    // Static because the hook is a plain function and can't carry a reference to the test's own
    // data.
    static std::vector<std::string> texts;
    return texts;
}

// Answers OK at once in place of a real box, which would otherwise wait for a user.
int32_t recordBox(const GP::MessageBoxRequest& request) {
    boxTexts().emplace_back(request.text);
    return GP::kAnswerOk;
}

TEST_F(SwitchWindowXcb, LinksOpenThroughTheDesktopOrExplainWhyNot) {
    UrlCatcher catcher;
    // Schemes that must be refused get a handler too: a link that slipped through would land in
    // the catcher and fail the check for an empty list, instead of starting a desktop program.
    for (const char* scheme : {"http", "https", "file", "javascript", "ftp"})
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    const GP::MessageBoxHook before = GP::setMessageBoxHook(&recordBox);
    struct Case {
        const char* name;
        std::string link;
        // The listener's answer to each note. When true, the click counts as dealt with: no link
        // is opened and no box appears.
        bool handledByListener;
        const char* opened; // null: nothing opened
        bool box;
    };
    const Case cases[] = {
        {"a web page", "https://example.com/halvion?help=1", false, "https://example.com/halvion?help=1",
         false},
        {"http too", "HTTP://example.com/", false, "http://example.com/", false},
        {"a listener that handles the click", "https://example.com/", true, nullptr, false},
        {"a local file is no web page", "file:///etc/passwd", false, nullptr, true},
        {"a script", "javascript:alert(1)", false, nullptr, true},
        {"no address", "", false, nullptr, true},
    };
    const int settle = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100;
    for (const Case& c : cases) {
        catcher.urls.clear();
        boxTexts().clear();
        auto* control = new CountingSwitch;
        control->rect = {100, 60, 200, 110};
        control->setMode(SwitchControl::Link);
        control->setPushFrames(true);
        control->link = c.link;
        RecordingListener listener;
        listener.answer = c.handledByListener;
        control->addListener(&listener);
        form.addControl(control);
        moveTo(150, 80);
        input.click(1);
        input.sync();
        // Waits for both the press and the release, since a click is not complete with the first.
        ASSERT_TRUE(TESTS::processUntil([&] { return control->buttonEvents >= 2; })) << c.name;
        TESTS::processFor(50);
        if (c.opened != nullptr) {
            ASSERT_EQ(catcher.urls.size(), 1u) << c.name;
            EXPECT_EQ(catcher.urls[0], QUrl(c.opened)) << c.name;
        } else {
            EXPECT_TRUE(catcher.urls.empty()) << c.name;
        }
        // Compares the whole list, so a second box for the same click would fail as well.
        EXPECT_EQ(boxTexts(), c.box
                                  ? std::vector<std::string>{"Problems while starting the Internet browser!"}
                                  : std::vector<std::string>{})
            << c.name;
        // The same four notes are expected whether the link opened, was refused or was handled by
        // the listener.
        EXPECT_EQ(listener.notes.size(), 4u) << c.name << ": begin, press, release, end";
        form.deleteAllControls();
        TESTS::processFor(settle);
    }

    // A press that loses the capture opens the link without telling the listeners.
    catcher.urls.clear();
    auto* control = new CountingSwitch;
    control->rect = {100, 60, 200, 110};
    control->setMode(SwitchControl::Link);
    control->setPushFrames(true);
    control->link = "https://example.com/lost";
    RecordingListener listener;
    control->addListener(&listener);
    form.addControl(control);
    moveTo(150, 80);
    button(1, true);
    ASSERT_TRUE(TESTS::processUntil([&] { return control->buttonEvents >= 1; }));
    // The press must hold the capture here, or the event sent below would have nothing to take
    // away.
    ASSERT_EQ(form.captureControl, control);
    UIA::EventData lost;
    // Handed to the form directly, this event ends the capture while the real button is still
    // down.
    form.onEvent(ControlEvent::changed, &lost);
    EXPECT_EQ(form.captureControl, nullptr);
    ASSERT_EQ(catcher.urls.size(), 1u);
    EXPECT_EQ(catcher.urls[0], QUrl("https://example.com/lost"));
    // There is no second changed note, as a release would send, and the end note carries the
    // changed event's number in place of 1000, just as for a gesture cut short by disabling.
    EXPECT_EQ(listener.notes,
              (std::vector<Note>{
                  {began, 1000, -1}, {changed, 1000, 1}, {ended, static_cast<int32_t>(changed), -1}}));
    // The X server still holds the button down from the press above, so it is let go here, and the
    // late release must not open the link a second time.
    button(1, false);
    TESTS::processFor(100);
    EXPECT_EQ(catcher.urls.size(), 1u) << "the release after it opens nothing more";

    // The hook and the URL handlers apply to the whole process, so later tests would otherwise
    // still meet them. The handlers also point to the catcher, which dies with this test.
    GP::setMessageBoxHook(before);
    for (const char* scheme : {"http", "https", "file", "javascript", "ftp"})
        QDesktopServices::unsetUrlHandler(scheme);
}

} // namespace
} // namespace OV::ZGL

#include "SwitchWindowXcbTest.moc"
