// The document commands through the file-dialog and message-box hooks: new, open, save, save as and
// import, the recent files and their settings, and what opening a sound tells the host.
#include "InstrumentFixture.h"
#include "ov-sound/ControllerAssignments_SOUND.h"
#include "testing/FifoWatchdog.h"

#include <fstream>

namespace OV::SND::TESTS {
namespace {

namespace fs = std::filesystem;
using OV::SOUND::Repository;

// Compared with the whole title of the save dialog, so any change to the wording in the program
// has to be made here too.
const char* const kSaveAsTitle = "Save SingleSound File As...";
// Compared as one whole message, line break included; a refused folder must give exactly this text
// and no second message.
const char* const kFolderMessage =
    "Can not save Files into the selected Folder.\nPlease choose another path.";

// Reads one entry of the recent files straight from the settings, past the instrument's own list.
// The default "unset" differs from an empty string, so a test can tell an entry that was cleared
// (written as "") from one that was never written.
std::string setting(size_t index) {
    std::string value = "unset";
    OV::GP::Registry::readString(("RecentFile_" + std::to_string(index)).c_str(), "unset", value, 0);
    return value;
}

// One page with two assignments and one page with none, so both forms go through the file. The
// same data is written into the sound file and later serialized as the expected bytes, so it has
// to be the same on every call.
OV::SOUND::ControllerAssignmentData someAssignments() {
    OV::SOUND::ControllerAssignmentData data;
    data.pages.push_back({"Page A", {{"Cutoff", 0.25f, 0.75f, 3, 74}, {"Level", 0.0f, 1.0f, 4, 7}}});
    data.pages.push_back({"Page B", {}});
    return data;
}

// A sound file whose preset also carries controller assignments.
void writeSoundFileWithAssignments(const fs::path& file) {
    // The user's sound folder may not exist yet; this does nothing when it does.
    fs::create_directories(file.parent_path());
    Repository repository;
    // The preset has to be added first: its info, its chunk and its attachment are all stored
    // under this handle. A failed ASSERT further down leaves only this helper, and the calling
    // test goes on to its own checks.
    const OV::SOUND::HPreset preset = Repository::addNewPreset(repository, Repository::getRoot(repository));
    ASSERT_TRUE(preset.isValid());
    OV::SOUND::SoundMetadata metadata;
    metadata.name = file.stem().string();
    Repository::setPresetSoundInfo(repository, preset, metadata);
    ASSERT_TRUE(Repository::writePresetChunk(
        repository, preset, [](OV::GP::Stream& s) { return s.writeUInt32(0x5A5A5A5A) == 4; }, false));
    // The attachment is changed in place through this pointer into the repository, so the
    // assignment has to come before writeToFile; otherwise the file would carry no assignments.
    OV::SOUND::ControllerAssignmentData* attachment = Repository::getPresetAttachment(repository, preset);
    ASSERT_NE(attachment, nullptr);
    *attachment = someAssignments();
    // A result of 0 means the file was written.
    ASSERT_EQ(repository.writeToFile(file), 0u);
}

// Gives each test one started instrument, with the dialog hooks and the host's refresh counter set
// back after the start. The counts a test checks are therefore those of its own commands. Queued
// answers are used up by the dialogs in order, and a dialog without an answer, or with an empty
// one, counts as cancelled.
class SoundCommands : public InstrumentFixture {
protected:
    std::unique_ptr<TestInstrument> instrument;
    // The order matters: resetting before started() would leave in the counters whatever the start
    // itself asked or refreshed.
    void SetUp() override {
        InstrumentFixture::SetUp();
        instrument = started();
        Dialogs::reset();
        host.refreshes = 0;
    }
    // The instrument is told to exit and is destroyed before the base fixture takes down what it
    // runs on. The test for null covers a set-up that failed before the instrument was made, since
    // TearDown runs then as well.
    void TearDown() override {
        if (instrument) instrument->exit();
        instrument.reset();
        InstrumentFixture::TearDown();
    }
    // Turns a missing entry into the path "none", so a test can compare an entry and its absence
    // in the same way. The files the tests add all lie under a folder, so none of them equals it.
    fs::path recent(uint32_t index) {
        fs::path out;
        return instrument->getRecentFile(index, out) ? out : fs::path("none");
    }
};

// A new sound has an empty DocPath, so save has no file to write to and falls back to the save-as
// dialog. No answer is queued, which cancels it, and a cancelled dialog must not bring up a
// message.
TEST_F(SoundCommands, SaveAfterNewSoundAsksForAFile) {
    instrument->newSound();
    EXPECT_EQ(text(*instrument, "doc_name"), "NewSound");
    EXPECT_EQ(text(*instrument, "DocPath"), "");
    EXPECT_EQ(instrument->soundChanges, 1);
    EXPECT_EQ(host.refreshes, 1);
    instrument->save(); // the dialog is cancelled
    ASSERT_EQ(Dialogs::requests.size(), 1u);
    // Mode 1 is the save dialog; the open dialog further down reports mode 0.
    EXPECT_EQ(Dialogs::requests[0].mode, 1);
    EXPECT_EQ(Dialogs::requests[0].title.toStdString(), kSaveAsTitle);
    EXPECT_EQ(fs::path(Dialogs::requests[0].fileName.toStdString()).filename(), "NewSound.ohsv");
    EXPECT_TRUE(Dialogs::messages.empty());
}

// A sound begun with New Sound and saved is an instrument's sound like the first one: its row carries the
// device type, colour and tempo a new sound starts with, so the browser's instrument search finds it.
TEST_F(SoundCommands, ASoundBegunAnewIsSavedWithTheValuesOfANewSound) {
    instrument->newSound();
    // The file is new, so the row looked up below by its path can only come from this save.
    const fs::path chosen = userSounds / "Fresh.ohsv";
    Dialogs::answers = {chosen.string()};
    instrument->saveAs();
    ASSERT_TRUE(fs::exists(chosen));
    const std::string where = " FROM OVPresetMgrTable WHERE DocPath = '" + chosen.string() + "';";
    // These compare the raw column text as the sqlite3 tool prints it, so they also fail if the
    // stored form of a list column changes.
    EXPECT_EQ(sqlite3("SELECT DeviceType" + where), "{1Instrument}");
    EXPECT_EQ(sqlite3("SELECT Color" + where), "{,White}");
    EXPECT_EQ(sqlite3("SELECT Tempo" + where), "1200");
}

// The dot in "Pad 2.0" is the point of this test: taken as a file extension, ".0" would be
// replaced and the proposal would become "Pad 2.ohsv". The extension has to be appended to the
// whole name instead.
TEST_F(SoundCommands, SaveAsAddsTheExtensionToTheWholeName) {
    instrument->setText("doc_name", "Pad 2.0");
    const fs::path chosen = userSounds / "Pad 2.0.ohsv";
    Dialogs::answers = {chosen.string()};
    instrument->saveAs();
    ASSERT_EQ(Dialogs::requests.size(), 1u);
    EXPECT_EQ(Dialogs::requests[0].fileName.toStdString(), "Pad 2.0.ohsv");
    EXPECT_EQ(fs::path(Dialogs::requests[0].folder.toStdString()), userSounds);
    EXPECT_TRUE(fs::exists(chosen));
    EXPECT_TRUE(Dialogs::messages.empty());
    EXPECT_EQ(recent(0), chosen);
    // A successful save as also makes the chosen folder the work folder for sounds.
    EXPECT_EQ(getWorkFolder(kContentSounds), userSounds);
    EXPECT_EQ(sqlite3("SELECT doc_name FROM OVPresetMgrTable WHERE DocPath = '" + chosen.string() + "';"),
              "Pad 2.0");

    // Save writes the same file again without asking.
    Dialogs::reset();
    // DocPath now names the chosen file, so save has a target and needs no dialog.
    instrument->save();
    EXPECT_TRUE(Dialogs::requests.empty());
    EXPECT_TRUE(Dialogs::messages.empty());
}

// A sound saved over a read-only file is refused with its own message, by save and by save as; the file
// keeps its bytes.
TEST_F(SoundCommands, SavingOverAReadOnlyFileSaysSo) {
    const fs::path file = userSounds / "Locked.ohsv";
    writeSoundFileWithAssignments(file);
    ASSERT_TRUE(instrument->openSoundFile(file));
    // The bytes are read before the permissions change; the later comparison opens a new stream
    // each time, because this one is already at its end.
    std::ifstream in(file, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    for (const bool asNew : {false, true}) {
        SCOPED_TRACE(asNew ? "save as" : "save");
        Dialogs::reset();
        Dialogs::answers = {file.string()};
        if (asNew)
            instrument->saveAs();
        else
            instrument->save();
        // Exactly one message: the read-only refusal must not be followed by a general one about
        // the failed save.
        ASSERT_EQ(Dialogs::messages.size(), 1u);
        EXPECT_EQ(Dialogs::messages[0], "The file is read-only.");
        std::ifstream again(file, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()),
                  before);
    }
}

// A name typed without the extension is saved with it: the file, its row, the document's name and the
// recent files all name the sound file.
TEST_F(SoundCommands, SaveAsUnderANameWithoutTheExtensionAddsIt) {
    // Each case gives the name typed, the file expected and the document name expected. "Pad 2.0"
    // gets the extension although ".0" looks like one, and "Bell.OHSV" stays as typed, so the
    // extension is recognized in either case and not added twice.
    const struct {
        const char* typed;
        const char* saved;
        const char* name;
    } cases[] = {
        {"My Pad", "My Pad.ohsv", "My Pad"},
        {"Pad 2.0", "Pad 2.0.ohsv", "Pad 2.0"},
        {"Lead.ohsv", "Lead.ohsv", "Lead"},
        {"Bell.OHSV", "Bell.OHSV", "Bell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Dialogs::reset();
        // Set back in each round, so the name checked below can only come from the file name that
        // was saved.
        instrument->setText("doc_name", "Old Name");
        Dialogs::answers = {(userSounds / c.typed).string()};
        instrument->saveAs();
        const fs::path saved = userSounds / c.saved;
        EXPECT_TRUE(fs::is_regular_file(saved));
        // Where the extension was added, nothing may be left under the bare name. The other cases
        // skip this, as there the typed name is the saved file itself.
        if (std::string(c.typed) != c.saved) {
            EXPECT_FALSE(fs::exists(userSounds / c.typed));
        }
        EXPECT_TRUE(Dialogs::messages.empty());
        std::string name, path;
        instrument->getText("doc_name", name);
        instrument->getText("DocPath", path);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(fs::path(path), saved);
        EXPECT_EQ(recent(0), saved);
        EXPECT_EQ(sqlite3("SELECT doc_name FROM OVPresetMgrTable WHERE DocPath = '" + saved.string() + "';"),
                  c.name);
    }
}

TEST_F(SoundCommands, SaveAsIntoTheDatabaseFolderAsksAgain) {
    instrument->setText("doc_name", "Bass");
    const fs::path refused = PresetManagerDB::getLibraryFolder() / "Bass.ohsv";
    // The first answer is refused with a message, the dialog comes up again, and the empty second
    // answer cancels it. That makes two requests but one message.
    Dialogs::answers = {refused.string(), ""};
    instrument->saveAs();
    EXPECT_EQ(Dialogs::requests.size(), 2u);
    EXPECT_EQ(Dialogs::messages, std::vector<std::string>{kFolderMessage});
    EXPECT_FALSE(fs::exists(refused));
    EXPECT_EQ(recent(0), fs::path("none"));

    // The same folder reached through a link in the user's folder is refused the same way.
    Dialogs::reset();
    fs::create_symlink(PresetManagerDB::getLibraryFolder(), userSounds / "LibraryLink");
    // By its text this path lies in the user's folder; only following the link shows that it leads
    // into the library. The check below looks in the library folder, where the file would really
    // land.
    const fs::path throughLink = userSounds / "LibraryLink" / "ProbeThroughLink.ohsv";
    Dialogs::answers = {throughLink.string(), ""};
    instrument->saveAs();
    EXPECT_EQ(Dialogs::messages, std::vector<std::string>{kFolderMessage});
    EXPECT_FALSE(fs::exists(PresetManagerDB::getLibraryFolder() / "ProbeThroughLink.ohsv"));

    Dialogs::reset();
    const fs::path good = userSounds / "Bass.ohsv";
    // After a refusal the dialog accepts a permitted folder, and only that file is written and
    // enters the recent files.
    Dialogs::answers = {refused.string(), good.string()};
    instrument->saveAs();
    EXPECT_EQ(Dialogs::requests.size(), 2u);
    EXPECT_TRUE(fs::exists(good));
    EXPECT_EQ(recent(0), good);
}

// With DocPath naming a .vsd file, save aims at the same name with .ohsv. If that file exists it
// is saved without a dialog; if not, save asks, and as no answer is queued nothing is written. The
// .vsd file is never created in either case.
TEST_F(SoundCommands, SaveOfAnImportedSoundUsesTheProductsExtension) {
    const fs::path older = userSounds / "Old Strings.vsd";
    const fs::path converted = userSounds / "Old Strings.ohsv";
    const struct {
        const char* what;
        bool convertedExists;
        size_t dialogs;
    } cases[] = {
        {"the converted file exists", true, 0},
        {"it does not", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the round before left; otherwise the second case would still find the
        // converted file and no dialog would come up.
        fs::remove(converted);
        if (c.convertedExists) writeSoundFile(converted);
        Dialogs::reset();
        instrument->setText("DocPath", older.string());
        instrument->save();
        EXPECT_EQ(Dialogs::requests.size(), c.dialogs);
        EXPECT_EQ(fs::exists(converted), c.convertedExists);
        EXPECT_FALSE(fs::exists(older));
    }
}

TEST_F(SoundCommands, RecentFilesMoveToTheFrontAndKeepTen) {
    std::vector<fs::path> paths;
    for (int i = 0; i < 11; ++i)
        paths.push_back(userSounds / ("Sound " + std::to_string(i) + ".ohsv"));
    for (int i = 0; i < 5; ++i)
        instrument->addRecentFile(paths[i]);
    // Paths 0 to 4 were added in turn, each to the front, so the first one is now last, at index
    // 4.
    EXPECT_EQ(recent(4), paths[0]);
    instrument->addRecentFile(paths[0]); // entry 4 comes to the front
    EXPECT_EQ(recent(0), paths[0]);
    EXPECT_EQ(recent(1), paths[4]);
    EXPECT_EQ(recent(4), paths[1]);
    // Still five entries: adding a known path moves it and does not list it twice.
    EXPECT_EQ(recent(5), fs::path("none"));

    // Six more paths on top of five make eleven, one over the limit of ten, so exactly one entry
    // drops off the end.
    for (int i = 5; i < 11; ++i)
        instrument->addRecentFile(paths[i]);
    // Newest first: 10 .. 5, 0, 4, 3, 2; path 1 (the oldest) is gone.
    EXPECT_EQ(recent(0), paths[10]);
    EXPECT_EQ(recent(9), paths[2]);
    EXPECT_EQ(recent(10), fs::path("none"));
    EXPECT_EQ(setting(9), paths[2].string());
    EXPECT_EQ(setting(0), paths[10].string());

    // A second instrument keeps the process's list; a new process reads it back from the settings.
    auto second = started();
    fs::path out;
    ASSERT_TRUE(second->getRecentFile(9, out));
    EXPECT_EQ(out, paths[2]);
    second->exit();
    second.reset();
    // Empties entry 3 while the settings after it still hold paths. The restarted instrument must
    // stop there and keep entries 0 to 2, not skip the gap.
    OV::GP::Registry::writeString("RecentFile_3", "", 0);
    Instrument::startOverAsNewProcess();
    auto restarted = started();
    EXPECT_TRUE(restarted->getRecentFile(2, out));
    EXPECT_FALSE(restarted->getRecentFile(3, out)) << "the first empty setting ends the list";
    restarted->exit();
}

TEST_F(SoundCommands, RecentFilesCanBeClearedAndSwitchedOff) {
    instrument->addRecentFile(userSounds / "A.ohsv");
    instrument->clearRecentFiles();
    EXPECT_EQ(recent(0), fs::path("none"));
    // Clearing writes an empty string to all ten settings, so a new process finds no old entries
    // behind the first one.
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(setting(i), "") << i;

    instrument->addRecentFile(userSounds / "B.ohsv");
    // While switched off, adding and clearing are both ignored and reading reports no entry, yet
    // the list and its settings stay as they are for when it is switched on again.
    instrument->setRecentFilesEnabled(false);
    instrument->addRecentFile(userSounds / "C.ohsv");
    instrument->clearRecentFiles();
    fs::path out;
    EXPECT_FALSE(instrument->getRecentFile(0, out));
    instrument->setRecentFilesEnabled(true);
    EXPECT_EQ(recent(0), userSounds / "B.ohsv") << "nothing changed while switched off";
    EXPECT_EQ(setting(0), (userSounds / "B.ohsv").string());
}

TEST_F(SoundCommands, OpeningASoundCountsItAndHandsTheHostItsAssignments) {
    const fs::path sound = userSounds / "Bright Keys.ohsv";
    writeSoundFileWithAssignments(sound);
    Dialogs::answers = {sound.string()};
    instrument->openSoundFileDialog();
    ASSERT_EQ(Dialogs::requests.size(), 1u);
    EXPECT_EQ(Dialogs::requests[0].mode, 0);
    EXPECT_EQ(Dialogs::requests[0].title.toStdString(), "Open SingleSound File...");
    EXPECT_TRUE(Dialogs::messages.empty());

    // Starts at a value no count can have, so a call that leaves it untouched cannot pass.
    int32_t playCount = -1;
    ASSERT_TRUE(instrument->getInt("Playcount", playCount));
    EXPECT_EQ(playCount, 1);
    EXPECT_FALSE(instrument->isModified()) << "no column is left marked modified";
    // The value written into the preset's chunk by writeSoundFileWithAssignments, which shows that
    // the engine was given the chunk of this file.
    EXPECT_EQ(instrument->engineState, 0x5A5A5A5Au);
    EXPECT_EQ(text(*instrument, "DocPath"), sound.string());
    EXPECT_EQ(instrument->soundChanges, 1);
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(recent(0), sound);

    // The host gets the assignments in serialized form, so the expectation is built with the same
    // write and compared byte by byte.
    WriteStream expected;
    ASSERT_TRUE(someAssignments().write(expected));
    EXPECT_EQ(host.dataCalls, 1);
    EXPECT_EQ(host.data, expected.bytes());

    // The count starts from the row's value, and the row itself is not written by an open.
    instrument->setText("doc_name", "Bright Keys");
    Dialogs::answers = {sound.string()};
    // Saving gives the sound a row, which the sqlite3 tool can then set to 5. Opening it again
    // must show 6 in the instrument while the row still says 5.
    instrument->saveAs();
    const std::string where = " WHERE DocPath = '" + sound.string() + "';";
    EXPECT_EQ(sqlite3("UPDATE OVPresetMgrTable SET Playcount = 5" + where), "");
    ASSERT_TRUE(instrument->openSoundFile(sound));
    ASSERT_TRUE(instrument->getInt("Playcount", playCount));
    EXPECT_EQ(playCount, 6);
    EXPECT_FALSE(instrument->isModified());
    EXPECT_EQ(sqlite3("SELECT Playcount FROM OVPresetMgrTable" + where), "5");

    // A sound whose assignments are empty hands over their empty form.
    const fs::path plain = userSounds / "Plain.ohsv";
    writeSoundFile(plain);
    ASSERT_TRUE(instrument->openSoundFile(plain));
    WriteStream none;
    ASSERT_TRUE(OV::SOUND::ControllerAssignmentData{}.write(none));
    // One call for each of the three opens, so the save as in between made none. Even a sound
    // without assignments is handed over, and its data takes the place of the previous sound's.
    EXPECT_EQ(host.dataCalls, 3);
    EXPECT_EQ(host.data, none.bytes());
}

// One file has a foreign extension, the other a sound's extension but no sound inside; both must
// fail alike and leave the current sound alone.
TEST_F(SoundCommands, FilesThatCannotBeOpened) {
    const fs::path text = userSounds / "notes.txt";
    fs::create_directories(userSounds);
    { std::ofstream(text) << "not a sound"; }
    const fs::path broken = userSounds / "Broken.ohsv";
    { std::ofstream(broken) << "not a sound either"; }
    for (const fs::path& path : {text, broken}) {
        SCOPED_TRACE(path.filename().string());
        Dialogs::reset();
        instrument->soundChanges = 0;
        EXPECT_FALSE(instrument->openSoundFile(path));
        EXPECT_EQ(instrument->soundChanges, 0);
        Dialogs::answers = {path.string()};
        instrument->openSoundFileDialog();
        // The messages were last reset before the direct openSoundFile call, so the single message
        // also shows that this call fails silently and that only the dialog command reports it.
        EXPECT_EQ(Dialogs::messages, std::vector<std::string>{"Couldn't open File."});
        Dialogs::reset();
        Dialogs::answers = {path.string()};
        instrument->importSoundFileDialog();
        EXPECT_EQ(Dialogs::requests.at(0).title.toStdString(), "Import VSD Sound File...");
        EXPECT_EQ(Dialogs::messages, std::vector<std::string>{"Couldn't open File."});
    }
    // A file that failed to open must not enter the recent files by any of these ways.
    EXPECT_EQ(recent(0), fs::path("none"));
}

// What is not a regular file is refused at once under a sound's name, on every path that opens one (by
// path, through the Open and Import dialogs, as a program-list entry): a FIFO is never waited on, a
// device never read, a folder never taken for a file.
TEST_F(SoundCommands, OnlyRegularFilesAreOpenedAndNoneIsWaitedOn) {
    fs::create_directories(userSounds);
    // Opening a FIFO for reading normally blocks until a writer comes, so the type of the file has
    // to be checked before it is opened.
    OV::TESTING::FifoWatchdog fifo(userSounds / "Pipe.ohsv");
    OV::TESTING::FifoWatchdog olderFifo(userSounds / "Pipe.vsd");
    // The links have names like any sound; what counts is the target they lead to, here a FIFO and
    // a device whose data never ends.
    fs::create_symlink(fifo.path(), userSounds / "Link To Pipe.ohsv");
    fs::create_symlink("/dev/zero", userSounds / "Zero.ohsv");
    fs::create_directories(userSounds / "Folder.ohsv");
    // The .vsd FIFO is left out of this list because it is tried through the Import dialog after
    // the loop.
    const fs::path names[] = {fifo.path(), userSounds / "Link To Pipe.ohsv", userSounds / "Zero.ohsv",
                              userSounds / "Folder.ohsv"};
    for (const fs::path& path : names) {
        SCOPED_TRACE(path.filename().string());
        Dialogs::reset();
        instrument->soundChanges = 0;
        EXPECT_FALSE(instrument->openSoundFile(path));
        Dialogs::answers = {path.string()};
        instrument->openSoundFileDialog();
        EXPECT_EQ(Dialogs::messages, std::vector<std::string>{"Couldn't open File."});
        EXPECT_NE(instrument->loadSupportedFile(path, true), 0u);
        // The entry starts without a payload and must still have none after the refusal, so a
        // failed fill leaves nothing behind in it.
        ProgramListEntry entry{"Entry", path, nullptr};
        EXPECT_NE(instrument->fillProgramListEntry(entry), 0u);
        EXPECT_EQ(entry.payload, nullptr);
        EXPECT_EQ(instrument->soundChanges, 0);
    }
    Dialogs::reset();
    Dialogs::answers = {olderFifo.path().string()};
    instrument->importSoundFileDialog();
    EXPECT_EQ(Dialogs::messages, std::vector<std::string>{"Couldn't open File."});
    // Asked only after all the attempts, so one reader waiting on any of the ways above is enough
    // to fail the test.
    EXPECT_FALSE(fifo.finish()) << "a reader waited on the FIFO";
    EXPECT_FALSE(olderFifo.finish()) << "the import waited on the FIFO";
    EXPECT_EQ(recent(0), fs::path("none"));
}

} // namespace
} // namespace OV::SND::TESTS
