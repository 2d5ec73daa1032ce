/*
 * Checks the table that assigns file extensions to types and types to groups, one table shared by
 * the whole process. The fixture fills it before each test and clears it afterwards, so entries
 * are not carried from one test to the next. Built-in entries are fetched by slot number and
 * compared by pointer. Further types and groups can be added only between the begin and end of a
 * registration on a filled table; the token from begin later rolls the table back, newest
 * registration first.
 */
#include "gp/FileType_GP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GP = OV::GP;

namespace {

class FileTypeTable : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running on an empty table; TearDown still
    // runs.
    void SetUp() override { ASSERT_TRUE(GP::initFileTypeNames()); }
    void TearDown() override { GP::clearFileTypes(); }
};

TEST_F(FileTypeTable, WellKnownTypes) {
    struct Case {
        int slot;
        const char* singular;
        const char* plural;
        std::vector<std::string> extensions;
    };
    // The slot numbers are fixed, and callers use them as constants, so a new type must not move
    // the existing ones. Extensions are stored in lower case without a dot, and their order is
    // part of the comparison.
    const Case cases[] = {
        {0, "Unknown", "All Files", {"*"}},
        {1, "Directory", "Directories", {"*"}},
        {2, "Volume", "Volumes", {"*"}},
        {3, "WAV File", "WAV Files", {"wav"}},
        {4, "AIFF File", "AIFF Files", {"aif", "aiff"}},
        {5, "SD2 File", "SD2 Files", {"sd2"}},
        {6, "MIDI File", "MIDI Files", {"mid"}},
        {7, "Executable File", "Executable Files", {"exe", "com"}},
        {8, "Dynamic Link Library", "Dynamic Link Libraries", {"dll"}},
        {9, "GIF File", "GIF Files", {"gif"}},
        {10, "Bitmap File", "Bitmap Files", {"bmp"}},
        {11, "Picture File", "Picture Files", {"pic"}},
        {12, "JPEG File", "JPEG Files", {"jpeg", "jpg", "jpe", "jfif", "jif"}},
        {13, "PNG File", "PNG Files", {"png"}},
        {14, "True Type Font", "True Type Fonts", {"ttf"}},
        {15, "XML File", "XML Files", {"xml"}},
    };
    for (const Case& c : cases) {
        const GP::FileType* type = GP::wellKnownFileType(c.slot);
        ASSERT_NE(type, nullptr) << c.slot;
        EXPECT_EQ(type->singularName, c.singular);
        EXPECT_EQ(type->pluralName, c.plural);
        EXPECT_EQ(type->extensions, c.extensions) << c.singular;
        ASSERT_NE(type->ownGroup, nullptr);
        EXPECT_EQ(type->ownGroup->singularName, c.singular);
        // Besides the well-known groups, each type has a group of its own that carries its names
        // and lists just that type.
        EXPECT_EQ(type->ownGroup->members, (std::vector<GP::FileType*>{GP::wellKnownFileType(c.slot)}));
    }
    EXPECT_EQ(GP::wellKnownFileType(-1), nullptr);
    // Slots run from 0 to 15; anything outside gives null and no out-of-range access.
    EXPECT_EQ(GP::wellKnownFileType(16), nullptr);
}

TEST_F(FileTypeTable, WellKnownGroups) {
    struct Case {
        int slot;
        const char* singular;
        const char* plural;
        std::vector<int> memberSlots;
    };
    // Groups 2 and 3 start out empty and exist so that later registrations can join them. Group 1
    // lists WAV before AIFF, and this order is checked too.
    const Case cases[] = {
        {0, "Unknown", "All Files", {0}},
        {1, "Audio File", "Audio Files", {3, 4}},
        {2, "Sample File", "Sample Files", {}},
        {3, "Bitmap File", "Bitmap Files", {}},
        {4, "Midi Sequence", "Midi Sequences", {6}},
    };
    for (const Case& c : cases) {
        const GP::FileTypeGroup* group = GP::wellKnownFileTypeGroup(c.slot);
        ASSERT_NE(group, nullptr) << c.slot;
        EXPECT_EQ(group->singularName, c.singular);
        EXPECT_EQ(group->pluralName, c.plural);
        std::vector<GP::FileType*> members;
        for (int s : c.memberSlots)
            members.push_back(GP::wellKnownFileType(s));
        EXPECT_EQ(group->members, members) << c.singular;
    }
    // The Bitmap group is not the Bitmap type's own group.
    EXPECT_NE(GP::wellKnownFileTypeGroup(3), GP::wellKnownFileType(10)->ownGroup);
    EXPECT_EQ(GP::wellKnownFileTypeGroup(5), nullptr);
}

TEST_F(FileTypeTable, TypeOfAPath) {
    struct Case {
        const char* path;
        int slot;
    };
    // Only the last extension of the last path element counts, in any case: "archive.tar.xml" is
    // XML, while "folder.wav/file" has none. A name that only starts with a dot, a trailing dot
    // and an empty path also have none. Everything unmatched gives slot 0, not null.
    const Case cases[] = {
        {"/home/user/Samples/kick.WAV", 3},
        {"kick.wav", 3},
        {"loop.aif", 4},
        {"loop.AiFf", 4},
        {"song.mid", 6},
        {"setup.exe", 7},
        {"command.COM", 7},
        {"photo.Jpg", 12},
        {"photo.jfif", 12},
        {"archive.tar.xml", 15},
        {"README", 0},
        {"notes.txt", 0},
        {"folder.wav/file", 0},
        {"trailing.", 0},
        {".wavrc", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GP::findFileTypeForPath(c.path), GP::wellKnownFileType(c.slot)) << c.path;
}

TEST_F(FileTypeTable, GroupsContainingAPath) {
    struct Case {
        const char* path;
        int group;
        bool contained;
    };
    // The last row may surprise: "a.txt" has the Unknown type, and Unknown is the member of group
    // 0, yet the group does not contain the path. The extension "*" is not a wildcard in this
    // check.
    const Case cases[] = {
        {"a.aiff", 1, true}, {"a.WAV", 1, true},  {"a.mid", 1, false}, {"a.mid", 4, true},
        {"a.bmp", 3, false}, {"a.wav", 2, false}, {"a", 1, false},     {"a.txt", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GP::fileTypeGroupContainsPath(c.path, GP::wellKnownFileTypeGroup(c.group)), c.contained)
            << c.path << " in group " << c.group;
    EXPECT_FALSE(GP::fileTypeGroupContainsPath("a.wav", nullptr));
}

TEST_F(FileTypeTable, DefaultsAndNames) {
    EXPECT_STREQ(GP::fileTypeName(nullptr), "Unknown");
    EXPECT_STREQ(GP::fileTypeName(GP::wellKnownFileType(6)), "MIDI File");
    // Null stands for "no choice made" and is replaced by the Unknown entry in slot 0; a real type
    // passes through unchanged.
    EXPECT_EQ(GP::fileTypeOrDefault(nullptr), GP::wellKnownFileType(0));
    EXPECT_EQ(GP::fileTypeOrDefault(GP::wellKnownFileType(5)), GP::wellKnownFileType(5));
    EXPECT_EQ(GP::fileTypeGroupOrDefault(nullptr), GP::wellKnownFileTypeGroup(0));
}

TEST_F(FileTypeTable, ALibraryRegistrationRollsBack) {
    GP::FileTypeRegistration token = GP::beginFileTypeRegistration();
    EXPECT_EQ(token.depth, 1);
    EXPECT_EQ(token.typeCount, 16);
    // Sixteen own groups plus the well-known groups 1 to 4 make 20; group 0 is the own group of
    // the Unknown type and is not counted twice.
    EXPECT_EQ(token.groupCount, 20);

    GP::FileType* sound = GP::addFileType("Sound File", "Sound Files", "hsnd");
    ASSERT_NE(sound, nullptr);
    // The capital letters make no difference: this type now competes with the built-in one for
    // "wav".
    GP::FileType* rival = GP::addFileType("Other Wave", "Other Waves", "WAV");
    ASSERT_NE(rival, nullptr);
    GP::FileTypeGroup* sounds = GP::addFileTypeGroup("Halvion File", "Halvion Files");
    GP::addFileTypeToGroup(sound, sounds);
    GP::addFileTypeToGroup(GP::wellKnownFileType(3), sounds);
    GP::addFileTypeToGroup(sound, GP::wellKnownFileTypeGroup(1));
    GP::endFileTypeRegistration(token);

    EXPECT_EQ(GP::findFileTypeForPath("x.HSND"), sound);
    // Two types claim wav: ambiguous.
    EXPECT_EQ(GP::findFileTypeForPath("x.wav"), nullptr);
    // The group check is not disturbed by the ambiguity. It asks only whether a member has the
    // extension, and both claimants cannot make that untrue.
    EXPECT_TRUE(GP::fileTypeGroupContainsPath("x.wav", sounds));
    EXPECT_TRUE(GP::fileTypeGroupContainsPath("x.hsnd", GP::wellKnownFileTypeGroup(1)));
    // The registration has ended, so the table is closed to additions, and both add functions
    // return null.
    EXPECT_EQ(GP::addFileType("Late", "Lates", "late"), nullptr);
    EXPECT_EQ(GP::addFileTypeGroup("Late", "Lates"), nullptr);

    GP::rollbackFileTypeRegistration(token);
    // Rolling back voids the token itself, so using it a second time does nothing.
    EXPECT_EQ(token.depth, -1);
    EXPECT_EQ(GP::findFileTypeForPath("x.wav"), GP::wellKnownFileType(3));
    EXPECT_EQ(GP::findFileTypeForPath("x.hsnd"), GP::wellKnownFileType(0));
    // The well-known group it had joined no longer lists the type.
    EXPECT_EQ(GP::wellKnownFileTypeGroup(1)->members.size(), 2u);
    EXPECT_FALSE(GP::fileTypeGroupContainsPath("x.hsnd", GP::wellKnownFileTypeGroup(1)));
    // A void token rolls nothing back.
    GP::rollbackFileTypeRegistration(token);
    EXPECT_NE(GP::wellKnownFileType(15), nullptr);
}

TEST_F(FileTypeTable, OnlyTheNewestClosedRegistrationRollsBack) {
    GP::FileTypeRegistration first = GP::beginFileTypeRegistration();
    // Registrations do not nest: a begin while one is open returns a token of depth -1 and leaves
    // the open one as it is.
    EXPECT_EQ(GP::beginFileTypeRegistration().depth, -1);
    GP::FileType* a = GP::addFileType("A File", "A Files", "afile");
    // Still open: nothing rolls back.
    GP::rollbackFileTypeRegistration(first);
    EXPECT_EQ(GP::findFileTypeForPath("x.afile"), a);
    GP::endFileTypeRegistration(first);

    GP::FileTypeRegistration second = GP::beginFileTypeRegistration();
    EXPECT_EQ(second.depth, 2);
    GP::FileType* b = GP::addFileType("B File", "B Files", "bfile");
    GP::endFileTypeRegistration(second);

    // The second registration lies on top, so the first cannot go yet. Its token keeps depth 1 and
    // stays usable, as the last rollback below shows.
    GP::rollbackFileTypeRegistration(first);
    EXPECT_EQ(first.depth, 1);
    EXPECT_EQ(GP::findFileTypeForPath("x.afile"), a);

    // Undone in reverse order: second, then first. Each step removes only its own type.
    GP::rollbackFileTypeRegistration(second);
    EXPECT_EQ(GP::findFileTypeForPath("x.bfile"), GP::wellKnownFileType(0));
    GP::rollbackFileTypeRegistration(first);
    EXPECT_EQ(GP::findFileTypeForPath("x.afile"), GP::wellKnownFileType(0));
    (void)b;
}

TEST_F(FileTypeTable, ExtensionsMustBeAscii) {
    GP::FileTypeRegistration token = GP::beginFileTypeRegistration();
    // The type is still created; only the extension with the accented letter is dropped, so the
    // caller gets a valid type that matches no path yet.
    GP::FileType* type = GP::addFileType("Accent", "Accents", "caf\xC3\xA9");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->extensions.empty());
    GP::addFileTypeExtension(type, "cafe");
    // A null extension is ignored and leaves the list as it was.
    GP::addFileTypeExtension(type, nullptr);
    EXPECT_EQ(type->extensions, (std::vector<std::string>{"cafe"}));
    GP::endFileTypeRegistration(token);
    EXPECT_EQ(GP::findFileTypeForPath("menu.caf\xC3\xA9"), GP::wellKnownFileType(0));
    GP::rollbackFileTypeRegistration(token);
}

TEST_F(FileTypeTable, ClearingEmptiesTheTableAndItFillsAgain) {
    GP::clearFileTypes();
    EXPECT_EQ(GP::wellKnownFileType(3), nullptr);
    EXPECT_EQ(GP::wellKnownFileTypeGroup(1), nullptr);
    // The default name comes from the Unknown entry, so with an empty table there is none and the
    // result is null. Callers must not print it unchecked before the table is filled.
    EXPECT_EQ(GP::fileTypeName(nullptr), nullptr);
    EXPECT_EQ(GP::findFileTypeForPath("x.wav"), nullptr);
    GP::FileTypeRegistration token = GP::beginFileTypeRegistration();
    // Beginning a registration does not fill the table; without initFileTypeNames nothing can be
    // added.
    EXPECT_EQ(GP::addFileType("Too Early", "Too Early", "early"), nullptr);
    GP::endFileTypeRegistration(token);

    // A registration left open by a library does not survive the clearing either.
    ASSERT_TRUE(GP::initFileTypeNames());
    // The token is dropped on purpose, so this registration can no longer be ended by its owner.
    GP::beginFileTypeRegistration();
    GP::clearFileTypes();
    ASSERT_TRUE(GP::initFileTypeNames());
    EXPECT_EQ(GP::findFileTypeForPath("x.wav"), GP::wellKnownFileType(3));
    // Depth 1 shows that clearing discarded the open registration and restarted the count; had it
    // survived, this call would return -1.
    EXPECT_EQ(GP::beginFileTypeRegistration().depth, 1);
}

} // namespace
