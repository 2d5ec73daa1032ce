// The first start's copy of the factory's user folders ("motions", "mca") into the user's product data
// folder, so that the user has files of his own to change. Main thread, at start-up.
#pragma once

#include <filesystem>

namespace OV::HALVION {

namespace UserFolderCopy {
inline constexpr const char* copiedValue = "User Pathes Copied";
inline constexpr const char* installDirValue = "InstallDir";

// Copies the files directly inside each of the source's user folders that the destination lacks;
// sub-folders, files without an extension and files already there are left alone, errors ignored. The
// copies are the user's own files: 0666 less the umask, whatever the factory files' bits.
void copyFrom(const std::filesystem::path& source, const std::filesystem::path& dataFolder);
// Once per user (the registry flag): copies from the factory folder and from the folder that
// "InstallDir" names, then sets the flag, also when nothing was copied.
void runOnce(const std::filesystem::path& factoryFolder, const std::filesystem::path& dataFolder);
} // namespace UserFolderCopy

} // namespace OV::HALVION
