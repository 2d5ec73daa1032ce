// The content folders of a test: temporary settings stores (user and machine), the documents and common
// program files folders inside the test's own folder, the product named "Halvion", and the content
// registry and the browser layout as at a process start, all put back when it goes. Header-only.
#pragma once

#include "gp/Registry_GP.h"
#include "soundlib/BrowserLayout_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "soundlib/SoundContent_SND.h"

#include <cstdlib>
#include <filesystem>

namespace OV::SND::TESTS {

struct ContentFolderSettings {
    explicit ContentFolderSettings(const std::filesystem::path& folder)
        : documents(folder / "documents"), common(folder / "common"),
          userRoot(documents / "Orvalis" / "Halvion") {
        ::setenv("OV_REGISTRY_USER", (folder / "user" / "registry.db").c_str(), 1);
        ::setenv("OV_REGISTRY_MACHINE", (folder / "machine" / "registry.db").c_str(), 1);
        ::setenv("OV_FOLDER_DOCUMENTS", documents.c_str(), 1);
        ::setenv("OV_FOLDER_PROGRAM_FILES_COMMON_X86", common.c_str(), 1);
        ::setenv("OV_FOLDER_PROGRAM_FILES_COMMON", common.c_str(), 1);
        PresetManagerDB::setProductName("Halvion");
        clearContentFolders();
        getBrowserLayout() = BrowserLayout{};
        started = OV::GP::Registry::init("Halvion");
    }
    ~ContentFolderSettings() {
        OV::GP::Registry::terminate();
        clearContentFolders();
        for (const char* name : {"OV_REGISTRY_USER", "OV_REGISTRY_MACHINE", "OV_FOLDER_DOCUMENTS",
                                 "OV_FOLDER_PROGRAM_FILES_COMMON_X86", "OV_FOLDER_PROGRAM_FILES_COMMON"})
            ::unsetenv(name);
    }
    ContentFolderSettings(const ContentFolderSettings&) = delete;
    ContentFolderSettings& operator=(const ContentFolderSettings&) = delete;

    std::filesystem::path documents;
    std::filesystem::path common;
    std::filesystem::path userRoot;
    // The settings store could be opened.
    bool started = false;
};

} // namespace OV::SND::TESTS
