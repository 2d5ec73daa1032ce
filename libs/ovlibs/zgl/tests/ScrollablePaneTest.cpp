// The scroll pane: layout of view, bars and buttons, thumb hit zones and drags, auto-repeated arrow and
// page steps, action buttons, the wheel, the pane record, drawing, and the hosting control's timer entry.
#include "ControlTestSupport.h"
#include "zgl/Core/src/Controls/ScrollablePane_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace OV::ZGL {
namespace {

using DETAIL::ScrollablePane;
using TESTS::mouseAt;
using TESTS::ReadStream;
using TESTS::WriteStream;

constexpr uint32_t shiftBit = 1u << 28;

// A pane over (0, 0) - (200, 100) that records what it asks of its host.
class TestPane : public ScrollablePane {
public:
    TestPane(int32_t contentW, int32_t contentH)
        : ScrollablePane(area), contentW(contentW), contentH(contentH) {
        // The content size comes from a virtual method. In this constructor body the call already
        // reaches the override below, and contentW and contentH are set, so the first layout sees
        // the real content.
        updateScroll();
    }
    // Capture is a plain flag here, so tests can see that a press takes the mouse and a release
    // gives it back without any window being involved.
    void captureMouse() override { captured = true; }
    bool hasMouseCapture() const override { return captured; }
    bool releaseMouse() override {
        captured = false;
        return true;
    }
    // Starting a timer is merely recorded; nothing fires by itself. Tests send the timer events
    // through ticks(), which makes the repeat delay countable.
    void startTimer(int32_t id, int32_t skip) override { timers.push_back({id, skip}); }
    void stopTimer(int32_t id) override { stopped.push_back(id); }
    void getContentSize(int32_t& w, int32_t& h) override {
        w = contentW;
        h = contentH;
    }
    void redraw() override { ++redraws; }
    bool setPartPicture(DETAIL::ResourceRef<UIA::Picture, PictureManager>&, int32_t) override {
        return false;
    }
    void onUpButtonAction() override { ++upActions; }
    void onScrollEnd() override { ++scrollEnds; }

    bool event(uint32_t id, UIA::MouseEventData m) { return handleEvent(id, &m); }
    bool press(int32_t x, int32_t y, uint32_t modifiers = 0) {
        auto m = mouseAt(x, y);
        m.modifiers = modifiers;
        return event(UIA::EventId::mouseButton, m);
    }
    bool release(int32_t x, int32_t y) { return event(UIA::EventId::mouseButton, mouseAt(x, y, 1, 2)); }
    void move(int32_t x, int32_t y, uint32_t modifiers = 0) {
        auto m = mouseAt(x, y, 0, 0);
        m.modifiers = modifiers;
        event(UIA::EventId::mouseMove, m);
    }
    // A timer event carries no data, hence the null pointer. The events are sent whether or not
    // the pane has a timer running, so tests can also check that stray ones do nothing.
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            handleEvent(UIA::EventId::timer, nullptr);
    }

    GP::Rect area{0, 0, 200, 100};
    int32_t contentW, contentH;
    bool captured = false;
    std::vector<std::pair<int32_t, int32_t>> timers;
    std::vector<int32_t> stopped;
    int redraws = 0, upActions = 0, scrollEnds = 0;
};

TEST(ScrollablePaneTest, LayoutShowsTheBarsTheContentNeeds) {
    struct Case {
        const char* name;
        int32_t contentW, contentH;
        bool vertical, horizontal;
        GP::Rect view;
    };
    // Bars are 12 thick, which leaves 188 by 88 of the 200 by 100 area. In the third case the
    // content is 95 high and would fit into 100, but its width of 250 brings the horizontal bar,
    // and 95 no longer fits into the remaining 88. One bar can thus call for the other.
    const Case cases[] = {
        {"as large as the view", 200, 100, false, false, {0, 0, 200, 100}},
        {"taller", 100, 300, true, false, {0, 0, 188, 100}},
        {"taller only below the horizontal bar", 250, 95, true, true, {0, 0, 188, 88}},
        {"wider and taller", 400, 300, true, true, {0, 0, 188, 88}},
    };
    for (const Case& c : cases) {
        TestPane pane(c.contentW, c.contentH);
        EXPECT_EQ(pane.verticalShown, c.vertical) << c.name;
        EXPECT_EQ(pane.horizontalShown, c.horizontal) << c.name;
        EXPECT_EQ(pane.view, c.view) << c.name;
        // With both bars shown, the horizontal track stays 3 pixels clear of either end of the 188
        // wide view, so it runs from 3 to 185 and does not reach into the corner.
        if (c.vertical && c.horizontal) {
            EXPECT_EQ(pane.parts[ScrollablePane::HorizontalTrack].rect, (GP::Rect{3, 88, 185, 100}))
                << c.name;
        }
    }
}

TEST(ScrollablePaneTest, ContentShrinkingToTheViewBringsTheOffsetBackToZero) {
    TestPane pane(100, 300);
    // Offsets are negative when scrolled down. Content of 300 in a view of 100 allows offsets down
    // to -200, so -150 is taken as it stands.
    pane.scrollTo(0, -150, false);
    ASSERT_EQ(pane.scrollY, -150);
    pane.contentH = 100;
    // The pane learns of a new content size when updateScroll() asks for it; changing contentH
    // alone has no effect. The same call must then pull the offset back, or the smaller content
    // would stay shifted out of view with no bar to bring it back.
    pane.updateScroll();
    EXPECT_FALSE(pane.verticalShown);
    EXPECT_EQ(pane.scrollY, 0);
}

TEST(ScrollablePaneTest, ButtonsArePlacedAlongTheBarByModeAndArrowLayout) {
    // The last two numbers are the tops of the second pair of buttons, with -1 where a mode has no
    // such pair.
    struct Case {
        uint32_t mode, layout;
        int32_t upTop, downTop, trackTop, trackBottom, secondUpTop, secondDownTop;
    };
    // The vertical track runs 3 - 97 before buttons; buttons are 12 high with 3 pixels between.
    const Case cases[] = {
        {1, 1, 3, 18, 33, 97, -1, -1}, {1, 3, 3, 85, 18, 82, -1, -1}, {1, 0, 3, 85, 18, 82, -1, -1},
        {1, 2, 70, 85, 3, 67, -1, -1}, {2, 0, 70, 85, 3, 67, -1, -1}, {3, 0, 70, 85, 18, 55, 3, 58},
    };
    for (const Case& c : cases) {
        TestPane pane(10, 10);
        // The content of 10 by 10 fits easily, so the bar has to be asked for through its mode to
        // have anything to lay out.
        pane.verticalBarMode = 2;
        pane.buttonMode = c.mode;
        pane.arrowLayout = c.layout;
        pane.updateScroll();
        // Take mode 1 with layout 1: up covers 3 - 15, down 18 - 30, and the track starts 3 pixels
        // later at 33. In mode 3 the second up button sits at 3, the track runs 18 - 55, and the
        // second down button at 58 - 70 touches the up button at 70.
        const auto& p = pane.parts;
        const std::string name = "mode " + std::to_string(c.mode) + " layout " + std::to_string(c.layout);
        EXPECT_EQ(p[ScrollablePane::UpButton].rect, (GP::Rect{188, c.upTop, 200, c.upTop + 12})) << name;
        EXPECT_EQ(p[ScrollablePane::DownButton].rect, (GP::Rect{188, c.downTop, 200, c.downTop + 12}))
            << name;
        EXPECT_EQ(p[ScrollablePane::VerticalTrack].rect.top, c.trackTop) << name;
        EXPECT_EQ(p[ScrollablePane::VerticalTrack].rect.bottom, c.trackBottom) << name;
        if (c.secondUpTop >= 0) {
            EXPECT_EQ(p[ScrollablePane::SecondUpButton].rect.top, c.secondUpTop) << name;
            EXPECT_EQ(p[ScrollablePane::SecondDownButton].rect.top, c.secondDownTop) << name;
        }
    }
}

// Content 1000 high in a view of 100: the thumb range is 90 pixels, the thumb 9 long at 5 - 14.
TEST(ScrollablePaneTest, AShortThumbIsCaughtWithinSixteenPixelsAroundItsCentre) {
    TestPane pane(100, 1000);
    // The thumb takes the same share of its range as the view does of the content: 90 * 100 / 1000
    // = 9 pixels.
    ASSERT_EQ(pane.parts[ScrollablePane::VerticalThumb].rect, (GP::Rect{190, 5, 198, 14}));
    // The thumb's centre is at 9.5, so a zone of 16 pixels reaches from 1.5 to 17.5. A press at 16
    // misses the drawn thumb but still catches it, while 18 lies outside and counts as a press on
    // the track.
    EXPECT_TRUE(pane.press(194, 16));
    EXPECT_EQ(pane.pressedPart, 2u);
    EXPECT_TRUE(pane.captured);
    pane.release(194, 16);
    EXPECT_EQ(pane.pressedPart, 0u);
    EXPECT_FALSE(pane.captured);
    EXPECT_TRUE(pane.press(194, 18));
    EXPECT_EQ(pane.pressedPart, 10u) << "below the hit zone pages down";
}

TEST(ScrollablePaneTest, PageSteppingStopsOnceTheThumbCoversThePressPoint) {
    TestPane pane(100, 1000);
    pane.press(194, 80);
    EXPECT_EQ(pane.scrollY, -100) << "the first page at once";
    ASSERT_EQ(pane.timers.size(), 1u);
    EXPECT_EQ(pane.timers[0], std::make_pair(ScrollablePane::autoRepeatTimerId, 1));
    // The delay counts timer events from the press: nine leave the offset alone and the tenth
    // brings the second page.
    pane.ticks(9);
    EXPECT_EQ(pane.scrollY, -100) << "ten timer events of delay";
    pane.ticks(1);
    EXPECT_EQ(pane.scrollY, -200);
    // A hundred events would be enough to reach the end at -900, but paging stops at -800. A page
    // moves the thumb by 9 pixels: at -700 it covers 68 - 77, short of the press at 80, and at
    // -800 it covers 77 - 86.
    pane.ticks(100);
    const GP::Rect thumb = pane.parts[ScrollablePane::VerticalThumb].rect;
    EXPECT_EQ(pane.scrollY, -800);
    EXPECT_LE(thumb.top, 80);
    EXPECT_GE(thumb.bottom, 80);
    pane.release(194, 80);
    // The release stops the timer once and reports the end of scrolling once. The events sent
    // afterwards show that the pane itself has forgotten the press too.
    EXPECT_EQ(pane.stopped, std::vector<int32_t>{ScrollablePane::autoRepeatTimerId});
    EXPECT_EQ(pane.scrollEnds, 1);
    pane.ticks(20);
    EXPECT_EQ(pane.scrollY, -800) << "no step after the release";
}

TEST(ScrollablePaneTest, AnArrowStepsAtOnceThenRepeatsEveryTimerEventAfterTheDelay) {
    TestPane pane(100, 1000);
    pane.buttonMode = 1;
    // The mode was changed after construction, so the layout has to be redone before the button's
    // rectangle can be read.
    pane.updateScroll();
    const GP::Rect down = pane.parts[ScrollablePane::DownButton].rect;
    ASSERT_TRUE(pane.press(down.left + 2, down.top + 2));
    EXPECT_EQ(pane.pressedPart, 6u);
    EXPECT_EQ(pane.scrollY, -10);
    // An arrow moves 10 at a time. The tenth event brings the second step, and from then on there
    // is one step per event, so three more lead from -20 to -50.
    pane.ticks(10);
    EXPECT_EQ(pane.scrollY, -20);
    pane.ticks(3);
    EXPECT_EQ(pane.scrollY, -50);
    // The capture ending (another window took it) ends the repeat as a release does.
    EXPECT_TRUE(pane.handleEvent(100001, nullptr));
    EXPECT_EQ(pane.stopped.size(), 1u);
    pane.ticks(5);
    EXPECT_EQ(pane.scrollY, -50);
    const GP::Rect up = pane.parts[ScrollablePane::UpButton].rect;
    // After losing the capture the pane must accept a new press, and the up arrow moves the other
    // way, from -50 to -40.
    pane.press(up.left + 2, up.top + 2);
    EXPECT_EQ(pane.scrollY, -40);
}

TEST(ScrollablePaneTest, ActionButtonsReportTheirReleaseAndDoNotScroll) {
    TestPane pane(100, 1000);
    pane.buttonMode = 2;
    pane.updateScroll();
    const GP::Rect up = pane.parts[ScrollablePane::UpButton].rect;
    ASSERT_TRUE(pane.press(up.left + 2, up.top + 2));
    // In this mode the same button rectangle reports a different pressed part from the arrow's.
    // The mouse is captured but no timer starts, because the action belongs to the release and
    // must not repeat.
    EXPECT_EQ(pane.pressedPart, 13u);
    EXPECT_TRUE(pane.captured);
    EXPECT_TRUE(pane.timers.empty());
    EXPECT_TRUE(pane.release(up.left + 2, up.top + 2));
    EXPECT_EQ(pane.upActions, 1);
    EXPECT_EQ(pane.scrollY, 0);
    // The earlier release cleared the pressed part, so another one is not the pane's to handle and
    // the answer is false.
    EXPECT_FALSE(pane.release(0, 0)) << "nothing pressed";
}

TEST(ScrollablePaneTest, WheelStepsBelowANotchKeepTheirRemainder) {
    TestPane pane(100, 1000);
    std::vector<int32_t> offsets;
    for (int i = 0; i < 4; ++i) {
        // A turn of -30 is a quarter of a notch of 120.
        auto m = mouseAt(50, 50, -30, 1);
        EXPECT_TRUE(pane.event(UIA::EventId::mouseWheel, m));
        offsets.push_back(pane.scrollY);
    }
    // Four quarter turns add up to one step of 10. The exact offsets are -2.5, -5, -7.5 and -10,
    // with halves rounded away from zero. Adding a rounded 3 for each event would end at -12.
    EXPECT_EQ(offsets, (std::vector<int32_t>{-3, -5, -8, -10}));
}

TEST(ScrollablePaneTest, ShiftInTheMiddleOfADragRestartsItWithoutAJump) {
    TestPane pane(100, 1000);
    pane.press(194, 9);
    pane.move(194, 19);
    // At full speed a pixel of the drag scrolls by 10, so moving from 9 to 19 gives 100.
    EXPECT_EQ(pane.scrollY, -100);
    // The speed changes at an unmoved pointer, so the drag has to start again from the present
    // point and offset. Measured from the press at a tenth of the speed, the same point would mean
    // -10.
    pane.move(194, 19, shiftBit);
    EXPECT_EQ(pane.scrollY, -100) << "no jump when Shift comes";
    pane.move(194, 29, shiftBit);
    EXPECT_EQ(pane.scrollY, -110) << "a tenth of the speed";
    // Letting go of Shift starts the drag afresh at 29 and -110 without scrolling. The next move
    // of one pixel then adds 10 at full speed.
    pane.move(194, 29);
    pane.move(194, 30);
    EXPECT_EQ(pane.scrollY, -120) << "full speed again from where Shift was let go";
}

TEST(ScrollablePaneTest, RecordRoundTripsAndOtherVersionsAreRefused) {
    TestPane pane(100, 1000);
    pane.buttonMode = 3;
    pane.cornerMode = 2;
    pane.buttonSpacing = 1;
    pane.setBarThickness(14);
    pane.frameInsets = {1, 2, 3, 4};
    WriteStream out;
    ASSERT_TRUE(pane.writeToResource(out));
    // The copy starts with other content and untouched settings, so matching values can come from
    // nowhere but the record.
    TestPane copy(10, 10);
    ReadStream in(out.bytes());
    ASSERT_TRUE(copy.readFromResource(in));
    EXPECT_EQ(copy.buttonMode, 3u);
    EXPECT_EQ(copy.barThickness(), 14);
    WriteStream again;
    copy.writeToResource(again);
    // Equal bytes also cover the fields without a check of their own, such as the corner mode, the
    // button spacing and the frame insets.
    EXPECT_EQ(again.bytes(), out.bytes());

    for (uint32_t version : {0u, 2u}) {
        std::string bytes = out.bytes();
        // The record starts with its version, low byte first, so replacing the first byte is
        // enough to turn it into another version.
        bytes[0] = static_cast<char>(version);
        ReadStream bad(bytes);
        TestPane other(10, 10);
        EXPECT_FALSE(other.readFromResource(bad)) << version;
        // A refused record must not change the pane: the button mode is still 0 and not the 3 that
        // the record holds.
        EXPECT_EQ(other.buttonMode, 0u) << version;
    }
    // With the last two bytes missing the version is right but the data runs out, which has to
    // fail as well.
    ReadStream cut(out.bytes().substr(0, out.bytes().size() - 2));
    EXPECT_FALSE(TestPane(10, 10).readFromResource(cut));
}

TEST(ScrollablePaneTest, DrawsThumbTrackOutlineArrowBoxesAndTheCorner) {
    // Content larger than the area both ways brings up both bars, and the corner between them is
    // drawn only then.
    TestPane pane(400, 1000);
    pane.buttonMode = 1;
    pane.parts[ScrollablePane::VerticalTrack].item.kind = DETAIL::PanelItem::SolidPanel;
    pane.parts[ScrollablePane::VerticalTrack].item.colour = 0xFF202020;
    pane.updateScroll();
    UIA::Picture picture;
    ASSERT_TRUE(picture.resize(200, 100, false));
    picture.fill(0xFFFFFFFF);
    GP::Region region;
    region.addRect({0, 0, 200, 100});
    pane.draw(picture, region);
    // The test sets no colour for the thumb, so this is the one it has by default. The track's
    // border and the button outlines share it.
    const uint32_t thumbColour = 0xFF516861;
    const GP::Rect thumb = pane.parts[ScrollablePane::VerticalThumb].rect;
    const GP::Rect track = pane.parts[ScrollablePane::VerticalTrack].rect;
    const GP::Rect down = pane.parts[ScrollablePane::DownButton].rect;
    EXPECT_EQ(TESTS::pixel(picture, thumb.left + 1, thumb.top + 1), thumbColour);
    EXPECT_EQ(TESTS::pixel(picture, track.left + 3, track.top), thumbColour) << "the track's inner border";
    EXPECT_EQ(TESTS::pixel(picture, track.left, track.top), 0xFF202020u) << "its corners stay open";
    // Five pixels in from the box's corner is past the outline and clear of the arrow, so the fill
    // alone is sampled here.
    EXPECT_EQ(TESTS::pixel(picture, down.left + 5, down.top + 5), 0xFF202020u) << "box filled with the track";
    EXPECT_EQ(TESTS::pixel(picture, down.left + 5, down.top), thumbColour) << "outlined in the button colour";
    // The corner is what the two bars of 12 leave over, 188 - 200 by 88 - 100, and (195, 95) lies
    // inside it.
    EXPECT_EQ(TESTS::pixel(picture, 195, 95), 0xFFB0B0B0u) << "the corner";

    // Drawing again into the same picture repaints the box, so the pixel that showed the track
    // colour before the press must now show the button colour.
    pane.press(down.left + 2, down.top + 2);
    pane.draw(picture, region);
    EXPECT_EQ(TESTS::pixel(picture, down.left + 5, down.top + 5), thumbColour)
        << "pressed: colours exchanged";
}

// A hosting control with its own timer entry 0, as a text edit's caret blink holds.
class HostedPane : public DETAIL::ScrollablePaneControl {
public:
    void getContentSize(int32_t& w, int32_t& h) override {
        w = 100;
        h = 1000;
    }
};

TEST(ScrollablePaneTest, EndingTheAutoRepeatLeavesTheHostsOwnTimerEntry) {
    TESTS::OwnerForm owner;
    auto* pane = new HostedPane;
    pane->buttonMode = 1;
    owner.form.addControl(pane);
    pane->setRect({10, 10, 110, 110});
    // This entry stands for the host's own use of the timer. It exists before the press, so the
    // repeat has to be added beside it.
    pane->subscribeTimer(0, 0);
    const GP::Rect down = pane->parts[ScrollablePane::DownButton].rect;
    auto press = mouseAt(down.left + 2, down.top + 2);
    EXPECT_TRUE(pane->handleEvent(UIA::EventId::mouseButton, &press));
    EXPECT_EQ(owner.form.captureControl, pane);
    EXPECT_EQ(owner.form.timerSubscriptions.size(), 2u);
    // The events go to the form and not to the pane, so the offset moves only if the form passes
    // them on to the subscription made by the press. Thirty are well beyond the delay of ten.
    for (int i = 0; i < 30; ++i)
        owner.form.onEvent(UIA::EventId::timer, nullptr);
    EXPECT_LT(pane->scrollY, -10) << "repeated from the form's ticks";
    auto release = mouseAt(down.left + 2, down.top + 2, 1, 2);
    EXPECT_TRUE(pane->handleEvent(UIA::EventId::mouseButton, &release));
    EXPECT_EQ(owner.form.captureControl, nullptr);
    // The repeat has to be ended by its timer id. Removing whatever the control had subscribed
    // would take the host's entry 0 along and leave this list empty.
    ASSERT_EQ(owner.form.timerSubscriptions.size(), 1u);
    EXPECT_EQ(owner.form.timerSubscriptions[0].timerId, 0);
    EXPECT_EQ(owner.form.timerSubscriptions[0].control, pane);
}

// A picture of one colour with the given nine-part insets, added to the manager as an entry with them too.
uint32_t insetPicture(PictureManager& pictures, int32_t w, int32_t h, int32_t top, int32_t bottom,
                      int32_t left, int32_t right, uint32_t stretch) {
    auto picture = std::make_unique<UIA::Picture>();
    TESTS::makePicture(*picture, w, h, 0xFF808080, true);
    const uint32_t id = TESTS::addPicture(pictures, std::move(picture), false);
    // at() throws if the id has no entry, where operator[] would quietly add an empty one and hide
    // the mistake.
    auto& entry = *pictures.entries.at(id);
    entry.setInsetTop(top);
    entry.setInsetBottom(bottom);
    entry.setInsetLeft(left);
    entry.setInsetRight(right);
    entry.setStretchVertical((stretch & UIA::PictureProperties::stretchVerticalBit) != 0);
    entry.setStretchHorizontal((stretch & UIA::PictureProperties::stretchHorizontalBit) != 0);
    return id;
}

TEST(ScrollablePaneTest, LoadedPicturesSizeTheCornerAndGiveTheThumbsTheirMinimumLengths) {
    TestPane pane(4000, 3000);
    ResourceManager resources;
    ASSERT_TRUE(resources.open(0, 0));
    PictureManager& pictures = *resources.pictureManager();
    // Tracks stretched along their bar keep their picture's thickness: 16 wide, 10 tall.
    auto& vTrack = pane.parts[ScrollablePane::VerticalTrack].item;
    // The picture id is merely noted on the part for now; the pictures are acquired together by
    // loadPictures() further down.
    vTrack.kind = DETAIL::PanelItem::StretchedPanel;
    vTrack.picture.id =
        insetPicture(pictures, 16, 40, 3, 3, 0, 0, UIA::PictureProperties::stretchVerticalBit);
    auto& hTrack = pane.parts[ScrollablePane::HorizontalTrack].item;
    hTrack.kind = DETAIL::PanelItem::StretchedPanel;
    hTrack.picture.id =
        insetPicture(pictures, 40, 10, 0, 0, 3, 3, UIA::PictureProperties::stretchHorizontalBit);
    auto& vThumb = pane.parts[ScrollablePane::VerticalThumb].item;
    vThumb.picture.id =
        insetPicture(pictures, 12, 30, 9, 8, 0, 0, UIA::PictureProperties::stretchVerticalBit);
    auto& hThumb = pane.parts[ScrollablePane::HorizontalThumb].item;
    hThumb.picture.id =
        insetPicture(pictures, 30, 12, 0, 0, 1, 2, UIA::PictureProperties::stretchHorizontalBit);
    auto& corner = pane.parts[ScrollablePane::Corner].item;
    // The corner's own picture measures 30 by 30 on purpose. The rectangle checked below must
    // follow the tracks, 16 by 10, and not this picture.
    corner.picture.id = insetPicture(pictures, 30, 30, 0, 0, 0, 0, 0);

    pane.loadPictures(&resources);
    // The fixed ends of the vertical thumb are 9 and 8 pixels, together 17. Those of the
    // horizontal one are 1 and 2, and their sum of 3 is raised to the lower limit of 4.
    EXPECT_EQ(pane.minimumThumbHeight, 17) << "the vertical thumb picture's top and bottom insets";
    EXPECT_EQ(pane.minimumThumbWidth, 4) << "at least 4";
    const GP::Rect c = pane.parts[ScrollablePane::Corner].rect;
    EXPECT_EQ(c.right - c.left, 16) << "as wide as the vertical track";
    EXPECT_EQ(c.bottom - c.top, 10) << "as tall as the horizontal track";
    // Content far larger than the view: the vertical thumb is still as long as its fixed ends.
    const GP::Rect t = pane.parts[ScrollablePane::VerticalThumb].rect;
    // By proportion alone the thumb would be under 3 pixels long, as the view shows roughly 90 of
    // 3000, so the length seen here comes from the minimum.
    EXPECT_GE(t.bottom - t.top, 17);
    // The pane is declared before resources and so outlives it. Its references have to be given
    // back here, while the manager that counts them still exists.
    pane.releasePictures(&resources);

    // Without pictures the minimum is 4.
    TestPane plain(4000, 3000);
    plain.loadPictures(&resources);
    EXPECT_EQ(plain.minimumThumbHeight, 4);
    EXPECT_EQ(plain.minimumThumbWidth, 4);
}

} // namespace
} // namespace OV::ZGL
