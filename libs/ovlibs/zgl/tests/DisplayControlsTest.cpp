// Labels, shade areas, level monitors and scopes without a window: the factory's names for them, their
// records, the level monitor's frame arithmetic and the scope's samples row. (What they show on a real
// window is in the xcb tests.)
#include "ControlTestSupport.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/LevelMonitorControl_ZGL.h"
#include "zgl/Core/src/Controls/ScopeControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/ShadeAreaControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"
#include "zgl/Core/src/Init_ZGL.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace OV::ZGL {
namespace {

using TESTS::Bytes;
using TESTS::ReadStream;
using TESTS::WriteStream;

// Builds control records byte by byte, reads them into fresh controls and compares fields, and
// drives attached controls through their setters to check sizes, frames and redraw flags. A record
// starts with the base control's bytes, which this helper writes from a plain Control, followed by
// a version number and that version's fields. Tests append those fields by hand to imitate older
// layouts, while the round trip helper checks the layout written now. Controls that need a picture
// or a samples row are first added to an OwnerForm, whose destructor deletes them.
std::string baseRecord(GP::Rect r = {0, 0, 100, 50}) {
    Control base;
    base.rect = r;
    WriteStream out;
    EXPECT_TRUE(base.writeToResource(out));
    return out.bytes();
}

std::string written(Control& control) {
    WriteStream out;
    EXPECT_TRUE(control.writeToResource(out));
    return out.bytes();
}

// Writes source, reads the bytes into read and writes that again. Comparing the two byte strings
// covers all the written fields at once, so callers check only those they care about. The bytes
// are returned for tests that cut pieces out of them.
template <typename T> std::string roundTrip(T& source, T& read) {
    const std::string bytes = written(source);
    ReadStream in(bytes);
    EXPECT_TRUE(read.readFromResource(in));
    EXPECT_EQ(written(read), bytes);
    return bytes;
}

TEST(DisplayControlsTest, TheFactoryKnowsEveryNameOfTheseControls) {
    if (!controlTypesRegistered()) {
        ASSERT_TRUE(registerControlTypes());
    }
    struct Case {
        const char* name;
        const std::type_info* type; // null: no control
        // Not looked at in rows without a type, as the loop moves on before the layer check.
        uint32_t layer;
    };
    const Case cases[] = {
        {"Label", &typeid(LabelControl), 0},
        {"LevelMonitor", &typeid(LevelMonitorControl), 3},
        {"levelMonitor.dll", &typeid(LevelMonitorControl), 3},
        {"Scope", &typeid(ScopeControl), 3},
        {"scope.dll", &typeid(ScopeControl), 3},
        {"Selector", &typeid(SelectorControl), 3},
        {"selector.dll", &typeid(SelectorControl), 3},
        {"ShadeArea", &typeid(ShadeAreaControl), 4},
        {"Shade Area", &typeid(ShadeAreaControl), 4},
        {"Switch", &typeid(SwitchControl), 3},
        {"switch.dll", &typeid(SwitchControl), 3},
        {"ValueEdit", &typeid(ValueEditControl), 3},
        {"Levelmonitor", nullptr, 0},
        {"Shadearea", nullptr, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Control> control(createControl(c.name));
        if (c.type == nullptr) {
            EXPECT_EQ(control, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(typeid(*control), *c.type) << c.name;
        EXPECT_EQ(control->typeName, c.name);
        // The layer is a default of the class and does not depend on the name used: "ShadeArea"
        // and "Shade Area" both give 4.
        EXPECT_EQ(control->layer, c.layer) << c.name;
    }
    EXPECT_STREQ(LabelControl::typeName(), "Label");
    EXPECT_STREQ(LevelMonitorControl::typeName(), "LevelMonitor");
    EXPECT_STREQ(SwitchControl::typeName(), "Switch");
    EXPECT_STREQ(SelectorControl::typeName(), "Selector");
    EXPECT_STREQ(ValueEditControl::typeName(), "ValueEdit");
}

TEST(DisplayControlsTest, LabelsFitTheirPictureAndKeepTheirRecord) {
    TESTS::OwnerForm owner;
    // The form deletes the label when the owner goes, so the test must not.
    auto* label = new LabelControl;
    label->rect = {10, 10, 200, 30};
    owner.form.addControl(label);
    // Adding the control may have marked it dirty; clearing first means the flags checked next
    // come from setText alone.
    label->clearDirty();
    EXPECT_TRUE(label->setText("Volume"));
    EXPECT_NE(label->dirtyFlags, 0u);
    label->clearDirty();
    EXPECT_FALSE(label->setText("Volume")) << "the same text";
    EXPECT_EQ(label->dirtyFlags, 0u) << "and no redraw";
    EXPECT_EQ(label->rect, (GP::Rect{10, 10, 200, 30})) << "a colour background keeps the size";
    label->setBackgroundKind(DETAIL::PanelItem::PicturePanel);
    // With the picture background chosen, setting the id fits the rectangle to one frame and keeps
    // the top left corner: 10 + 24 = 34 and 10 + 16 = 26.
    label->setPictureId(TESTS::addStrip(owner.pictures(), 24, 16, 45));
    ASSERT_NE(label->picture(), nullptr);
    EXPECT_EQ(label->rect, (GP::Rect{10, 10, 34, 26})) << "sized to one frame of the strip";
    label->clearDirty();
    label->setFrame(3);
    EXPECT_NE(label->dirtyFlags, 0u);
    EXPECT_EQ(label->rect, (GP::Rect{10, 10, 34, 26})) << "a frame does not fit again";
    EXPECT_EQ(label->textFont(), nullptr);

    LabelControl read;
    // After the base record come 4 bytes of version, then the item, then 4 bytes of frame. The
    // slice below therefore starts 4 bytes after the base and is 8 bytes shorter than the rest,
    // which leaves the item alone.
    const std::string bytes = roundTrip(*label, read);
    EXPECT_EQ(read.frame, 3u);
    EXPECT_EQ(read.item.text, "Volume");
    // A version-1 record holds no frame: frame 0.
    const std::string item =
        bytes.substr(baseRecord(label->rect).size() + 4, bytes.size() - baseRecord().size() - 8);
    LabelControl old;
    // A value other than 0, so that the check below shows the reader setting the frame rather than
    // leaving it as it was.
    old.frame = 7;
    ReadStream in(Bytes{}.raw(baseRecord()).u32(1).raw(item).data);
    ASSERT_TRUE(old.readFromResource(in));
    EXPECT_EQ(old.frame, 0u);
    EXPECT_EQ(old.item.text, "Volume");
}

TEST(DisplayControlsTest, ShadeAreasAreTransparentUnlessOpaque) {
    struct Case {
        uint32_t colour;
        bool transparent;
    };
    // Only an alpha byte of 0xFF counts as opaque: 0x80 is transparent, and so is 0x00.
    for (const Case& c : {Case{0x80FF0000, true}, Case{0xFFFF0000, false}, Case{0x00000000, true}}) {
        ShadeAreaControl shade;
        shade.colour = c.colour;
        EXPECT_EQ(shade.isTransparent(), c.transparent) << std::hex << c.colour;
        ShadeAreaControl read;
        roundTrip(shade, read);
        EXPECT_EQ(read.colour, c.colour);
    }
    ShadeAreaControl shade;
    // A version too old to read makes the reader return false, while one that is too new ends the
    // process, as the death test at the end shows.
    ReadStream in(Bytes{}.raw(baseRecord()).u32(0).u32(0xFF00FF00).data);
    EXPECT_FALSE(shade.readFromResource(in)) << "version 0 is no longer read";
}

TEST(DisplayControlsTest, LevelMonitorFramesFollowLevelPeakAndRange) {
    TESTS::OwnerForm owner;
    auto* meter = new LevelMonitorControl;
    // Picture and peak frames are set as plain fields before the control has a form; adding it
    // then works out the split, 76 - 31 = 45 level frames.
    meter->picture.id = TESTS::addStrip(owner.pictures(), 8, 40, 76);
    meter->peakFrames = 31;
    meter->rect = {5, 5, 6, 6};
    owner.form.addControl(meter);
    EXPECT_EQ(meter->levelFrames, 45u);
    EXPECT_EQ(meter->peakFrames, 31u);
    // One frame is 8 by 40, so the right edge is 5 + 8 = 13 and the bottom 5 + 40 = 45, whatever
    // size was set before.
    EXPECT_EQ(meter->rect, (GP::Rect{5, 5, 13, 45})) << "the size of one frame";
    struct Step {
        const char* name;
        void (LevelMonitorControl::*set)(uint32_t);
        uint32_t value;
        uint32_t levelFrame, peakFrame;
        bool redraw;
    };
    // The steps build on each other, so their order matters. The numbers fit value × frames /
    // range, truncated and held at the last frame: 128 × 45 / 255 = 22.6 gives 22, and so does 129
    // (22.8), hence no redraw. The level of 1000 is kept as given: with range 510 it still shows
    // frame 44, where a level cut to 255 would show 22. Range 0 gives frame 0 for both parts.
    const Step steps[] = {
        {"level 255", &LevelMonitorControl::setLevel, 255, 44, 0, true},
        {"level 128", &LevelMonitorControl::setLevel, 128, 22, 0, true},
        {"level 129 keeps the frame", &LevelMonitorControl::setLevel, 129, 22, 0, false},
        {"peak 255", &LevelMonitorControl::setPeak, 255, 22, 30, true},
        {"level above the range", &LevelMonitorControl::setLevel, 1000, 44, 30, true},
        {"range 510", &LevelMonitorControl::setRange, 510, 44, 15, true},
        {"range 0 shows the first frames", &LevelMonitorControl::setRange, 0, 0, 0, true},
        {"back to 255", &LevelMonitorControl::setRange, 255, 44, 30, true},
    };
    for (const Step& s : steps) {
        // Cleared in every turn, so that the redraw flag belongs to this step alone.
        meter->clearDirty();
        (meter->*s.set)(s.value);
        EXPECT_EQ(meter->levelFrame, s.levelFrame) << s.name;
        EXPECT_EQ(meter->peakFrame, s.peakFrame) << s.name;
        EXPECT_EQ(meter->dirtyFlags != 0, s.redraw) << s.name;
    }
    // 46 level frames: level 254 is frame 45, level 5 frame 0 (products truncate).
    meter->setPeakFrames(30);
    // 76 - 30 = 46. Then 254 × 46 / 255 = 45.8 gives frame 45, and 5 × 46 / 255 = 0.9 gives frame
    // 0.
    EXPECT_EQ(meter->levelFrames, 46u);
    meter->setLevel(254);
    EXPECT_EQ(meter->levelFrame, 45u);
    meter->setLevel(5);
    EXPECT_EQ(meter->levelFrame, 0u);
    // More peak frames than the strip holds: only peak frames.
    meter->setPeakFrames(200);
    // 200 is held at the strip's 76 frames, so the unsigned remainder is 0 and does not wrap.
    EXPECT_EQ(meter->peakFrames, 76u);
    EXPECT_EQ(meter->levelFrames, 0u);

    LevelMonitorControl read;
    roundTrip(*meter, read);
    EXPECT_EQ(read.picture.id, meter->picture.id);
    EXPECT_EQ(read.peakFrames, 76u);
}

TEST(DisplayControlsTest, LevelMonitorRecordsOfBothLayouts) {
    // Version 2 has eight words after the version. The 9s fill the places whose values the test
    // does not check; the picture id is a plain word, and the peak frames come before the range.
    LevelMonitorControl v2;
    ReadStream in2(
        Bytes{}.raw(baseRecord()).u32(2).u32(9).u32(77).u32(9).u32(9).u32(9).u32(31).u32(200).u32(9).data);
    ASSERT_TRUE(v2.readFromResource(in2));
    EXPECT_EQ(v2.picture.id, 77u);
    EXPECT_EQ(v2.peakFrames, 31u);
    EXPECT_EQ(v2.range, 200u);
    LevelMonitorControl v3;
    // Version 3 stores the picture as a reference and swaps the last two: range first, then peak
    // frames.
    ReadStream in3(Bytes{}.raw(baseRecord()).u32(3).ref(78).u32(255).u32(0).data);
    ASSERT_TRUE(v3.readFromResource(in3));
    EXPECT_EQ(v3.picture.id, 78u);
    EXPECT_EQ(v3.peakFrames, 0u);
    EXPECT_EQ(v3.range, 255u);
    for (uint32_t version : {0u, 1u}) {
        LevelMonitorControl old;
        ReadStream in(Bytes{}.raw(baseRecord()).u32(version).ref(78).u32(255).u32(0).data);
        EXPECT_FALSE(old.readFromResource(in)) << version;
    }
}

TEST(DisplayControlsTest, ScopeRecordsOfEveryLayout) {
    struct Case {
        const char* name;
        std::string fields;
        uint32_t trace, second, mode, kind;
    };
    const std::string panel = Bytes{}.u32(1).u32(1).u32(0xFF102030).ref(0).data;
    // How older layouts map to today's fields: version 2 has one colour, which serves both traces;
    // version 3 leaves the second colour white and holds a byte instead of a mode, where 7 reads
    // as mode 1; version 4 holds both colours and the mode as whole words.
    const Case cases[] = {
        {"1: the defaults", Bytes{}.u32(1).data, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0},
        {"2: one colour", Bytes{}.u32(2).u32(0xFF00FF00).data, 0xFF00FF00, 0xFF00FF00, 0, 0},
        {"3: bars", Bytes{}.u32(3).u32(0xFF00FF00).u8(7).raw(panel).data, 0xFF00FF00, 0xFFFFFFFF, 1, 1},
        {"4", Bytes{}.u32(4).u32(0xFF00FF00).u32(0xFF0000FF).u32(3).raw(panel).data, 0xFF00FF00, 0xFF0000FF,
         3, 1},
    };
    for (const Case& c : cases) {
        ScopeControl scope;
        // Set to a kind that no row expects, so a reader that leaves the background alone is
        // caught. Versions 1 and 2 hold no panel and must still bring the kind back to 0.
        scope.background.kind = 2;
        ReadStream in(baseRecord() + c.fields);
        ASSERT_TRUE(scope.readFromResource(in)) << c.name;
        EXPECT_EQ(scope.traceColour, c.trace) << c.name;
        EXPECT_EQ(scope.secondColour, c.second) << c.name;
        EXPECT_EQ(scope.mode, c.mode) << c.name;
        EXPECT_EQ(scope.background.kind, c.kind) << c.name;
        ScopeControl read;
        roundTrip(scope, read);
    }
    ScopeControl scope;
    ReadStream in(Bytes{}.raw(baseRecord()).u32(0).data);
    EXPECT_FALSE(scope.readFromResource(in));
}

TEST(DisplayControlsTest, TheScopeRowFollowsTheWidth) {
    TESTS::OwnerForm owner(400, 100);
    auto* scope = new ScopeControl;
    scope->rect = {10, 10, 13, 61};
    EXPECT_TRUE(scope->samples().empty()) << "nothing before attaching";
    owner.form.addControl(scope);
    // One sample for each column: 13 - 10 = 3. They start at the middle of the height, 51 / 2 =
    // 25.
    ASSERT_EQ(scope->samples().size(), 3u);
    EXPECT_EQ(scope->samples()[0], 25) << "half of 51, truncated";
    scope->setRect({10, 10, 310, 61});
    // Taken after the resize, since the row before it had 3 samples; the new one has 310 - 10 =
    // 300.
    const std::span<int32_t> row = scope->samples();
    ASSERT_EQ(row.size(), 300u);
    // The values run from -10 to 59 while the scope is 51 rows high, so samples lie beyond both
    // its top and its bottom edge.
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = static_cast<int32_t>(i % 70) - 10;
    UIA::Picture picture;
    picture.resize(400, 100, false);
    picture.fill(0xFF000000);
    for (uint32_t mode : {0u, 1u, 2u, 3u}) {
        scope->mode = mode;
        // The region covers the whole picture, so it does not keep the drawing within the scope's
        // bounds; the scope has to do that itself.
        GP::Region all;
        setRegionToRect(all, {0, 0, 400, 100});
        scope->paint(picture, all);
    }
    int outside = 0;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 400; ++x)
            if ((y < 10 || y >= 61 || x < 10 || x >= 310) && *picture.pixelAt(x, y) != 0xFF000000u) ++outside;
    EXPECT_EQ(outside, 0) << "every mode draws inside the scope only";
    // A width of 0 empties the row, yet hasSamples stays true, so it does not tell whether there
    // is anything to index.
    scope->setRect({10, 10, 10, 61});
    EXPECT_TRUE(scope->samples().empty());
    EXPECT_TRUE(scope->hasSamples());
}

TEST(DisplayControlsDeathTest, NewerRecordsEndTheProcess) {
    struct Case {
        const char* message;
        // A maker rather than a control, so that the control is created inside the process that is
        // expected to end.
        std::function<Control*()> make;
        uint32_t version;
    };
    const Case cases[] = {
        {"Invalid Label control resource version!", [] { return new LabelControl; }, 3},
        {"Invalid ShadeArea control resource version!", [] { return new ShadeAreaControl; }, 2},
        {"Invalid LevelMonitor control resource version!", [] { return new LevelMonitorControl; }, 4},
        {"Invalid Scope control resource version!", [] { return new ScopeControl; }, 5},
    };
    for (const Case& c : cases) {
        // The statement runs in a child process, which must exit with code 1 and print the message
        // to stderr. Scope version 5 ends it where version 4 still reads.
        EXPECT_EXIT(
            {
                std::unique_ptr<Control> control(c.make());
                ReadStream in(Bytes{}.raw(baseRecord()).u32(c.version).u32(0).u32(0).u32(0).data);
                control->readFromResource(in);
            },
            ::testing::ExitedWithCode(1), c.message);
    }
}

} // namespace
} // namespace OV::ZGL
