// What the start tells of the settings store, and what the sound library knows of the product once the
// program's start has told it: the number it asks product administration about and the product codes whose
// files are the program's own.
#include "app/main/HalvionAppModule_HALVION.h"

#include "gp/MessageBox_GP.h"
#include "platform/registry/RegistryStore.h"
#include "soundlib/BrowserLayout_SND.h"
#include "soundlib/DBSoundFile_SND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "testing/TempFolder.h"
#include "zgl/Core/src/Menus/PopupMenu_ZGL.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using OV::HALVION::HalvionAppModule;

TEST(ModuleStart, TheSoundLibraryKnowsTheProductsNumberAndBothOfItsCodes) {
    OV::SND::PresetManagerDB::setProductSnpidText("");
    OV::SND::DBSoundFile file;
    const uint32_t creator = file.getCreatorCode();
    EXPECT_FALSE(file.checkDocumentCodes(creator, 0x4F564861, 0)) << "'OVHa' before the start";

    HalvionAppModule::applyProductIdentity();
    EXPECT_EQ(OV::SND::PresetManagerDB::getProductName(), "Halvion");
    EXPECT_EQ(OV::SND::PresetManagerDB::getProductSnpidText(), "140");
    EXPECT_TRUE(file.checkDocumentCodes(creator, 0x4F764861, 0)) << "'OvHa', the program's own";
    EXPECT_TRUE(file.checkDocumentCodes(creator, 0x4F564861, 0)) << "'OVHa', accepted as its own";
    EXPECT_FALSE(file.checkDocumentCodes(creator, 0x4F564862, 0)) << "another product's";
}

TEST(ModuleStart, TheBrowserSettingsReachTheSoundLibrary) {
    OV::SND::setAttributeFieldMask(0);
    HalvionAppModule::applyBrowserSettings();
    EXPECT_EQ(OV::SND::getAttributeFieldMask(), 447u);
    EXPECT_EQ(OV::SND::getAttributeListFonts(), (std::array<int32_t, 3>{6013, 6014, 6014}));
    struct Set {
        int32_t kind;
        uint32_t checksum;
    };
    for (const Set& expected : {Set{0, 89656}, Set{1, 89571}, Set{2, 89571}}) {
        const OV::SND::ColumnSet* set = OV::SND::findColumnSet(expected.kind);
        ASSERT_NE(set, nullptr) << expected.kind;
        EXPECT_EQ(set->checksum, expected.checksum) << expected.kind;
        EXPECT_EQ(set->count, 10) << expected.kind;
        EXPECT_EQ(set->defaultSortColumn, 0) << expected.kind;
    }
}

std::vector<std::string> shownTexts;

int32_t recordText(const OV::GP::MessageBoxRequest& request) {
    shownTexts.emplace_back(request.text);
    return OV::GP::kAnswerOk;
}

TEST(ModuleStart, ADamagedOrUnwritableSettingsStoreIsToldOnceWithItsPath) {
    OV::TESTING::TempFolder temp("module-start-settings");
    temp.openToOthers();
    const auto good = temp.path() / "good" / "registry.db";
    const auto damaged = temp.write("damaged/registry.db", std::string(4096, 'Z'));
    // A good store in a folder that only root may write, for a user who is not root.
    const auto locked = temp.path() / "locked" / "registry.db";
    setenv("OV_REGISTRY_USER", locked.c_str(), 1);
    ASSERT_EQ(HalvionAppModule::tellSettingsStoreState(), 0);
    ::chmod(locked.parent_path().c_str(), 0755);
    ::chmod(locked.c_str(), 0644);

    const auto previous = OV::GP::setMessageBoxHook(&recordText);
    const struct {
        const char* what;
        std::filesystem::path file;
        bool unprivileged;
        std::vector<std::string> mustSay; // one entry per box, each a text the box holds
    } cases[] = {
        {"good", good, false, {}},
        {"damaged", damaged, false, {"were reset", (damaged.string() + ".damaged-")}},
        {"not writable", locked, true, {"settings will not be kept", locked.string()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shownTexts.clear();
        setenv("OV_REGISTRY_USER", c.file.c_str(), 1);
        const auto check = [&c] {
            int failed = 0;
            const int32_t shown = HalvionAppModule::tellSettingsStoreState();
            failed += shown != (c.mustSay.empty() ? 0 : 1);
            failed += shownTexts.size() != static_cast<size_t>(shown);
            for (const auto& text : shownTexts)
                for (const auto& part : c.mustSay)
                    if (text.find(part) == std::string::npos) {
                        std::fprintf(stderr, "missing \"%s\" in \"%s\"\n", part.c_str(), text.c_str());
                        ++failed;
                    }
            return failed;
        };
        if (!c.unprivileged) {
            EXPECT_EQ(check(), 0);
            continue;
        }
        if (::geteuid() != 0) continue; // the folder is the user's own: nothing to tell
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
            ::_exit(check());
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    OV::GP::setMessageBoxHook(previous);
    // The damaged store was replaced: the next start finds a good one and has nothing to tell.
    EXPECT_FALSE(OV::PLATFORM::RegistryStore::open(damaged)->wasReset());
    unsetenv("OV_REGISTRY_USER");
}

// The editor's pop-up menus take the menu bar's look: the palette's panel ground, the accent's deep face
// under the lit entry, dim lines and light type (the resource set's font 4, DejaVu Sans 10 in the text
// colour #e8eaee), where the library's own defaults were a light grey ground with dark type.
TEST(ModuleStart, TheEditorsPopupMenusTakeThePalette) {
    OV::ZGL::applyApplicationPopupMenuDefaults();
    HalvionAppModule::applyPopupMenuLook();
    const OV::ZGL::PopupMenuDefaults& d = OV::ZGL::popupMenuDefaults();
    EXPECT_EQ(d.fontId, 4);
    EXPECT_EQ(d.background, 0xFF2B2F36u);
    EXPECT_EQ(d.highlight, 0xFF633A0Au);
    EXPECT_EQ(d.shadow, 0xFF121418u);
    EXPECT_EQ(d.line, 0xFFC4C9D2u);
    EXPECT_TRUE(d.closePopupsOfOtherWindows);
}

} // namespace
