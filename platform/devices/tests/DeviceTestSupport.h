// Fixtures of the device-layer tests: a private folder per test, files written in one piece, and
// mount-table lines built the way the kernel prints them.
#pragma once

#include "testing/TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace DeviceTestSupport {

using OV::TESTING::TempFolder;

// Writes the file next to its place and renames it there, so a reader never sees half of it.
inline void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    const std::filesystem::path temporary = file.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::filesystem::rename(temporary, file);
}

// The kernel's escapes for blank, tab, newline and backslash in mount-table fields.
inline std::string escapeField(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case ' ':
            out += "\\040";
            break;
        case '\t':
            out += "\\011";
            break;
        case '\n':
            out += "\\012";
            break;
        case '\\':
            out += "\\134";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

// One line of /proc/self/mountinfo, with one optional field before the separator.
inline std::string mountLine(int id, const std::string& device, const std::string& mountPoint,
                             const std::string& type, const std::string& source = "none",
                             const std::string& root = "/") {
    return std::to_string(id) + " 1 " + device + " " + escapeField(root) + " " + escapeField(mountPoint) +
           " rw,relatime shared:" + std::to_string(id) + " - " + type + " " + escapeField(source) + " rw\n";
}

} // namespace DeviceTestSupport
