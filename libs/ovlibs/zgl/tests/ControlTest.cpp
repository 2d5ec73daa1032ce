// The control base as far as forms rely on it: the base record of every version, the factory's
// first-match lookup, layers, invalidation and the listener walk.
#include "FormTestSupport.h"

#include <gtest/gtest.h>

#include "zgl/Core/src/Init_ZGL.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace OV::ZGL {
namespace {

using TESTS::Bytes;
using TESTS::ReadStream;
using TESTS::TestControl;
using TESTS::WriteStream;

// Table-driven cases run the control base alone and inside forms. Records are assembled byte by
// byte and read through a ReadStream, or written and compared; the other tests watch dirty flags,
// owner regions and listener calls after each change. The type registry belongs to the whole
// process and is shared by the tests, so they register through helpers that act once, and the test
// that empties it runs in a child process. A reader reports a short record by returning false but
// ends the process on a newer version.
TEST(ControlTest, BaseRecordOfEveryVersion) {
    struct Case {
        uint32_t version;
        Bytes fields;
        bool transparent;
        uint32_t sizing;
        GP::Rect rect;
        uint32_t layer;
        const char* hint;
    };
    const GP::Rect unchanged{1, 1, 2, 2};
    // The older records, up to version 5, begin with a length byte and a text. The reader has to
    // step over it to find the fields behind it.
    auto text = [](Bytes b) { return b.u8(3).raw("abc"); };
    // Up to version 5 no rectangle is stored, so the preset one must survive. In versions 3 to 5
    // the second number after the text decides transparency: 0 gives false, and the 2 in version 5
    // gives true. Version 5 adds the sizing flags, 0x21. Versions 6 and 7 hold rectangle,
    // transparency byte, sizing flags and layer in that order, and version 7 ends with the hint
    // text.
    const Case cases[] = {
        {0, text({}).u32(9), true, 0, unchanged, 3, ""},
        {2, text({}).u32(9).u32(9), true, 0, unchanged, 3, ""},
        {3, text({}).u32(9).u32(0).u32(9), false, 0, unchanged, 3, ""},
        {4, text({}).u32(9).u32(0), false, 0, unchanged, 3, ""},
        {5, text({}).u32(9).u32(2).u32(0x21), true, 0x21, unchanged, 3, ""},
        {6, Bytes{}.i32(-4).i32(5).i32(60).i32(70).u8(0).u32(3).u32(12), false, 3, {-4, 5, 60, 70}, 12, ""},
        {7,
         Bytes{}.i32(0).i32(0).i32(8).i32(9).u8(1).u32(0).u32(2).text("Tip"),
         true,
         0,
         {0, 0, 8, 9},
         2,
         "Tip"},
    };
    for (const Case& c : cases) {
        Bytes b;
        b.u32(c.version).raw(c.fields.data);
        ReadStream s(b.data);
        TestControl control;
        control.rect = unchanged;
        // 77 appears in no record, so a sizing of 0 shows that the reader resets the flags even
        // when the version does not store them.
        control.sizingFlags = 77;
        EXPECT_TRUE(control.readFromResource(s)) << c.version;
        EXPECT_TRUE(s.isAtEnd()) << c.version << ": the record is consumed exactly";
        EXPECT_EQ(control.transparent, c.transparent) << c.version;
        EXPECT_EQ(control.sizingFlags, c.sizing) << c.version;
        EXPECT_EQ(control.rect, c.rect) << c.version;
        EXPECT_EQ(control.layer, c.layer) << c.version;
        EXPECT_EQ(control.hintText, c.hint);
        // One byte less must fail in every version, which also shows that the last field is really
        // read.
        ReadStream cut(b.data.substr(0, b.data.size() - 1));
        TestControl shortRecord;
        EXPECT_FALSE(shortRecord.readFromResource(cut)) << c.version;
    }
}

TEST(ControlTest, BaseRecordIsWrittenInTheCurrentLayout) {
    TestControl written;
    written.rect = {-1, 0, 8, 9};
    written.transparent = true;
    written.sizingFlags = 0x12;
    written.layer = 2;
    written.hintText = "Tip";
    WriteStream out;
    ASSERT_TRUE(written.writeToResource(out));
    // Compares with literal bytes, because a round trip would not notice the writer and reader
    // changing their layout together.
    EXPECT_EQ(out.bytes(),
              Bytes{}.u32(7).i32(-1).i32(0).i32(8).i32(9).u8(1).u32(0x12).u32(2).text("Tip").data);
}

TEST(ControlDeathTest, ANewerBaseRecordEndsTheProcess) {
    Bytes b;
    // 8 is one above the version the writer stores. The fields after it are there so that the
    // version, not a short record, is what stops the read.
    b.u32(8).i32(0).i32(0).i32(1).i32(1);
    ReadStream s(b.data);
    TestControl control;
    EXPECT_EXIT(control.readFromResource(s), ::testing::ExitedWithCode(1),
                "Invalid Control resource version!");
}

TEST(ControlTest, FactoryTakesTheFirstEntryOfExactlyTheName) {
    TestControl::registerOnce();
    // This entry stays in the registry for the rest of the process. It does no harm as long as the
    // real one was registered before it, hence the order of these two lines.
    registerControlType("TestControl", [] { return static_cast<Control*>(nullptr); });
    std::unique_ptr<Control> c(createControl("TestControl"));
    ASSERT_NE(c, nullptr) << "the first registration wins";
    EXPECT_EQ(c->typeName, "TestControl");
    std::unique_ptr<Control> other(createControl("OtherControl"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->typeName, "OtherControl") << "the name it was created by";
    // Wrong case, a trailing space, an empty name and a mere prefix: the lookup compares whole
    // names exactly.
    for (const char* name : {"testcontrol", "TestControl ", "", "Other"})
        EXPECT_EQ(createControl(name), nullptr) << name;
}

TEST(ControlTest, LayersInvalidationAndListeners) {
    TestControl c;
    struct LayerCase {
        uint32_t in, out;
    };
    // Layers up to 7 are kept, and larger ones become 6 rather than 7: 9 gives 6, while 7 stays 7.
    for (const LayerCase& k : {LayerCase{9, 6}, LayerCase{0xFFFFFFFF, 6}, LayerCase{7, 7}, LayerCase{0, 0}}) {
        c.setLayer(k.in);
        EXPECT_EQ(c.layer, k.out) << k.in;
    }
    // Zero stands for everything and sets all 16 flags. They are cleared before the next call,
    // since 0xFFFF already contains the 4 tested there.
    c.invalidate(0);
    EXPECT_EQ(c.dirtyFlags, 0xFFFFu);
    c.clearDirty();
    c.invalidate(4);
    EXPECT_EQ(c.takeDirtyFlags(), 4u);
    EXPECT_EQ(c.dirtyFlags, 0u);

    struct Listener : ControlListener {
        bool answer = true;
        int calls = 0;
        std::function<void()> onCall;
        bool onControlEvent(uint32_t, uint32_t, ControlEventData*) override {
            ++calls;
            if (onCall) onCall();
            return answer;
        }
    } first, second, late;
    c.addListener(&first);
    c.addListener(&second);
    // With true as the last argument the walk stops at the first listener that answers true, so
    // one call is made in all. With false, below, the second listener is reached as well.
    EXPECT_TRUE(c.notifyListeners(ControlEvent::changed, nullptr, true));
    EXPECT_EQ(first.calls + second.calls, 1);
    EXPECT_TRUE(c.notifyListeners(ControlEvent::changed, nullptr, false));
    EXPECT_EQ(second.calls, 1);
    // A listener that removes itself and adds two more: no access past the end, and no more calls than
    // listeners at the start.
    first.onCall = [&] {
        c.removeListener(&first);
        c.addListener(&late);
        c.addListener(&late);
    };
    const int before = first.calls + second.calls + late.calls;
    c.notifyListeners(ControlEvent::changed, nullptr, false);
    EXPECT_EQ(first.calls + second.calls + late.calls - before, 2);
    // The callback removed "first" and added "late" twice. Each call takes out one registration,
    // so the third finds none, and "second" is the one left.
    c.removeListener(&late);
    c.removeListener(&late);
    c.removeListener(&late);
    EXPECT_EQ(c.listeners.size(), 1u) << "removing an absent listener does nothing";
}

// Records which notifications reach it.
struct RecordingListener : ControlListener {
    std::vector<uint32_t> events;
    std::vector<int32_t> codes;
    bool answer = false;
    bool onControlEvent(uint32_t, uint32_t eventId, ControlEventData* data) override {
        events.push_back(eventId);
        // -1 marks missing data. The code 5 expected at the end therefore also proves that the
        // control supplies data of its own when the caller passes null.
        codes.push_back(data != nullptr ? data->code : -1);
        return answer;
    }
    size_t count(uint32_t eventId) const {
        return static_cast<size_t>(std::count(events.begin(), events.end(), eventId));
    }
};

TEST(ControlTest, EditGesturesNotifyOnlyTheOutermostBeginAndEnd) {
    enum Op { Begin, End, EndAll };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        size_t began, ended;
        int32_t depth;
    };
    // Nested begins are counted in editDepth. Begin, Begin, End goes 1, 2, 1 and announces no end;
    // EndAll drops from 2 to 0 with a single notification, and further ends at 0 are ignored.
    const Case cases[] = {
        {"end without begin", {End, EndAll}, 0, 0, 0},
        {"two begins, two ends", {Begin, Begin, End, End}, 1, 1, 0},
        {"two begins, one end", {Begin, Begin, End}, 1, 0, 1},
        {"two begins, end all, then more ends", {Begin, Begin, EndAll, End, EndAll}, 1, 1, 0},
        {"a second gesture after the first", {Begin, End, Begin, EndAll}, 2, 2, 0},
    };
    for (const Case& c : cases) {
        TestControl control;
        RecordingListener first, second;
        // The first listener answers true, which must not keep the notification from the second.
        first.answer = true;
        control.addListener(&first);
        control.addListener(&second);
        int32_t code = 10;
        for (Op op : c.ops) {
            if (op == Begin) control.beginEdit(code, nullptr);
            if (op == End) control.endEdit(code, nullptr);
            if (op == EndAll) control.endAllEdits(code, nullptr);
            ++code;
        }
        for (const RecordingListener* l : {&first, &second}) {
            // The start of a gesture is announced as focusMoved, so that is the event to count.
            EXPECT_EQ(l->count(ControlEvent::focusMoved), c.began) << c.name << ": every listener hears it";
            EXPECT_EQ(l->count(ControlEvent::editEnded), c.ended) << c.name;
        }
        EXPECT_EQ(control.editDepth, c.depth) << c.name;
    }
    TestControl control;
    RecordingListener taker;
    taker.answer = true;
    control.addListener(&taker);
    EXPECT_FALSE(control.endAllEdits(5, nullptr)) << "nothing open";
    control.beginEdit(1, nullptr);
    EXPECT_TRUE(control.endAllEdits(5, nullptr)) << "the listeners' answer";
    EXPECT_EQ(taker.codes.back(), 5) << "the caller's code";
}

TEST(ControlTest, MovingAndHidingDirtyTheUncoveredArea) {
    struct Case {
        const char* name;
        GP::Rect to;
        bool hide;
        GP::Rect ownerDirty; // empty: nothing added to the owner
    };
    // The owner has to repaint just what the control no longer covers. Moving from 0..10 to 5..15
    // frees the strip 0..5; growing to a height of 12 still covers the old area and frees nothing;
    // hiding frees the whole rectangle.
    const Case cases[] = {
        {"moved right by 5", {5, 0, 15, 10}, false, {0, 0, 5, 10}},
        {"same rectangle", {0, 0, 10, 10}, false, {}},
        {"moved inside itself", {0, 0, 10, 12}, false, {}},
        {"hidden", {0, 0, 10, 10}, true, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        Form form;
        form.setSize(40, 30);
        auto* control = new TestControl(1, {0, 0, 10, 10});
        form.addControl(control);
        form.open();
        // Adding the control and opening the form may leave dirt of their own, so both sides are
        // cleared before the change under test.
        form.clearDirty();
        control->clearDirty();
        control->setRect(c.to);
        if (c.hide) control->setVisible(false);
        GP::Region out;
        const bool any = form.dirtyRegion.getBounds().isEmpty() == false;
        EXPECT_EQ(any, !c.ownerDirty.isEmpty()) << c.name;
        if (any) {
            // Compares the covered pixels on the form's 40 by 30 grid, so it does not matter how a
            // region divides the same area into rectangles.
            EXPECT_EQ(TESTS::rasterize(form.dirtyRegion, 40, 30), [&] {
                GP::Region expected;
                setRegionToRect(expected, c.ownerDirty);
                return TESTS::rasterize(expected, 40, 30);
            }()) << c.name;
        }
        // The hidden control has not moved, so its own flags stay 0 and the owner alone is dirty.
        const bool moved = !(c.to == GP::Rect{0, 0, 10, 10});
        EXPECT_EQ(control->dirtyFlags, moved ? 0xFFFFu : 0u) << c.name << ": a moved control redraws itself";
        (void)out;
    }
}

// The library's own control types, registered once for this test program (other suites may have).
void registerLibraryTypesOnce() {
    // A second registration would end the process, so the check comes first and the short-circuit
    // skips the call when another suite has registered the types.
    static const bool done = controlTypesRegistered() || registerControlTypes();
    ASSERT_TRUE(done);
}

TEST(ControlTest, LibraryTypesAndApplicationClasses) {
    registerLibraryTypesOnce();
    // A failed ASSERT in the helper leaves just the helper, so the test has to check again before
    // it goes on.
    ASSERT_TRUE(controlTypesRegistered());
    struct Case {
        const char* name;
        const char* typeName; // null: no control
    };
    const Case cases[] = {
        {"Generic", "Generic"}, {"generic", nullptr},  {"TreeView", nullptr},
        {"switch", nullptr},    {"Generic ", nullptr},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Control> control(createControl(c.name));
        if (c.typeName == nullptr) {
            EXPECT_EQ(control, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->typeName, c.typeName);
        EXPECT_NE(dynamic_cast<GenericControl*>(control.get()), nullptr) << c.name;
    }
}

// A control record as a form holds it: class name, type name, base record.
TEST(ControlTest, FormRecordsTakeTheClassNameFirst) {
    registerLibraryTypesOnce();
    TestControl::registerOnce();
    struct Case {
        const char* type;
        const char* className;
        const char* typeName; // of the created control
        const char* kept;     // className afterwards
        bool test;            // an application TestControl rather than a generic one
    };
    // The class name is tried first. If it is unknown or empty, the type name decides, and the
    // class name is kept, so "NoSuchClass" gives a Generic control that still carries that name.
    const Case cases[] = {
        {"Generic", "TestControl", "TestControl", "TestControl", true},
        {"Generic", "NoSuchClass", "Generic", "NoSuchClass", false},
        {"Generic", "", "Generic", "", false},
    };
    for (const Case& c : cases) {
        WriteStream out;
        Form source;
        source.setSize(50, 40);
        Control* control = createControl(c.type);
        control->className = c.className;
        control->id = 4;
        control->rect = {1, 2, 11, 12};
        source.addControl(control);
        ASSERT_TRUE(source.writeToResource(out));
        ReadStream in(out.bytes());
        Form read;
        ASSERT_TRUE(read.readFromResource(in)) << c.className;
        Control* got = read.findControl(4);
        ASSERT_NE(got, nullptr) << c.className;
        EXPECT_EQ(got->typeName, c.typeName) << c.className;
        EXPECT_EQ(got->className, c.kept) << c.className;
        EXPECT_EQ(dynamic_cast<TestControl*>(got) != nullptr, c.test) << c.className;
        EXPECT_EQ(got->rect, (GP::Rect{1, 2, 11, 12}));
    }
}

// The codes 3 to 6 tell which step failed. Unregistering must empty the control and form tables
// and allow a new registration; the repeated one at the end must then exit with code 1 and name
// Init_ZGL.
TEST(ControlDeathTest, LibraryTypesRegisterOnceUntilUnregistered) {
    // In a process of its own: the tables are emptied there.
    EXPECT_EXIT(
        {
            if (!controlTypesRegistered() && !registerControlTypes()) std::exit(3);
            registerFormType("SomeForm", [] { return new Form; });
            unregisterControlTypes();
            if (controlTypesRegistered() || createControl("Generic") != nullptr ||
                createForm("SomeForm") != nullptr)
                std::exit(4);
            if (!registerControlTypes()) std::exit(5);
            std::unique_ptr<Control> again(createControl("Generic"));
            if (again == nullptr) std::exit(6);
            registerControlTypes();
        },
        ::testing::ExitedWithCode(1), "Init_ZGL");
}

} // namespace
} // namespace OV::ZGL
