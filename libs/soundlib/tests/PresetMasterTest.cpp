// The preset master on a real database file: the scan roots its open registers from the content folders,
// the codes of its open and rescan, moved sound files found again, and content paths added and removed.
#include "SoundFileFixture.h"
#include "gp/FileType_GP.h"
#include "gp/MessageBox_GP.h"
#include "gp/Registry_GP.h"
#include "ov-sound/Init_SOUND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/SoundContent_SND.h"

#include <algorithm>
#include <condition_variable>
#include <fstream>

namespace OV::SND::TESTS {
namespace {

namespace fs = std::filesystem;

// Every pause lasts until the scan is cancelled, so a started scan keeps running.
class HoldingScanPacing : public DBScanPacing {
public:
    // The clock stands still, so the scan sees no time pass.
    int64_t nowMs() override { return 0; }
    // Raises a pause to at least one hour: 20 becomes 3600000, while 7200000 stays as it is. A
    // test that uses this pacing has to stop the scan itself.
    int64_t beginPause(int64_t ms) override { return std::max<int64_t>(ms, 3600000); }
};

// Builds an installation inside the test folder: environment variables redirect the registry, the
// documents and the common program files there, then the library is started and the content folder
// list filled. The master stays closed, so each test decides when and how the database is opened.
class PresetMaster : public DatabaseFile {
protected:
    fs::path documents = folder / "documents";
    fs::path common = folder / "common";
    // This path and factorySounds have to match the folders initContentFolders() works out from
    // the redirected ones, since the expected scan roots are built from them.
    fs::path userSounds = documents / "Orvalis" / "Halvion" / "Sounds";
    fs::path factorySounds = common / "Orvalis" / "Halvion" / "Sounds";
    fs::path extra = folder / "extra";
    SoundConverterStart soundConverter;
    uint32_t hostProduct = 0;

    void SetUp() override {
        DatabaseFile::SetUp();
        ::setenv("OV_REGISTRY_USER", (folder / "user" / "registry.db").c_str(), 1);
        ::setenv("OV_REGISTRY_MACHINE", (folder / "machine" / "registry.db").c_str(), 1);
        ::setenv("OV_FOLDER_DOCUMENTS", documents.c_str(), 1);
        ::setenv("OV_FOLDER_PROGRAM_FILES_COMMON_X86", common.c_str(), 1);
        hostProduct = OV::SOUND::getHostIdentity().productId;
        OV::SOUND::getHostIdentity().productId = 7;
        // The registry starts after the variables above are set, so that it finds its files in the
        // test folder. Registry, file types and library start in this order, and TearDown() ends
        // them in reverse.
        ASSERT_TRUE(OV::GP::Registry::init("Halvion"));
        ASSERT_TRUE(OV::GP::initFileTypeNames());
        ASSERT_TRUE(Init_SND());
        // The content folder list is shared by the whole process. Emptying it first drops entries
        // of an earlier test, so the indexes used below count from a known list.
        clearContentFolders();
        initContentFolders();
        fs::create_directories(extra);
        ASSERT_TRUE(registerContentPath(extra, kContentSounds));
    }
    void TearDown() override {
        // The database closes while the library, file types and registry it was opened with are
        // still up. Exit_SND() further down is guarded because one test has already called it.
        master.close();
        clearContentFolders();
        if (isInitialised_SND()) Exit_SND();
        OV::GP::clearFileTypes();
        OV::GP::Registry::terminate();
        OV::SOUND::getHostIdentity().productId = hostProduct;
        for (const char* name : {"OV_REGISTRY_USER", "OV_REGISTRY_MACHINE", "OV_FOLDER_DOCUMENTS",
                                 "OV_FOLDER_PROGRAM_FILES_COMMON_X86"})
            ::unsetenv(name);
        DatabaseFile::TearDown();
    }
    // Reads the roots from the database and not from the content folder list, so a comparison
    // shows what a scan would cover. The master must be open: getDatabase() is null otherwise.
    std::vector<fs::path> roots() const { return master.getDatabase()->getContentFolders(); }
};

TEST_F(PresetMaster, OpenOnAFreshFileRegistersTheContentFoldersAsRoots) {
    // Code 3 reports that the database had to be built. After close() the file exists, and the
    // same call returns 0.
    ASSERT_EQ(master.open(false), 3);
    ASSERT_NE(master.getDatabase(), nullptr);
    EXPECT_EQ(roots(), (std::vector<fs::path>{factorySounds, userSounds, extra}));
    EXPECT_NE(master.getDatabase()->getScanSoundFile(), nullptr);
    EXPECT_EQ(sqlite3("SELECT count(*) FROM sqlite_master WHERE name='OVPresetMgrTable';"), "1");

    master.close();
    EXPECT_EQ(master.getDatabase(), nullptr);
    EXPECT_EQ(master.open(false), 0);
}

TEST_F(PresetMaster, TheBuildingOpensCodeIsAnsweredOnceWhenTheInstrumentOpenedFirst) {
    // The file is built here, before open() is called. The first open() still answers 3, so its
    // caller learns of the new database; the second answers 0, because the code is handed over
    // once.
    ASSERT_EQ(master.openDatabase(false), 3);
    EXPECT_EQ(master.open(false), 3);
    EXPECT_EQ(master.open(false), 0);
}

TEST_F(PresetMaster, RescanCodes) {
    // With no database open, a rescan answers 1 and askStopRescan() lets the caller go on.
    EXPECT_EQ(master.rescanDatabase(), 1);
    EXPECT_TRUE(master.askStopRescan());
    ASSERT_EQ(master.open(false), 3);
    for (int i = 0; i < 3; ++i)
        writeSoundFile(userSounds / ("Pad " + std::to_string(i) + ".ohsv"));
    // Holds the scan started below in progress, so the code for a second request and the question
    // to the user do not depend on how quickly three small files are read.
    HoldingScanPacing pacing;
    master.getDatabase()->setScanPacing(&pacing);

    // 7 means the scan was started, 5 that one is already running.
    ASSERT_EQ(master.rescanDatabase(), 7);
    EXPECT_EQ(master.rescanDatabase(), 5);

    // The user is asked before a running full scan is stopped: No keeps it, Yes lets it stop.
    static int32_t answer = OV::GP::kAnswerNo;
    // The answer and this text are static because the hook lambda captures nothing and could not
    // reach ordinary locals.
    static std::string asked;
    auto previous = OV::GP::setMessageBoxHook([](const OV::GP::MessageBoxRequest& request) {
        asked = std::string(request.text);
        return answer;
    });
    EXPECT_FALSE(master.askStopRescan());
    EXPECT_EQ(asked, "The Process to rescan the Sound-Database is still running.\nDo you want to stop?");
    answer = OV::GP::kAnswerYes;
    EXPECT_TRUE(master.askStopRescan());
    OV::GP::setMessageBoxHook(previous);
    // The scan is stopped before the pacing is taken away: the pacing is a local object and must
    // not be in use when the test returns.
    master.getDatabase()->stopScan(false);
    master.getDatabase()->setScanPacing(nullptr);
}

TEST_F(PresetMaster, MovedSoundFilesAreFoundAgain) {
    ASSERT_EQ(master.open(false), 3);
    const fs::path moved = documents / "Orvalis" / "Halvion" / "Sounds" / "Bass" / "Deep.ohsv";
    writeSoundFile(moved);
    // The path asked for, the expected code, and what the path must hold afterwards.
    // locateSoundFile() takes its argument by reference and rewrites it when the file turns up
    // elsewhere.
    struct Case {
        fs::path path;
        int32_t code;
        fs::path found;
    };
    const fs::path shared = documents / "Orvalis" / "Shared Content" / "Sounds" / "Halvion";
    // Only Bass/Deep.ohsv under the user sounds exists. Code 0: the file is where the path says.
    // Code 1: the part behind the shared folder, Bass/Deep, is found under the user sounds, for a
    // .vsd path as well. Code 2: not found, path unchanged; Lead/Deep.ohsv shows that the
    // subfolder counts and not just the file name.
    for (const Case& c : {Case{moved, 0, moved}, Case{shared / "Bass" / "Deep.ohsv", 1, moved},
                          Case{shared / "Bass" / "Deep.vsd", 1, moved},
                          Case{shared / "Lead" / "Deep.ohsv", 2, shared / "Lead" / "Deep.ohsv"},
                          Case{folder / "elsewhere" / "Deep.ohsv", 2, folder / "elsewhere" / "Deep.ohsv"}}) {
        SCOPED_TRACE(c.path);
        fs::path path = c.path;
        EXPECT_EQ(master.locateSoundFile(path), c.code);
        EXPECT_EQ(path, c.found);
    }
}

TEST_F(PresetMaster, AFactoryFileIsFoundByNameThroughTheDatabase) {
    ASSERT_EQ(master.open(false), 3);
    const fs::path factoryFile = factorySounds / "Keys" / "Glass.ohsv";
    writeSoundFile(factoryFile);
    // The same file name in a second root, so that relocating has to choose between two
    // candidates.
    const fs::path userCopy = extra / "Glass.ohsv";
    writeSoundFile(userCopy);
    ZeroScanPacing pacing;
    master.getDatabase()->setScanPacing(&pacing);
    ASSERT_TRUE(master.getDatabase()->startRescan(2));
    // The scan runs in the background and type 0 means that none is active. The limit of 60000
    // rounds of 1 ms turns a scan that hangs into a failed check after about a minute.
    for (int i = 0; i < 60000 && master.getDatabase()->getScanType() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    master.getDatabase()->stopScan(false);
    master.getDatabase()->setScanPacing(nullptr);
    // Both copies must be known before the choice below proves anything.
    ASSERT_EQ(master.findSoundFilesByName(folder / "gone" / "Glass.ohsv").size(), 2u);

    // The folder "gone" gives no hint, so the name alone leads to the candidates, and the factory
    // copy is preferred to the user's.
    EXPECT_EQ(master.relocateSoundFile(folder / "gone" / "Glass.ohsv"), factoryFile);
}

TEST_F(PresetMaster, ContentPathsAddedAndRemovedFollowTheScanRoots) {
    const fs::path more = folder / "more";
    const fs::path inside = extra / "inside";
    fs::create_directories(more);
    fs::create_directories(inside);
    // Without a database only the list changes.
    ASSERT_TRUE(master.addContentPath(more, kContentSounds));
    // The index counts the content folder list, not the scan roots: "more" is entry 2 here,
    // although it becomes root 3 once the database is open.
    ASSERT_TRUE(master.removeContentPath(2, kContentSounds));
    ASSERT_EQ(master.open(false), 3);

    ASSERT_TRUE(master.addContentPath(more, kContentSounds));
    // The same folder twice is refused, but a folder inside a registered one is accepted: "inside"
    // lies in "extra" and still becomes a root of its own.
    EXPECT_FALSE(master.addContentPath(more, kContentSounds));
    ASSERT_TRUE(master.addContentPath(inside, kContentSounds));
    EXPECT_EQ(roots(), (std::vector<fs::path>{factorySounds, userSounds, extra, more, inside}));

    // Entry 0 cannot be removed, and 4 is past the end: the last entry, "inside", has index 3.
    // Removing entry 2 then moves "inside" down to 2, so an index must not be kept across a
    // removal.
    EXPECT_FALSE(master.removeContentPath(0, kContentSounds));
    EXPECT_FALSE(master.removeContentPath(4, kContentSounds));
    ASSERT_TRUE(master.removeContentPath(2, kContentSounds));
    EXPECT_EQ(roots(), (std::vector<fs::path>{factorySounds, userSounds, extra, inside}));
    fs::path out;
    ASSERT_TRUE(getContentFolderPath(2, out, kContentSounds));
    EXPECT_EQ(out, inside);
    // A performance folder is listed but never scanned.
    ASSERT_TRUE(master.addContentPath(more, kContentPerformances));
    // "more" was free to be added again after its removal, yet as a performance folder it leaves
    // the four sound roots as they are.
    EXPECT_EQ(roots().size(), 4u);
}

// The same places may be saved into and deleted from: the user's folders, never the database's folder or the
// factory content.
TEST_F(PresetMaster, SaveAndDeleteOnlyOutsideTheFactoryContentAndTheLibraryFolder) {
    const fs::path library = PresetManagerDB::getLibraryFolder();
    // These folders are created so that the refusals below come from their protection and not from
    // their absence.
    fs::create_directories(library / "sub");
    fs::create_directories(factorySounds / "Bass");
    struct Case {
        fs::path path;
        bool valid;
    };
    // A folder and a file in it get the same answer, even if the file does not exist yet, as with
    // New.ohsv in the user sounds. For such a file the parent folder has to exist, which is why
    // missing/New.ohsv is refused.
    for (const Case& c :
         {Case{userSounds, true}, Case{userSounds / "New.ohsv", true}, Case{extra, true},
          Case{folder / "missing" / "New.ohsv", false}, Case{library, false}, Case{library / "sub", false},
          Case{common / "Orvalis" / "Halvion", false}, Case{factorySounds / "Bass", false},
          Case{factorySounds / "Bass" / "New.ohsv", false}}) {
        SCOPED_TRACE(c.path);
        // Saving and deleting agree in all these cases; they part on a link itself, which the next
        // test covers.
        EXPECT_EQ(master.isValidSaveFolder(c.path), c.valid);
        EXPECT_EQ(DBPresetMaster::canDeleteFile(c.path), c.valid);
    }
}

// A link is a way into the folder it points to: the same protected places reached through links in the
// user's folders are refused, element by element (a linked parent, a chain, a relative link); a link to a
// sound is the user's own entry, deleted in its own folder without touching its target.
TEST_F(PresetMaster, LinksIntoTheFactoryContentOrTheLibraryFolderAreJudgedByWhereTheyLead) {
    const fs::path library = PresetManagerDB::getLibraryFolder();
    fs::create_directories(factorySounds / "Bass");
    { std::ofstream(factorySounds / "Bass" / "Lead.ohsv") << "x"; }
    fs::create_symlink(factorySounds, userSounds / "FactoryLink");
    fs::create_symlink(library, userSounds / "LinkedFolder");
    // A relative link is resolved from the folder it lies in, so the target is worked out relative
    // to userSounds.
    fs::create_symlink(fs::relative(factorySounds / "Bass", userSounds), userSounds / "RelativeLink");
    // Two steps lead from here to the factory sounds: Chain to FactoryLink, FactoryLink to
    // factorySounds. Following one link only would end at a path in the user's folder.
    fs::create_symlink(userSounds / "FactoryLink", extra / "Chain");
    fs::create_symlink(factorySounds / "Bass" / "Lead.ohsv", userSounds / "Link To Lead.ohsv");
    // Two separate answers, because they differ for a link to a folder: saving into FactoryLink
    // would write to the factory sounds and is refused, while deleting it removes the user's entry
    // and is allowed.
    struct Case {
        fs::path path;
        bool saveValid;
        bool deleteValid;
    };
    const Case cases[] = {
        {userSounds / "FactoryLink" / "ProbeThroughLink.ohsv", false, false},
        {userSounds / "FactoryLink", false, true},
        {userSounds / "FactoryLink" / "Bass" / "Lead.ohsv", false, false},
        {userSounds / "LinkedFolder" / "Lead.ohsv", false, false},
        {userSounds / "RelativeLink" / "Lead.ohsv", false, false},
        {extra / "Chain" / "Bass" / "New.ohsv", false, false},
        // The link's own folder is the user's: the link goes, its target stays.
        {userSounds / "Link To Lead.ohsv", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(master.isValidSaveFolder(c.path), c.saveValid);
        EXPECT_EQ(DBPresetMaster::canDeleteFile(c.path), c.deleteValid);
    }
}

TEST_F(PresetMaster, ColourTableAndTemplate) {
    // No open() comes before this: the colour table and the template path are available without a
    // database.
    const auto& colours = master.getColourTable();
    EXPECT_EQ(colours.size(), 10u);
    EXPECT_EQ(colours.at("Turquois"), 0xFF4DC2C6u);
    EXPECT_EQ(colours.at("Orange"), 0xFFFF9400u);
    fs::path templ;
    // The template file does not exist here, hence false, but the path is filled in all the same.
    EXPECT_FALSE(master.getTemplateSound(templ));
    EXPECT_EQ(templ.filename(), "NewSound.ohsv");
}

TEST_F(PresetMaster, OnlySoundFilesAreOpenedThroughTheGroup) {
    // Overrides the virtual openSoundFile() to record the paths that openSoundFileIfSupported()
    // lets through. The paths do not exist, so the decision rests on the extension and the sound
    // files group.
    struct Opener : DBPresetMaster {
        std::vector<fs::path> opened;
        bool openSoundFile(const fs::path& path) override {
            opened.push_back(path);
            return true;
        }
    } opener;
    EXPECT_TRUE(opener.openSoundFileIfSupported("/a/b.ohsv"));
    EXPECT_FALSE(opener.openSoundFileIfSupported("/a/b.vsd"));
    EXPECT_EQ(opener.opened, std::vector<fs::path>{"/a/b.ohsv"});
    // Ending the library removes the sound files group, so a path accepted before must now be
    // refused without a group to compare it with.
    Exit_SND();
    EXPECT_FALSE(opener.openSoundFileIfSupported("/a/c.ohsv"));
}

} // namespace
} // namespace OV::SND::TESTS
