// The library's list operations: the name sort of rows (case, direction, missing columns and texts that are
// not UTF-8), whether dragged data holds a sound file, the attribute lists' row switches switched on and
// reset, and a program-list entry emptied. (The column operations are in ListControlCustomColumnsTest.)
#include "framework/ClipBoardFormat_UIA.h"
#include "framework/DragDrop_UIA.h"
#include "framework/TransferData_UIA.h"
#include "gp/FileType_GP.h"
#include "ov-sound/Init_SOUND.h"
#include "soundlib/Browser/BrowserListControl_SND.h"
#include "soundlib/Browser/BrowserListOperations_SND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/Instrument_SND.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/tests/ListControlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::SND::TESTS {
namespace {

using Row = std::map<std::string, std::string>;

// Asks the predicate about each pair in both orders, because a sort needs a strict ordering: two
// false answers mean the rows are equal, and no case expects two true ones. An ordering that broke
// this could make the sort's result undefined.
TEST(CompareByNameColumn, OrdersRowsByTheColumnWithoutCaseAndAnyBytesWithoutThrowing) {
    struct Case {
        const char* what;
        Row a;
        Row b;
        bool ascending;
        bool aFirst; // the predicate's answer for (a, b)
        bool bFirst; // and for (b, a)
    };
    // The expectations for bad bytes fit a comparison of repaired text, where an invalid byte
    // counts as U+FFFD. So "a\x80" comes after "ab", since U+FFFD is above 'b'. "a\x80" and
    // "a\xFF" repair to the same text, and the raw bytes decide, 0x80 before 0xFF. A name that
    // really contains U+FFFD (EF BF BD) still goes before "a\x80", although plain byte order would
    // put 0x80 ahead of 0xEF.
    const Case cases[] = {
        {"by the column", {{"doc_name", "Alpha"}}, {{"doc_name", "Bravo"}}, true, true, false},
        {"the direction flag turns it", {{"doc_name", "Alpha"}}, {{"doc_name", "Bravo"}}, false, false, true},
        {"only the column counts",
         {{"doc_name", "b"}, {"x", "a"}},
         {{"doc_name", "a"}, {"x", "b"}},
         true,
         false,
         true},
        {"a missing column is the empty text", {}, {{"doc_name", "a"}}, true, true, false},
        {"both missing are equal", {{"x", "1"}}, {}, true, false, false},
        {"case is ignored", {{"doc_name", "abc"}}, {{"doc_name", "ABC"}}, true, false, false},
        {"case is ignored beyond ASCII",
         {{"doc_name", "\xC3\xA9t\xC3\xA9"}},
         {{"doc_name", "\xC3\x89T\xC3\x89"}},
         true,
         false,
         false},
        {"a bad byte after the letters it shares",
         {{"doc_name", "a\x80"}},
         {{"doc_name", "ab"}},
         true,
         false,
         true},
        {"texts that repair alike go by their bytes",
         {{"doc_name", "a\x80"}},
         {{"doc_name", "a\xFF"}},
         true,
         true,
         false},
        {"and after the UTF-8 text of their repair",
         {{"doc_name", "a\xEF\xBF\xBD"}},
         {{"doc_name", "a\x80"}},
         true,
         true,
         false},
        {"a lone lead byte", {{"doc_name", "\xC3"}}, {{"doc_name", "z"}}, false, true, false},
    };
    for (const Case& c : cases) {
        const compareByNameColumn before{"doc_name", c.ascending};
        // Both start false, so a call that throws leaves a definite value for the comparisons
        // below.
        bool aFirst = false, bFirst = false;
        EXPECT_NO_THROW(aFirst = before(c.a, c.b)) << c.what;
        EXPECT_NO_THROW(bFirst = before(c.b, c.a)) << c.what;
        EXPECT_EQ(aFirst, c.aFirst) << c.what;
        EXPECT_EQ(bFirst, c.bFirst) << c.what;
    }

    // As a sort's predicate over names that are not UTF-8 among names that are.
    std::vector<Row> rows;
    // "b\xFF" stands ahead of "B\xFF" here on purpose: a stable sort would keep that order if the
    // predicate called them equal.
    for (const char* name : {"delta", "b\xFF", "Alpha", "\xC0\x80", "charlie", "B\xFF", "bravo"})
        rows.push_back({{"doc_name", name}});
    std::stable_sort(rows.begin(), rows.end(), compareByNameColumn{"doc_name", true});
    std::vector<std::string> names;
    for (const Row& r : rows)
        names.push_back(r.at("doc_name"));
    // The two names with a trailing FF come out swapped, so the tie was broken by bytes, 0x42
    // before 0x62. Both follow "bravo" because 'r' is below U+FFFD, and "\xC0\x80", invalid from
    // its first byte, goes last.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Alpha", "bravo", "B\xFF", "b\xFF", "charlie", "delta", "\xC0\x80"}));
}

// The sound library's file types, as the browser has them.
class SoundFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // This product's sound files are ".ohsv".
        hostProduct = OV::SOUND::getHostIdentity().productId;
        // The host identity is shared by the whole process, so its old product id is saved first
        // and put back in TearDown. The new id is set before the file types and the library are
        // initialised, so that they start up with it.
        OV::SOUND::getHostIdentity().productId = 7;
        ASSERT_TRUE(GP::initFileTypeNames());
        ASSERT_TRUE(Init_SND());
        // Drags come in through Qt's windows, whose formats the data is read in.
        UIA::setDragDropDelegate(std::make_unique<UIA::WindowingDragDropDelegate>());
        UIA::markQtInput();
    }
    void TearDown() override {
        UIA::setDragDropDelegate(nullptr);
        // GoogleTest runs TearDown even when an ASSERT in SetUp failed, so the library may not
        // have been initialised by the time this is reached.
        if (isInitialised_SND()) Exit_SND();
        GP::clearFileTypes();
        OV::SOUND::getHostIdentity().productId = hostProduct;
    }
    uint32_t hostProduct = 0;
};

TEST_F(SoundFiles, DraggedDataHoldsASoundFileWhenOneOfItsFilesIsOne) {
    struct Case {
        std::vector<std::filesystem::path> files;
        bool sound;
    };
    // The mixed list has its sound file last, so an answer taken from the first file alone would
    // fail. "/music/ohsv" has the right letters but no extension, and an empty list holds no sound
    // file.
    const Case cases[] = {
        {{"/music/Bass.ohsv"}, true},
        {{"/music/Take.wav"}, false},
        {{"/music/Take.wav", "/music/Read Me.txt", "/music/Lead.ohsv"}, true},
        {{"/music/ohsv"}, false},
        {{"/music/Bass.OHSV"}, true}, // extensions match without case, as the file types have it
        {{}, false},
    };
    for (const Case& c : cases) {
        // The mime data stays owned here and is declared before the transfer that points to it, so
        // it outlives both the transfer and the event.
        std::unique_ptr<QMimeData> mime(UIA::FileListClipBoardFormat(c.files).toMimeData());
        UIA::TransferData transfer(mime.get());
        UIA::DragOverEventData event;
        event.data = &transfer;
        EXPECT_EQ(dragDataHasSoundFile(&event), c.sound) << ::testing::PrintToString(c.files);
    }
    // Data without a file list, and no data.
    QMimeData text;
    // The text spells the path of a sound file, yet the answer must be false: only a real file
    // list counts, not text that looks like one.
    text.setText("/music/Bass.ohsv");
    UIA::TransferData transfer(&text);
    UIA::DragEventData event;
    event.data = &transfer;
    EXPECT_FALSE(dragDataHasSoundFile(&event));
    // An event without data and a null event pointer are both valid input and answer false.
    event.data = nullptr;
    EXPECT_FALSE(dragDataHasSoundFile(&event));
    EXPECT_FALSE(dragDataHasSoundFile(nullptr));
}

TEST(AttributeSwitches, ARowSwitchTakesItsIdPictureAndFontAndTheListHearsItAndAResetSwitchesAllOff) {
    ZGL::TESTS::OwnerForm owner(400, 300);
    const uint32_t top = ZGL::TESTS::addStrip(owner.pictures(), 60, 14, 2);
    const uint32_t rows = ZGL::TESTS::addStrip(owner.pictures(), 60, 14, 2);
    // The browser's two pictures are these strips under their ids.
    owner.pictures().entries[soundListButtonTopPictureId] = std::move(owner.pictures().entries[top]);
    owner.pictures().entries[soundListButtonPictureId] = std::move(owner.pictures().entries[rows]);
    // The pictures were moved out, so the entries left under the strips' first ids are empty and
    // are dropped.
    owner.pictures().entries.erase(top);
    owner.pictures().entries.erase(rows);
    // Three different ids, so that the check for 32 below can tell which of the fonts a switch
    // took. The setting outlives the test's objects, hence the zeros at the end.
    setAttributeListFonts(31, 32, 33);
    std::vector<ZGL::DETAIL::ListControlBase*> lists;
    for (int i = 0; i < 2; ++i) {
        auto* list = new BrowserListControl;
        list->setRect({10 + 150 * i, 10, 150 + 150 * i, 200});
        owner.form.addControl(list);
        lists.push_back(list);
    }

    struct Case {
        int32_t offset;
        int32_t id;
        uint32_t picture;
    };
    ZGL::TESTS::ListRecorder heard;
    lists[0]->addListener(&heard);
    std::vector<ZGL::SwitchControl*> made;
    // In these cases a switch's id is its offset plus 225: -225 gives 0, 0 gives 225 and 7 gives
    // 232. The switch with id 0 has the top picture, the other two the row picture.
    for (const Case& c : {Case{-225, 0, soundListButtonTopPictureId}, Case{0, 225, soundListButtonPictureId},
                          Case{7, 232, soundListButtonPictureId}}) {
        ZGL::SwitchControl* button = createAttributeSwitch(*lists[0], c.offset);
        ASSERT_NE(button, nullptr) << c.offset;
        EXPECT_EQ(button->id, c.id);
        EXPECT_EQ(button->item.picture.id, c.picture) << c.offset;
        EXPECT_NE(button->item.picture.get(), nullptr) << "the picture is the owner's";
        EXPECT_EQ(button->item.font.id, 32u) << "the second list font";
        // The switch sits in the list's embedded form, not in the outer form, and the list itself
        // must be among its listeners to be told of a change.
        EXPECT_EQ(button->owner, lists[0]->embeddedForm());
        EXPECT_NE(std::find(button->listeners.begin(), button->listeners.end(), lists[0]),
                  button->listeners.end());
        made.push_back(button);
    }
    // This switch has id 225 like one in the first list. The ids repeat between lists, so the
    // reset has to go through each list it is given.
    made.push_back(createAttributeSwitch(*lists[1], 0));
    // Each switch is turned on first; otherwise the zeros expected after the reset would prove
    // nothing.
    for (ZGL::SwitchControl* button : made)
        button->setValue(1);
    resetBrowserLists(lists);
    for (ZGL::SwitchControl* button : made)
        EXPECT_EQ(button->value, 0u) << button->id;
    setAttributeListFonts(0, 0, 0);
}

TEST(ProgramListEntries, AClearedEntryHasNoNamePathOrPayload) {
    int payload = 0;
    // The payload points to a local variable, so clearing the entry may only forget the pointer
    // and must not free what it points to.
    ProgramListEntry entry{"Bass", "/music/Bass.ohsv", &payload};
    clearProgramListEntry(entry);
    EXPECT_TRUE(entry.name.empty());
    EXPECT_TRUE(entry.path.empty());
    EXPECT_EQ(entry.payload, nullptr);
}

} // namespace
} // namespace OV::SND::TESTS
