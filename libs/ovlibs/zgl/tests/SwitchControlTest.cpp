// Switches without a window: the record in every layout, the states a strip holds, and presses that
// cannot capture the mouse. (Clicks, frames and links on a real window are in the xcb tests.)
#include "ControlTestSupport.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <gtest/gtest.h>

namespace OV::ZGL {
namespace {

using TESTS::Bytes;
using TESTS::Note;
using TESTS::ReadStream;
using TESTS::RecordingListener;
using TESTS::WriteStream;

// These are the three events of a complete press, in the order they are sent: began, changed,
// ended.
constexpr uint32_t changed = ControlEvent::changed, began = ControlEvent::focusMoved,
                   ended = ControlEvent::editEnded;

// The base record every control entry starts with.
std::string baseRecord(GP::Rect r = {4, 5, 44, 25}) {
    // A plain Control writes just the part common to all controls, so hand-made switch fields can
    // be appended to it. The default rectangle is 40 by 20.
    Control base;
    base.rect = r;
    WriteStream out;
    EXPECT_TRUE(base.writeToResource(out));
    return out.bytes();
}

// Comparing two switches through their written bytes covers every field the record stores,
// including those a test does not check by name.
std::string written(SwitchControl& control) {
    WriteStream out;
    EXPECT_TRUE(control.writeToResource(out));
    return out.bytes();
}

TEST(SwitchControlTest, TheNewestRecordRoundTripsByteForByte) {
    SwitchControl source;
    source.rect = {3, 4, 63, 24};
    source.pressedTextOffsetX = 2;
    source.pressedTextOffsetY = -3;
    source.item.kind = 2;
    source.item.picture.id = 812;
    source.item.setText("Play");
    source.item.marginLeft = 6;
    source.value = 3;
    source.toggle = false;
    source.hoverFrames = true;
    source.pushFrames = true;
    source.disabledFrame = true;
    source.leftButtonOnly = false;
    source.mode = SwitchControl::ClickOnRelease;
    source.repeatPeriod = 2;
    source.repeatDelay = 5;
    source.doubleClickAsPress = false;
    source.link = "https://example.com/halvion";
    const std::string bytes = written(source);
    const std::string base = baseRecord(source.rect);
    // substr throws when its start lies past the end, so the length is checked before the slices
    // below.
    ASSERT_GT(bytes.size(), base.size() + 4);
    EXPECT_EQ(bytes.substr(0, base.size()), base);
    EXPECT_EQ(bytes.substr(base.size(), 12), Bytes{}.u32(11).i32(2).i32(-3).data) << "version, then offsets";
    // The link is the last field: 4 bytes for its length and 27 for its characters make 31.
    EXPECT_EQ(bytes.substr(bytes.size() - 31), Bytes{}.text("https://example.com/halvion").data);

    SwitchControl read;
    ReadStream in(bytes);
    ASSERT_TRUE(read.readFromResource(in));
    EXPECT_EQ(written(read), bytes);
    EXPECT_EQ(read.item.text, "Play");
    EXPECT_EQ(read.item.picture.id, 812u);
    EXPECT_EQ(read.mode, SwitchControl::ClickOnRelease);
    EXPECT_EQ(read.link, source.link);
}

// The fields of one switch in the layouts of versions 5 to 8.
std::string olderRecord(uint32_t version) {
    Bytes b;
    b.raw(baseRecord()).u32(version);
    // Version 5 has one extra word in front of the fields that version 6 starts with. Its odd
    // value would show up if the reader took it for the value or the picture id.
    if (version == 5) b.u32(0xDEADBEEF);
    b.u32(1).u32(812); // value, picture id
    // Up to version 6 the flags are whole 32-bit words, and there is no flag for double clicks;
    // the test expects such switches to have it turned on. The 9s fill words that the reader must
    // step over.
    if (version <= 6) {
        b.u32(9).u32(9).u32(9).u32(9);
        b.u32(0).u32(0).u32(1).u32(1).u32(9).u32(0); // toggle, hover, push, disabled, skipped, left only
        b.u32(4).u32(2).u32(3);                      // mode, period, delay
        return b.data;
    }
    // Version 7 differs from version 8 only by these 13 skipped bytes and one more after the four
    // flags.
    if (version == 7) b.u32(9).u32(9).u32(9).u8(9);
    b.u8(0).u8(0).u8(1).u8(1);
    if (version == 7) b.u8(9);
    b.u8(0).u32(4).u32(2).u32(3).u8(1); // left only, mode, period, delay, double click as press
    return b.data;
}

TEST(SwitchControlTest, OlderLayoutsGiveTheSameSwitch) {
    // The first version in the list, 6, fills this in, and the others are compared with it.
    std::string expected;
    for (uint32_t version : {6u, 5u, 7u, 8u}) {
        SwitchControl control;
        ReadStream in(olderRecord(version));
        ASSERT_TRUE(control.readFromResource(in)) << version;
        // These layouts store only a picture id and no panel kind, so the reader has to choose the
        // picture kind itself.
        EXPECT_EQ(control.item.kind, DETAIL::PanelItem::PicturePanel) << version;
        EXPECT_EQ(control.item.picture.id, 812u) << version;
        EXPECT_EQ(control.value, 1u) << version;
        EXPECT_FALSE(control.toggle) << version;
        EXPECT_TRUE(control.pushFrames && control.disabledFrame && !control.hoverFrames) << version;
        EXPECT_FALSE(control.leftButtonOnly) << version;
        EXPECT_EQ(control.mode, 4u) << version;
        EXPECT_EQ(control.repeatPeriod, 2u) << version;
        EXPECT_EQ(control.repeatDelay, 3u) << version;
        EXPECT_TRUE(control.doubleClickAsPress) << version;
        // Version 5's extra leading word is skipped: it gives the version-6 switch exactly.
        if (expected.empty())
            expected = written(control);
        else
            EXPECT_EQ(written(control), expected) << version;
    }
}

TEST(SwitchControlTest, RecordsThatAreNoLongerReadOrCutShortFail) {
    for (uint32_t version : {0u, 1u, 2u, 3u, 4u}) {
        SwitchControl control;
        // Two more words follow the version, so the read has to be refused because of the version
        // and not because the stream ends right after it.
        ReadStream in(Bytes{}.raw(baseRecord()).u32(version).u32(0).u32(0).data);
        EXPECT_FALSE(control.readFromResource(in)) << version;
    }
    SwitchControl full;
    full.link = "https://example.com";
    const std::string bytes = written(full);
    // The cuts fall in three places: in the last character of the link; 20 bytes before the end,
    // which takes its 19 characters and one byte of their length; and in the middle of the version
    // word.
    for (size_t cut : {bytes.size() - 1, bytes.size() - 20, baseRecord().size() + 2}) {
        SwitchControl control;
        ReadStream in(bytes.substr(0, cut));
        EXPECT_FALSE(control.readFromResource(in)) << cut;
    }
}

TEST(SwitchControlDeathTest, ANewerRecordEndsTheProcess) {
    // 12 is one above the version that the writer produces. The block runs in a child process,
    // where the exit code and the message can be checked.
    EXPECT_EXIT(
        {
            SwitchControl control;
            ReadStream in(Bytes{}.raw(baseRecord()).u32(12).data);
            control.readFromResource(in);
        },
        ::testing::ExitedWithCode(1), "Invalid Switch control resource version!");
}

TEST(SwitchControlTest, StatesFollowTheStripAndItsFrameSets) {
    struct Case {
        uint32_t frames;
        bool push, hover, disabled;
        uint32_t states;
    };
    // The expected counts follow from taking off one frame if there is a disabled frame, then
    // dividing by one set plus one each for push and hover. 10 frames with everything on give
    // (10-1)/3 = 3; 4 frames with push and disabled give 3/2, rounded down to 1. A single frame
    // still counts as one state.
    const Case cases[] = {
        {7, true, false, true, 3}, {1, true, true, true, 1},  {2, false, false, false, 2},
        {9, true, true, false, 3}, {10, true, true, true, 3}, {4, true, false, true, 1},
    };
    for (const Case& c : cases) {
        TESTS::OwnerForm owner;
        auto* control = new SwitchControl;
        control->pushFrames = c.push;
        control->hoverFrames = c.hover;
        control->disabledFrame = c.disabled;
        control->item.kind = DETAIL::PanelItem::PicturePanel;
        control->item.picture.id = TESTS::addStrip(owner.pictures(), 30, 12, c.frames);
        // The control starts at 10 by 10 and takes the frame's 30 by 12 once it is in the form,
        // keeping its top-left corner.
        control->rect = {10, 10, 20, 20};
        owner.form.addControl(control);
        EXPECT_EQ(control->stateCount, c.states) << c.frames;
        EXPECT_EQ(control->rect, (GP::Rect{10, 10, 40, 22})) << "sized to one frame";
        control->clearOwner();
        EXPECT_EQ(control->stateCount, 1u) << "without its picture";
    }
}

// Keeps a press that could not capture the mouse until its release, as button menus do.
struct KeepingSwitch : SwitchControl {
    // Returning false leaves the press open when capture fails, so the release has to end it.
    bool endsPressWithoutCapture() override { return false; }
};

TEST(SwitchControlTest, PressesThatCannotCaptureEndAtOnce) {
    struct Case {
        const char* name;
        int32_t button, action;
        bool doubleClickAsPress;
        bool result;
        std::vector<Note> notes;
        uint32_t value;
    };
    // The last number of a note is the new value for a changed event and -1 for the other two.
    const std::vector<Note> wholeClick{{began, 1000, -1}, {changed, 1000, 1}, {ended, 1000, -1}};
    const Case cases[] = {
        {"a left press ends at once", 1, 1, true, true, wholeClick, 1},
        {"a right press with left only", 2, 1, true, false, {}, 0},
        {"a double click as a press", 1, 3, true, true, wholeClick, 1},
        {"a double click that is no press", 1, 3, false, false, {}, 0},
        {"a release without a press", 1, 2, true, false, {}, 0},
    };
    for (const Case& c : cases) {
        // This switch has no owner form, so there is nothing to capture the mouse through and a
        // press has to begin, change and end within one call.
        SwitchControl control;
        RecordingListener listener;
        control.addListener(&listener);
        control.setDoubleClickAsPress(c.doubleClickAsPress);
        UIA::MouseEventData m = TESTS::mouseAt(1, 1, c.button, c.action);
        EXPECT_EQ(control.handleEvent(UIA::EventId::mouseButton, &m), c.result) << c.name;
        EXPECT_EQ(listener.notes, c.notes) << c.name;
        EXPECT_EQ(control.value, c.value) << c.name;
        EXPECT_FALSE(control.mousePressed) << c.name;
        // Each begin must be matched by an end; a depth left above 0 would mean that the switch
        // still counts as being edited.
        EXPECT_EQ(control.editDepth, 0) << c.name;
    }

    // A double click that follows the press it belongs to (as Qt sends it) is not pressed a second time.
    KeepingSwitch second;
    // A momentary switch goes to 1 on the press and back to 0 on the release. That makes four
    // notes, and a double click handled as another press would add more.
    second.setMode(SwitchControl::Momentary);
    second.setPushFrames(true);
    RecordingListener heard;
    second.addListener(&heard);
    UIA::MouseEventData down = TESTS::mouseAt(1, 1), twice = TESTS::mouseAt(1, 1, 1, 3),
                        up = TESTS::mouseAt(1, 1, 1, 2);
    second.handleEvent(UIA::EventId::mouseButton, &down);
    // The double click is reported as handled although it sends nothing.
    EXPECT_TRUE(second.handleEvent(UIA::EventId::mouseButton, &twice));
    second.handleEvent(UIA::EventId::mouseButton, &up);
    EXPECT_EQ(
        heard.notes,
        (std::vector<Note>{{began, 1000, -1}, {changed, 1000, 1}, {changed, 1000, 0}, {ended, 1000, -1}}));
    EXPECT_EQ(second.value, 0u);

    // A switch that keeps presses without capture (as button menus do) ends them at the release.
    KeepingSwitch keeping;
    RecordingListener listener;
    keeping.addListener(&listener);
    UIA::MouseEventData press = TESTS::mouseAt(1, 1), release = TESTS::mouseAt(1, 1, 1, 2);
    keeping.handleEvent(UIA::EventId::mouseButton, &press);
    // The press outlives the call that started it, unlike in the cases above where the flag is
    // already false when handleEvent returns.
    EXPECT_TRUE(keeping.mousePressed);
    keeping.handleEvent(UIA::EventId::mouseButton, &release);
    // The value changes once, on the press; in this mode the release only ends the edit.
    EXPECT_EQ(listener.notes, (std::vector<Note>{{began, 1000, -1}, {changed, 1000, 1}, {ended, 1000, -1}}));
}

} // namespace
} // namespace OV::ZGL
