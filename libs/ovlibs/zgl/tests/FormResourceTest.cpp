// The FRM record: every version read, control records through the factory and the per-language id map,
// the writer's round trip, records cut short and the fatal newer version.
#include "FormTestSupport.h"
#include "gp/LocalizedStrings_GP.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <gtest/gtest.h>

namespace OV::ZGL {
namespace {

using TESTS::Bytes;
using TESTS::ReadStream;
using TESTS::TestControl;
using TESTS::WriteStream;

// Takes 20 bytes in the record: three numbers of 4 bytes and a picture reference of 8. Returns the
// same buffer, so calls can be chained.
Bytes& panel(Bytes& b, uint32_t kind, uint32_t colour, uint32_t picture = 0) {
    return b.u32(1).u32(kind).u32(colour).ref(picture);
}

// A control record: kind, id, names, then the base control record of version 7.
Bytes& control(Bytes& b, uint32_t id, const std::string& type, const std::string& cls, GP::Rect r,
               uint32_t layer = 3, const std::string& hint = "") {
    b.u32(1).u32(id).text(type).text(cls);
    return b.u32(7).i32(r.left).i32(r.top).i32(r.right).i32(r.bottom).u8(1).u32(0).u32(layer).text(hint);
}

// The fields before the control count, for each version.
Bytes header(uint32_t version) {
    // Each version adds fields behind those of the one before: a size from 3, the resizable flag
    // with a minimum from 5, the name from 6. Version 1 is the exception and holds a lone picture
    // id instead of the panel. Callers append the control count themselves.
    Bytes b;
    b.u32(version);
    if (version == 1) return b.u32(5);
    panel(b, 1, 0xFF204060);
    if (version >= 3) b.i32(320).i32(240);
    if (version >= 5) b.u8(1).i32(100).i32(80);
    if (version >= 6) b.text("Main");
    return b;
}

struct Fixture : ::testing::Test {
    // Runs before each test, so the control factory knows TestControl whichever test is run alone.
    void SetUp() override { TestControl::registerOnce(); }
};
using FormResourceTest = Fixture;

TEST_F(FormResourceTest, EveryVersionReadsItsFields) {
    struct Case {
        uint32_t version;
        uint32_t kind;
        Size size;
        bool resizable;
        const char* name;
    };
    // Versions below 3 carry no size, so 300 x 200 is what the form has without one. From 3 on,
    // the 320 x 240 of the record takes its place.
    const Case cases[] = {
        {0, 1, {300, 200}, false, ""},    {1, 2, {300, 200}, false, ""}, {2, 1, {300, 200}, false, ""},
        {3, 1, {320, 240}, false, ""},    {4, 1, {320, 240}, false, ""}, {5, 1, {320, 240}, true, ""},
        {6, 1, {320, 240}, true, "Main"},
    };
    for (const Case& c : cases) {
        Bytes b = header(c.version);
        // No controls. The count still has to be there to complete the record.
        b.i32(0);
        ReadStream s(b.data);
        Form form;
        EXPECT_TRUE(form.readFromResource(s)) << c.version;
        EXPECT_EQ(form.background.kind, c.kind) << c.version;
        EXPECT_EQ(form.getSize(), c.size) << c.version;
        EXPECT_EQ(form.resizable, c.resizable) << c.version;
        EXPECT_EQ(form.name, c.name);
        // The single number of version 1 ends up as the picture id, with background kind 2 in
        // place of the panel's kind 1.
        if (c.version == 1) {
            EXPECT_EQ(form.background.picture.id, 5u);
        }
        if (c.resizable) {
            EXPECT_EQ(form.minimumSize, (Size{100, 80}));
            EXPECT_EQ(form.getDefaultSize(), (Size{320, 240}));
        }
    }
}

TEST_F(FormResourceTest, VersionOneGivesAPictureBackgroundThatOpenFits) {
    struct Case {
        uint32_t colour;
        bool transparent;
    };
    // The same colour with alpha FF and with alpha 80, so the transparency can come from nothing
    // but the picture.
    for (const Case& c : {Case{0xFF112233, false}, Case{0x80112233, true}}) {
        // Registered first, because the form record has to contain the id that comes back.
        const uint32_t picture = TESTS::registerBytes("PICTURE", TESTS::solidTga(40, 30, c.colour));
        Bytes b;
        b.u32(1).u32(picture).i32(0);
        const uint32_t id = TESTS::registerBytes("FRM", b.data);
        ResourceManager resources;
        ASSERT_TRUE(resources.open(0, 0));
        Form form;
        // Has to be set before loading, as the form finds both its record and its picture through
        // it.
        form.setResourceManager(&resources);
        ASSERT_TRUE(form.loadFromResource(static_cast<int32_t>(id)));
        EXPECT_EQ(form.formId, static_cast<int32_t>(id));
        EXPECT_TRUE(form.isOpen);
        EXPECT_EQ(form.background.kind, 2u);
        ASSERT_NE(form.background.picture.get(), nullptr);
        // The record names no size, and opening fits the form to the 40 x 30 picture instead of
        // leaving it at 300 x 200.
        EXPECT_EQ(form.getSize(), (Size{40, 30}));
        EXPECT_EQ(form.getDefaultSize(), (Size{40, 30})) << "a fixed form's designed size is the fitted one";
        EXPECT_EQ(form.isTransparent(), c.transparent) << "the picture's alpha decides";
        EXPECT_TRUE(form.name.empty());
        // Closed before the resource manager, so the picture goes back while the manager is still
        // open.
        form.close();
        EXPECT_EQ(form.background.picture.get(), nullptr) << "closing gives the picture back";
        resources.close();
    }
}

TEST_F(FormResourceTest, ControlRecordsNeedVersionFourAndARegisteredName) {
    struct Case {
        uint32_t version;
        const char* type;
        const char* cls;
        bool result;
        size_t controls;
        const char* typeName;
        const char* className;
    };
    // One registered name is enough. OtherControl is made from its type although the class is
    // unknown, Generic with class TestControl is made from the class and takes its name as type,
    // and with neither known reading fails. Letter case counts, so testcontrol is not found.
    // Version 3 with a control count of 1 fails even for a registered type.
    const Case cases[] = {
        {3, "TestControl", "", false, 0, "", ""},
        {4, "TestControl", "", true, 1, "TestControl", ""},
        {6, "OtherControl", "NoSuchClass", true, 1, "OtherControl", "NoSuchClass"},
        {6, "Generic", "TestControl", true, 1, "TestControl", "TestControl"},
        {6, "NoSuchType", "NoSuchClass", false, 0, "", ""},
        {6, "testcontrol", "", false, 0, "", ""},
    };
    for (const Case& c : cases) {
        Bytes b = header(c.version);
        b.i32(1);
        control(b, 9, c.type, c.cls, {1, 2, 30, 40}, 5, "tip");
        ReadStream s(b.data);
        Form form;
        EXPECT_EQ(form.readFromResource(s), c.result) << c.version << " " << c.type << " " << c.cls;
        // An assertion that ends the test, because controls[0] is read below.
        ASSERT_EQ(form.controls.size(), c.controls);
        if (c.controls == 0) continue;
        const Control* got = form.controls[0];
        EXPECT_EQ(got->typeName, c.typeName);
        EXPECT_EQ(got->className, c.className);
        EXPECT_EQ(got->id, 9);
        EXPECT_EQ(got->rect, (GP::Rect{1, 2, 30, 40}));
        EXPECT_EQ(got->layer, 5u);
        EXPECT_EQ(got->hintText, "tip");
        EXPECT_TRUE(got->enabled && got->visible);
    }
}

TEST_F(FormResourceTest, ControlsMappedToZeroAreLeftOut) {
    // The language is set for the whole process, so it is kept here and put back at the end for
    // the tests that follow.
    const std::string saved = GP::languageCode();
    GP::setLanguageCode("ENG");
    Bytes b = header(6);
    b.i32(3);
    control(b, 10, "TestControl", "", {0, 0, 5, 5});
    control(b, 11, "TestControl", "", {0, 0, 5, 5}); // the German variant of 10
    control(b, 13, "TestControl", "", {0, 0, 5, 5});
    const uint32_t id = TESTS::registerBytes("FRM", b.data);
    ResourceManager resources;
    // Keyed by form id, then by control id. Control 11 is the DEU variant of 10, so under ENG it
    // maps to zero and is dropped, while 13 has no entry and is kept.
    resources.controlVariants[id][10] = {{"DEU", 11}};
    Form form;
    form.setResourceManager(&resources);
    EXPECT_TRUE(form.loadFromResource(static_cast<int32_t>(id)));
    ASSERT_EQ(form.controls.size(), 2u);
    EXPECT_EQ(form.controls[0]->id, 10);
    EXPECT_EQ(form.controls[1]->id, 13);
    GP::setLanguageCode(saved.c_str());
}

TEST_F(FormResourceTest, WriteReadWriteGivesTheSameBytes) {
    Form form;
    form.name = "Browser";
    // The values from here on differ from the form's defaults, so a field lost on writing or
    // reading changes the bytes compared at the end.
    form.setBackgroundKind(3);
    form.background.picture.id = 77;
    form.setSize(410, 300);
    form.setResizable(true, {200, 150});
    auto* a = new TestControl(4, {10, 10, 50, 30}, 2);
    a->hintText = "Volume";
    a->sizingFlags = 0x21;
    auto* b = new TestControl(5, {60, 10, 90, 30}, 6);
    // The qualified name picks the field declared in Control, which is also the one read back
    // below through a Control pointer.
    b->Control::className = "CustomKnob";
    auto* unnamed = new TestControl(-1, {0, 0, 1, 1});
    form.addControl(a);
    form.addControl(b);
    form.addControl(unnamed);

    WriteStream first;
    ASSERT_TRUE(form.writeToResource(first));
    const std::string bytes = first.bytes();
    // 4 version, 20 panel, 8 size, 1 flag, 8 minimum, 4 + 7 name, then the count.
    ASSERT_GE(bytes.size(), 56u);
    // The fields add up to 4 + 20 + 8 + 1 + 8 + 11 = 52, so the count fills bytes 52 to 55 and its
    // low byte comes first.
    EXPECT_EQ(static_cast<uint8_t>(bytes[52]), 2u) << "two controls: the one with id -1 is not written";

    ReadStream in(bytes);
    Form copy;
    ASSERT_TRUE(copy.readFromResource(in));
    EXPECT_TRUE(in.isAtEnd()) << "the reader consumed exactly the record";
    ASSERT_EQ(copy.controls.size(), 2u);
    EXPECT_EQ(copy.controls[1]->className, "CustomKnob");
    EXPECT_EQ(copy.controls[0]->sizingFlags, 0x21u);
    WriteStream second;
    ASSERT_TRUE(copy.writeToResource(second));
    // Comparing whole records also covers fields that are not checked one by one, such as the
    // picture id and the minimum size.
    EXPECT_EQ(second.bytes(), bytes);
}

TEST_F(FormResourceTest, ARecordCutShortAnswersFalse) {
    Bytes b = header(6);
    b.i32(2);
    control(b, 1, "TestControl", "", {0, 0, 5, 5});
    // The length up to the end of the first control record. Each cut from here to one byte short
    // of the full length breaks the second record and leaves the first whole.
    const size_t lastStart = b.data.size();
    control(b, 2, "TestControl", "", {0, 0, 5, 5}, 3, "hint");
    for (size_t cut = lastStart; cut < b.data.size(); ++cut) {
        ReadStream s(b.data.substr(0, cut));
        Form form;
        EXPECT_FALSE(form.readFromResource(s)) << cut;
        EXPECT_EQ(form.controls.size(), 1u) << "the records before stay";
    }
    // Cuts in the header: nothing at all, halfway through the version, and within the panel, which
    // covers bytes 4 to 23.
    for (size_t cut : {size_t{0}, size_t{2}, size_t{10}}) {
        ReadStream s(b.data.substr(0, cut));
        Form form;
        EXPECT_FALSE(form.readFromResource(s)) << cut;
    }
}

TEST_F(FormResourceTest, AHalfReadFormIsNeitherOpenedNorAdded) {
    Bytes b = header(6);
    b.i32(2);
    control(b, 1, "TestControl", "", {0, 0, 5, 5});
    // An unregistered type makes reading stop at the second control, after the first has already
    // been created.
    control(b, 2, "NoSuchType", "", {0, 0, 5, 5});
    const uint32_t id = TESTS::registerBytes("FRM", b.data);
    ResourceManager resources;
    TESTS::TestFrame frame;
    frame.resourceManager = &resources;
    TESTS::TestHost host;
    host.frame = &frame;
    Form form;
    // The form is given no resource manager by the test. The host passes on the one from its
    // frame, as the last check on this form shows.
    EXPECT_FALSE(host.loadAndAddForm(&form, static_cast<int32_t>(id), {0, 0, 320, 240}, true));
    EXPECT_FALSE(form.isOpen);
    EXPECT_EQ(host.count, 0u);
    EXPECT_EQ(form.resourceManager, &resources);
    // A missing resource leaves the form empty and closed, and the container still adds it.
    Form missing;
    // Also answers false, yet the form is added. The return value therefore tells whether the load
    // worked, not whether the host now holds the form.
    EXPECT_FALSE(host.loadAndAddForm(&missing, 39999, {0, 0, 10, 10}, true));
    EXPECT_EQ(host.count, 1u);
    EXPECT_EQ(missing.formId, -1);
    // Empties the host while the form still exists, since missing was declared later and is
    // destroyed before it.
    host.clear();
}

// Version 7 is one past the newest that is read. EXPECT_EXIT runs the call in a child process, so
// ending it does not end the test run, and matches the message against what the child wrote to
// stderr.
TEST(FormResourceDeathTest, ANewerVersionEndsTheProcess) {
    Bytes b;
    b.u32(7);
    panel(b, 1, 0xFF000000);
    ReadStream s(b.data);
    Form form;
    EXPECT_EXIT(form.readFromResource(s), ::testing::ExitedWithCode(1),
                "Error Forms/Form_ZGL:2112\n\nInvalid Form resource version!");
}

// The byte order applies within each number and not across the pair: under order 2, 0x01020304
// reads as 0x04030201 and 0xFFFFFFFE as 0xFEFFFFFF, but first stays first.
TEST_F(FormResourceTest, ReadInt32PairReadsFirstThenSecondInTheStreamsOrder) {
    Bytes b;
    b.u32(0x01020304).u32(0xFFFFFFFE);
    for (const int32_t order : {1, 2}) {
        ReadStream s(b.data);
        s.setByteOrder(order);
        std::pair<int32_t, int32_t> pair{0, 0};
        readInt32Pair(s, pair);
        EXPECT_EQ(pair.first, order == 1 ? 0x01020304 : 0x04030201);
        EXPECT_EQ(pair.second, order == 1 ? -2 : static_cast<int32_t>(0xFEFFFFFF));
    }
}

} // namespace
} // namespace OV::ZGL
