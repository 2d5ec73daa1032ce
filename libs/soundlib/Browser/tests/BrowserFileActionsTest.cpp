// The browser's file actions without any form: the rules of a delete (the factory content and the library
// folder refused, also through a link; a link goes without its target; a folder refused; a file already gone
// only loses its row), the database row checked with the sqlite3 tool, favourites that make and remove only
// their shortcut, favourite folders made and removed, and writers killed in the middle of a delete or of a
// favourite's shortcut leaving every file and its row as they belong together.
#include "soundlib/Browser/BrowserFileActions_SND.h"
#include "soundlib/SoundContent_SND.h"
#include "soundlib/tests/ContentFolderSettings.h"
#include "soundlib/tests/DatabaseFileFixture.h"
#include "testing/KilledWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace OV::SND::TESTS {
namespace {

namespace fs = std::filesystem;
using Outcome = FileActionResult::Outcome;
using Reason = FileActionResult::Reason;

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The user's sounds, the factory content and the library folder of a test's own content folders, over a
// database the preset master built; rows are written and counted with the sqlite3 tool.
class FileActions : public DatabaseFile {
protected:
    ContentFolderSettings settings{folder.path()};
    fs::path sounds = settings.userRoot / "Sounds";
    fs::path favourites;
    fs::path factory;
    fs::path library;
    BrowserFileActions actions;

    void SetUp() override {
        DatabaseFile::SetUp();
        ASSERT_TRUE(settings.started);
        initContentFolders();
        ASSERT_TRUE(getFavoritesFolder(favourites));
        SoundContent* content = findContent(nullptr);
        ASSERT_NE(content, nullptr);
        ASSERT_TRUE(content->getRoot(factory));
        library = PresetManagerDB::getLibraryFolder();
        ASSERT_EQ(master.openDatabase(false), 3);
        actions.setDatabase(master.getDatabase());
        fs::create_directories(sounds);
    }

    // A sound file with its row.
    fs::path sound(const fs::path& file, const std::string& bytes = "sound") {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        addRow(file);
        return file;
    }
    void addRow(const fs::path& file) {
        sqlite3("INSERT INTO OVPresetMgrTable (DocPath) VALUES (" + quoted(file) + ");");
    }
    std::string rows(const fs::path& file) {
        return sqlite3("SELECT count(*) FROM OVPresetMgrTable WHERE DocPath = " + quoted(file) + ";");
    }
    static std::string quoted(const fs::path& file) {
        std::string text = file.string();
        for (size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 2))
            text.insert(at, 1, '\'');
        return "'" + text + "'";
    }
    static bool present(const fs::path& entry) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(entry, error);
        return fs::exists(status) || fs::is_symlink(status);
    }
};

TEST_F(FileActions, DeleteRules) {
    const fs::path factoryFile = sound(factory / "Sounds" / "Lead.ohsv");
    const fs::path libraryFile = sound(library / "Bank" / "Pad.ohsv");
    fs::create_directory_symlink(library / "Bank", sounds / "Linked Library");
    fs::create_directory_symlink(factory / "Sounds", sounds / "Linked Factory");
    const fs::path linkToFactory = sounds / "Shortcut.ohsv";
    fs::create_symlink(factoryFile, linkToFactory);
    addRow(linkToFactory);
    const fs::path dangling = sounds / "Dangling.ohsv";
    fs::create_symlink(sounds / "Nowhere.ohsv", dangling);
    const fs::path gone = sounds / "Gone.ohsv";
    addRow(gone);
    const fs::path kit = sounds / "Kit.ohsv";
    fs::create_directories(kit / "Inside");
    addRow(kit);

    struct Case {
        fs::path entry;
        Outcome outcome;
        Reason reason;
        bool entryStays;
        bool rowStays;
    };
    const Case cases[] = {
        // The quote is a value, never SQL.
        {sound(sounds / "O'Brien.ohsv"), Outcome::done, Reason::none, false, false},
        {factoryFile, Outcome::refused, Reason::protectedFolder, true, true},
        {libraryFile, Outcome::refused, Reason::protectedFolder, true, true},
        // Judged by the real folder: a link on the way leads into the library or the factory content.
        {sounds / "Linked Library" / "Pad.ohsv", Outcome::refused, Reason::protectedFolder, true, true},
        {sounds / "Linked Factory" / "Lead.ohsv", Outcome::refused, Reason::protectedFolder, true, true},
        // A link lies in the user's folder: it goes itself, with its own row.
        {linkToFactory, Outcome::done, Reason::none, false, false},
        {dangling, Outcome::done, Reason::none, false, false},
        {gone, Outcome::rowOnly, Reason::none, false, false},
        {kit, Outcome::refused, Reason::notAFile, true, true},
    };
    for (const Case& c : cases) {
        // The check alone changes nothing.
        const FileActionResult checked = actions.checkDelete(c.entry);
        EXPECT_EQ(checked.outcome, c.outcome == Outcome::done ? Outcome::allowed : c.outcome) << c.entry;
        EXPECT_EQ(present(c.entry), c.outcome != Outcome::rowOnly) << c.entry;

        const FileActionResult result = actions.deleteFile(c.entry);
        EXPECT_EQ(result.outcome, c.outcome) << c.entry;
        EXPECT_EQ(result.reason, c.reason) << c.entry;
        EXPECT_EQ(result.path, c.entry) << c.entry;
        EXPECT_EQ(present(c.entry), c.entryStays) << c.entry;
        EXPECT_EQ(result.rowRemoved, !c.rowStays) << c.entry;
        if (c.entry == libraryFile || c.entry == factoryFile || c.entry == kit || !c.rowStays) {
            EXPECT_EQ(rows(c.entry), c.rowStays ? "1" : "0") << c.entry;
        }
    }
    EXPECT_EQ(readAll(factoryFile), "sound") << "the link's target stays";
    EXPECT_EQ(rows(factoryFile), "1") << "and keeps its row";
    EXPECT_TRUE(fs::is_directory(kit / "Inside"));
}

TEST_F(FileActions, DeleteWithoutADatabaseTakesTheFileOnly) {
    const fs::path bass = sound(sounds / "Bass.ohsv");
    BrowserFileActions filesOnly;
    const FileActionResult result = filesOnly.deleteFile(bass);
    EXPECT_EQ(result.outcome, Outcome::done);
    EXPECT_FALSE(result.rowRemoved);
    EXPECT_FALSE(present(bass));
    EXPECT_EQ(rows(bass), "1");
}

// A folder the process may not write: the file stays, and so does its row.
TEST_F(FileActions, ARemovalTheSystemRefusesKeepsTheFileAndItsRow) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes any folder";
    const fs::path locked = sounds / "Locked";
    const fs::path kept = sound(locked / "Kept.ohsv");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const FileActionResult result = actions.deleteFile(kept);
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_TRUE(result.error) << "the system's answer comes along";
    EXPECT_TRUE(present(kept));
    EXPECT_EQ(rows(kept), "1") << "the row's deletion was rolled back";
}

TEST_F(FileActions, FavouritesMakeAndRemoveTheirShortcutOnly) {
    const fs::path bass = sound(sounds / "Bass.ohsv", "bass bytes");
    const std::string before = sqlite3("SELECT count(*) FROM OVPresetMgrTable;");
    const fs::path drums = favourites / "Drums";
    fs::create_directories(drums);

    for (const fs::path& into : {favourites, drums}) {
        const FileActionResult added =
            into == favourites ? actions.addFavourite(bass) : actions.addFavourite(bass, into);
        ASSERT_EQ(added.outcome, Outcome::done) << into;
        const fs::path shortcut = into / "Bass.ohsv.lnk";
        EXPECT_EQ(added.path, shortcut);
        ASSERT_TRUE(fs::is_symlink(shortcut)) << into;
        EXPECT_EQ(fs::read_symlink(shortcut), bass);
        EXPECT_EQ(actions.addFavourite(bass, into).outcome, Outcome::done) << "made again, replaced";

        const FileActionResult removed = actions.removeFavourite(bass, into);
        EXPECT_EQ(removed.outcome, Outcome::done) << into;
        EXPECT_FALSE(present(shortcut)) << into;
        EXPECT_EQ(actions.removeFavourite(bass, into).outcome, Outcome::nothingToDo) << into;
    }
    EXPECT_EQ(readAll(bass), "bass bytes") << "the sound is never touched";
    EXPECT_EQ(rows(bass), "1");
    EXPECT_EQ(sqlite3("SELECT count(*) FROM OVPresetMgrTable;"), before) << "favourites write no rows";

    // Refusals: outside the favourites, a favourite folder that leads into the factory content, and a
    // folder where the shortcut's name is.
    fs::create_directory_symlink(factory, favourites / "Factory");
    fs::create_directories(drums / "Bass.ohsv.lnk");
    struct Case {
        fs::path folder;
        bool add;
        Reason reason;
    };
    const Case cases[] = {
        {sounds, true, Reason::noFolder},
        {sounds, false, Reason::noFolder},
        {favourites / "Missing", true, Reason::noFolder},
        {favourites / "Factory", true, Reason::protectedFolder},
        {favourites / "Factory", false, Reason::protectedFolder},
        {drums, false, Reason::notAFile},
    };
    for (const Case& c : cases) {
        const FileActionResult result =
            c.add ? actions.addFavourite(bass, c.folder) : actions.removeFavourite(bass, c.folder);
        EXPECT_EQ(result.outcome, Outcome::refused) << c.folder << " " << c.add;
        EXPECT_EQ(result.reason, c.reason) << c.folder << " " << c.add;
    }
    EXPECT_FALSE(present(sounds / "Bass.ohsv.lnk"));
    EXPECT_FALSE(present(factory / "Bass.ohsv.lnk"));
    EXPECT_TRUE(fs::is_directory(drums / "Bass.ohsv.lnk"));
}

TEST_F(FileActions, FavouriteFoldersAreMadeAndRemovedByTheRules) {
    struct Made {
        std::string name;
        Outcome outcome;
        Reason reason;
    };
    fs::create_directories(favourites / "Pads");
    const Made made[] = {
        {"Drums", Outcome::done, Reason::none},      {"Pads", Outcome::refused, Reason::exists},
        {"", Outcome::refused, Reason::badName},     {".", Outcome::refused, Reason::badName},
        {"..", Outcome::refused, Reason::badName},   {"a/b", Outcome::refused, Reason::badName},
        {"a\\b", Outcome::refused, Reason::badName}, {"tab\there", Outcome::refused, Reason::badName},
    };
    for (const Made& m : made) {
        const FileActionResult result = actions.createFavouriteFolder(favourites, m.name);
        EXPECT_EQ(result.outcome, m.outcome) << m.name;
        EXPECT_EQ(result.reason, m.reason) << m.name;
    }
    EXPECT_TRUE(fs::is_directory(favourites / "Drums"));
    EXPECT_FALSE(present(favourites / "a"));
    fs::create_directory_symlink(factory, favourites / "Factory");
    EXPECT_EQ(actions.createFavouriteFolder(favourites / "Factory", "New").reason, Reason::protectedFolder);
    EXPECT_FALSE(present(factory / "New"));

    // Removal: only an empty folder of its own; a link to a folder is refused and its target stays.
    std::ofstream(favourites / "Pads" / "Pad.ohsv.lnk") << "x";
    fs::create_directories(favourites / "Target");
    fs::create_directory_symlink(favourites / "Target", favourites / "Drums" / "Link");
    struct Removed {
        fs::path folder;
        Outcome outcome;
        Reason reason;
    };
    const Removed removed[] = {
        {favourites / "Drums" / "Link", Outcome::refused, Reason::link},
        {favourites / "Pads", Outcome::refused, Reason::notEmpty},
        {favourites / "Factory", Outcome::refused, Reason::link},
        {favourites / "Missing", Outcome::refused, Reason::noFolder},
        {favourites / "Target", Outcome::done, Reason::none},
    };
    for (const Removed& r : removed) {
        const FileActionResult result = actions.removeFavouriteFolder(r.folder);
        EXPECT_EQ(result.outcome, r.outcome) << r.folder;
        EXPECT_EQ(result.reason, r.reason) << r.folder;
    }
    EXPECT_TRUE(fs::is_directory(favourites / "Pads"));
    EXPECT_FALSE(present(favourites / "Target"));
    EXPECT_TRUE(fs::is_directory(factory)) << "a link's target stays";
}

// Deletes killed at random moments: a file that is still there keeps its row; at most the one file whose
// removal the kill caught is gone with its row left, and deleting it again takes only that row.
TEST_F(FileActions, ADeleteKilledOnTheWayLeavesEveryFileWithItsRow) {
    constexpr int filesPerRound = 120;
    std::mt19937 pick(144);
    for (int round = 0; round < 12; ++round) {
        const fs::path folderOfRound = sounds / ("Round " + std::to_string(round));
        fs::create_directories(folderOfRound);
        std::vector<fs::path> files;
        std::string values;
        for (int i = 0; i < filesPerRound; ++i) {
            files.push_back(folderOfRound / (std::to_string(i) + ".ohsv"));
            std::ofstream(files.back(), std::ios::binary) << "sound";
            values += (i == 0 ? "(" : ", (") + quoted(files.back()) + ")";
        }
        sqlite3("INSERT INTO OVPresetMgrTable (DocPath) VALUES " + values + ";");
        std::unique_ptr<PresetManagerDB> writer;
        ASSERT_TRUE(OV::TESTING::killedWhileWriting(
            [&](int n) {
                // The child's own connection: one opened before the fork is not to be shared across it.
                if (writer == nullptr) {
                    writer = std::make_unique<PresetManagerDB>(file);
                    writer->defineColumns();
                    writer->getVeskSQLite().open(file.string());
                }
                BrowserFileActions(writer.get()).deleteFile(files[static_cast<size_t>(n % filesPerRound)]);
                return true;
            },
            std::chrono::microseconds(2000 + pick() % 40000)));
        std::vector<std::string> listed;
        const std::string out = sqlite3("SELECT DocPath FROM OVPresetMgrTable WHERE DocPath LIKE " +
                                        quoted(folderOfRound / "%") + ";");
        for (size_t at = 0; at < out.size();) {
            const size_t end = std::min(out.find('\n', at), out.size());
            listed.push_back(out.substr(at, end - at));
            at = end + 1;
        }
        int strays = 0;
        for (const fs::path& f : files) {
            const bool row = std::find(listed.begin(), listed.end(), f.string()) != listed.end();
            if (present(f)) {
                EXPECT_TRUE(row) << f << " round " << round;
            } else if (row) {
                ++strays;
                const FileActionResult again = actions.deleteFile(f);
                EXPECT_EQ(again.outcome, Outcome::rowOnly) << f;
                EXPECT_EQ(rows(f), "0") << f;
            }
        }
        EXPECT_LE(strays, 1) << "round " << round;
        EXPECT_EQ(sqlite3("PRAGMA integrity_check;"), "ok") << "round " << round;
    }
}

// Favourites made and removed by a process killed at random moments: every shortcut the user sees is whole
// and leads to its sound, which is never touched, nor is its row.
TEST_F(FileActions, AFavouriteKilledOnTheWayLeavesAWholeShortcutOrNone) {
    constexpr int fileCount = 8;
    std::vector<fs::path> files;
    for (int i = 0; i < fileCount; ++i)
        files.push_back(sound(sounds / ("Fav " + std::to_string(i) + ".ohsv"), "bytes " + std::to_string(i)));
    std::mt19937 pick(1440);
    for (int round = 0; round < 30; ++round) {
        ASSERT_TRUE(OV::TESTING::killedWhileWriting(
            [&](int n) {
                const fs::path& f = files[static_cast<size_t>((n / 2) % fileCount)];
                const FileActionResult r =
                    n % 2 == 0 ? actions.addFavourite(f) : actions.removeFavourite(f, favourites);
                return r.succeeded();
            },
            std::chrono::microseconds(pick() % 3000)));
        for (const auto& item : fs::directory_iterator(favourites)) {
            const std::string name = item.path().filename().string();
            // Hidden entries are no favourites: the tree and its listing leave them out.
            if (name.front() == '.') continue;
            ASSERT_TRUE(item.is_symlink()) << name;
            ASSERT_EQ(item.path().extension(), ".lnk") << name << " round " << round;
            fs::path target = item.path();
            target.replace_extension();
            EXPECT_EQ(fs::read_symlink(item.path()), sounds / target.filename()) << name;
        }
    }
    for (int i = 0; i < fileCount; ++i) {
        EXPECT_EQ(readAll(files[static_cast<size_t>(i)]), "bytes " + std::to_string(i));
        EXPECT_EQ(rows(files[static_cast<size_t>(i)]), "1");
    }
}

} // namespace
} // namespace OV::SND::TESTS
