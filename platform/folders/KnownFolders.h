// Known folders of the desktop session (XDG base and user directories) in place of the shell's known-folder
// service. Every folder can be replaced through an environment variable OV_FOLDER_<NAME>, which tests use to
// keep each run inside its own temporary folder. Safe on any thread; nothing is cached, so a changed
// environment is seen by the next call.
#pragma once

#include <filesystem>
#include <string>

namespace OV::PLATFORM {

enum class KnownFolder {
    Profile,               // the user's home folder
    Documents,             // XDG documents folder
    Music,                 // XDG music folder
    Pictures,              // XDG pictures folder
    LocalAppData,          // $XDG_DATA_HOME
    RoamingAppData,        // $XDG_CONFIG_HOME
    ProgramFilesCommon,    // <folder of the executable>/../share
    ProgramFilesCommonX86, // the same folder: there is one view of installed content
    PublicDocuments,       // the machine data folder
    ProgramData,           // the machine data folder
};

// The environment variable that replaces the folder, e.g. "OV_FOLDER_DOCUMENTS". A variable that is set but
// empty makes the folder unavailable, so the failure paths of callers can be exercised.
const char* knownFolderOverrideVariable(KnownFolder folder);

// The folder's absolute path; false when it cannot be determined (no home folder, an unreadable executable
// path, an empty override). The folder need not exist.
bool knownFolderPath(KnownFolder folder, std::filesystem::path& out);

// $XDG_CONFIG_HOME and $XDG_DATA_HOME with their standard defaults below the home folder; relative values are
// ignored as the XDG base-directory rules require. These ignore the OV_FOLDER_ overrides.
bool xdgConfigHome(std::filesystem::path& out);
bool xdgDataHome(std::filesystem::path& out);

// $HOME, else the home folder of the user's password entry.
bool homeFolder(std::filesystem::path& out);

// The absolute path of the running executable.
bool executablePath(std::filesystem::path& out);

} // namespace OV::PLATFORM
