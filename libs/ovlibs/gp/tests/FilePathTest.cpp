// Tests of folders, path text and relations, file times, shortcuts, the clock and the module handle.
#include "gp/FilePath_GP.h"

#include "RegistryTestTools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <locale>
#include <map>
#include <optional>

namespace {

using namespace OV::GP;
using RegistryTestTools::commandOutput;
using RegistryTestTools::TempFolder;
namespace fs = std::filesystem;

// Saves the variables a test changes and restores them afterwards.
class Environment {
public:
    // Reads each named variable once and keeps "unset" apart from "empty", since the folder
    // lookups treat the two differently. Name every variable a test changes here before changing
    // it; one left out keeps its new value for later tests in the same process.
    explicit Environment(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            // The text is copied at once because a later setenv or unsetenv may invalidate the
            // pointer that getenv returned.
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    // Runs at the end of the test's scope, so the variables also come back when an ASSERT returns
    // early or an exception leaves the body.
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            // A variable that was unset has to be removed again, not set to "": an empty
            // OV_FOLDER_DOCUMENTS makes the lookup throw, while an unset
            // OV_FOLDER_PROGRAM_FILES_COMMON selects the fallback folder.
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// Both checks work on path text alone, so none of these folders has to exist. containsPath counts
// the folder itself as contained, while containsParentOf first drops the last element of the path:
// for "/Music/" and "/Music" the parent is "/", which lies outside, hence true and false.
TEST(FilePath, ContainmentComparesWholeElements) {
    struct Case {
        const char* folder;
        const char* path;
        bool contains;
        bool containsParent;
    };
    // A trailing separator counts as an empty last element, so the parent of "/Music/" is "/Music"
    // and the third row is true twice. "/Mus" is a prefix of the characters in "/Music" but not a
    // whole element. Case matters, a relative path is not inside an absolute folder, and an empty
    // text on either side gives false.
    const std::vector<Case> cases = {
        {"/Music", "/Music/Bass/x.wav", true, true},
        {"/Music/", "/Music", true, false},
        {"/Music", "/Music/", true, true},
        {"/Music", "/Music/x", true, true},
        {"/Mus", "/Music", false, false},
        {"/Music", "Music/x", false, false},
        {"/Music", "/music/x", false, false},
        {"/Music/Bass", "/Music", false, false},
        {"", "/Music", false, false},
        {"/Music", "", false, false},
        {"/", "/Music", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(containsPath(c.folder, c.path), c.contains) << c.folder << " | " << c.path;
        EXPECT_EQ(containsParentOf(c.folder, c.path), c.containsParent) << c.folder << " | " << c.path;
    }
}

// A folder reached through a link is judged by where it is: the protected folder below, reached by an
// absolute, a relative or a chained link, or by "..", contains each path; a look-alike name does not.
TEST(FilePath, RealContainmentFollowsLinksElementByElement) {
    TempFolder temp("gp-real-path");
    const fs::path root = temp.path();
    const fs::path kept = root / "Factory" / "Sounds";
    fs::create_directories(kept / "Bank");
    fs::create_directories(root / "User" / "Sub");
    fs::create_symlink(kept, root / "User" / "Absolute");
    // A relative link target is resolved from the folder that holds the link, here root/User, so
    // it leads to root/Factory/Sounds whatever the current directory is.
    fs::create_symlink("../Factory/Sounds", root / "User" / "Relative");
    fs::create_symlink(root / "User" / "Relative", root / "User" / "Chained");
    // This link leads to the parent of the kept folder, so the elements after it decide:
    // Up/Sounds/x.ohsv is inside, Up/Other.ohsv is not.
    fs::create_symlink(root / "Factory", root / "User" / "Sub" / "Up");
    fs::create_directories(root / "User" / "Sounds");
    struct Case {
        fs::path path;
        bool inside;
    };
    // The test creates none of the files named here, and "Chained/New/Later.ohsv" lacks its folder
    // as well, so the existing part of a path must be resolved and the rest appended. User/Sounds
    // is a real folder that shares only its last name with the kept one.
    const Case cases[] = {
        {kept / "Bank" / "Lead.ohsv", true},
        {root / "User" / "Absolute" / "Probe.ohsv", true},
        {root / "User" / "Relative" / "Bank", true},
        {root / "User" / "Chained" / "New" / "Later.ohsv", true},
        {root / "User" / "Sub" / "Up" / "Sounds" / "x.ohsv", true},
        {root / "User" / "Sub" / ".." / "Absolute" / "x.ohsv", true},
        {root / "User" / "Sounds" / "x.ohsv", false},
        {root / "User" / "Sub" / "Up" / "Other.ohsv", false},
        {root / "Factory" / "SoundsMore" / "x.ohsv", false},
    };
    for (const Case& c : cases) {
        // The text comparison may miss a path that goes through a link, but it must not claim one
        // that is really outside. The check is therefore one-way: contained by text implies
        // inside.
        EXPECT_FALSE(containsPath(kept, c.path) && !c.inside) << c.path;
        EXPECT_EQ(containsRealPath(kept, c.path), c.inside) << c.path;
        // The folder may itself be given through a link.
        EXPECT_EQ(containsRealPath(root / "User" / "Absolute", c.path), c.inside) << c.path;
    }
    // The expected side is canonical too, because the temporary folder may itself be reached
    // through a link on some systems.
    EXPECT_EQ(realPathOf(root / "User" / "Chained" / "Bank"), fs::canonical(kept / "Bank"));
    // An empty path stays empty and does not turn into the current directory; likewise an empty
    // folder contains nothing.
    EXPECT_TRUE(realPathOf({}).empty());
    EXPECT_FALSE(containsRealPath({}, kept));
}

TEST(FilePath, PathTextKeepsItsUtf8BytesWhateverTheLocale) {
    const std::string text = "/Sounds/Grüße/🎹 Pad.hsnd";
    // The classic locale cannot represent "ü" or the piano sign, so a conversion that went through
    // the global locale would fail or change bytes. The previous locale is put back by the last
    // line, which is reached after a failed check because EXPECT does not return.
    const std::locale before = std::locale::global(std::locale::classic());
    const fs::path path = toPathString(text);
    EXPECT_EQ(path.native(), text);
    EXPECT_EQ(fromPathString(path), text);
    EXPECT_EQ(fromPathString(path.filename()), "🎹 Pad.hsnd");
    std::locale::global(before);
}

TEST(FilePath, KnownFoldersAndTheirMakerFolders) {
    TempFolder folder("gp-folders");
    // The list holds all seven variables that are set, emptied or unset below.
    Environment environment({"OV_FOLDER_DOCUMENTS", "OV_FOLDER_PUBLIC_DOCUMENTS",
                             "OV_FOLDER_PROGRAM_FILES_COMMON", "OV_FOLDER_PROGRAM_FILES_COMMON_X86",
                             "OV_FOLDER_LOCAL_APPDATA", "OV_FOLDER_MUSIC", "OV_FOLDER_PICTURES"});
    const fs::path base = folder.path();
    setenv("OV_FOLDER_DOCUMENTS", (base / "docs").c_str(), 1);
    setenv("OV_FOLDER_PUBLIC_DOCUMENTS", (base / "public").c_str(), 1);
    setenv("OV_FOLDER_PROGRAM_FILES_COMMON", (base / "common").c_str(), 1);
    setenv("OV_FOLDER_PROGRAM_FILES_COMMON_X86", (base / "common32").c_str(), 1);
    setenv("OV_FOLDER_LOCAL_APPDATA", (base / "local").c_str(), 1);
    setenv("OV_FOLDER_MUSIC", (base / "music").c_str(), 1);
    setenv("OV_FOLDER_PICTURES", (base / "pictures").c_str(), 1);
    struct Case {
        fs::path (*get)();
        fs::path expected;
    };
    // Each base folder comes straight from its variable, and a maker folder is that base with one
    // more element, so base/docs becomes base/docs/Orvalis. Every variable has a different value,
    // which exposes a getter that reads the wrong one.
    const std::vector<Case> cases = {
        {getDocumentsFolder, base / "docs"},
        {getDocumentsMakerFolder, base / "docs" / "Orvalis"},
        {getPublicDocumentsFolder, base / "public"},
        {getPublicDocumentsMakerFolder, base / "public" / "Orvalis"},
        {getProgramFilesCommonFolder, base / "common"},
        {getProgramFilesCommonMakerFolder, base / "common" / "Orvalis"},
        {getProgramFilesCommonX86MakerFolder, base / "common32" / "Orvalis"},
        {getLocalAppDataMakerFolder, base / "local" / "Orvalis"},
        {getMusicFolder, base / "music"},
        {getPicturesFolder, base / "pictures"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.get(), c.expected);
    EXPECT_EQ(getKnownFolderPath(KnownFolderId::Documents), base / "docs");

    // The build tree finds its content where an installed tree would.
    unsetenv("OV_FOLDER_PROGRAM_FILES_COMMON");
    // The expected path is normalised because path equality compares element by element: "a/../b"
    // and "b" would count as different.
    EXPECT_EQ(getProgramFilesCommonMakerFolder(), fs::path(OV_SHARE_DIR).lexically_normal() / "Orvalis");

    // Empty is not treated like unset: the lookup throws instead of falling back. The exception
    // carries a zero error code, so a caller has to go by the exception itself and not by code().
    setenv("OV_FOLDER_DOCUMENTS", "", 1);
    try {
        getDocumentsMakerFolder();
        ADD_FAILURE() << "no exception";
    } catch (const fs::filesystem_error& error) {
        EXPECT_NE(std::string(error.what()).find("Could not retrieve known folder path"), std::string::npos);
        EXPECT_FALSE(error.code());
    }
}

TEST(FilePath, HomeFolderFallsBackToTheWindowsVariables) {
    // The sources are tried in the order OV_FOLDER_PROFILE, USERPROFILE, then HOMEDRIVE together
    // with HOMEPATH. Each step below removes or adds one source to show which one wins.
    Environment environment({"OV_FOLDER_PROFILE", "USERPROFILE", "HOMEDRIVE", "HOMEPATH"});
    setenv("OV_FOLDER_PROFILE", "/home/player", 1);
    EXPECT_EQ(getHomeFolder(), fs::path("/home/player"));

    // An empty OV_FOLDER_PROFILE passes on to the next source here, whereas an empty documents
    // variable throws. USERPROFILE is unset first because it would win over the drive and path
    // pair.
    setenv("OV_FOLDER_PROFILE", "", 1);
    unsetenv("USERPROFILE");
    setenv("HOMEDRIVE", "C:", 1);
    setenv("HOMEPATH", "\\Users\\x", 1);
    // The two values are joined as plain text with no separator between them: "C:" and "\Users\x"
    // give "C:\Users\x".
    EXPECT_EQ(getHomeFolder(), fs::path("C:\\Users\\x"));
    setenv("USERPROFILE", "/profile", 1);
    EXPECT_EQ(getHomeFolder(), fs::path("/profile"));

    unsetenv("USERPROFILE");
    // HOMEDRIVE is still "C:" at this point, so the exception shows that half of the pair is not
    // enough.
    unsetenv("HOMEPATH");
    try {
        getHomeFolder();
        ADD_FAILURE() << "no exception";
    } catch (const fs::filesystem_error& error) {
        EXPECT_NE(std::string(error.what()).find("Home folder cannot be inferred"), std::string::npos);
    }
}

// Builds an expected time from calendar fields. A ptime holds no time zone, so the values mean UTC
// only because the touch commands below say UTC. Boost throws on an impossible date such as month
// 13.
boost::posix_time::ptime utc(int year, int month, int day, int hour, int minute, int second, int micro) {
    using namespace boost::posix_time;
    return ptime(boost::gregorian::date(year, month, day),
                 hours(hour) + minutes(minute) + seconds(second) + microseconds(micro));
}

TEST(FilePath, FileTimesAsTheCoreutilsSetThem) {
    TempFolder folder("gp-times");
    const fs::path file = folder.path() / "take.wav";
    std::ofstream(file) << "x";
    // With -m only the modification time changes and with -a only the access time, so the two stay
    // distinct and a mixed-up index would show. Of the fraction .789012345 the result keeps
    // microseconds, 789012. The path is in single quotes for the shell and must not contain one
    // itself.
    commandOutput("touch -m -d '2001-02-03 04:05:06.789012345 UTC' '" + file.string() + "'");
    commandOutput("touch -a -d '1999-12-31 23:59:59.5 UTC' '" + file.string() + "'");
    EXPECT_EQ(getLastWriteTime(file), utc(2001, 2, 3, 4, 5, 6, 789012));
    // The index selects the time: 0 is creation, 1 is last write and 2 is last access. Index 1
    // must agree with getLastWriteTime.
    EXPECT_EQ(getFileTime(file, 1), utc(2001, 2, 3, 4, 5, 6, 789012));
    EXPECT_EQ(getFileTime(file, 2), utc(1999, 12, 31, 23, 59, 59, 500000));
    // One trailing separator is ignored.
    EXPECT_EQ(getLastWriteTime(file.string() + "/"), utc(2001, 2, 3, 4, 5, 6, 789012));
    // touch cannot set a creation time and not every file system reports one, so "not a date" is
    // accepted; otherwise the value only has to be recent, as the file was just made.
    const boost::posix_time::ptime created = getFileTime(file, 0);
    if (!created.is_not_a_date_time()) {
        EXPECT_GT(created, utc(2020, 1, 1, 0, 0, 0, 0));
    }

    // An index outside 0 to 2 and a missing file both give not_a_date_time instead of an
    // exception, so callers must test for it before calculating with the result.
    EXPECT_TRUE(getFileTime(file, 3).is_not_a_date_time());
    EXPECT_TRUE(getFileTime(file, -1).is_not_a_date_time());
    EXPECT_TRUE(getLastWriteTime(folder.path() / "missing").is_not_a_date_time());
}

TEST(FilePath, ShortcutsAreSymbolicLinksNamedLnk) {
    TempFolder folder("gp-links");
    const fs::path target = folder.path() / "A" / "tool.exe";
    fs::create_directories(target.parent_path());
    std::ofstream(target) << "x";
    fs::create_directories(folder.path() / "Links");

    // The location goes in as a folder or a link name and comes back as the path of the link that
    // was made.
    struct Case {
        fs::path location;
        bool inFolder;
        fs::path link;
    };
    // With inFolder set, the link takes the target's full file name plus ".lnk". Without it, the
    // location is the link's own name, and ".lnk" is added unless it is already there in lower
    // case, so mine.LNK becomes mine.LNK.lnk. The first three rows make the same link, so an
    // existing link must not make the call fail.
    const std::vector<Case> cases = {
        {folder.path() / "Links" / ".", true, folder.path() / "Links" / "tool.exe.lnk"},
        {folder.path() / "Links" / "", true, folder.path() / "Links" / "tool.exe.lnk"},
        {folder.path() / "Links", true, folder.path() / "Links" / "tool.exe.lnk"},
        {folder.path() / "Links" / "mine.lnk", false, folder.path() / "Links" / "mine.lnk"},
        {folder.path() / "Links" / "mine.LNK", false, folder.path() / "Links" / "mine.LNK.lnk"},
        {folder.path() / "Links" / "plain", false, folder.path() / "Links" / "plain.lnk"},
    };
    for (const Case& c : cases) {
        // Works on a copy, because createShortcut rewrites its argument and the table is const.
        fs::path location = c.location;
        ASSERT_TRUE(FilePath::createShortcut(target, location, c.inFolder)) << c.location;
        EXPECT_EQ(location, c.link);
        // readlink prints the stored target followed by a newline, which shows independently of
        // resolveShortcut that the link holds the absolute target as given.
        EXPECT_EQ(commandOutput("readlink '" + c.link.string() + "'"), target.string() + "\n");
        fs::path resolved = c.link;
        ASSERT_TRUE(FilePath::resolveShortcut(resolved));
        EXPECT_EQ(resolved, target);
    }
    fs::path named = folder.path() / "Links";
    ASSERT_TRUE(FilePath::createShortcutNamed(target, named));
    EXPECT_EQ(named, folder.path() / "Links" / "tool.exe.lnk");

    // A regular file is no shortcut: the call returns false and leaves the path as it was.
    fs::path unchanged = target;
    EXPECT_FALSE(FilePath::resolveShortcut(unchanged));
    EXPECT_EQ(unchanged, target);
    // The parent folder does not exist, so no link can be made. On failure the location must come
    // back unchanged, without the ".lnk" a success would have added.
    fs::path nowhere = folder.path() / "missing" / "x";
    EXPECT_FALSE(FilePath::createShortcut(target, nowhere, false));
    EXPECT_EQ(nowhere, folder.path() / "missing" / "x");
}

TEST(FilePath, HiddenFilesAreDotFiles) {
    TempFolder folder("gp-hidden");
    std::ofstream(folder.path() / ".cache") << "x";
    std::ofstream(folder.path() / "sound.hsnd") << "x";
    EXPECT_TRUE(FilePath::isHidden(folder.path() / ".cache"));
    EXPECT_FALSE(FilePath::isHidden(folder.path() / "sound.hsnd"));
    // The leading dot alone is not enough: a dot name with no file behind it is not reported as
    // hidden.
    EXPECT_FALSE(FilePath::isHidden(folder.path() / ".gone"));
}

TEST(FilePath, MonotonicNanosecondsCountTheMonotonicClock) {
    const auto before = std::chrono::steady_clock::now().time_since_epoch();
    const int64_t ours = monotonicNanoseconds();
    const auto after = std::chrono::steady_clock::now().time_since_epoch();
    // The counter ticks in microseconds.
    EXPECT_EQ(ours % 1000, 0);
    // The result is cut to whole microseconds, so the lower bound must be cut as well. With before
    // at 1,000,700 ns and a reading at 1,000,900 ns the result is 1,000,000, which is below the
    // uncut bound. The upper bound needs no cut, since cutting only makes the result smaller.
    EXPECT_GE(ours, std::chrono::duration_cast<std::chrono::microseconds>(before).count() * 1000);
    EXPECT_LE(ours, std::chrono::duration_cast<std::chrono::nanoseconds>(after).count());
}

TEST(FilePath, TheModuleHandleIsThatOfTheExecutable) {
    ModuleHandle handle = nullptr;
    // The function fills the variable it is given and returns a reference to that same variable;
    // comparing addresses tells this apart from returning a copy.
    EXPECT_EQ(&getModuleInstance(handle), &handle);
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(handle, getOwnModuleHandle());
}

} // namespace
