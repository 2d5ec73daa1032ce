// The sound library's start and end: the file types it adds and takes away again, the fatal second start,
// the browser lists' default look and its setters.
#include "gp/FileType_GP.h"
#include "ov-sound/Init_SOUND.h"
#include "soundlib/Init_SND.h"

#include <gtest/gtest.h>

namespace OV::SND::TESTS {
namespace {

// Prepares the process-wide state a library start is tested with, a host product id of 7 and the
// file type names, and clears it afterwards. Init_SND() is left to the tests, since the start is
// what they examine.
class LibraryStart : public ::testing::Test {
protected:
    // The id found before the test. The host identity is one shared object, so the 7 written into
    // it would otherwise outlive the test.
    uint32_t hostProduct = 0;
    void SetUp() override {
        hostProduct = OV::SOUND::getHostIdentity().productId;
        OV::SOUND::getHostIdentity().productId = 7;
        ASSERT_TRUE(OV::GP::initFileTypeNames());
    }
    void TearDown() override {
        // A test may leave the library started or stopped, hence the question first. The product
        // id is put back last because Exit_SND() sets it to 0.
        if (isInitialised_SND()) Exit_SND();
        OV::GP::clearFileTypes();
        OV::SOUND::getHostIdentity().productId = hostProduct;
    }
    // Null and well-known type 0 both count as "not registered"; a null check alone would accept a
    // path that gets type 0.
    static bool registered(const char* path) {
        OV::GP::FileType* type = OV::GP::findFileTypeForPath(path);
        return type && type != OV::GP::wellKnownFileType(0);
    }
};

TEST_F(LibraryStart, FileTypesComeAndGoWithTheLibrary) {
    ASSERT_TRUE(Init_SND());
    OV::GP::FileTypeGroup* sounds = getSoundFilesGroup();
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->pluralName, "Sound Files");
    EXPECT_TRUE(OV::GP::fileTypeGroupContainsPath("/x/Pad.ohsv", sounds));
    // The extension is matched without regard to case.
    EXPECT_TRUE(OV::GP::fileTypeGroupContainsPath("/x/Pad.OHSV", sounds));
    EXPECT_FALSE(OV::GP::fileTypeGroupContainsPath("/x/Pad.vsd", sounds));
    ASSERT_NE(getVsdSoundFilesGroup(), nullptr);
    EXPECT_EQ(getVsdSoundFilesGroup()->pluralName, "VSD Sound Files");
    EXPECT_TRUE(OV::GP::fileTypeGroupContainsPath("/x/Pad.vsd", getVsdSoundFilesGroup()));
    ASSERT_NE(getProgramListFilesGroup(), nullptr);
    EXPECT_TRUE(OV::GP::fileTypeGroupContainsPath("/x/List.pls", getProgramListFilesGroup()));
    for (const char* path : {"/x/Pad.ohsv", "/x/Pad.vsd", "/x/Set.vpe", "/x/List.pls"})
        EXPECT_TRUE(registered(path)) << path;
    EXPECT_NE(getVeskSoundDragType(), getPresetDragType());

    Exit_SND();
    EXPECT_EQ(getSoundFilesGroup(), nullptr);
    for (const char* path : {"/x/Pad.ohsv", "/x/Pad.vsd", "/x/Set.vpe", "/x/List.pls"})
        EXPECT_FALSE(registered(path)) << path;
    // The predefined types stay.
    EXPECT_TRUE(registered("/x/Take.wav"));

    // The end also shut the container library down; the application starts it again with the host.
    EXPECT_EQ(OV::SOUND::getHostIdentity().productId, 0u);
    // Exit_SND() left the id at 0, so it is set again before the next start, as SetUp() did for
    // the first.
    OV::SOUND::getHostIdentity().productId = 7;
    ASSERT_TRUE(Init_SND());
    EXPECT_TRUE(OV::GP::fileTypeGroupContainsPath("/x/Pad.ohsv", getSoundFilesGroup()));
}

TEST_F(LibraryStart, SecondStartIsFatal) {
    ASSERT_TRUE(Init_SND());
    // The fatal call runs in the death test's child process, so this process goes on to TearDown()
    // with its library still started. Exit code and stderr text must both match.
    EXPECT_EXIT(Init_SND(), ::testing::ExitedWithCode(1), "Error libs/soundlib/src/Init_SND:144");
}

TEST_F(LibraryStart, DefaultLookAndItsSetters) {
    ASSERT_TRUE(Init_SND());
    EXPECT_EQ(getBrowserColour(0, 1), 0xFFD4D4D6u);
    EXPECT_EQ(getBrowserColour(1, 4), 0xFFFF723Eu);
    EXPECT_EQ(getBrowserColour(2, 1), 0u);
    EXPECT_EQ(getListRowHeight(2), 13);
    EXPECT_EQ(getListRowHeight(0), 14);
    EXPECT_EQ(getAttributeListFonts(), (std::array<int32_t, 3>{6000, 6003, 6000}));

    // Kind 4 addresses all kinds at once: slot 2 changes in each of them, slot 1 keeps its
    // default.
    setBrowserColour(4, 2, 0xFF111111);
    for (int kind = 0; kind < kBrowserStyleKinds; ++kind)
        EXPECT_EQ(getBrowserColour(kind, 2), 0xFF111111u) << kind;
    EXPECT_EQ(getBrowserColour(0, 1), 0xFFD4D4D6u);
    // A valid kind and slot change one cell: (1, 3) is new, (3, 3) is still the default.
    setBrowserColour(1, 3, 0xFF222222);
    EXPECT_EQ(getBrowserColour(1, 3), 0xFF222222u);
    EXPECT_EQ(getBrowserColour(3, 3), 0xFFE87474u);
    // Slot 6 stands for all slots, and the colour reaches all kinds too, although kind 0 was
    // given.
    setBrowserColour(0, 6, 0xFF232936);
    for (int kind = 0; kind < kBrowserStyleKinds; ++kind)
        for (int slot = 0; slot < kBrowserStyleSlots; ++slot)
            EXPECT_EQ(getBrowserColour(kind, slot), 0xFF232936u);

    setListRowHeight(3, 19);
    EXPECT_EQ(getListRowHeight(3), 19);
    EXPECT_EQ(getListRowHeight(1), 14);
    // Index 7 sets all heights, whereas 3 above left index 1 at 14.
    setListRowHeight(7, 21);
    for (int i = 0; i < kBrowserStyleKinds; ++i)
        EXPECT_EQ(getListRowHeight(i), 21);
    setAttributeListFonts(6002, 6000, 6000);
    EXPECT_EQ(getAttributeListFonts(), (std::array<int32_t, 3>{6002, 6000, 6000}));

    // A new start restores the defaults.
    Exit_SND();
    OV::SOUND::getHostIdentity().productId = 7;
    ASSERT_TRUE(Init_SND());
    // Both values were overwritten above, with 0xFF232936 and 21, so reading the defaults shows
    // that the start writes them afresh.
    EXPECT_EQ(getBrowserColour(0, 1), 0xFFD4D4D6u);
    EXPECT_EQ(getListRowHeight(2), 13);
}

TEST(LibraryPaths, Utf8TextBecomesAPathWithoutTrailingSeparator) {
    // std::filesystem treats "/Sounds" and "/Sounds/" as different paths, so a separator left at
    // the end would break comparisons between folders.
    EXPECT_EQ(pathFromUtf8("/Sounds/Bässe/"), std::filesystem::path("/Sounds/Bässe"));
    EXPECT_EQ(pathFromUtf8("/Sounds//"), std::filesystem::path("/Sounds"));
    // The root keeps its separator; without it the path would be empty, which is the result for
    // empty text.
    EXPECT_EQ(pathFromUtf8("/"), std::filesystem::path("/"));
    EXPECT_EQ(pathFromUtf8(""), std::filesystem::path());
}

} // namespace
} // namespace OV::SND::TESTS
