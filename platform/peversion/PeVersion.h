// The fixed file information of a PE file's version resource (the numbers an installer stamps into a
// Windows executable or plug-in), read by our own bounds-checked reader. Linux binaries carry none and
// answer false. Safe on any thread: nothing is shared.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace OV::PLATFORM {

// The version double words of the resource's fixed file information: each holds two 16-bit numbers,
// the more significant one in the high word.
struct FixedFileVersion {
    uint32_t fileVersionMS = 0;
    uint32_t fileVersionLS = 0;
    uint32_t productVersionMS = 0;
    uint32_t productVersionLS = 0;
};

// Reads the first version resource (type 16, its first name, its first language) of the PE file. False,
// leaving out untouched, for anything that is not a PE image with such a resource: another format, a
// truncated file, an offset or size outside the file or its section, a missing signature.
bool readFixedFileVersion(const std::filesystem::path& file, FixedFileVersion& out);
// The same over bytes in memory.
bool readFixedFileVersion(std::span<const uint8_t> bytes, FixedFileVersion& out);

} // namespace OV::PLATFORM
