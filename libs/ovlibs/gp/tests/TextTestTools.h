// Test helpers for the text services: a private temporary folder per test and a way to run the
// independent command-line tools (coreutils, iconv) that the results are checked against.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace TextTestTools {

class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("OV_TEST_TMP");
        std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(root);
        std::random_device random;
        path_ = root / ("gp-text-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    std::filesystem::path write(const std::string& name, const std::string& bytes) const {
        const auto file = path_ / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path path_;
};

// Runs a shell command with stdout to a file of the folder; the file's bytes, or "<failed>".
inline std::string runTool(const TempFolder& folder, const std::string& command) {
    const auto out = folder.path() / "tool.out";
    const std::string line = command + " > '" + out.string() + "' 2>/dev/null";
    if (std::system(line.c_str()) != 0) return "<failed>";
    return TempFolder::read(out);
}

} // namespace TextTestTools
