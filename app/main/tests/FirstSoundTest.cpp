// Which sound the first start opens: the command line's file (only "-" starts a switch, so absolute
// paths are files), else the recent file, else the default sound, else none (a new sound).
#include "app/main/HalvionApp_HALVION.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using OV::HALVION::HalvionApp;

TEST(FirstSound, TheCommandLinesLastFileThenTheRecentFileThenTheDefaultSound) {
    const char* base = std::getenv("OV_TEST_TMP");
    const fs::path root =
        fs::path(base != nullptr ? base : "/tmp") / ("first-sound-" + std::to_string(getpid()));
    fs::create_directories(root);
    const fs::path a = root / "A.ohsv", b = root / "B sound.ohsv", recent = root / "Recent.ohsv",
                   fallback = root / "Typewriter.ohsv", missing = root / "Missing.ohsv";
    for (const fs::path& p : {a, b, recent, fallback})
        std::ofstream(p) << "x";

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::optional<fs::path> recentFile; // none: the recent list is empty
        bool defaultExists;
        fs::path expected;
    } cases[] = {
        {"an absolute path opens", {"halvion", a.string()}, recent, true, a},
        {"the second of two files", {"halvion", a.string(), b.string()}, recent, true, b},
        {"a switch is no file", {"halvion", a.string(), "-register"}, recent, true, a},
        {"a missing file: the recent one", {"halvion", missing.string()}, recent, true, recent},
        {"no file: the recent one", {"halvion"}, recent, true, recent},
        {"no recent file: the default sound", {"halvion"}, std::nullopt, true, fallback},
        {"a recent entry whose file is gone: a new sound", {"halvion"}, missing, true, {}},
        {"nothing at all: a new sound", {"halvion"}, std::nullopt, false, {}},
    };
    for (const Case& c : cases) {
        const fs::path chosen = HalvionApp::firstSoundPath(
            c.arguments,
            [&](fs::path& p) {
                if (!c.recentFile) return false;
                p = *c.recentFile;
                return true;
            },
            [&](fs::path& p) {
                if (!c.defaultExists) return false;
                p = fallback;
                return true;
            });
        EXPECT_EQ(chosen, c.expected) << c.name;
    }
    fs::remove_all(root);
}

} // namespace
