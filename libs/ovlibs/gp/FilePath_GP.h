// Where the program's folders are, how path text converts to program text, how paths relate, and the shell
// services around files: hidden flags, file times and shortcuts. Also the process's monotonic clock and its
// own module handle. Free functions, safe on any thread.
#pragma once

#include "platform/folders/KnownFolders.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdint>
#include <filesystem>
#include <string>

namespace OV::GP {

// The maker's name, appended as one element to several user and shared folders.
extern const std::string makerFolderName;

using KnownFolderId = OV::PLATFORM::KnownFolder;

// Known folders; each throws std::filesystem::filesystem_error "Could not retrieve known folder path" (with
// an empty error code) when the folder cannot be determined.
std::filesystem::path getKnownFolderPath(KnownFolderId folder);
std::filesystem::path getPublicDocumentsFolder();
std::filesystem::path getPublicDocumentsMakerFolder();
std::filesystem::path getProgramFilesCommonFolder();
std::filesystem::path getProgramFilesCommonMakerFolder();
std::filesystem::path getProgramFilesCommonX86MakerFolder();
std::filesystem::path getLocalAppDataMakerFolder();
std::filesystem::path getDocumentsFolder();
std::filesystem::path getDocumentsMakerFolder();
std::filesystem::path getMusicFolder();
std::filesystem::path getPicturesFolder();

// The user's home folder: the profile folder, else USERPROFILE, else HOMEDRIVE followed by HOMEPATH; throws
// std::filesystem::filesystem_error "Home folder cannot be inferred" when none is there.
std::filesystem::path getHomeFolder();

// Program text (UTF-8) to a path and back. Paths hold UTF-8 bytes here, so neither direction depends on the
// process's locale.
std::filesystem::path toPathString(const std::string& text);
std::string fromPathString(const std::filesystem::path& path);

// The path is the folder or lies below it, element by element (case-sensitive; one trailing separator of
// either is ignored).
bool containsPath(const std::filesystem::path& folder, const std::filesystem::path& path);
// The folder of the path (the path without its last element) is the folder or lies below it.
bool containsParentOf(const std::filesystem::path& folder, const std::filesystem::path& path);
// The path as the file system reaches it: every link resolved, element by element from the root, the
// elements that do not exist yet kept after the real folder they would be made in. Empty when the path is
// empty or a link on the way cannot be followed (a loop, a folder that cannot be read).
std::filesystem::path realPathOf(const std::filesystem::path& path);
// containsPath of the real paths of both: a link on either side is judged by what it points to.
bool containsRealPath(const std::filesystem::path& folder, const std::filesystem::path& path);

// A file time in UTC with microsecond resolution: which 0 creation, 1 last write, 2 last access.
// not-a-date-time when the file cannot be queried.
boost::posix_time::ptime getFileTime(const std::filesystem::path& path, int32_t which);
boost::posix_time::ptime getLastWriteTime(const std::filesystem::path& path);

// Shell operations on paths. Shortcuts are symbolic links named with ".lnk".
class FilePath {
public:
    // The entry exists and is hidden (its name starts with a dot).
    static bool isHidden(const std::filesystem::path& path);
    // Makes a shortcut to target. With inFolder set, location is the folder the shortcut goes into and the
    // shortcut is named after the target; otherwise location is the shortcut's own path. ".lnk" is appended
    // unless the name ends with it. On success location becomes the shortcut's path.
    static bool createShortcut(const std::filesystem::path& target, std::filesystem::path& location,
                               bool inFolder);
    static bool createShortcutNamed(const std::filesystem::path& target, std::filesystem::path& folder);
    // Replaces the path of a shortcut by the path of its target.
    static bool resolveShortcut(std::filesystem::path& path);
};

// Nanoseconds of the monotonic clock (CLOCK_MONOTONIC, the performance counter of this platform).
int64_t monotonicNanoseconds();

// The load address of the program's own executable module.
using ModuleHandle = const void*;
ModuleHandle getOwnModuleHandle();
ModuleHandle& getModuleInstance(ModuleHandle& out);

} // namespace OV::GP
