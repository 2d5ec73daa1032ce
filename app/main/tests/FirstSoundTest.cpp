// Which sound the first start opens: the command line's file (only "-" starts a switch, so absolute
// paths are files), else the recent file, else the default sound, else none (a new sound).
#include "app/main/HalvionApp_HALVION.h"
#include "gp/MessageBox_GP.h"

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
        bool named = false; // the command line named it
    } cases[] = {
        {"an absolute path opens", {"halvion", a.string()}, recent, true, a, true},
        {"the second of two files", {"halvion", a.string(), b.string()}, recent, true, b, true},
        {"a switch is no file", {"halvion", a.string(), "-register"}, recent, true, a, true},
        {"a missing file: the recent one", {"halvion", missing.string()}, recent, true, recent},
        {"no file: the recent one", {"halvion"}, recent, true, recent},
        {"no recent file: the default sound", {"halvion"}, std::nullopt, true, fallback},
        {"a recent entry whose file is gone: a new sound", {"halvion"}, missing, true, {}},
        {"nothing at all: a new sound", {"halvion"}, std::nullopt, false, {}},
    };
    for (const Case& c : cases) {
        bool named = !c.named;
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
            },
            &named);
        EXPECT_EQ(chosen, c.expected) << c.name;
        EXPECT_EQ(named, c.named) << c.name;
    }
    fs::remove_all(root);
}

std::vector<std::string> shownTexts;
int32_t recordText(const OV::GP::MessageBoxRequest& request) {
    shownTexts.emplace_back(request.text);
    return OV::GP::kAnswerOk;
}

// A sound that does not open leaves the initial sound; only a file the user named on the command line
// is said to be bad, in Open's words (a remembered sound that went bad is replaced quietly).
TEST(FirstSound, AFileNamedAtStartThatDoesNotOpenIsSaidAsOpenSaysIt) {
    const struct {
        const char* name;
        fs::path path;
        bool named;
        bool opens;
        std::string steps;
        std::vector<std::string> said;
    } cases[] = {
        {"a named file that opens", "/s/A.ohsv", true, true, "open", {}},
        {"a named file that does not open",
         "/s/Pipe.ohsv",
         true,
         false,
         "open reset",
         {"Couldn't open File."}},
        {"a remembered file that does not open", "/s/Recent.ohsv", false, false, "open reset", {}},
        {"no file", {}, false, false, "new", {}},
    };
    const auto previous = OV::GP::setMessageBoxHook(&recordText);
    for (const auto& c : cases) {
        shownTexts.clear();
        std::string steps;
        const auto step = [&](const char* name) { steps += (steps.empty() ? "" : " ") + std::string(name); };
        HalvionApp::openFirstSound(c.path, c.named,
                                   {[&](const fs::path& p) {
                                        step("open");
                                        EXPECT_EQ(p, c.path);
                                        return c.opens;
                                    },
                                    [&] { step("reset"); }, [&] { step("new"); }});
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_EQ(shownTexts, c.said) << c.name;
    }
    OV::GP::setMessageBoxHook(previous);
}

} // namespace
