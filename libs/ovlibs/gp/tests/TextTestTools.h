// Test helpers for the text services: a private temporary folder per test and a way to run the
// independent command-line tools (coreutils, iconv) that the results are checked against.
#pragma once

#include "testing/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace TextTestTools {

using OV::TESTING::TempFolder;

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a shell command with stdout to a file of the folder; the file's bytes, or "<failed>".
inline std::string runTool(const TempFolder& folder, const std::string& command) {
    const auto out = folder.path() / "tool.out";
    const std::string line = command + " > '" + out.string() + "' 2>/dev/null";
    if (std::system(line.c_str()) != 0) return "<failed>";
    return readFile(out);
}

} // namespace TextTestTools
