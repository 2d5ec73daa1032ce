// File services of the desktop shell on Linux: hidden files are the ones whose name starts with a dot,
// shortcuts are symbolic links, file times come from statx. Safe on any thread.
#pragma once

#include <cstdint>
#include <filesystem>

namespace OV::PLATFORM {

enum class FileTimeKind { Creation = 0, LastWrite = 1, LastAccess = 2 };

// The time as microseconds since 1970-01-01 00:00 UTC. False when the file cannot be queried, is a folder,
// or the file system records no such time (creation times are not kept everywhere).
bool fileTimeMicroseconds(const std::filesystem::path& file, FileTimeKind kind, int64_t& out);

// The entry exists (a dangling symbolic link counts) and its name starts with a dot.
bool isHiddenFile(const std::filesystem::path& file);

// Creates or replaces the symbolic link `link` pointing to `target`. The link appears in one step, so a
// reader never sees a half-made link and an existing one is swapped, not removed first.
bool createSymbolicLink(const std::filesystem::path& target, const std::filesystem::path& link);

// The target of the symbolic link `link`, made absolute against the link's folder when stored relative.
bool readSymbolicLink(const std::filesystem::path& link, std::filesystem::path& target);

// The load address of the executable or shared object that holds `address`; null when none does.
const void* moduleBaseOf(const void* address);

} // namespace OV::PLATFORM
