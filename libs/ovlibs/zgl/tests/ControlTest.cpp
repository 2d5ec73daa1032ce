// The control base as far as forms rely on it: the base record of every version, the factory's
// first-match lookup, layers, invalidation and the listener walk.
#include "FormTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace OV::ZGL {
namespace {

using TESTS::Bytes;
using TESTS::ReadStream;
using TESTS::TestControl;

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
    auto text = [](Bytes b) { return b.u8(3).raw("abc"); };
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
        control.sizingFlags = 77;
        EXPECT_TRUE(control.readFromResource(s)) << c.version;
        EXPECT_TRUE(s.isAtEnd()) << c.version << ": the record is consumed exactly";
        EXPECT_EQ(control.transparent, c.transparent) << c.version;
        EXPECT_EQ(control.sizingFlags, c.sizing) << c.version;
        EXPECT_EQ(control.rect, c.rect) << c.version;
        EXPECT_EQ(control.layer, c.layer) << c.version;
        EXPECT_EQ(control.hintText, c.hint);
        ReadStream cut(b.data.substr(0, b.data.size() - 1));
        TestControl shortRecord;
        EXPECT_FALSE(shortRecord.readFromResource(cut)) << c.version;
    }
}

TEST(ControlDeathTest, ANewerBaseRecordEndsTheProcess) {
    Bytes b;
    b.u32(8).i32(0).i32(0).i32(1).i32(1);
    ReadStream s(b.data);
    TestControl control;
    EXPECT_EXIT(control.readFromResource(s), ::testing::ExitedWithCode(1),
                "Invalid Control resource version!");
}

TEST(ControlTest, FactoryTakesTheFirstEntryOfExactlyTheName) {
    TestControl::registerOnce();
    registerControlType("TestControl", [] { return static_cast<Control*>(nullptr); });
    std::unique_ptr<Control> c(createControl("TestControl"));
    ASSERT_NE(c, nullptr) << "the first registration wins";
    EXPECT_EQ(c->typeName, "TestControl");
    std::unique_ptr<Control> other(createControl("OtherControl"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->typeName, "OtherControl") << "the name it was created by";
    for (const char* name : {"testcontrol", "TestControl ", "", "Other"})
        EXPECT_EQ(createControl(name), nullptr) << name;
}

TEST(ControlTest, LayersInvalidationAndListeners) {
    TestControl c;
    struct LayerCase {
        uint32_t in, out;
    };
    for (const LayerCase& k : {LayerCase{9, 6}, LayerCase{0xFFFFFFFF, 6}, LayerCase{7, 7}, LayerCase{0, 0}}) {
        c.setLayer(k.in);
        EXPECT_EQ(c.layer, k.out) << k.in;
    }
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
    c.removeListener(&late);
    c.removeListener(&late);
    c.removeListener(&late);
    EXPECT_EQ(c.listeners.size(), 1u) << "removing an absent listener does nothing";
}

} // namespace
} // namespace OV::ZGL
