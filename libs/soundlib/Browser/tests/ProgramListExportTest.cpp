// The program list's export writes only where the user's files may be: a path through a link into the
// database's folder is refused with the export's failure message and writes nothing there; the user's own
// folder takes the file.
#include "abFramework/InterfaceBase_AB.h"
#include "framework/FileDialog_UIA.h"
#include "gp/MessageBox_GP.h"
#include "soundlib/Browser/BrowserForm_SND.h"
#include "soundlib/Instrument_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace OV::SND::TESTS {
namespace {

namespace fs = std::filesystem;

class ListHost : public AB::InterfaceBase {
public:
    ListHost() : InterfaceBase(2, 2) {}
};

// The overrides are empty stubs; what the test uses is the program list, which the constructor
// sizes to kProgramCount entries.
class ListInstrument : public Instrument {
public:
    explicit ListInstrument(AB::InterfaceBase* host) : Instrument(host, 0) {
        programList.resize(kProgramCount);
    }
    void process() override {}
    void activate() override {}
    void channelEnablesChanged() override {}
    void setSampleRate(uint32_t) override {}
    void reset() override {}
    void* makeEntryPayload(GP::Stream&, uint64_t) override { return nullptr; }
    void freeEntryPayload(void*) override {}
};

// Stands in for the user at both dialogs. The hooks are installed as plain function addresses and
// carry no state of their own, so the path to choose and the messages shown pass through static
// members.
struct Answers {
    static inline std::string path;
    static inline std::vector<std::string> said;
    static bool dialog(UIA::FileDialogRequest& request) {
        request.chosenPath = QString::fromStdString(path);
        return true;
    }
    static int32_t message(const GP::MessageBoxRequest& request) {
        said.emplace_back(request.text);
        return GP::kAnswerOk;
    }
};

TEST(ProgramListExport, ThroughALinkIntoTheDatabaseFolderNothingIsWritten) {
    OV::TESTING::TempFolder folder("browser-export");
    std::optional<std::string> saved;
    // Copied into a string before setenv runs, since changing the variable can invalidate the
    // pointer getenv returned. An empty optional means the variable was not set at all, which
    // differs from set but empty.
    if (const char* old = std::getenv("OV_FOLDER_LOCAL_APPDATA")) saved = old;
    ::setenv("OV_FOLDER_LOCAL_APPDATA", (folder / "appdata").c_str(), 1);
    PresetManagerDB::setProductName("Halvion");
    const fs::path library = PresetManagerDB::getLibraryFolder();
    const fs::path user = folder / "user";
    fs::create_directories(user);
    // Through this link, user/LibraryLink/Live.pls and library/Live.pls name the same file,
    // reached by two spellings.
    fs::create_symlink(library, user / "LibraryLink");
    const UIA::FileDialogHook dialogBefore = UIA::setFileDialogHook(&Answers::dialog);
    const GP::MessageBoxHook messageBefore = GP::setMessageBoxHook(&Answers::message);
    {
        // Locals are destroyed in reverse order, so the browser goes before the instrument it was
        // given, and the instrument before its host. The block ends while the hooks are still
        // installed.
        ListHost host;
        ListInstrument instrument(&host);
        BrowserForm browser;
        browser.setInstrument(nullptr, &instrument);
        struct Case {
            fs::path chosen;
            bool written;
        };
        const Case cases[] = {
            {user / "LibraryLink" / "Live.pls", false},
            {library / "Live.pls", false},
            {user / "Live.pls", true},
        };
        for (const Case& c : cases) {
            Answers::path = c.chosen.string();
            // Emptied for each case, so the comparison below sees this export's messages alone:
            // exactly one when refused, none when written.
            Answers::said.clear();
            EXPECT_EQ(browser.exportProgramList(), c.written) << c.chosen;
            EXPECT_EQ(fs::exists(c.chosen), c.written) << c.chosen;
            EXPECT_EQ(Answers::said, c.written ? std::vector<std::string>{}
                                               : std::vector<std::string>{"Couldn't save File."})
                << c.chosen;
        }
        // Checked again by the direct path after the permitted export has run too.
        EXPECT_FALSE(fs::exists(library / "Live.pls"));
    }
    // The checks above are EXPECTs, which don't return early on failure, so the hooks and the
    // variable are still put back for later tests.
    UIA::setFileDialogHook(dialogBefore);
    GP::setMessageBoxHook(messageBefore);
    if (saved)
        ::setenv("OV_FOLDER_LOCAL_APPDATA", saved->c_str(), 1);
    else
        ::unsetenv("OV_FOLDER_LOCAL_APPDATA");
}

} // namespace
} // namespace OV::SND::TESTS
